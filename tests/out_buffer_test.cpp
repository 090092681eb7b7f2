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

TEST(OutBuffer, RemembersTheFirstFailedWrite) {
    string_writer writer({.fail_after = 10});
    test_output out(writer);
    out->put("0123456789abcdef");
    EXPECT_FALSE(out->flush());
    EXPECT_TRUE(out->failed());
    EXPECT_EQ(out->error(), ENOSPC);
    out->put("more");
    EXPECT_FALSE(out->flush());
    EXPECT_SAME_TEXT(writer.text, "0123456789");
}

TEST(OutBuffer, AnErrorThatShowsOnlyOnCloseIsAFailure) {
    for (const int error : {0, EIO, ENOSPC}) {
        string_writer writer({.close_error = error});
        test_output out(writer);
        out->put("line\n");
        EXPECT_EQ(out->close(), error == 0) << error;
        EXPECT_EQ(out->error(), error);
        EXPECT_EQ(writer.closes, 1);
    }
}

TEST(OutBuffer, KeepsTheFirstFailureOverOneOfTheCloseAfterIt) {
    string_writer writer({.fail_after = 0, .error = ENOSPC, .close_error = EIO});
    test_output out(writer);
    out->put("line\n");
    EXPECT_FALSE(out->close());
    EXPECT_EQ(out->error(), ENOSPC);
}

TEST(OutBuffer, AWriteThatTakesNothingIsAFailure) {
    string_writer writer({.most_per_write = 0});
    test_output out(writer);
    out->put("x");
    EXPECT_FALSE(out->flush());
    EXPECT_EQ(out->error(), ENOSPC);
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
