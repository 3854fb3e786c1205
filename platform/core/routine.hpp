#pragma once
// Step-wise routines as C++20 coroutines. A routine `co_await`s a number of seconds of game
// time, the next frame, or a condition checked once a frame.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace gf {

class Routine {
  public:
    enum class WaitKind { None, Seconds, NextFrame, Until };
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double seconds = 0;
        std::function<bool()> until;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

// co_await gf::Wait{0.3};  resumes on the first frame at or after 0.3 s of game time.
struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().kind = Routine::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// co_await gf::NextFrame{};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().kind = Routine::WaitKind::NextFrame;
    }
    void await_resume() const noexcept {}
};

// co_await gf::Until{[&]{ return done; }};  checked once a frame, from the next frame on.
struct Until {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().kind = Routine::WaitKind::Until;
        h.promise().until = condition;
    }
    void await_resume() const noexcept {}
};

}  // namespace gf
