#include "platform/sdl/input_recorder.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/sdl/sdl_input.hpp"

namespace gf::sdl {

namespace {
std::string tenths(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v / 10.0);
    return buf;
}
long toTenths(float v) {
    return std::lround(v * 10.0f);
}
}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::open(const std::string& path, uint64_t seed) {
    auto file = std::make_unique<std::ofstream>(path);
    if (!*file) {
        std::fprintf(stderr, "glassfall: cannot write the recording %s; check the folder.\n",
                     path.c_str());
        return nullptr;
    }
    *file << "# Recorded with glassfall --record; replay with --seed " << seed << " --scenario "
          << path << "\n";
    auto rec = std::make_unique<InputRecorder>(*file);
    rec->file_ = std::move(file);
    return rec;
}

InputRecorder::InputRecorder(std::ostream& out) : out_(out) {}

InputRecorder::~InputRecorder() {
    finish();
}

void InputRecorder::line(const std::string& text) {
    out_ << text << "\n";
}

void InputRecorder::flushIdle() {
    if (idle_ > 0) line("frames " + std::to_string(idle_));
    idle_ = 0;
}

void InputRecorder::flushDrag() {
    if (dragFrames_ > 0) line("drag " + tenths(dragStep_) + " " + std::to_string(dragFrames_));
    dragFrames_ = 0;
}

void InputRecorder::frame(const InputState& input, const ViewMapping& mapping) {
    // Keys first: they were pressed in this frame like the touch below.
    // F3 and F11 belong to the window (overlay, full screen), not to the game.
    for (size_t k = 0; k < size_t(Key::Count); ++k)
        if (input.pressed[k] && Key(k) != Key::F3 && Key(k) != Key::F11) {
            flushDrag();
            flushIdle();
            line(std::string("key tap ") + keyName(Key(k)));
        }

    const Touch* t = input.touches.empty() ? nullptr : &input.touches[0];
    long step = 0;
    if (t && t->phase == TouchPhase::Began) {
        flushDrag();
        flushIdle();
        Vec2 c = mapping.screenToCanvas(t->position);
        line("touch down " + tenths(toTenths(c.x)) + " " + tenths(toTenths(c.y)));
        down_ = true;
    } else if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
        if (down_) {
            flushDrag();
            flushIdle();
            line("touch up");
        }
        down_ = false;
    } else if (t && down_) {
        step = toTenths(t->deltaPosition.x / mapping.pixelsPerCanvasUnit());
    } else if (!t && down_) {  // the touch went away without an end (scene change)
        flushDrag();
        flushIdle();
        line("touch up");
        down_ = false;
    }

    if (step != 0) {
        flushIdle();
        if (dragFrames_ > 0 && step != dragStep_) flushDrag();
        dragStep_ = step;
        ++dragFrames_;
    } else {
        flushDrag();
        ++idle_;
    }
}

void InputRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    flushDrag();
    flushIdle();
    if (down_) line("touch up");
    out_.flush();
}

}  // namespace gf::sdl
