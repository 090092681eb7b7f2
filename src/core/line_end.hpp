// SPDX-License-Identifier: MIT
// How the tool's lines end: as the target system's own console programs end
// them. The one text of the tool that differs between systems.
#pragma once

#include <string_view>

namespace zarn {

#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

}  // namespace zarn
