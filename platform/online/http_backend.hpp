#pragma once
// How the game's client reaches the score server: one request at a time, answered later on the
// game's own thread. The desktop and headless builds send through cpp-httplib on a thread of
// their own (httplib_backend.cpp); the browser page through its fetch (platform/web/).
#include <functional>
#include <memory>
#include <string>

namespace gf {

struct HttpRequest {
    std::string method;  // GET, POST or PUT
    std::string path;    // "/v1/games"
    std::string body;    // JSON, or empty
    std::string token;   // sent as "Authorization: Bearer TOKEN" when not empty
};

struct HttpAnswer {
    int status = 0;  // 0: no answer (the server cannot be reached, or the time ran out)
    std::string body;
};

class HttpBackend {
  public:
    virtual ~HttpBackend() = default;
    // Starts the request; `done` runs in a later call of poll().
    virtual void send(HttpRequest request, std::function<void(HttpAnswer)> done) = 0;
    // Runs the `done` of every request answered since the last call, on the caller's thread.
    virtual void poll() = 0;
};

// This build's way to the server at `baseUrl` ("https://HOST[:PORT]").
std::unique_ptr<HttpBackend> makeHttpBackend(const std::string& baseUrl);

}  // namespace gf
