#include "platform/headless/scenario.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/headless/world_paths.hpp"
#include "platform/services/screenshot.hpp"
#include "platform/ui/event_system.hpp"

namespace gf {

using nlohmann::json;

namespace {

constexpr long long kMaxScreenSide = 16384;  // the largest window side SDL makes

struct Token {
    std::string text;
    bool quoted = false;
};

struct Step {
    int line = 0;
    std::string raw;
    std::vector<Token> t;  // t[0] is the step's kind
    const std::string& kind() const { return t[0].text; }
    size_t args() const { return t.size() - 1; }
    const std::string& arg(size_t i) const { return t[i + 1].text; }
};

// Splits a line into words; "double quotes" hold spaces; # outside quotes ends the line.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // A text in quotes; \" and \\ stand for a quote and a backslash inside it.
            std::string text;
            size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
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
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            out.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return true;
}

bool toDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

bool toInt(const std::string& s, long long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0';
}

json toValue(const Token& t) {
    if (t.quoted) return t.text;
    if (t.text == "true") return true;
    if (t.text == "false") return false;
    if (t.text == "null") return nullptr;
    long long i;
    if (toInt(t.text, i)) return i;
    double d;
    if (toDouble(t.text, d)) return d;
    if (!t.text.empty() && (t.text[0] == '{' || t.text[0] == '[')) {
        json j = json::parse(t.text, nullptr, false);
        if (!j.is_discarded()) return j;
    }
    return t.text;
}

const std::map<std::string, Key>& keyNames() {
    static const std::map<std::string, Key> names = {
        {"escape", Key::Escape}, {"back", Key::Escape}, {"c", Key::C},       {"f3", Key::F3},
        {"f11", Key::F11},       {"space", Key::Space}, {"left", Key::Left}, {"right", Key::Right},
        {"return", Key::Return}, {"enter", Key::Return}};
    return names;
}

std::optional<Key> keyNamed(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    auto it = keyNames().find(s);
    if (it == keyNames().end()) return std::nullopt;
    return it->second;
}

const std::vector<std::string> kOps = {"==", "!=", "<=", ">=", "<", ">", "~="};

bool isOp(const std::string& s) {
    return std::find(kOps.begin(), kOps.end(), s) != kOps.end();
}

bool isNumber(const std::string& s) {
    double d;
    return toDouble(s, d);
}

// Empty when the step is well formed; else what was expected there.
std::string checkStep(const Step& s) {
    const std::string& k = s.kind();
    size_t n = s.args();
    auto oneOf = [&](size_t i, std::initializer_list<const char*> words) {
        if (i >= n) return false;
        for (const char* w : words)
            if (s.arg(i) == w) return true;
        return false;
    };
    if (k == "seed") {
        long long v;
        return n == 1 && toInt(s.arg(0), v) && v >= 0 ? "" : "seed N, a whole number 0 or more";
    }
    if (k == "setting") {
        long long v;
        return n == 2 && toInt(s.arg(1), v) && v >= INT32_MIN && v <= INT32_MAX
                   ? ""
                   : "setting KEY VALUE, with a 32-bit whole number";
    }
    if (k == "ads") return n == 1 && oneOf(0, {"ready", "none"}) ? "" : "ads ready|none";
    if (k == "ad-result")
        return n == 1 && oneOf(0, {"finished", "skipped", "failed"})
                   ? ""
                   : "ad-result finished|skipped|failed";
    if (k == "network") return n == 1 && oneOf(0, {"on", "off"}) ? "" : "network on|off";
    if (k == "log") return n == 1 && oneOf(0, {"on", "off"}) ? "" : "log on|off";
    if (k == "press") {
        long long v;
        return (n == 1 || (n == 2 && toInt(s.arg(1), v))) ? "" : "press OPERATION [ARG]";
    }
    if (k == "call") {
        long long v;
        bool named = n >= 1 && s.arg(0).find('.') != std::string::npos;
        return named && (n == 1 || (n == 2 && toInt(s.arg(1), v))) ? "" : "call CLASS.METHOD [ARG]";
    }
    if (k == "set") return n == 2 ? "" : "set PATH VALUE";
    if (k == "place") {
        bool ok = (n == 3 || n == 5);
        for (size_t i = 1; ok && i < n; ++i) ok = isNumber(s.arg(i));
        return ok ? "" : "place NAME X Y [VX VY], with numbers";
    }
    if (k == "contact") return n == 2 ? "" : "contact A B, two object names";
    if (k == "touch") {
        if (n == 1 && s.arg(0) == "up") return "";
        if (n == 3 && s.arg(0) == "down" && isNumber(s.arg(1)) && isNumber(s.arg(2))) return "";
        return "touch down X Y or touch up";
    }
    if (k == "drag") {
        long long f;
        return (n == 1 || (n == 2 && toInt(s.arg(1), f) && f > 0)) && isNumber(s.arg(0))
                   ? ""
                   : "drag DX [FRAMES], pixels and a frame count above 0";
    }
    if (k == "key") {
        return n == 2 && oneOf(0, {"down", "up", "tap"}) && keyNamed(s.arg(1))
                   ? ""
                   : "key down|up|tap NAME (escape, back, c, f3, f11, space, left, right, "
                     "return)";
    }
    if (k == "wait") {
        double d;
        return n == 1 && toDouble(s.arg(0), d) && d >= 0 ? "" : "wait SECONDS, 0 or more";
    }
    if (k == "frames") {
        long long v;
        return n == 1 && toInt(s.arg(0), v) && v >= 0 ? "" : "frames N, 0 or more";
    }
    if (k == "expect") {
        if (n >= 1 && s.arg(0) == "log") {
            long long c;
            return (n == 2 || (n == 3 && toInt(s.arg(2), c))) && s.t[2].quoted
                       ? ""
                       : "expect log \"TEXT\" [N]";
        }
        if (n >= 1 && s.arg(0) == "sound")
            return n == 3 && oneOf(2, {"heard", "silent"}) ? "" : "expect sound CLIP heard|silent";
        if (n >= 1 && s.arg(0) == "errors") {
            long long c;
            return n == 3 && isOp(s.arg(1)) && toInt(s.arg(2), c) ? "" : "expect errors OP N";
        }
        if ((n == 3 || n == 4) && isOp(s.arg(1))) {
            if (n == 4 && (s.arg(1) != "~=" || !isNumber(s.arg(3))))
                return "a tolerance only after ~=, as a number";
            return "";
        }
        return "expect PATH OP VALUE, with OP one of == != < <= > >= ~=";
    }
    if (k == "screen") {
        long long w, h;
        return n == 2 && toInt(s.arg(0), w) && toInt(s.arg(1), h) && w >= 1 && h >= 1 &&
                       w <= kMaxScreenSide && h <= kMaxScreenSide
                   ? ""
                   : "screen WIDTH HEIGHT, whole pixels from 1 to 16384";
    }
    if (k == "state") return "";
    if (k == "screenshot") return n == 1 ? "" : "screenshot FILE";
    if (k == "app") return n == 1 && oneOf(0, {"pause", "resume"}) ? "" : "app pause|resume";
    return "a step: seed, setting, ads, ad-result, network, log, screen, press, call, set, "
           "place, contact, touch, drag, key, wait, frames, expect, state, screenshot or app";
}

bool isSetupStep(const std::string& k) {
    return k == "seed" || k == "setting" || k == "ads" || k == "ad-result" || k == "network" ||
           k == "log" || k == "screen";
}

bool compare(const json& seen, const std::string& op, const json& want, double tol) {
    if (op == "~=") {
        if (seen.is_number() && want.is_number())
            return std::fabs(seen.get<double>() - want.get<double>()) <= tol;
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

class Run {
  public:
    Run(HeadlessRuntime& rt, const ScenarioHooks& hooks, std::string name, std::ostream& out,
        std::ostream& err)
        : rt_(rt),
          hooks_(hooks),
          name_(std::move(name)),
          out_(out),
          err_(err),
          logOn_(hooks.logFromStart) {}

    int exec(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (!loaded_ && !isSetupStep(s.kind())) load();
            std::string why;
            bool ok = step(s, why);
            flushLog();
            if (!ok) {
                err_ << name_ << ":" << s.line << ": " << s.raw << "\n  " << why << "\n";
                return kScenarioFailed;
            }
        }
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
        loaded_ = true;
        if (hooks_.loadScene) hooks_.loadScene();
    }

    // Prints what the frame wrote: errors always, debug lines while the log is on.
    void flushLog() {
        const auto& lines = world().log().lines();
        for (; printed_ < lines.size(); ++printed_) {
            const auto& l = lines[printed_];
            if (l.level == Log::Level::Error)
                err_ << "error: " << l.text << "\n";
            else if (logOn_)
                out_ << l.text << "\n";
        }
    }

    void frames(long long n) {
        for (long long i = 0; i < n; ++i) {
            rt_.frame();
            flushLog();
        }
    }

    bool step(const Step& s, std::string& why) {
        const std::string& k = s.kind();
        if (k == "seed") {
            world().random().seed(std::stoull(s.arg(0)));
        } else if (k == "setting") {
            world().settings().set(s.arg(0), int32_t(std::stoll(s.arg(1))));
        } else if (k == "ads") {
            rt_.ads().ready = s.arg(0) == "ready";
        } else if (k == "ad-result") {
            const std::string& r = s.arg(0);
            rt_.ads().result = r == "finished"  ? ShowResult::Finished
                               : r == "skipped" ? ShowResult::Skipped
                                                : ShowResult::Failed;
        } else if (k == "network") {
            rt_.network().online = s.arg(0) == "on";
        } else if (k == "log") {
            logOn_ = s.arg(0) == "on";
        } else if (k == "screen") {
            // Before the scene loads, the shape it is fitted to; later, a window resized under
            // a running scene (fitted again at the next load).
            world().setScreenSize({float(std::stoll(s.arg(0))), float(std::stoll(s.arg(1)))});
        } else if (k == "press") {
            std::optional<int> arg;
            if (s.args() == 2) arg = std::stoi(s.arg(1));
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
            return writePath(ctx(), s.arg(0), toValue(s.t[2]), why);
        } else if (k == "place") {
            return place(s, why);
        } else if (k == "contact") {
            return contact(s, why);
        } else if (k == "touch") {
            if (s.arg(0) == "down") {
                rt_.input().touchDown({std::stof(s.arg(1)), std::stof(s.arg(2))});
            } else {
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
            long long n = s.args() == 2 ? std::stoll(s.arg(1)) : 1;
            float dx = std::stof(s.arg(0)) / float(n);
            for (long long i = 0; i < n; ++i) {
                rt_.input().touchMove({dx, 0});
                frames(1);
            }
        } else if (k == "key") {
            Key key = *keyNamed(s.arg(1));
            const std::string& how = s.arg(0);
            if (how == "down" || how == "tap") {
                rt_.input().keyDown(key);
                frames(1);
            }
            if (how == "up" || how == "tap") {
                rt_.input().keyUp(key);
                frames(1);
            }
        } else if (k == "wait") {
            frames(std::llround(std::stod(s.arg(0)) / double(kFrameDt)));
        } else if (k == "frames") {
            frames(std::stoll(s.arg(0)));
        } else if (k == "expect") {
            return expect(s, why);
        } else if (k == "state") {
            return state(s, why);
        } else if (k == "app") {
            // As the window does when it loses the focus or is minimised, and when it comes back.
            world().sendApplicationPause(s.arg(0) == "pause");
        } else if (k == "screenshot") {
            auto* shots = world().service<ScreenshotService>();
            if (!shots) {
                why =
                    "this run has no screenshot service; run the scenario with the window "
                    "front end to take screenshots";
                return false;
            }
            if (!shots->saveJpeg(s.arg(0))) {
                why = "the screenshot could not be written to " + s.arg(0);
                return false;
            }
        }
        return true;
    }

    bool call(const Step& s, std::string& why) {
        const std::string& target = s.arg(0);
        size_t dot = target.rfind('.');
        std::string cls = target.substr(0, dot), method = target.substr(dot + 1);
        Behaviour* b = findBehaviour(world(), cls);
        if (!b) {
            why = "no live " + cls + " in the scene";
            return false;
        }
        if (!b->methods().find(method)) {
            why = cls + " has no operation '" + method + "'";
            return false;
        }
        std::optional<int> arg;
        if (s.args() == 2) arg = std::stoi(s.arg(1));
        b->call(method, arg);
        return true;
    }

    bool place(const Step& s, std::string& why) {
        Obj o = world().find(s.arg(0));
        if (!o) {
            why = "no object named '" + s.arg(0) + "'";
            return false;
        }
        Vec3 p = o.position();
        o.setPosition({std::stof(s.arg(1)), std::stof(s.arg(2)), p.z});
        if (s.args() == 5 && hooks_.setVelocity)
            hooks_.setVelocity(o, {std::stof(s.arg(3)), std::stof(s.arg(4))});
        return true;
    }

    bool contact(const Step& s, std::string& why) {
        Obj a = world().find(s.arg(0)), b = world().find(s.arg(1));
        if (!a || !b) {
            why = "no object named '" + (a ? s.arg(1) : s.arg(0)) + "'";
            return false;
        }
        deliver(a, b);
        deliver(b, a);
        return true;
    }

    // A collision entry for every enabled component of `self`, as the physics step gives it.
    void deliver(Obj self, Obj other) {
        GameObject* g = self.get();
        if (!g || !g->activeInHierarchy()) return;
        Contact2D c;
        c.other = other;
        c.otherBody = other;
        c.point = other.alive() ? other.position().xy() : Vec2{};
        Vec2 d = c.point - self.position().xy();
        c.normal = d.normalized();
        std::vector<Component*> comps;
        for (auto& cp : g->components()) comps.push_back(cp.get());
        for (Component* comp : comps)
            if (self.alive() && comp->state().enabledCalled) comp->onCollisionEnter2D(c);
    }

    bool expect(const Step& s, std::string& why) {
        const std::string& what = s.arg(0);
        if (what == "log" && s.t[2].quoted) {
            size_t n = 0;
            for (auto& l : world().log().lines())
                if (l.level == Log::Level::Debug && l.text.find(s.arg(1)) != std::string::npos) ++n;
            bool ok = s.args() == 3 ? n == size_t(std::stoll(s.arg(2))) : n > 0;
            if (!ok) why = "seen " + std::to_string(n) + " debug lines containing that text";
            return ok;
        }
        if (what == "sound" && s.args() == 3 && (s.arg(2) == "heard" || s.arg(2) == "silent")) {
            const auto& ev = rt_.audio().events();
            int heard = 0, played = 0;
            for (size_t i = soundMark_; i < ev.size(); ++i)
                if ((ev[i].kind == "play" || ev[i].kind == "oneshot") && ev[i].clip == s.arg(1)) {
                    ++played;
                    if (!ev[i].muted) ++heard;
                }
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
            bool ok = compare(json(n), s.arg(1), json(std::stoll(s.arg(2))), 0);
            if (!ok) why = "seen " + std::to_string(n) + " error lines";
            return ok;
        }
        auto seen = readPath(ctx(), what, why);
        if (!seen) return false;
        json want = toValue(s.t[3]);
        double tol = s.args() == 4 ? std::stod(s.arg(3)) : 1e-3;
        if (compare(*seen, s.arg(1), want, tol)) return true;
        why = "seen " + seen->dump();
        return false;
    }

    bool state(const Step& s, std::string& why) {
        if (s.args() == 0) {
            out_ << stateDump(ctx()).dump() << "\n";
            return true;
        }
        json out = json::object();
        for (size_t i = 0; i < s.args(); ++i) {
            auto v = readPath(ctx(), s.arg(i), why);
            if (!v) return false;
            out[s.arg(i)] = *v;
        }
        out_ << out.dump() << "\n";
        return true;
    }

    HeadlessRuntime& rt_;
    const ScenarioHooks& hooks_;
    std::string name_;
    std::ostream& out_;
    std::ostream& err_;
    bool logOn_ = false;
    bool loaded_ = false;
    size_t printed_ = 0;
    size_t soundMark_ = 0;
};

}  // namespace

int runScenarioText(HeadlessRuntime& rt, std::string_view text, const std::string& name,
                    const ScenarioHooks& hooks, std::ostream& out, std::ostream& err) {
    std::vector<Step> steps;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Step s;
        s.line = number;
        std::string why;
        if (!tokenize(line, s.t, why)) {
            err << name << ":" << number << ": malformed line '" << line << "': expected " << why
                << "\n";
            return kScenarioMalformed;
        }
        if (s.t.empty()) continue;
        size_t first = line.find_first_not_of(" \t");
        size_t hash = line.find(" #");
        s.raw = line.substr(first, hash == std::string::npos ? std::string::npos : hash - first);
        std::string expected = checkStep(s);
        if (!expected.empty()) {
            err << name << ":" << number << ": malformed step '" << s.raw << "': expected "
                << expected << "\n";
            return kScenarioMalformed;
        }
        steps.push_back(std::move(s));
    }
    return Run(rt, hooks, name, out, err).exec(steps);
}

int runScenarioFile(HeadlessRuntime& rt, const std::string& path, const ScenarioHooks& hooks,
                    std::ostream& out, std::ostream& err) {
    std::ifstream f(path);
    if (!f) {
        err << path << ": the scenario file cannot be read; check its path.\n";
        return kScenarioMalformed;
    }
    std::stringstream buf;
    buf << f.rdbuf();
    return runScenarioText(rt, buf.str(), path, hooks, out, err);
}

}  // namespace gf
