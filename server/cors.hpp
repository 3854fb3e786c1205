#pragma once
// Requests from web pages on other origins (the browser page served from its own address): only
// the origins on the server's allow-list (--allow-origin) may use the API from a browser. Their
// preflights are answered, and their answers carry Access-Control-Allow-Origin with that one
// origin (never "*"; the token travels in a header, not in cookies, so no credentials are
// allowed). A request that names an origin not on the list is refused with 403, so a page
// elsewhere cannot use a visitor's browser to reach the server.
#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace gfs {

// "https://HOST[:PORT]" or "http://HOST[:PORT]", as a browser sends it in Origin: no path, no
// wildcard, lower-case scheme and host.
bool originOk(const std::string& origin);

// Installs the allow-list as the server's pre-routing handler; `refused` counts the 403s.
void installCors(httplib::Server& server, std::vector<std::string> allowed,
                 std::atomic<uint64_t>& refused);

}  // namespace gfs
