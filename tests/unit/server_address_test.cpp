// The score server's address as the game takes it: the player's token goes with every post, so
// plain HTTP only to this machine.
#include <gtest/gtest.h>

#include "platform/services/server_address.hpp"

namespace {

TEST(ServerAddress, PlainHttpReachesThisMachineOnlyAndHttpsAnyHost) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://scores.example", true},
        {"https://scores.example:8443", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.1.2.3:8080", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"http://[::1]", true},
        {"http://scores.example", false},
        {"http://127.0.0.1.scores.example:8080", false},  // a name, not this machine
        {"http://127.evil.example", false},
        {"http://127.0.0.256", false},
        {"http://localhost.scores.example", false},
        {"https://scores.example/path", false},
        {"https://user@scores.example", false},
        {"https://scores.example?x", false},
        {"https://scores example", false},
        {"https://scores.example\t", false},
        {"ftp://scores.example", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(gf::serverAddressOk(c.url), c.ok) << c.url;
}

}  // namespace
