// SPDX-License-Identifier: MIT
// The checked output buffer: short writes, the first failure kept, errors
// that show only on close, and storage too small for a line refused.
#include "out_buffer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "text_diff.hpp"

namespace zarn {
namespace {

using testing::string_writer;
using testing::test_output;

TEST(OutBuffer, DeliversEverythingThroughShortWrites) {
    for (const std::size_t size : {out_buffer::LEAST_ROOM, std::size_t{97}, out_buffer::DEFAULT_SIZE}) {
        string_writer writer({.most_per_write = 7});
        test_output out(writer, size);
        std::string expected;
        for (int i = 0; i < 100000; ++i) {
            const std::string piece = std::to_string(i) + (i % 10 == 0 ? std::string(150, '.') : ",");
            out->put(piece);
            expected += piece;
        }
        EXPECT_TRUE(out->flush());
        EXPECT_SAME_TEXT(writer.text, expected) << size;
    }
}

struct failure_case {
    const char* name;
    testing::writer_setup writer;
    bool closes;       // the output ends with close(), else with flush()
    int error;         // what error() tells then, 0 for none
    std::string text;  // what the writer took
};

TEST(OutBuffer, KeepsTheFirstFailureAndWritesNothingAfterIt) {
    const std::string text = "0123456789abcdef";
    const std::vector<failure_case> cases = {
        {"no room after 10 bytes", {.fail_after = 10}, false, ENOSPC, "0123456789"},
        // Retried, it would be retried for ever.
        {"a write that takes nothing", {.most_per_write = 0}, false, ENOSPC, ""},
        {"all well, the close too", {}, true, 0, text},
        // An error that shows only on close (NFS) fails the output too.
        {"the close fails with EIO", {.close_error = EIO}, true, EIO, text},
        {"the close fails with ENOSPC", {.close_error = ENOSPC}, true, ENOSPC, text},
        // The first failure is kept, not the close's after it.
        {"every write fails, then the close",
         {.fail_after = 0, .error = ENOSPC, .close_error = EIO}, true, ENOSPC, ""},
    };
    for (const failure_case& c : cases) {
        string_writer writer(c.writer);
        test_output out(writer);
        out->put(text);
        EXPECT_EQ(c.closes ? out->close() : out->flush(), c.error == 0) << c.name;
        EXPECT_EQ(out->failed(), c.error != 0) << c.name;
        EXPECT_EQ(out->error(), c.error) << c.name;
        EXPECT_EQ(writer.closes, c.closes ? 1 : 0) << c.name;
        if (c.error != 0) {
            out->put("more");
            EXPECT_FALSE(out->flush()) << c.name;
            EXPECT_EQ(out->error(), c.error) << c.name;
        }
        EXPECT_SAME_TEXT(writer.text, c.text) << c.name;
    }
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
TEST(OutBufferDeathTest, RefusesStorageSmallerThanTheRoomItPromises) {
    // The walk writes whole lines of up to LEAST_ROOM bytes after make_room:
    // smaller storage would be overrun, so it is refused outright.
    string_writer writer;
    std::vector<char> storage(out_buffer::LEAST_ROOM - 1);
    EXPECT_DEATH(out_buffer(writer, storage), "");
}
#endif

}  // namespace
}  // namespace zarn
