/*
 * Decides from the text alone whether a score server's address is acceptable, without looking up
 * any name. The scheme is cut off, the rest may hold no path, query, user part, space or non-ASCII
 * byte, and http must then also name this machine.
 */
#include "platform/services/server_address.hpp"

#include <algorithm>
#include <cstring>

namespace gf {
namespace {

// 127.a.b.c written as numbers: a name such as 127.0.0.1.example.com is anywhere.
bool loopbackNumbers(const std::string& host) {
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t at = 0;
    // With <=, a dot at the very end gives one more, empty part, so "127.0.0.1." is refused.
    while (at <= host.size()) {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string part = host.substr(at, dot - at);
        // The length and digit tests come first, so stoi sees one to three digits and cannot
        // throw.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

}  // namespace

bool serverAddressOk(const std::string& url) {
    auto rest = [&](const char* scheme) {
        return url.rfind(scheme, 0) == 0 ? url.substr(std::strlen(scheme)) : std::string();
    };
    const std::string https = rest("https://"), http = rest("http://");
    const std::string& hostPort = !https.empty() ? https : http;
    if (hostPort.empty() || hostPort.find_first_of("/?#@ \\") != std::string::npos) return false;
    for (unsigned char c : hostPort)
        if (c < 0x21 || c >= 0x7f) return false;
    if (!https.empty()) return true;
    const size_t colon = hostPort.rfind(':');
    const bool bracketed = hostPort.front() == '[';
    // The last colon starts the port unless it is inside the brackets: "[::1]:8080" gives "[::1]",
    // and "[::1]" stays whole.
    const std::string host = colon == std::string::npos || (bracketed && hostPort.back() == ']')
                                 ? hostPort
                                 : hostPort.substr(0, colon);
    return host == "localhost" || host == "[::1]" || loopbackNumbers(host);
}

}  // namespace gf
