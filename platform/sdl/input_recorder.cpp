/*
 * Turns each frame's input into scenario lines. A key or touch change gets a line that stands for
 * the frame it came in, while still frames and equal sideways moves are only counted, then written
 * as one line when something else ends the run. After a frame at most one of the two counts is
 * pending, because starting one flushes the other. Both are flushed before another line is
 * written, so the lines keep the order played. open() vets the path and writes the header and
 * setup first; finish(), at the latest from the destructor, writes the rest.
 */
#include "platform/sdl/input_recorder.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/sdl/sdl_input.hpp"

namespace gf::sdl {

namespace {
// Positions and moves are kept in eighths of a pixel, the grid the front ends put the finger on
// (SdlInput): an eighth is exact in binary, so the replay adds up the very same numbers.
std::string eighths(long v) {
    char buf[32];
    // Three decimals hold any eighth exactly (0.125). The trim leaves one digit after the point:
    // 12 gives 1.5 and 8 gives 1.0.
    std::snprintf(buf, sizeof buf, "%.3f", v / 8.0);
    std::string s = buf;
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}
long toEighths(float v) {
    return std::lround(v * 8.0f);
}
std::string scenarioKey(Key k) {
    std::string s = keyName(k);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

std::string InputRecorder::refusal(const std::string& path, const Target& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Tested before force is looked at, so --force cannot replace the file being read.
    if (!target.notThis.empty() && fs::equivalent(path, target.notThis, ec))
        return "--record " + path + " is the file --feed reads; record to another file.";
    // Looks at a link itself, not at what it points to, so a link to a plain file is refused too
    // unless force is set.
    const fs::file_status own = fs::symlink_status(path, ec);
    if (ec || own.type() == fs::file_type::not_found || target.force) return {};
    if (own.type() == fs::file_type::symlink || own.type() != fs::file_type::regular)
        return "--record " + path +
               " is not a plain file; record to a new file, or add --force to write there.";
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    if (first.rfind(kFirstLine, 0) == 0) return {};
    return "--record " + path +
           " exists and is not a recording; record to a new file, or add --force to replace it.";
}

std::unique_ptr<InputRecorder> InputRecorder::open(const std::string& path,
                                                   const std::vector<std::string>& setup,
                                                   const Target& target) {
    if (const std::string no = refusal(path, target); !no.empty()) {
        std::fprintf(stderr, "glassfall: %s\n", no.c_str());
        return nullptr;
    }
    // Opening empties the file, so refusal(), which reads the old first line, has to run before
    // this.
    auto file = std::make_unique<std::ofstream>(path);
    if (!*file) {
        std::fprintf(stderr, "glassfall: cannot write the recording %s; check the folder.\n",
                     path.c_str());
        return nullptr;
    }
    *file << kFirstLine << "; replay with glassfall --scenario " << path << "\n";
    for (const std::string& l : setup) *file << l << "\n";
    auto rec = std::make_unique<InputRecorder>(*file);
    // The recorder holds a reference to the stream. Moving the pointer does not move the stream,
    // and file_ keeps it alive until after the destructor's finish().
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
    // Frames the replay already ran for two-line frames come off the next wait.
    int n = idle_ - std::min(idle_, owed_);
    // With idle_ 5 and owed_ 2, "frames 3" is written and nothing stays owed; with 1 and 3,
    // nothing is written and 2 stay owed.
    owed_ -= idle_ - n;
    if (n > 0) line("frames " + std::to_string(n));
    idle_ = 0;
}

void InputRecorder::flushDrag() {
    if (dragFrames_ > 0)
        line("drag " + eighths(dragStep_ * dragFrames_) + " " + std::to_string(dragFrames_));
    dragFrames_ = 0;
}

void InputRecorder::frameLine(const std::string& text, bool& frameUsed) {
    flushDrag();
    flushIdle();
    line(text);
    // A key and a touch going down in one recorded frame make two lines, so the replay runs two
    // frames for one and owes one.
    if (frameUsed) ++owed_;
    frameUsed = true;
}

void InputRecorder::frame(const InputState& input) {
    bool used = false;
    // F3 and F11 belong to the window (overlay, full screen), not to the game.
    for (size_t k = 0; k < size_t(Key::Count); ++k) {
        if (Key(k) == Key::F3 || Key(k) == Key::F11) continue;
        if (input.pressed[k]) frameLine("key down " + scenarioKey(Key(k)), used);
        if (input.released[k]) frameLine("key up " + scenarioKey(Key(k)), used);
    }

    const Touch* t = input.touches.empty() ? nullptr : &input.touches[0];
    long step = 0;
    if (t && t->phase == TouchPhase::Began) {
        Vec2 p = t->position;
        frameLine("touch down " + eighths(toEighths(p.x)) + " " + eighths(toEighths(p.y)), used);
        down_ = true;
    } else if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
        if (down_) frameLine("touch up", used);
        down_ = false;
    } else if (t && down_) {
        step = toEighths(t->deltaPosition.x);
    } else if (!t && down_) {  // the touch went away without an end (a scene change)
        frameLine("touch up", used);
        down_ = false;
    }
    if (used) return;

    if (step != 0) {
        flushIdle();
        // A drag line has one total and one frame count, so only frames of equal step share it:
        // four frames of 3 eighths become "drag 1.5 4".
        if (dragFrames_ > 0 && step != dragStep_) flushDrag();
        dragStep_ = step;
        ++dragFrames_;
    } else {
        flushDrag();
        ++idle_;
    }
}

void InputRecorder::between(const std::string& text) {
    if (finished_) return;
    flushDrag();
    flushIdle();
    line(text);
}

// Repeats the arithmetic of flushDrag() and flushIdle() without clearing the counts; a change to
// either has to be made here too.
std::string InputRecorder::pendingLines() const {
    std::string out;
    if (dragFrames_ > 0)
        out +=
            "drag " + eighths(dragStep_ * dragFrames_) + " " + std::to_string(dragFrames_) + "\n";
    if (int n = idle_ - std::min(idle_, owed_); n > 0) out += "frames " + std::to_string(n) + "\n";
    return out;
}

void InputRecorder::finish(const std::vector<std::string>& expectations) {
    if (finished_) return;
    // Set first, so that the destructor's call after an explicit finish() writes nothing more.
    finished_ = true;
    flushDrag();
    flushIdle();
    // The finger still down at the end lifts after the checks: lifting it runs a frame.
    if (!expectations.empty()) line("# How the game stood when the recording ended.");
    for (const std::string& e : expectations) line(e);
    if (down_) line("touch up");
    out_.flush();
}

}  // namespace gf::sdl
