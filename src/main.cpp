#include "start_report.hpp"

int main(int argc, char** argv) { return zarn::start_report_main(argc, argv); }
