#pragma once
// The score server's address as the game takes it (--leaderboard-url, the page's ?server=):
// https://HOST[:PORT], or http:// to this machine only (127.0.0.0/8 as numbers, [::1],
// localhost), since the player's token goes with every post.
#include <string>

namespace gf {

bool serverAddressOk(const std::string& url);

}  // namespace gf
