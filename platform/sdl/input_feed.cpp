/*
 * Turns a text script of mouse, resize and quit events into SDL events. Opening reads and checks
 * the whole file first, so a feed exists only if each line parsed, and its events are in frame
 * order. Pushing then relies on that order: it walks the list with one index that only moves
 * forward, so no event is sent twice. Positions stay fractions until they are pushed, when they
 * are scaled by the window size of that moment.
 */
#include "platform/sdl/input_feed.hpp"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gf::sdl {

std::unique_ptr<InputFeed> InputFeed::open(const std::string& path) {
    // A folder, a device (/dev/null) or an empty file holds no input: that is a mistake in the
    // command line, not a game with no events.
    std::error_code ec;
    const auto kind = std::filesystem::status(path, ec).type();
    const auto size = kind == std::filesystem::file_type::regular
                          ? std::filesystem::file_size(path, ec)
                          : std::uintmax_t(0);
    std::ifstream in;
    // Only a regular file of allowed size is opened, so one is_open test below covers each
    // refusal; opening a pipe, for example, could block.
    if (kind == std::filesystem::file_type::regular && size <= kMaxBytes) in.open(path);
    if (!in.is_open() || !in) {
        const char* why = kind == std::filesystem::file_type::not_found ? "it does not exist"
                          : kind != std::filesystem::file_type::regular ? "it is not a regular file"
                          : size > kMaxBytes                            ? "it is over 4 MB"
                                                                        : "it cannot be read";
        std::fprintf(stderr, "glassfall: cannot read the input feed %s (%s); check the path.\n",
                     path.c_str(), why);
        return nullptr;
    }
    auto feed = std::make_unique<InputFeed>();
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        // Cutting the comment first makes a comment-only line blank; it still counts in n, so
        // reported line numbers match the file.
        if (auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream line(text);
        Event e{};
        std::string kind;
        // Blank text runs into the end of the line and is skipped. A word such as abc fails before
        // the end and leaves kind empty, which the check below rejects.
        if (!(line >> e.frame)) {
            if (line.eof()) continue;  // blank
        } else if (line >> kind) {
            if (kind == "quit") {
                e.kind = Event::Kind::Quit;
            } else if (kind == "size" && line >> e.at.x >> e.at.y && e.at.x >= 1 && e.at.y >= 1 &&
                       e.at.x <= 16384 && e.at.y <= 16384 && e.at.x == std::floor(e.at.x) &&
                       e.at.y == std::floor(e.at.y)) {
                e.kind = Event::Kind::Size;
            } else if ((kind == "down" || kind == "move" || kind == "up") &&
                       line >> e.at.x >> e.at.y) {
                e.kind = kind == "down" ? Event::Kind::Down
                         : kind == "up" ? Event::Kind::Up
                                        : Event::Kind::Move;
            } else {
                // An empty kind marks the line as wrong: an unknown word, missing numbers, or a
                // size such as 390.5 by 844, which fails the floor test.
                kind.clear();
            }
        }
        std::string extra;
        // Equal frames are allowed and keep their file order; a smaller frame than the last one is
        // refused, because push stops at the first later event.
        if (kind.empty() || e.frame < 0 || (line >> extra) ||
            (!feed->events_.empty() && e.frame < feed->events_.back().frame)) {
            std::fprintf(stderr,
                         "glassfall: %s:%d: expected 'FRAME down|move|up FX FY', 'FRAME size W H' "
                         "(whole units) or 'FRAME quit', frames in order.\n",
                         path.c_str(), n);
            return nullptr;
        }
        feed->events_.push_back(e);
    }
    if (feed->events_.empty()) {
        std::fprintf(stderr,
                     "glassfall: the input feed %s holds no event; give it lines 'FRAME "
                     "down|move|up FX FY' or 'FRAME quit'.\n",
                     path.c_str());
        return nullptr;
    }
    return feed;
}

void InputFeed::push(long frame, Vec2 window, const std::function<void(Vec2)>& resize) {
    // Using <= also sends events of frames the caller skipped.
    for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
        const Event& ev = events_[next_];
        if (ev.kind == Event::Kind::Size) {
            if (resize) resize(ev.at);
            window = ev.at;  // the events after it are fractions of the new size
            continue;
        }
        SDL_Event e{};
        // After a size event of 400 by 800, a point 0.5 0.25 in the same call becomes 200, 200.
        const int x = int(std::lround(ev.at.x * window.x));
        const int y = int(std::lround(ev.at.y * window.y));
        switch (ev.kind) {
            case Event::Kind::Quit:
                e.type = SDL_QUIT;
                break;
            case Event::Kind::Size:
                break;
            case Event::Kind::Move:
                e.type = SDL_MOUSEMOTION;
                e.motion.x = x, e.motion.y = y;
                break;
            case Event::Kind::Down:
            case Event::Kind::Up:
                e.type = ev.kind == Event::Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = x, e.button.y = y;
                break;
        }
        // SDL copies the event into its queue, so a local variable is enough.
        SDL_PushEvent(&e);
    }
}

}  // namespace gf::sdl
