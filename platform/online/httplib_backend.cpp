// The desktop's and the headless runs' way to the score server: cpp-httplib on a thread of its
// own, so a slow or absent server never holds a frame. Built as a module of its own
// (glassfall-online.so) that the game loads only once a server is named: cpp-httplib and the
// OpenSSL under it are most of what a start-up would otherwise spend linking
// (late_http_backend.cpp has the other side).
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/online/http_backend.hpp"

namespace gf {
namespace {

class ThreadedHttp final : public HttpBackend {
  public:
    explicit ThreadedHttp(std::string url) : url_(std::move(url)) {
        thread_ = std::thread([this] { run(); });
    }
    ~ThreadedHttp() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void send(HttpRequest request, std::function<void(HttpAnswer)> done) override {
        {
            std::lock_guard lock(mutex_);
            todo_.emplace_back(std::move(request), std::move(done));
        }
        wake_.notify_all();
    }

    void poll() override {
        std::vector<std::pair<std::function<void(HttpAnswer)>, HttpAnswer>> answered;
        {
            std::lock_guard lock(mutex_);
            answered.swap(answered_);
        }
        for (auto& [done, answer] : answered) done(std::move(answer));
    }

  private:
    HttpAnswer fetch(const HttpRequest& r) {
        httplib::Client c(url_);
        c.set_connection_timeout(3);
        c.set_tcp_nodelay(true);
        c.set_read_timeout(15);
        c.set_write_timeout(15);
        httplib::Headers h;
        if (!r.token.empty()) h.emplace("Authorization", "Bearer " + r.token);
        httplib::Result res = r.method == "GET" ? c.Get(r.path.c_str(), h)
                              : r.method == "PUT"
                                  ? c.Put(r.path.c_str(), h, r.body, "application/json")
                                  : c.Post(r.path.c_str(), h, r.body, "application/json");
        if (!res) return {};
        return {res->status, res->body};
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (todo_.empty()) {
                wake_.wait(lock, [&] { return stop_ || !todo_.empty(); });
                continue;
            }
            auto [request, done] = std::move(todo_.front());
            todo_.pop_front();
            lock.unlock();
            HttpAnswer answer = fetch(request);
            lock.lock();
            answered_.emplace_back(std::move(done), std::move(answer));
        }
    }

    std::string url_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::deque<std::pair<HttpRequest, std::function<void(HttpAnswer)>>> todo_;
    std::vector<std::pair<std::function<void(HttpAnswer)>, HttpAnswer>> answered_;
    std::thread thread_;
};

}  // namespace

}  // namespace gf

// The module's one entry point; the game owns (and deletes) what it answers.
extern "C" __attribute__((visibility("default"))) gf::HttpBackend* gf_online_http_backend(
    const char* baseUrl) {
    return new gf::ThreadedHttp(baseUrl);
}
