/*
 * Judges the form of an origin and screens each request before routing. originOk is a plain test
 * on a string; installCors gives the server a handler that compares the Origin header with a fixed
 * list. A request with no such header, or with a listed one, goes on to its route, except that
 * OPTIONS is answered here.
 */
#include "server/cors.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace gfs {

bool originOk(const std::string& origin) {
    std::string rest;
    if (origin.rfind("https://", 0) == 0)
        rest = origin.substr(8);
    else if (origin.rfind("http://", 0) == 0)
        rest = origin.substr(7);
    else
        return false;
    if (rest.empty() || rest.size() > 253 + 6) return false;
    // Upper case, '*' and '/' all fail here, so an origin written with a trailing slash is
    // refused.
    for (char c : rest)
        if (!(std::islower(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
              c == '[' || c == ']'))
            return false;
    return rest.front() != ':' && rest.back() != ':';
}

void installCors(httplib::Server& svr, std::vector<std::string> allowed,
                 std::atomic<uint64_t>& refused) {
    // The list moves into the handler, but the counter is held by reference and must outlive it.
    svr.set_pre_routing_handler([allowed = std::move(allowed), &refused](
                                    const httplib::Request& req, httplib::Response& res) {
        // Set before any return, so that refusals carry it too and a cache keeps the answers to
        // different origins apart.
        if (!allowed.empty()) res.set_header("Vary", "Origin");
        if (!req.has_header("Origin")) {
            if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
            res.status = 204;
            res.set_header("Allow", "GET, POST, PUT, OPTIONS");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string origin = req.get_header_value("Origin");
        // Whole strings are compared: a host listed without a port does not match the same host
        // with one. With an empty list every request that names an origin gets the 403.
        if (std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) {
            ++refused;
            res.status = 403;
            res.set_content(
                nlohmann::json{{"error", "pages from this origin may not use this server"}}.dump(),
                "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        res.set_header("Access-Control-Allow-Origin", origin);
        if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
        // The preflight of a request with a token or a JSON body.
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
        return httplib::Server::HandlerResponse::Handled;
    });
}

}  // namespace gfs
