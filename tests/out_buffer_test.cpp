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
        string_writer writer(7);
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
    string_writer writer(SIZE_MAX, 10);
    test_output out(writer);
    out->put("0123456789abcdef");
    EXPECT_FALSE(out->flush());
    EXPECT_TRUE(out->failed());
    EXPECT_EQ(out->error(), ENOSPC);
    out->put("more");
    EXPECT_FALSE(out->flush());
    EXPECT_SAME_TEXT(writer.text, "0123456789");
}

// Takes every write, or fails each with `write_error`; its close fails with
// `close_error`, where those are not 0.
class closing_writer final : public byte_writer {
public:
    io_result write(const char* /*bytes*/, std::size_t size) override {
        return write_error == 0 ? io_result{size, 0} : io_result{0, write_error};
    }
    int close() override {
        ++closes;
        return close_error;
    }
    int write_error = 0;
    int close_error = 0;
    int closes = 0;
};

TEST(OutBuffer, AnErrorThatShowsOnlyOnCloseIsAFailure) {
    for (const int error : {0, EIO, ENOSPC}) {
        closing_writer writer;
        writer.close_error = error;
        test_output out(writer);
        out->put("line\n");
        EXPECT_EQ(out->close(), error == 0) << error;
        EXPECT_EQ(out->error(), error);
        EXPECT_EQ(writer.closes, 1);
    }
}

TEST(OutBuffer, KeepsTheFirstFailureOverOneOfTheCloseAfterIt) {
    closing_writer writer;
    writer.write_error = ENOSPC;
    writer.close_error = EIO;
    test_output out(writer);
    out->put("line\n");
    EXPECT_FALSE(out->close());
    EXPECT_EQ(out->error(), ENOSPC);
}

class zero_writer final : public byte_writer {
public:
    io_result write(const char* /*bytes*/, std::size_t /*size*/) override { return {0, 0}; }
};

TEST(OutBuffer, AWriteThatTakesNothingIsAFailure) {
    zero_writer writer;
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
