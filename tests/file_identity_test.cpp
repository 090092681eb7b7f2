// SPDX-License-Identifier: MIT
// The Windows same-file rule over what the queries answered, every query
// failing in turn: it never says "two files" without a proof.
#include "file_identity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::platform {
namespace {

// Sets the serial and the first index byte only. The other index bytes stay as file_id's default
// construction leaves them, so the cases count on those being equal in any two ids.
file_id id(std::uint64_t volume_serial, std::uint8_t index) {
    file_id made;
    made.volume_serial = volume_serial;
    made.index[0] = index;
    return made;
}

TEST(SameFileRule, OneFileUnlessTheIndexOrTheSizeAndTimesProveTwo) {
    // The three stamps below each differ from this one in a single field, by one, so a wrong
    // answer points to the field that was not compared.
    const file_stamp stamp{1048, 1337, 4242};
    const file_stamp longer{1049, 1337, 4242};
    const file_stamp changed{1048, 1338, 4242};
    const file_stamp written{1048, 1337, 4243};
    // An empty optional stands for a query that gave no answer, which is different from an id
    // whose serial is 0.
    const std::optional<file_id> none;
    const std::optional<file_stamp> unknown;
    struct rule_case {
        const char* name;
        std::optional<file_id> input_id;
        std::optional<file_id> output_id;
        std::optional<file_stamp> input_stamp;
        std::optional<file_stamp> output_stamp;
        bool same;
    };
    // Different indexes give false even with equal stamps. With equal indexes but serials 7 and 8,
    // the stamps decide: sizes 1048 and 1049 give false, while two absent stamps prove nothing and
    // give true. Two serials of 0 do not count as a match either, so there too a differing size
    // gives false.
    const std::vector<rule_case> cases = {
        {"two indexes on one volume", id(7, 1), id(7, 2), stamp, stamp, false},
        {"two indexes, no size or times", id(7, 1), id(7, 2), unknown, unknown, false},
        {"two indexes on two volumes", id(7, 1), id(8, 2), stamp, stamp, false},
        {"one index on one known volume", id(7, 1), id(7, 1), stamp, stamp, true},
        {"one index on one known volume, no size or times", id(7, 1), id(7, 1), unknown, unknown,
         true},
        // wine's drive letters: one file under two serials.
        {"one index, two serials, one size and times", id(7, 1), id(8, 1), stamp, stamp, true},
        {"one index, two serials, two sizes", id(7, 1), id(8, 1), stamp, longer, false},
        {"one index, two serials, two change times", id(7, 1), id(8, 1), stamp, changed, false},
        {"one index, two serials, two write times", id(7, 1), id(8, 1), written, stamp, false},
        {"one index, two serials, no size or times", id(7, 1), id(8, 1), unknown, unknown, true},
        // A volume that the system could not tell.
        {"one index, serial 0, one size and times", id(0, 1), id(0, 1), stamp, stamp, true},
        {"one index, serial 0, two sizes", id(0, 1), id(0, 1), longer, stamp, false},
        {"one index, serial 0, no size or times", id(0, 1), id(0, 1), unknown, unknown, true},
        // Neither index query answered.
        {"no index, one size and times", none, none, stamp, stamp, true},
        {"no index, two sizes", none, none, stamp, longer, false},
        {"no index, two write times", none, none, stamp, written, false},
        {"no query answered", none, none, unknown, unknown, true},
    };
    for (const rule_case& c : cases) {
        const same_file_facts facts{c.input_id, c.output_id, c.input_stamp, c.output_stamp};
        // A failed expectation does not stop the loop, so one run reports every row that is wrong,
        // by its name.
        EXPECT_EQ(may_be_same_file(facts), c.same) << c.name;
    }
}

}  // namespace
}  // namespace zarn::platform
