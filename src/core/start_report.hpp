// SPDX-License-Identifier: MIT
// The start-position report: walks the grid once and writes one line per
// start tile with the latitude of its row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "map_format.hpp"
#include "out_buffer.hpp"

namespace zarn {

enum class report_outcome {
    complete,       // the whole grid was walked
    not_a_map,      // the signature is wrong
    truncated,      // the input ended inside the grid
    output_failed,  // standard output could not be written; the walk stopped
    read_failed,    // reading the input failed; the walk stopped
};

// Exit status of a run that ended with `outcome` and whose output was all written.
int exit_status(report_outcome outcome);

// Longest latitude text: "90.000000" and "nan" fit with room to spare.
inline constexpr std::size_t LATITUDE_MAX = 16;

// Writes the latitude of row `y` of a map of `height` rows as printf's "%f"
// would, but "nan" (lower case, no sign) for a one-row map. Needs
// LATITUDE_MAX bytes at `out`; returns the end of the text.
char* format_latitude(char* out, std::int32_t height, std::int32_t y);

// Reads the map from `in` and writes its start lines, and the message of a
// refused or truncated map, to `out`. A read error stops the walk without a
// message: `in.error()` holds it for the caller. A failed write stops it
// too, and an input that ends once `out` has failed (flushing_reader) is no
// truncated map. Does not flush `out`.
report_outcome report_starts(byte_source& in, out_buffer& out);

}  // namespace zarn
