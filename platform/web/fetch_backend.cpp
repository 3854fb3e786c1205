// The page's way to the score server: the browser's fetch. A request goes out at once and its
// answer comes back between frames; the sender takes it in its next poll. The server must allow
// this page's origin (glassfall-server --allow-origin); an answer the browser withholds (no such
// permission, no network) is no answer.
#include <emscripten.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/online/http_backend.hpp"

namespace gf {
namespace {

class FetchHttp;

// The backends by number, so that an answer arriving after its backend went is dropped.
std::map<int, FetchHttp*>& backends() {
    static std::map<int, FetchHttp*> all;
    return all;
}

// clang-format off
EM_JS(void, gf_fetch_send, (int backend, int id, const char* method, const char* url,
                            const char* body, const char* token), {
    var headers = {};
    var text = UTF8ToString(body);
    if (text.length) headers['Content-Type'] = 'application/json';
    var t = UTF8ToString(token);
    if (t.length) headers['Authorization'] = 'Bearer ' + t;
    var m = UTF8ToString(method);
    var abort = typeof AbortController == 'function' ? new AbortController() : null;
    var timer = abort ? setTimeout(function() { abort.abort(); }, 15000) : 0;
    var done = function(status, answer) {
        if (timer) clearTimeout(timer);
        var n = lengthBytesUTF8(answer) + 1;
        var p = _malloc(n);
        stringToUTF8(answer, p, n);
        _gf_fetch_answered(backend, id, status, p);
        _free(p);
    };
    fetch(UTF8ToString(url), {
        method: m,
        headers: headers,
        body: m == 'GET' ? undefined : text,
        mode: 'cors',
        credentials: 'omit',
        cache: 'no-store',
        signal: abort ? abort.signal : undefined
    }).then(function(r) {
        return r.text().then(function(b) { done(r.status, b); });
    }).catch(function() { done(0, ""); });
});
// clang-format on

class FetchHttp final : public HttpBackend {
  public:
    explicit FetchHttp(std::string url) : url_(std::move(url)) {
        static int next = 0;
        number_ = ++next;
        backends()[number_] = this;
    }
    ~FetchHttp() override { backends().erase(number_); }

    void send(HttpRequest r, std::function<void(HttpAnswer)> done) override {
        const int id = ++lastId_;
        waiting_[id] = std::move(done);
        const std::string url = url_ + r.path;
        gf_fetch_send(number_, id, r.method.c_str(), url.c_str(), r.body.c_str(), r.token.c_str());
    }

    void poll() override {
        auto answered = std::move(answered_);
        answered_.clear();
        for (auto& [done, answer] : answered) done(std::move(answer));
    }

    void answered(int id, int status, const char* body) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) return;
        answered_.emplace_back(std::move(it->second), HttpAnswer{status, body});
        waiting_.erase(it);
    }

  private:
    std::string url_;
    int number_ = 0;
    int lastId_ = 0;
    std::map<int, std::function<void(HttpAnswer)>> waiting_;
    std::vector<std::pair<std::function<void(HttpAnswer)>, HttpAnswer>> answered_;
};

}  // namespace

std::unique_ptr<HttpBackend> makeHttpBackend(const std::string& baseUrl) {
    return std::make_unique<FetchHttp>(baseUrl);
}

}  // namespace gf

extern "C" EMSCRIPTEN_KEEPALIVE void gf_fetch_answered(int backend, int id, int status,
                                                       const char* body) {
    auto it = gf::backends().find(backend);
    if (it != gf::backends().end()) it->second->answered(id, status, body);
}
