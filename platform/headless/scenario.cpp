/*
 * Runs a plain-text test script against a headless game runtime and reports the outcome as an exit
 * code. The text is split into words and checked line by line until the whole script is known to
 * be well formed; only then are the parsed steps handed, in order, to one runner. The runner
 * applies setup steps first, loads the scene at the first step that isn't setup, and plays frames,
 * input and checks against the same world. It stops at the first step that fails. Numbers are read
 * and range-checked while parsing, so the runner takes them from the step without checking again.
 * Both public entry points go through a last handler that turns exceptions into a return code.
 */
#include "platform/headless/scenario.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/headless/scenario_numbers.hpp"
#include "platform/headless/world_paths.hpp"
#include "platform/services/screenshot.hpp"
#include "platform/ui/event_system.hpp"

namespace gf {

using nlohmann::json;

namespace {

constexpr int64_t kMaxScreenSide = 16384;  // the largest window side SDL makes

// One word of a line. The quoted flag outlives the split because it changes meaning later: a
// quoted 5 is a text and a bare 5 is a number, and `expect log` demands a quoted text.
struct Token {
    std::string text;
    bool quoted = false;
};

// A parsed line, filled by tokenize and checkStep and then only read by Run. The t list must not
// be empty: kind() reads its first entry, and args() would wrap round to a huge count.
struct Step {
    int line = 0;
    // The line as messages show it; the step itself is carried out from t and the numbers below.
    std::string raw;
    std::vector<Token> t;  // t[0] is the step's kind
    // What the reader made of the arguments, each read once and range-checked: whole numbers
    // and decimal numbers in the order they stand, the seed, the value of `set` and `expect`.
    std::vector<int64_t> whole;
    // Both number lists hold only the arguments read as that type, so an index here is not an
    // argument index. For `drag 30 5`, real[0] is 30 and whole[0] is 5, though 5 is the second
    // argument.
    std::vector<double> real;
    uint64_t natural = 0;
    json value;
    const std::string& kind() const { return t[0].text; }
    size_t args() const { return t.size() - 1; }
    // Counts from the word after the kind, so i must be below args().
    const std::string& arg(size_t i) const { return t[i + 1].text; }
};

// Splits a line into words; "double quotes" hold spaces; # outside quotes ends the line.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& why) {
    // One pass with i at the next unread character. Each branch moves i past what it took, which
    // is what ends the loop. On failure, out may already hold the words before the bad one, so the
    // caller must drop the line.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The cast matters: isspace is undefined for a negative char, which a byte above 0x7F is
        // where char is signed.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            // Reached only where a word would begin, so `a#b` stays one word and `a #b` yields
            // just `a`.
            break;
        } else if (c == '"') {
            // A text in quotes; \" and \\ stand for a quote and a backslash inside it.
            std::string text;
            size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                // Steps over the backslash and keeps the next character whatever it is, so an
                // escaped quote can't end the loop. A text ending in \" is therefore still open
                // and is reported as lacking its closing quote.
                if (line[j] == '\\' && j + 1 < line.size()) ++j;
                text += line[j];
            }
            if (j >= line.size()) {
                why = "a closing \" for the text";
                return false;
            }
            out.push_back({text, true});
            i = j + 1;
        } else {
            // A bare word runs to the next space and keeps any quotes within it. That is how
            // {"a":1} arrives whole, provided the JSON is written without spaces.
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            out.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return true;
}

// A value of `set` and `expect`: a whole number, a decimal number, true, false, null, a JSON
// object or list (nested at most kScenarioMaxJsonDepth deep), or else the word as a text.
std::optional<json> toValue(const Token& t, std::string& why) {
    // The order of the tests decides the type. Quotes win over everything, so "true" in quotes is
    // a text, and whole numbers are tried before decimals, so 3 stays an integer while a word such
    // as 2.5 falls through to the decimal reader.
    if (t.quoted) return json(t.text);
    if (t.text == "true") return json(true);
    if (t.text == "false") return json(false);
    if (t.text == "null") return json(nullptr);
    if (auto i = wholeNumber(t.text, INT64_MIN, INT64_MAX)) return json(*i);
    if (auto d = realNumber(t.text, -DBL_MAX, DBL_MAX)) return json(*d);
    if (!t.text.empty() && (t.text[0] == '{' || t.text[0] == '[')) {
        // Measured on the text before parsing, so a value nested too deep is never built. This is
        // the one case that returns nothing and fills why.
        if (jsonDepth(t.text) > kScenarioMaxJsonDepth) {
            why = "a value nested at most " + std::to_string(kScenarioMaxJsonDepth) + " deep";
            return std::nullopt;
        }
        // With exceptions turned off, bad JSON comes back as a discarded value and not as a throw.
        // Such a word then falls through and is kept as plain text.
        json j = json::parse(t.text, nullptr, false);
        if (!j.is_discarded()) return j;
    }
    return json(t.text);
}

// Names are stored in lower case because keyNamed lowers its input before the lookup. Two keys
// have a second name: back for escape, and enter for return.
const std::map<std::string, Key>& keyNames() {
    static const std::map<std::string, Key> names = {
        {"escape", Key::Escape}, {"back", Key::Escape}, {"c", Key::C},       {"f3", Key::F3},
        {"f11", Key::F11},       {"space", Key::Space}, {"left", Key::Left}, {"right", Key::Right},
        {"return", Key::Return}, {"enter", Key::Return}};
    return names;
}

// Takes its own copy to lower in place, so `key tap ESCAPE` and `key tap escape` find the same
// key. An unknown name gives nothing, which checkStep reports as a malformed step.
std::optional<Key> keyNamed(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    auto it = keyNames().find(s);
    if (it == keyNames().end()) return std::nullopt;
    return it->second;
}

// The operators checkStep accepts. A new one also needs a branch in compare, which answers false
// for an operator it doesn't know.
const std::vector<std::string> kOps = {"==", "!=", "<=", ">=", "<", ">", "~="};

bool isOp(const std::string& s) {
    return std::find(kOps.begin(), kOps.end(), s) != kOps.end();
}

// Values one `random` step may queue; enough for any draw sequence a test spells out.
constexpr size_t kMaxQueuedDraws = 64;

// Empty when the step is well formed; else what was expected there. Fills the step's numbers
// and value.
std::string checkStep(Step& s) {
    const std::string& k = s.kind();
    size_t n = s.args();
    auto oneOf = [&](size_t i, std::initializer_list<const char*> words) {
        if (i >= n) return false;
        for (const char* w : words)
            if (s.arg(i) == w) return true;
        return false;
    };
    // A missing argument counts as a failed read, so callers may name an index past the end.
    // Nothing is stored on failure, and the step is then rejected as a whole.
    auto whole = [&](size_t i, int64_t lo, int64_t hi) {
        auto v = i < n ? wholeNumber(s.arg(i), lo, hi) : std::nullopt;
        if (v) s.whole.push_back(*v);
        return v.has_value();
    };
    auto real = [&](size_t i, double lo, double hi) {
        auto v = i < n ? realNumber(s.arg(i), lo, hi) : std::nullopt;
        if (v) s.real.push_back(*v);
        return v.has_value();
    };
    // Unlike the helpers above, this one doesn't test the index, so callers check the argument
    // count first.
    auto value = [&](size_t i, std::string& why) {
        auto v = toValue(s.t[i + 1], why);
        if (v) s.value = std::move(*v);
        return v.has_value();
    };
    const std::string px = std::to_string(int(kScenarioMaxPixels));
    const std::string maxFrames = std::to_string(kScenarioMaxFrames);
    if (k == "seed") {
        auto v = n == 1 ? naturalNumber(s.arg(0)) : std::nullopt;
        if (v) s.natural = *v;
        return v ? "" : "seed N, a whole number from 0 to 18446744073709551615";
    }
    if (k == "random") {
        bool ok = n >= 1 && n <= kMaxQueuedDraws;
        // The loop stops at the first bad number, since ok is part of its condition.
        for (size_t i = 0; ok && i < n; ++i) ok = whole(i, INT32_MIN, INT32_MAX);
        return ok ? "" : "random N [N ...], 1 to 64 whole numbers (32-bit)";
    }
    if (k == "setting")
        return n == 2 && whole(1, INT32_MIN, INT32_MAX)
                   ? ""
                   : "setting KEY VALUE, with a 32-bit whole number";
    if (k == "ads") return n == 1 && oneOf(0, {"ready", "none"}) ? "" : "ads ready|none";
    if (k == "ad-result")
        return n == 1 && oneOf(0, {"finished", "skipped", "failed"})
                   ? ""
                   : "ad-result finished|skipped|failed";
    if (k == "video")
        return n == 1 && oneOf(0, {"finished", "skipped", "failed", "ready", "none"})
                   ? ""
                   : "video finished|skipped|failed or video ready|none";
    if (k == "network") return n == 1 && oneOf(0, {"on", "off"}) ? "" : "network on|off";
    if (k == "log") return n == 1 && oneOf(0, {"on", "off"}) ? "" : "log on|off";
    if (k == "press")
        return (n == 1 || (n == 2 && whole(1, INT32_MIN, INT32_MAX)))
                   ? ""
                   : "press OPERATION [ARG], with a 32-bit whole number";
    if (k == "call") {
        // Only the presence of a dot is checked here, because no scene exists yet. Whether the
        // class lives in the scene and has the method is found out when the step runs.
        bool named = n >= 1 && s.arg(0).find('.') != std::string::npos;
        return named && (n == 1 || (n == 2 && whole(1, INT32_MIN, INT32_MAX)))
                   ? ""
                   : "call CLASS.METHOD [ARG], with a 32-bit whole number";
    }
    if (k == "set") {
        std::string why;
        if (n == 2 && value(1, why)) return "";
        // An empty why means the argument count was wrong; a filled one means the value itself was
        // refused, and its reason is added to the usage text.
        return why.empty() ? "set PATH VALUE" : "set PATH VALUE, with " + why;
    }
    if (k == "place") {
        bool ok = (n == 3 || n == 5);
        // Starts at 1 to skip the name, so real[0] and real[1] are the position and real[2] and
        // real[3], when given, the velocity.
        for (size_t i = 1; ok && i < n; ++i) ok = real(i, -kScenarioMaxUnits, kScenarioMaxUnits);
        return ok ? ""
                  : "place NAME X Y [VX VY], with numbers from -" +
                        std::to_string(int(kScenarioMaxUnits)) + " to " +
                        std::to_string(int(kScenarioMaxUnits));
    }
    if (k == "contact") return n == 2 ? "" : "contact A B, two object names";
    if (k == "trigger") return n == 2 ? "" : "trigger A B, two object names";
    if (k == "touch") {
        if (n == 1 && s.arg(0) == "up") return "";
        if (n == 3 && s.arg(0) == "down" && real(1, -kScenarioMaxPixels, kScenarioMaxPixels) &&
            real(2, -kScenarioMaxPixels, kScenarioMaxPixels))
            return "";
        return "touch down X Y or touch up, with pixels from -" + px + " to " + px;
    }
    if (k == "drag") {
        return (n == 1 || (n == 2 && whole(1, 1, kScenarioMaxFrames))) &&
                       real(0, -kScenarioMaxPixels, kScenarioMaxPixels)
                   ? ""
                   : "drag DX [FRAMES], pixels from -" + px + " to " + px +
                         " and a frame count from 1 to " + maxFrames;
    }
    if (k == "key") {
        return n == 2 && oneOf(0, {"down", "up", "tap"}) && keyNamed(s.arg(1))
                   ? ""
                   : "key down|up|tap NAME (escape, back, c, f3, f11, space, left, right, "
                     "return)";
    }
    if (k == "wait")
        return n == 1 && real(0, 0, kScenarioMaxSeconds)
                   ? ""
                   : "wait SECONDS, from 0 to " + std::to_string(int(kScenarioMaxSeconds));
    if (k == "frames")
        return n == 1 && whole(0, 0, kScenarioMaxFrames) ? "" : "frames N, from 0 to " + maxFrames;
    if (k == "expect") {
        // The words log, sound and errors are taken before the general form, so as the first
        // argument they never reach readPath. The quoted test comes after the count test, which
        // guarantees that t[2] exists.
        if (n >= 1 && s.arg(0) == "log") {
            return (n == 2 || (n == 3 && whole(2, 0, INT32_MAX))) && s.t[2].quoted
                       ? ""
                       : "expect log \"TEXT\" [N]";
        }
        if (n >= 1 && s.arg(0) == "sound")
            return n == 3 && oneOf(2, {"heard", "silent"}) ? "" : "expect sound CLIP heard|silent";
        if (n >= 1 && s.arg(0) == "errors")
            return n == 3 && isOp(s.arg(1)) && whole(2, 0, INT32_MAX) ? "" : "expect errors OP N";
        if ((n == 3 || n == 4) && isOp(s.arg(1))) {
            // The tolerance is the only decimal this step stores, so it is real[0] when the step
            // runs. `expect PATH ~= 3 0.5` accepts seen values from 2.5 to 3.5.
            if (n == 4 && (s.arg(1) != "~=" || !real(3, 0, DBL_MAX)))
                return "a tolerance only after ~=, as a number 0 or more";
            std::string why;
            if (!value(2, why)) return "expect PATH OP VALUE, with " + why;
            return "";
        }
        return "expect PATH OP VALUE, with OP one of == != < <= > >= ~=";
    }
    if (k == "screen")
        return n == 2 && whole(0, 1, kMaxScreenSide) && whole(1, 1, kMaxScreenSide)
                   ? ""
                   : "screen WIDTH HEIGHT, whole pixels from 1 to 16384";
    // Any number of paths is allowed, including none. Whether a path can be read is known only at
    // run time.
    if (k == "state") return "";
    if (k == "screenshot") return n == 1 ? "" : "screenshot FILE";
    if (k == "app") return n == 1 && oneOf(0, {"pause", "resume"}) ? "" : "app pause|resume";
    return "a step: seed, random, setting, ads, ad-result, video, network, log, screen, press, "
           "call, "
           "set, place, contact, trigger, touch, drag, key, wait, frames, expect, state, "
           "screenshot or app";
}

// A line of the file as it may be printed: control bytes (a NUL, an escape sequence) as \xNN,
// so that what reaches the terminal is only text.
std::string shown(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        if (c < 0x20 || c == 0x7f) {
            // Exactly the four characters of \xNN and the closing zero. A tab prints as \x09,
            // while bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

// JSON as text; bytes that are not UTF-8 (a text set by a scenario) print as U+FFFD.
std::string printable(const json& j) {
    // The library's default handler throws on bytes that are not UTF-8, which would end the run.
    // The indent of -1 keeps the output on one line.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Kinds that may run before the scene exists. Run::exec loads the scene before the first step of
// another kind, so a kind added here must not need scene objects. After loading, these steps are
// still allowed and simply act on the running world.
bool isSetupStep(const std::string& k) {
    return k == "seed" || k == "random" || k == "setting" || k == "ads" || k == "ad-result" ||
           k == "network" || k == "log" || k == "screen";
}

// Answers `seen op want`. Values that can't be ordered, such as null against a number, give false
// for <, <=, > and >= alike, so an expectation on them fails whichever way it points.
bool compare(const json& seen, const std::string& op, const json& want, double tol) {
    if (op == "~=") {
        if (seen.is_number() && want.is_number())
            return std::fabs(seen.get<double>() - want.get<double>()) <= tol;
        // An object is matched key by key against want only, so extra keys in seen are ignored.
        // With a tolerance of 0.001, want {"x":1} accepts seen {"x":1.0005,"y":9}. A want value
        // that is neither number nor object never matches.
        if (seen.is_object() && want.is_object()) {
            for (auto& [k, v] : want.items())
                if (!seen.contains(k) || !compare(seen[k], op, v, tol)) return false;
            return true;
        }
        return false;
    }
    if (op == "==") return seen == want;
    if (op == "!=") return seen != want;
    bool numbers = seen.is_number() && want.is_number();
    bool texts = seen.is_string() && want.is_string();
    if (!numbers && !texts) return false;
    if (op == "<") return seen < want;
    if (op == "<=") return seen <= want;
    if (op == ">") return seen > want;
    if (op == ">=") return seen >= want;
    return false;
}

// Carries out one parsed scenario. It holds references to the runtime, the hooks and both streams,
// so these must outlive it. Its marks (printed_, rejected_, soundMark_) only move forward, which
// makes one object good for a single run.
class Run {
  public:
    Run(HeadlessRuntime& rt, const ScenarioHooks& hooks, std::string name,
        std::filesystem::path folder, std::ostream& out, std::ostream& err)
        : rt_(rt),
          hooks_(hooks),
          name_(std::move(name)),
          folder_(std::move(folder)),
          out_(out),
          err_(err),
          logOn_(hooks.logFromStart) {}

    int exec(const std::vector<Step>& steps) {
        // A scenario that answers its videos itself (a recording of the window's game) leaves
        // every shown video up until its `video` step.
        for (const Step& s : steps)
            if (s.kind() == "video") rt_.ads().waitsForAnswer = true;
        // After each step the log is flushed before failure is judged, so what the step logged
        // appears ahead of the failure message. A spent budget or a refused draw turns a step that
        // held into a failed one, but never replaces the reason of a step that failed by itself.
        for (const Step& s : steps) {
            if (!loaded_ && !isSetupStep(s.kind())) load();
            std::string why;
            bool ok = step(s, why);
            flushLog();
            if (ok && budgetSpent_) {
                ok = false;
                why = "the run played its budget of " + std::to_string(hooks_.frameBudget) +
                      " frames";
            }
            // A queued draw that did not fit its range means the scenario drew something else
            // than it meant to: it fails at the step that made the draw.
            if (ok && world().random().rejected() > rejected_) {
                rejected_ = world().random().rejected();
                ok = false;
                why = "a value queued by 'random' was outside the range of the draw that took it";
            }
            if (!ok) {
                err_ << name_ << ":" << s.line << ": " << shown(s.raw) << "\n  " << why << "\n";
                return kScenarioFailed;
            }
        }
        // A scenario made only of setup steps still loads the scene once before it passes.
        if (!loaded_) load();
        flushLog();
        out_ << name_ << ": passed " << steps.size() << " steps in " << rt_.world().frame()
             << " frames\n";
        return kScenarioPassed;
    }

  private:
    World& world() { return rt_.world(); }
    PathContext ctx() { return {rt_.world(), &rt_.audio()}; }

    void load() {
        // Set before the hook runs, so the scene is asked for once only. The hook may be empty,
        // and then the world is used as it stands.
        loaded_ = true;
        if (hooks_.loadScene) hooks_.loadScene();
    }

    // Prints what the frame wrote: errors always, debug lines while the log is on.
    void flushLog() {
        const auto& lines = world().log().lines();
        // printed_ is the index of the next line to handle. Debug lines met while the log is off
        // are passed over for good, so a later `log on` doesn't bring them back. Error lines are
        // only printed here; to fail on them a scenario needs `expect errors`.
        for (; printed_ < lines.size(); ++printed_) {
            const auto& l = lines[printed_];
            if (l.level == Log::Level::Error)
                err_ << "error: " << l.text << "\n";
            else if (logOn_)
                out_ << l.text << "\n";
        }
    }

    void frames(int64_t n) {
        for (int64_t i = 0; i < n; ++i) {
            // Tested before each frame, so a scenario that ends exactly on the budget passes and
            // only a request for one more frame fails. With a budget of 100, the frame asked for
            // at count 100 is not played. A budget of 0 or less sets no limit.
            if (hooks_.frameBudget > 0 && int64_t(world().frame()) >= hooks_.frameBudget) {
                budgetSpent_ = true;
                return;
            }
            rt_.frame();
            flushLog();
        }
    }

    // Performs a step that checkStep has accepted, which is why it reads arguments and numbers by
    // index without testing them. It returns false with the reason in why; branches that can't
    // fail fall through to the final true.
    bool step(const Step& s, std::string& why) {
        const std::string& k = s.kind();
        if (k == "seed") {
            world().random().seed(s.natural);
        } else if (k == "random") {
            for (int64_t v : s.whole) world().random().queue(int(v));
        } else if (k == "setting") {
            // The key is argument 0, but the value is whole[0], the only whole number stored for
            // this step.
            world().settings().set(s.arg(0), int32_t(s.whole[0]));
        } else if (k == "ads") {
            rt_.ads().ready = s.arg(0) == "ready";
        } else if (k == "ad-result") {
            const std::string& r = s.arg(0);
            rt_.ads().result = r == "finished"  ? ShowResult::Finished
                               : r == "skipped" ? ShowResult::Skipped
                                                : ShowResult::Failed;
        } else if (k == "video" && (s.arg(0) == "ready" || s.arg(0) == "none")) {
            rt_.ads().ready = s.arg(0) == "ready";
        } else if (k == "video") {
            const std::string& r = s.arg(0);
            // answer() reports whether a video was waiting, so answering when none is shown fails
            // the step.
            if (!rt_.ads().answer(r == "finished"  ? ShowResult::Finished
                                  : r == "skipped" ? ShowResult::Skipped
                                                   : ShowResult::Failed)) {
                why = "no video is up to answer";
                return false;
            }
        } else if (k == "network") {
            rt_.network().online = s.arg(0) == "on";
        } else if (k == "log") {
            logOn_ = s.arg(0) == "on";
        } else if (k == "screen") {
            // Before the scene loads, the shape it is fitted to; later, a window resized under
            // a running scene (fitted again at the next load).
            world().setScreenSize({float(s.whole[0]), float(s.whole[1])});
        } else if (k == "press") {
            std::optional<int> arg;
            if (s.args() == 2) arg = int(s.whole[0]);
            Button* b = findControl(world(), s.arg(0), arg);
            if (!b) {
                why = "no shown control is bound to '" + s.arg(0) + "'" +
                      (arg ? " with " + std::to_string(*arg) : "");
                return false;
            }
            b->press();
        } else if (k == "call") {
            return call(s, why);
        } else if (k == "set") {
            return writePath(ctx(), s.arg(0), s.value, why);
        } else if (k == "place") {
            return place(s, why);
        } else if (k == "contact") {
            return contact(s, why);
        } else if (k == "trigger") {
            return trigger(s, why);
        } else if (k == "touch") {
            if (s.arg(0) == "down") {
                rt_.input().touchDown({float(s.real[0]), float(s.real[1])});
            } else {
                // A release without a press is refused, as is a drag below, so a mistake in the
                // scenario shows at its own line.
                if (!rt_.input().touching()) {
                    why = "touch up needs a touch down first";
                    return false;
                }
                rt_.input().touchUp();
            }
            frames(1);
        } else if (k == "drag") {
            if (!rt_.input().touching()) {
                why = "drag needs a touch down first";
                return false;
            }
            const int64_t n = s.args() == 2 ? s.whole[0] : 1;
            // The distance is the total for the step, shared evenly: `drag 100 4` moves 25 pixels
            // in each of four frames. n is at least 1, because checkStep bounds the count from
            // below, so the division holds.
            const float dx = float(s.real[0] / double(n));
            for (long long i = 0; i < n; ++i) {
                rt_.input().touchMove({dx, 0});
                frames(1);
            }
        } else if (k == "key") {
            // The lookup can't come back empty, since checkStep has already refused unknown names.
            Key key = *keyNamed(s.arg(1));
            const std::string& how = s.arg(0);
            if (how == "down" || how == "tap") {
                rt_.input().keyDown(key);
                frames(1);
            }
            // A tap passes through both blocks, so the key is down for one whole frame and
            // released in the next. It costs two frames, where down or up alone costs one.
            if (how == "up" || how == "tap") {
                rt_.input().keyUp(key);
                frames(1);
            }
        } else if (k == "wait") {
            // Rounds to the nearest whole frame, so a wait shorter than half a frame plays none.
            frames(std::llround(s.real[0] / double(kFrameDt)));
        } else if (k == "frames") {
            frames(s.whole[0]);
        } else if (k == "expect") {
            return expect(s, why);
        } else if (k == "state") {
            return state(s, why);
        } else if (k == "app") {
            // As the window does when it loses the focus or is minimised, and when it comes back.
            world().sendApplicationPause(s.arg(0) == "pause");
        } else if (k == "screenshot") {
            return screenshot(s, why);
        }
        return true;
    }

    // A scenario's picture goes only inside its own folder or the data folder's screenshots/
    // (a relative name is taken from the scenario's folder, else from that screenshots/): a
    // recording shared by someone else may name any file, and must not replace one. Folders are
    // made there only; a file already there is replaced only when it is a JPEG; a link is never
    // followed. The step holds only when the picture was written.
    bool screenshot(const Step& s, std::string& why) {
        namespace fs = std::filesystem;
        auto* shots = world().service<ScreenshotService>();
        if (!shots) {
            why =
                "this run has no screenshot service; run the scenario with the window "
                "front end to take screenshots";
            return false;
        }
        // Left empty when there is no data folder. inside() answers false for an empty root, so an
        // unset folder never permits a write.
        const fs::path shotsDir =
            hooks_.dataDir.empty() ? fs::path{} : fs::path(hooks_.dataDir) / "screenshots";
        const fs::path named(s.arg(0));
        const fs::path base = !folder_.empty() ? folder_ : shotsDir;
        std::error_code ec;
        // Normalising removes .. from the text before the parent folder is taken, so `a/../b.jpg`
        // is judged by the folder it ends up in. A name that ends in a slash has no file name left
        // and is refused just below.
        const fs::path file =
            (named.is_absolute() || base.empty() ? fs::absolute(named, ec) : base / named)
                .lexically_normal();
        const fs::path folder = file.parent_path();
        if (ec || file.filename().empty() || file.filename() == "." || file.filename() == "..") {
            why = "'" + s.arg(0) + "' names no file";
            return false;
        }
        const char* const where =
            "a scenario's screenshot is written only inside the scenario's folder or the data "
            "folder's screenshots/";
        // Comes before any folder is made, so a refused name leaves nothing behind on the disk.
        if (!inside(folder, folder_) && !inside(folder, shotsDir)) {
            why = fs::is_directory(folder, ec)
                      ? "the screenshot could not be written to " + file.string() + ": " + where
                      : "the folder " + folder.string() + " does not exist, and " + where;
            return false;
        }
        // symlink_status looks at the link and not at its target, so a link is not a regular file
        // and is refused. A status that can't be read is refused as well, since only not_found
        // skips this block.
        if (const fs::file_status st = fs::symlink_status(file, ec);
            st.type() != fs::file_type::not_found) {
            if (st.type() != fs::file_type::regular || !isJpeg(file)) {
                why = "the screenshot could not be written to " + file.string() +
                      ": a file that is not a picture is there, and a screenshot replaces only "
                      "one of its own";
                return false;
            }
        }
        if (!fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec) {
                why = "the folder " + folder.string() + " could not be made: " + ec.message();
                return false;
            }
            // A folder made through a link that leads out is caught before anything is written.
            if (!inside(folder, folder_) && !inside(folder, shotsDir)) {
                why = "the screenshot could not be written to " + file.string() + ": " + where;
                return false;
            }
        }
        if (!shots->saveJpeg(file.string())) {
            why = "the screenshot could not be written to " + file.string();
            return false;
        }
        return true;
    }

    // A JPEG starts with the start-of-image marker and another marker.
    static bool isJpeg(const std::filesystem::path& file) {
        // A file that can't be opened or has fewer than three bytes gives a short count and so is
        // no JPEG.
        std::ifstream in(file, std::ios::binary);
        unsigned char head[3] = {};
        in.read(reinterpret_cast<char*>(head), 3);
        return in.gcount() == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    }

    // True when p is root or lies below it. weakly_canonical resolves links in the part of the
    // path that exists, so both sides are compared by where they really lead. Any error counts as
    // outside.
    static bool inside(const std::filesystem::path& p, const std::filesystem::path& root) {
        if (root.empty()) return false;
        std::error_code ec;
        const auto a = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
        if (ec) return false;
        const auto r = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
        if (ec) return false;
        // Compares whole path components, not characters, so /a/bc is not inside /a/b. A root
        // written with a trailing slash ends in an empty component, and the second test lets that
        // one go unmatched.
        auto [ri, ai] = std::mismatch(r.begin(), r.end(), a.begin(), a.end());
        return ri == r.end() || (std::next(ri) == r.end() && ri->empty());
    }

    bool call(const Step& s, std::string& why) {
        const std::string& target = s.arg(0);
        // Splits at the last dot, so `A.B.run` means method run of class `A.B`. checkStep has made
        // sure there is a dot.
        size_t dot = target.rfind('.');
        std::string cls = target.substr(0, dot), method = target.substr(dot + 1);
        Behaviour* b = findBehaviour(world(), cls);
        if (!b) {
            why = "no live " + cls + " in the scene";
            return false;
        }
        // Looked up before the call so that a misspelt method fails the step with its name.
        if (!b->methods().find(method)) {
            why = cls + " has no operation '" + method + "'";
            return false;
        }
        std::optional<int> arg;
        if (s.args() == 2) arg = int(s.whole[0]);
        b->call(method, arg);
        return true;
    }

    bool place(const Step& s, std::string& why) {
        Obj o = world().find(s.arg(0));
        if (!o) {
            why = "no object named '" + s.arg(0) + "'";
            return false;
        }
        // Only x and y are given by the step; the object keeps its z. A velocity is applied only
        // when both parts were given and the hook is set.
        Vec3 p = o.position();
        o.setPosition({float(s.real[0]), float(s.real[1]), p.z});
        if (s.args() == 5 && hooks_.setVelocity)
            hooks_.setVelocity(o, {float(s.real[2]), float(s.real[3])});
        return true;
    }

    // Both names are resolved before either side is told, so a wrong second name has no effect on
    // the first object. The second is looked up only if the first was found, which keeps the first
    // failure's reason in why.
    bool contact(const Step& s, std::string& why) {
        auto a = resolveObject(ctx(), s.arg(0), why);
        auto b = a ? resolveObject(ctx(), s.arg(1), why) : std::nullopt;
        if (!a || !b) return false;
        deliver(*a, *b);
        deliver(*b, *a);
        return true;
    }

    // A's collider enters B's trigger: both sides hear of it, as the physics step tells them.
    bool trigger(const Step& s, std::string& why) {
        auto a = resolveObject(ctx(), s.arg(0), why);
        auto b = a ? resolveObject(ctx(), s.arg(1), why) : std::nullopt;
        if (!a || !b) return false;
        // B, the trigger's owner, hears first and A second, the reverse of the order in contact().
        deliver(*b, *a, true);
        deliver(*a, *b, true);
        return true;
    }

    // A collision (or trigger) entry for every enabled component of `self`, as the physics step
    // gives it.
    void deliver(Obj self, Obj other, bool asTrigger = false) {
        GameObject* g = self.get();
        // The first delivery may have destroyed or switched off this object, in which case nothing
        // is sent.
        if (!g || !g->activeInHierarchy()) return;
        Contact2D c;
        c.other = other;
        c.otherBody = other;
        // The other object's centre stands in for the touch point, or the origin if it is already
        // gone. The normal points from self towards it: self at (0,0) and other at (3,4) give
        // (0.6,0.8).
        c.point = other.alive() ? other.position().xy() : Vec2{};
        Vec2 d = c.point - self.position().xy();
        c.normal = d.normalized();
        std::vector<Component*> comps;
        // The list is copied first because a handler may add or remove components, which would
        // upset a loop over the live container. For the same reason self is tested again before
        // each call.
        for (auto& cp : g->components()) comps.push_back(cp.get());
        for (Component* comp : comps)
            if (self.alive() && comp->state().enabledCalled) {
                if (asTrigger)
                    comp->onTriggerEnter2D(c);
                else
                    comp->onCollisionEnter2D(c);
            }
    }

    // Handles the three special subjects, then the general path form. The branch conditions repeat
    // what checkStep demanded for each form.
    bool expect(const Step& s, std::string& why) {
        const std::string& what = s.arg(0);
        if (what == "log" && s.t[2].quoted) {
            size_t n = 0;
            for (auto& l : world().log().lines())
                if (l.level == Log::Level::Debug && l.text.find(s.arg(1)) != std::string::npos) ++n;
            // Counts over the whole run, not since the last check. With N the count must match
            // exactly, so N of 0 asserts that the text never appeared; without N one line is
            // enough.
            bool ok = s.args() == 3 ? n == size_t(s.whole[0]) : n > 0;
            if (!ok) why = "seen " + std::to_string(n) + " debug lines containing that text";
            return ok;
        }
        if (what == "sound" && s.args() == 3 && (s.arg(2) == "heard" || s.arg(2) == "silent")) {
            const auto& ev = rt_.audio().events();
            int heard = 0, played = 0;
            // Looks only at events since the previous sound check. A clip played while muted
            // counts as played but not as heard, so `silent` holds for it.
            for (size_t i = soundMark_; i < ev.size(); ++i)
                if ((ev[i].kind == "play" || ev[i].kind == "oneshot") && ev[i].clip == s.arg(1)) {
                    ++played;
                    if (!ev[i].muted) ++heard;
                }
            // Moves past all events, not just those of this clip. Two sound checks in a row
            // therefore don't see the same events: the second one sees only what came after the
            // first.
            soundMark_ = ev.size();
            bool wantHeard = s.arg(2) == "heard";
            bool ok = wantHeard ? heard > 0 : heard == 0;
            if (!ok)
                why = "since the last sound check '" + s.arg(1) + "' played " +
                      std::to_string(played) + " times, heard " + std::to_string(heard);
            return ok;
        }
        if (what == "errors" && s.args() == 3 && isOp(s.arg(1))) {
            long long n = 0;
            for (auto& l : world().log().lines())
                if (l.level == Log::Level::Error) ++n;
            bool ok = compare(json(n), s.arg(1), json(s.whole[0]), 0);
            if (!ok) why = "seen " + std::to_string(n) + " error lines";
            return ok;
        }
        auto seen = readPath(ctx(), what, why);
        if (!seen) return false;
        // Without a tolerance of its own, ~= allows a difference of 0.001. The other operators
        // ignore the tolerance.
        double tol = s.args() == 4 ? s.real[0] : 1e-3;
        if (compare(*seen, s.arg(1), s.value, tol)) return true;
        why = "seen " + printable(*seen);
        return false;
    }

    bool state(const Step& s, std::string& why) {
        if (s.args() == 0) {
            out_ << printable(stateDump(ctx())) << "\n";
            return true;
        }
        // Gathers all values before printing, so a path that can't be read fails the step without
        // printing half an answer. A path named twice appears once.
        json out = json::object();
        for (size_t i = 0; i < s.args(); ++i) {
            auto v = readPath(ctx(), s.arg(i), why);
            if (!v) return false;
            out[s.arg(i)] = *v;
        }
        out_ << printable(out) << "\n";
        return true;
    }

    HeadlessRuntime& rt_;
    const ScenarioHooks& hooks_;
    std::string name_;
    std::filesystem::path folder_;  // the scenario file's own folder; empty for a text
    std::ostream& out_;
    std::ostream& err_;
    bool logOn_ = false;
    bool loaded_ = false;
    bool budgetSpent_ = false;
    // Log lines already handled, whether printed or passed over.
    size_t printed_ = 0;
    size_t rejected_ = 0;  // queued draws refused so far
    // Index of the first sound event that the next sound check will look at.
    size_t soundMark_ = 0;
};

// Parses everything before running anything, so a mistake on the last line is reported without a
// single step having touched the runtime. Parsing stops at the first bad line.
int readAndRun(HeadlessRuntime& rt, std::string_view text, const std::string& name,
               const std::filesystem::path& folder, const ScenarioHooks& hooks, std::ostream& out,
               std::ostream& err) {
    std::vector<Step> steps;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in a message matches the line in an
        // editor.
        ++number;
        // getline leaves the carriage return of a CRLF line ending in place; it is dropped here so
        // that it doesn't show up in messages.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Step s;
        s.line = number;
        std::string why;
        if (!tokenize(line, s.t, why)) {
            err << name << ":" << number << ": malformed line '" << shown(line) << "': expected "
                << why << "\n";
            return kScenarioMalformed;
        }
        // Blank and comment-only lines stop here, which gives checkStep and Run the non-empty t
        // they need.
        if (s.t.empty()) continue;
        size_t first = line.find_first_not_of(" \t");
        size_t hash = line.find(" #");
        s.raw = line.substr(first, hash == std::string::npos ? std::string::npos : hash - first);
        std::string expected = checkStep(s);
        if (!expected.empty()) {
            err << name << ":" << number << ": malformed step '" << shown(s.raw) << "': expected "
                << expected << "\n";
            return kScenarioMalformed;
        }
        steps.push_back(std::move(s));
    }
    if (steps.empty()) {
        err << name << ": the scenario has no step, so it checks nothing; write at least one.\n";
        return kScenarioMalformed;
    }
    return Run(rt, hooks, name, folder, out, err).exec(steps);
}

// The last handler: whatever a step throws ends the run with one line, never with an abort.
template <typename F>
int guarded(const std::string& name, std::ostream& err, F&& run) {
    try {
        return run();
    } catch (const std::exception& e) {
        err << name << ": the run stopped on an internal error (" << e.what()
            << "); please report it with this scenario.\n";
    } catch (...) {
        err << name
            << ": the run stopped on an internal error; please report it with this "
               "scenario.\n";
    }
    // Both handlers end here, so a run stopped by an exception returns the same code as a
    // malformed scenario, not kScenarioFailed.
    return kScenarioMalformed;
}

// The file's bytes, or nothing with the reason: only a regular file (or a link to one) of at
// most kScenarioMaxBytes is read, so a folder, a device or a pipe never passes or hangs.
std::optional<std::string> readScenario(const std::string& path, std::string& why) {
    // O_NONBLOCK lets the open of a pipe with no writer return at once, so the type check below
    // can refuse it instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    // Closes the descriptor on every way out, including a throw while the text grows. The error
    // text is taken from errno before this runs, so close can't change the reported reason.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor and not the path, so the answer is about the very file that
    // will be read, even if the name is changed meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return std::nullopt;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            // A read broken off by a signal has taken nothing, so it is simply tried again.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        // Tested on the bytes actually read and before they are added, so a file that grows during
        // reading is still held to the limit. A file of exactly kScenarioMaxBytes passes.
        if (text.size() + size_t(got) > kScenarioMaxBytes) {
            why = "it is larger than " + std::to_string(kScenarioMaxBytes >> 20) + " MB";
            return std::nullopt;
        }
        text.append(buf, size_t(got));
    }
    return text;
}

}  // namespace

int runScenarioText(HeadlessRuntime& rt, std::string_view text, const std::string& name,
                    const ScenarioHooks& hooks, std::ostream& out, std::ostream& err) {
    // The empty folder says that the text has no place on disk, so its screenshots can go only to
    // the data folder's screenshots/.
    return guarded(name, err, [&] { return readAndRun(rt, text, name, {}, hooks, out, err); });
}

int runScenarioFile(HeadlessRuntime& rt, const std::string& path, const ScenarioHooks& hooks,
                    std::ostream& out, std::ostream& err) {
    return guarded(path, err, [&] {
        std::string why;
        const auto text = readScenario(path, why);
        if (!text) {
            err << path << ": the scenario file cannot be read (" << why
                << "); name a scenario file of at most " << (kScenarioMaxBytes >> 20) << " MB.\n";
            return kScenarioMalformed;
        }
        std::error_code ec;
        // Made absolute before any step runs, because the folder both anchors relative screenshot
        // names and limits where they may be written.
        std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
        return readAndRun(rt, *text, path, folder, hooks, out, err);
    });
}

}  // namespace gf
