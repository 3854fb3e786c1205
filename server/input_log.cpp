/*
 * Checks a player's log line by line and rebuilds from it the script that a replay runs. Lines
 * that describe the start go into a preamble, inputs go into the steps, and the first input closes
 * the preamble for good. Along the way it adds up the frames the replay will take and tracks
 * whether a finger is down. The first line that breaks a rule ends the check with its number and a
 * reason. At the end a line is added that asks for the score.
 */
#include "server/input_log.hpp"

#include <cctype>
#include <cmath>
#include <set>
#include <vector>

#include "platform/headless/scenario.hpp"
#include "platform/headless/scenario_numbers.hpp"

namespace gfs {
namespace {

// Splits at runs of spaces and tabs, so no word is empty. The words are views into the line and
// last only as long as the log's own text.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

bool settingKey(std::string_view k) {
    if (k.empty() || k.size() > 64) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Refused by name for the sake of a clearer message; the last branch of the step checks would
// refuse them as unknown anyway.
const std::set<std::string_view> kStateSetting = {
    "set", "place", "contact", "trigger", "call", "random", "press", "state", "screenshot", "log"};
// Keys of the window (screenshots, the frame-time overlay, full screen): they shape nothing in
// play, so the replay runs their frames without them.
const std::set<std::string_view> kWindowKeys = {"c", "f3", "f11"};
// Names are matched exactly, in lower case; a key in neither set is refused.
const std::set<std::string_view> kGameKeys = {"escape", "back",   "space", "left",
                                              "right",  "return", "enter"};

}  // namespace

std::optional<ReplayScript> checkInputLog(std::string_view log, uint64_t seed,
                                          const InputLogLimits& limits, std::string& why) {
    if (log.size() > limits.maxBytes) {
        why = "the game's log is " + std::to_string(log.size()) + " bytes, over the limit of " +
              std::to_string(limits.maxBytes);
        return std::nullopt;
    }
    // `out.text` is put together only after the last line has passed; until then the two strings
    // below hold the checked lines.
    ReplayScript out;
    std::string preamble, steps;
    bool seenSeed = false, inPlay = false, touching = false;
    size_t lineNo = 0;
    const double px = gf::kScenarioMaxPixels;
    auto fail = [&](const std::string& what) {
        why = "line " + std::to_string(lineNo) + " of the log: " + what;
        return std::nullopt;
    };
    // Adds first and compares afterwards, so a game of exactly `maxFrames` passes. Each caller has
    // bounded its own count before, and the first excess ends the check.
    auto addFrames = [&](int64_t n) {
        out.frames += n;
        return out.frames <= limits.maxFrames;
    };
    // At 60 frames a second a minute is 3600 frames, so a limit of 216000 reads as 60 minutes; a
    // part of a minute is dropped.
    const std::string overTime = "the game replays for longer than the limit of " +
                                 std::to_string(limits.maxFrames / 3600) + " minutes";
    // The `<=` gives a last, empty line after a final newline, which is skipped. At the end of the
    // text `at` becomes size + 1, and that stops the loop.
    for (size_t at = 0; at <= log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string_view::npos) end = log.size();
        std::string_view line = log.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        // Must come before the control character check, which would otherwise refuse every line of
        // a log with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return fail("a control character");
        // Looked for before comments are cut and quotes refused, because a check may hold a quoted
        // text.
        const auto w0 = words(line);
        if (!w0.empty() && w0[0] == "expect") continue;  // a check, not an input
        // Cut before the search for quotes, so a comment may contain them.
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        if (line.find('"') != std::string_view::npos)
            return fail("a quoted text, which no input step takes");
        const auto w = words(line);
        if (w.empty()) continue;
        const std::string_view k = w[0];
        const size_t n = w.size() - 1;
        const std::string stepText(line);
        if (kStateSetting.count(k))
            return fail("'" + std::string(k) +
                        "' sets the game's state; a game's log holds only its inputs");
        // `screen W H` before the first input is the screen the scene was fitted to (a phone's
        // page is 9:20); later it is the player's window resized or phone turned, an input like
        // a touch, written between the frames it came between.
        if (k == "screen" && inPlay) {
            // Takes no frame, so it adds nothing to the length of the game.
            if (n != 2 || !gf::wholeNumber(w[1], 1, 16384) || !gf::wholeNumber(w[2], 1, 16384))
                return fail("screen W H, whole numbers from 1 to 16384");
            steps += stepText + "\n";
            continue;
        }
        if (k == "seed" || k == "setting" || k == "ads" || k == "network" || k == "screen") {
            if (inPlay)
                return fail("'" + std::string(k) +
                            "' after the game began would set its state; it belongs before the "
                            "first input");
            if (k == "seed") {
                auto v = n == 1 ? gf::naturalNumber(w[1]) : std::nullopt;
                if (!v) return fail("seed N, a whole number");
                if (seenSeed) return fail("a second seed line");
                // The replay takes its seed from this line, so it must equal the one given with
                // the game; otherwise the score would come from a different game.
                if (*v != seed) return fail("the log's seed is not the game's seed");
                seenSeed = true;
            } else if (k == "setting") {
                if (n != 2 || !settingKey(w[1]) || !gf::wholeNumber(w[2], INT32_MIN, INT32_MAX))
                    return fail("setting KEY VALUE, a 32-bit whole number");
            } else if (k == "screen") {
                if (n != 2 || !gf::wholeNumber(w[1], 1, 16384) || !gf::wholeNumber(w[2], 1, 16384))
                    return fail("screen W H, whole numbers from 1 to 16384");
            } else if (k == "ads") {
                if (n != 1 || (w[1] != "ready" && w[1] != "none")) return fail("ads ready|none");
            } else if (n != 1 || (w[1] != "on" && w[1] != "off")) {
                return fail("network on|off");
            }
            preamble += stepText + "\n";
            continue;
        }
        // Set by any line that gets this far, even `frames 0` or `app pause`. From here on a seed,
        // setting, ads or network line is refused.
        inPlay = true;
        if (k == "video" && n == 1 && (w[1] == "ready" || w[1] == "none")) {
            // Whether the player's device had a video ready, from this frame on.
        } else if (k == "ad-result" || k == "video") {
            // `ready` and `none` are valid for `video` alone; after `ad-result` they end up here
            // and fail.
            if (n != 1 || (w[1] != "finished" && w[1] != "skipped" && w[1] != "failed"))
                return fail(std::string(k) + " finished|skipped|failed" +
                            (k == "video" ? " or video ready|none" : ""));
        } else if (k == "touch") {
            // The finger's state is followed so that an `up` or a drag with no finger down is
            // refused. Down and up take one frame each.
            if (n == 1 && w[1] == "up") {
                if (!touching) return fail("touch up with no touch down");
                touching = false;
            } else if (n == 3 && w[1] == "down" && gf::realNumber(w[2], -px, px) &&
                       gf::realNumber(w[3], -px, px)) {
                touching = true;
            } else {
                return fail("touch down X Y or touch up");
            }
            if (!addFrames(1)) return fail(overTime);
        } else if (k == "drag") {
            // Without a count a drag lasts one frame: `drag 5` adds 1 and `drag 5 30` adds 30.
            auto frames = n == 2 ? gf::wholeNumber(w[2], 1, gf::kScenarioMaxFrames)
                                 : std::optional<int64_t>(1);
            if ((n != 1 && n != 2) || !gf::realNumber(w[1], -px, px) || !frames)
                return fail("drag DX [FRAMES]");
            if (!touching) return fail("a drag with no touch down");
            if (!addFrames(*frames)) return fail(overTime);
        } else if (k == "key") {
            if (n != 2 || (w[1] != "down" && w[1] != "up" && w[1] != "tap") ||
                !(kGameKeys.count(w[2]) || kWindowKeys.count(w[2])))
                return fail("key down|up|tap NAME");
            // A tap is a press and a release, one frame each.
            const int64_t f = w[1] == "tap" ? 2 : 1;
            if (!addFrames(f)) return fail(overTime);
            if (kWindowKeys.count(w[2])) {
                // The key is dropped but its time is kept: `key tap f11` becomes `frames 2`, so
                // later inputs still fall on the same frames. The `continue` keeps the original
                // line out of the steps.
                steps += "frames " + std::to_string(f) + "\n";
                continue;
            }
        } else if (k == "frames") {
            auto v = n == 1 ? gf::wholeNumber(w[1], 0, gf::kScenarioMaxFrames) : std::nullopt;
            if (!v) return fail("frames N");
            if (!addFrames(*v)) return fail(overTime);
        } else if (k == "wait") {
            auto v = n == 1 ? gf::realNumber(w[1], 0, gf::kScenarioMaxSeconds) : std::nullopt;
            if (!v) return fail("wait SECONDS");
            // Rounded to the nearest frame: 0.25 seconds are 15 frames, and 0.01 seconds, 0.6 of a
            // frame, count as one.
            if (!addFrames(std::llround(*v * 60.0))) return fail(overTime);
        } else if (k == "app") {
            if (n != 1 || (w[1] != "pause" && w[1] != "resume")) return fail("app pause|resume");
        } else {
            return fail("'" + std::string(k) + "' is no step of a game's log");
        }
        // Reached only by a step that passed its checks; the text added has lost its comment and
        // any carriage return.
        steps += stepText + "\n";
    }
    // Without this check a log that leaves the seed out would pass, as the comparison above runs
    // only on a seed line.
    if (!seenSeed) {
        why = "the log has no seed line";
        return std::nullopt;
    }
    // The one `state` line in the script, since the log may not hold any; it stands after all the
    // steps so that it reads the final score.
    out.text = preamble + steps + "state " + kReplayScorePath + "\n";
    // A finger still down at the end lifts after the score is read, as a recording does.
    if (touching) out.text += "touch up\n";
    return out;
}

}  // namespace gfs
