// While the window's video starts, Xlib and xkbcommon read an empty compose table; the
// environment's own setting, or its absence, is what the rest of the run and its children see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sdl/window.hpp"

namespace {

std::optional<std::string> composeFile() {
    const char* v = std::getenv("XCOMPOSEFILE");
    return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(EmptyComposeTable, EmptyWhileItLivesAndTheOwnSettingAfter) {
    const std::optional<std::string> outside = composeFile();
    for (const std::optional<std::string>& own :
         {std::optional<std::string>(), std::optional<std::string>("/home/me/.XCompose"),
          std::optional<std::string>("")}) {
        if (own)
            setenv("XCOMPOSEFILE", own->c_str(), 1);
        else
            unsetenv("XCOMPOSEFILE");
        {
            const gf::sdl::EmptyComposeTable empty;
            EXPECT_EQ(composeFile(), std::optional<std::string>("/dev/null"));
        }
        EXPECT_EQ(composeFile(), own) << (own ? *own : "unset");
    }
    if (outside)
        setenv("XCOMPOSEFILE", outside->c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
}

}  // namespace
