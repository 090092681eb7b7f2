// SPDX-License-Identifier: MIT
// For a test library loaded through LD_PRELOAD: the definition of a C
// library function that the library's own one stands in front of.
#pragma once

#include <dlfcn.h>

#include <cstring>

namespace zarn::testing {

// The next definition of `name` after this library's, as a `Function`.
template <typename Function>
Function next_definition(const char* name) {
    void* const symbol = ::dlsym(RTLD_NEXT, name);
    Function function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

}  // namespace zarn::testing
