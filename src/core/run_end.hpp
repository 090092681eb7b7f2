// SPDX-License-Identifier: MIT
// How a run ends: the start lines go out, standard output is closed, and at
// most one line about the streams themselves is told on standard error.
#pragma once

#include <initializer_list>
#include <string_view>

#include "byte_io.hpp"
#include "out_buffer.hpp"

namespace zarn {

// Standard error, and the system's text for an error code.
struct error_stream {
    byte_writer& writer;
    std::string_view (*error_text)(int error);
};

// Tells "zarn-starts: " and `parts` as one line on standard error. A line
// that fits 1 KiB goes out in one write, so that lines of processes sharing
// the stream do not interleave; a longer one (a long path) goes out part by
// part, whole all the same. Where writing fails there is nowhere left to say
// so.
void tell(const error_stream& errors, std::initializer_list<std::string_view> parts);

// Ends a run whose report asks for exit status `status`; `read_error` is the
// error of a failed read of the input called `input_name`, or 0. Returns the
// exit status: `status`, or 1 when a stream failed.
//
// The start lines found go out first, then the read error is told: a reader
// of both streams sees the lines before the error that cut them short. Then
// standard output is closed, since an error that shows only on close is a
// write error too. The one line told is about the first stream that failed:
// after a read error, a failed write of the lines before it is not told.
int end_run(out_buffer& out, int status, int read_error, std::string_view input_name,
            const error_stream& errors);

}  // namespace zarn
