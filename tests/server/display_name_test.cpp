/*
 * Runs a table of raw names through cleanDisplayName: an accepted name must come back tidied, a
 * refused one must yield no value and a reason.
 */
#include <gtest/gtest.h>

#include "server/display_name.hpp"

namespace gfs {
namespace {

TEST(DisplayName, TidiesSpacesAndRefusesWhatIsNotAName) {
    // The rows of 24 and 25 letters pin the length limit from both sides.
    struct Case {
        std::string raw;
        const char* cleaned;  // nullptr: refused
    } cases[] = {
        {"Ann", "Ann"},
        {"  Ann   Marie  ", "Ann Marie"},
        {"Zoë 🎯", "Zoë 🎯"},
        {"Robert'); DROP TABLE players;--", nullptr},  // 31 characters: too long
        {"'; DROP TABLE x;--", "'; DROP TABLE x;--"},  // stored as text, harmless
        {std::string(24, 'a'), "aaaaaaaaaaaaaaaaaaaaaaaa"},
        {std::string(25, 'a'), nullptr},
        {std::string(10000, 'a'), nullptr},
        {"Ann\nBob", nullptr},
        {"Ann\x1b[31m", nullptr},
        {"Ann\x7f", nullptr},
        {"evil\xe2\x80\xaeman", nullptr},  // a right-to-left override
        {"\xc3\x28", nullptr},             // not UTF-8
        {"\xc0\xaf", nullptr},             // an overlong '/'
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an earlier refusal's reason cannot pass for this one's.
        std::string why;
        auto name = cleanDisplayName(c.raw, why);
        if (c.cleaned) {
            // A wrong refusal ends the whole test here, since the next line dereferences the
            // result.
            ASSERT_TRUE(name) << c.raw << ": " << why;
            EXPECT_EQ(*name, c.cleaned);
        } else {
            EXPECT_FALSE(name) << c.raw;
            EXPECT_FALSE(why.empty());
        }
    }
}

}  // namespace
}  // namespace gfs
