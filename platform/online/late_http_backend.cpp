// The way to the score server is loaded when a server is first named, not at start-up: it is
// cpp-httplib over OpenSSL, and linking those two (some 4,800 symbols in seven libraries) cost
// every start more than the rest of the game's libraries together, score server or not. The
// module (httplib_backend.cpp) lies next to the executable in a build, and in
// GF_ONLINE_MODULE_FROM_BIN from it when installed. Without it the board answers as a server
// that cannot be reached: the games wait in the outbox, and one line says why.
#include <dlfcn.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/online/http_backend.hpp"

namespace gf {
namespace {

using MakeBackend = HttpBackend*(const char*);

// Never reaches the server: every request is answered "no answer" at the next poll.
class UnreachableHttp final : public HttpBackend {
  public:
    void send(HttpRequest, std::function<void(HttpAnswer)> done) override {
        waiting_.push_back(std::move(done));
    }
    void poll() override {
        std::deque<std::function<void(HttpAnswer)>> now;
        now.swap(waiting_);
        for (auto& done : now) done(HttpAnswer{});
    }

  private:
    std::deque<std::function<void(HttpAnswer)>> waiting_;
};

std::filesystem::path executableFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : self.parent_path();
}

struct Loaded {
    MakeBackend* make = nullptr;
    std::string why;  // when make is null
};

const Loaded& loadModule() {
    static const Loaded loaded = [] {
        Loaded l;
        const std::filesystem::path bin = executableFolder();
        std::vector<std::filesystem::path> places;
        if (!bin.empty()) {
            places.push_back(bin / GF_ONLINE_MODULE);
            places.push_back(
                (bin / GF_ONLINE_MODULE_FROM_BIN / GF_ONLINE_MODULE).lexically_normal());
        }
        for (const auto& place : places) {
            std::error_code ec;
            if (!std::filesystem::exists(place, ec)) continue;
            void* handle = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
            if (!handle) {
                l.why = dlerror();
                return l;
            }
            l.make = reinterpret_cast<MakeBackend*>(dlsym(handle, "gf_online_http_backend"));
            if (!l.make) l.why = place.string() + " is not the game's own";
            return l;
        }
        l.why = std::string(GF_ONLINE_MODULE) + " is not beside the game nor in " +
                (bin.empty() ? std::string(GF_ONLINE_MODULE_FROM_BIN)
                             : (bin / GF_ONLINE_MODULE_FROM_BIN).lexically_normal().string());
        return l;
    }();
    return loaded;
}

}  // namespace

std::unique_ptr<HttpBackend> makeHttpBackend(const std::string& baseUrl) {
    const Loaded& l = loadModule();
    if (l.make) return std::unique_ptr<HttpBackend>(l.make(baseUrl.c_str()));
    std::fprintf(stderr,
                 "glassfall: the global board cannot reach its server: %s; reinstall the game "
                 "(the games wait in the outbox).\n",
                 l.why.c_str());
    return std::make_unique<UnreachableHttp>();
}

}  // namespace gf
