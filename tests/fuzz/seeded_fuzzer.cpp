// scenario_fuzz: replays a corpus through the scenario fuzz target, then mutates it for a while.
//
//   scenario_fuzz [--seconds S] [--runs N] [--seed N] [--keep FILE] DIR|FILE...
//
// Every file under the given folders (and every file named) is run once first; a file whose
// first line is "# status N" must end with status N. Then, for every whole-number field of the
// scene's behaviours and every stored count, an input that sets it to each end of its range and
// then runs the operations of the game that raise such counters (a star taken, a ball collected,
// one removed, the counting zone, the wave trigger, the difficulty timer, a refill): a counter
// that wraps there shows at once, under the sanitizers as a report. Then inputs made from all of
// them by a seeded
// mutator (numbers swapped for edge values, words for the language's own words, lines copied,
// dropped and spliced, bytes flipped) run until S seconds or N runs have passed (--runs 0: the
// corpus only). The same seed gives the same inputs in the same order, so a slower machine runs a
// prefix of what a faster one ran. The input being run is written to FILE first, so that after a
// crash (a sanitizer report, an abort) or a hang (a run over 20 s ends the process) it is there
// to replay with `glassfall --headless --scenario FILE`.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario_numbers.hpp"
#include "platform/headless/world_paths.hpp"
#include "tests/fuzz/scenario_target.hpp"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kHangSeconds = 20;

const char* const kNumbers[] = {"0",
                                "1",
                                "-1",
                                "2",
                                "60",
                                "86400",
                                "86401",
                                "5184000",
                                "5184001",
                                "1e9",
                                "1e18",
                                "1e300",
                                "1e308",
                                "1e-400",
                                "-1e300",
                                "nan",
                                "inf",
                                "-inf",
                                "0x10",
                                "+5",
                                "--1",
                                "1.",
                                ".5",
                                "1e",
                                "2147483647",
                                "2147483648",
                                "-2147483649",
                                "4294967295",
                                "9223372036854775807",
                                "9223372036854775808",
                                "18446744073709551615",
                                "18446744073709551616",
                                "99999999999999999999",
                                "100000",
                                "100001",
                                "-100001",
                                "8",
                                "8.0001",
                                "1e8",
                                "3.5"};

const char* const kWords[] = {
    "seed",
    "random",
    "screen",
    "setting",
    "ads",
    "ad-result",
    "video",
    "network",
    "log",
    "press",
    "call",
    "set",
    "place",
    "contact",
    "trigger",
    "touch",
    "drag",
    "key",
    "wait",
    "frames",
    "expect",
    "state",
    "screenshot",
    "app",
    "down",
    "up",
    "tap",
    "on",
    "off",
    "ready",
    "none",
    "finished",
    "skipped",
    "failed",
    "pause",
    "resume",
    "heard",
    "silent",
    "errors",
    "==",
    "!=",
    "<",
    "<=",
    ">",
    ">=",
    "~=",
    "true",
    "false",
    "null",
    "escape",
    "space",
    "c",
    "ball",
    "paddle",
    "world.timeScale",
    "world.time",
    "world.frame",
    "setting.Point",
    "setting.HighScore",
    "setting.sound",
    "Game_manager.score",
    "Game_manager.ballNumber",
    "Game_manager.soundStatus",
    "Game_manager.soundStatus.0",
    "Game_manager.soundStatus..0",
    "Game_manager.soundStatus.99999999999999999999",
    "Ball_velocity.speed",
    "object.ball.position",
    "object.ball.position.x",
    "object.ball.Rigidbody2D.velocity",
    "object.ball.children.0",
    "object.ball.parent",
    "object.point.TextLabel.text",
    "Start_game",
    "restart_game",
    "ballthrowing",
    "audio_mute",
    "Game_manager.Start_game",
    "\"\xff\xfe\"",
    "\"text with spaces\"",
    "\"\"",
    "{\"x\":1e300}",
    "{\"x\":1,\"y\":2}",
    "[1,2,3]",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    "[\"a\",\"b\"]",
    "{",
    "[",
    "\"",
    "#",
    "/dev/full",
    "/proc/self/mem"};

struct Input {
    std::string name;
    std::string text;
};

// A game under way, its first line of wave balls falling and a star on the field.
constexpr const char* kUnderWay =
    "ads none\n"
    "frames 3\n"
    "press Start_game\n"
    "wait 0.3\n"
    "call ball_instatiate_upper.cancelinvoke\n"
    "wait 1.3\n"
    "set clampTheBall.currentscore 10\n"
    "trigger ball_instatiate_upper.clone_list.0 glass\n";

// What raises the game's counters.
const char* const kRaisers[] = {
    "trigger ball clampTheBall.starperent.children.0",
    "trigger ball_instatiate_upper.clone_list.1 glass",
    "contact ball_instatiate_upper.clone_list.2 Destory_balls",
    "trigger ball_instatiate_upper.clone_list.3 Lineunfizemanage",
    "trigger ball_instatiate_upper.clone_list.4 ball_instatiate_upper",
    "call ball_instatiate_upper.Timer",
    "call ball_instatiate_upper.ball_instatiate",
    "call ball_instatiate_upper.Ballinstiate",
    "trigger ball Lineunfizemanage",
    "press restart_game",
    "wait 1",
};

// The whole-number fields of the scene's behaviours (first instances and statics), as paths.
std::vector<std::string> wholeNumberFields() {
    gf::HeadlessRuntime rt;
    glassfall::installGame(rt.world(), {});
    rt.world().loadSceneNow("main");
    for (int i = 0; i < 3; ++i) rt.frame();
    const nlohmann::json dump = gf::stateDump({rt.world(), &rt.audio()});
    std::vector<std::string> paths;
    for (const char* part : {"behaviours", "statics"}) {
        if (!dump.contains(part)) continue;
        for (const auto& [cls, fields] : dump[part].items()) {
            if (!fields.is_object()) continue;
            for (const auto& [name, value] : fields.items())
                if (value.is_number_integer()) paths.push_back(cls + "." + name);
        }
    }
    for (const char* key : {"Point", "HighScore", "sound", "30", "S30"})
        paths.push_back(std::string("setting.") + key);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

// For each field and each end of a 32-bit range: set it there, then raise every counter.
std::vector<Input> fieldLimitInputs() {
    std::vector<Input> out;
    for (const std::string& path : wholeNumberFields()) {
        for (const char* limit : {"2147483647", "-2147483648"}) {
            std::string text = std::string(kUnderWay) + "set " + path + " " + limit + "\n";
            for (const char* raise : kRaisers) text += std::string(raise) + "\n";
            out.push_back({"field " + path + " at " + limit, text});
        }
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\n";
    return out;
}

class Mutator {
  public:
    Mutator(uint64_t seed, const std::vector<Input>& corpus) : rng_(seed), corpus_(corpus) {}

    std::string next() {
        std::string text = corpus_[pick(corpus_.size())].text;
        const size_t rounds = 1 + pick(3);
        for (size_t i = 0; i < rounds; ++i) text = mutate(text);
        return text;
    }

  private:
    size_t pick(size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
    }
    template <size_t N>
    const char* any(const char* const (&list)[N]) {
        return list[pick(N)];
    }

    // The word boundaries of a line, as [begin, end) pairs.
    static std::vector<std::pair<size_t, size_t>> words(const std::string& line) {
        std::vector<std::pair<size_t, size_t>> out;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ') ++i;
            size_t j = i;
            while (j < line.size() && line[j] != ' ') ++j;
            if (j > i) out.emplace_back(i, j);
            i = j;
        }
        return out;
    }

    std::string mutate(const std::string& text) {
        std::vector<std::string> ls = lines(text);
        if (ls.empty()) ls.push_back("");
        const size_t at = pick(ls.size());
        std::string& line = ls[at];
        auto ws = words(line);
        switch (pick(10)) {
            case 9:  // a number becomes another plausible one, so the line still reads
                if (!ws.empty()) {
                    auto [b, e] = ws[pick(ws.size())];
                    if (gf::realNumber(line.substr(b, e - b), -1e300, 1e300)) {
                        const long long whole = (long long)pick(4001) - 2000;
                        line.replace(b, e - b,
                                     pick(2) ? std::to_string(whole)
                                             : std::to_string(double(whole) / 100.0));
                    }
                }
                break;
            case 0:  // a word becomes an edge-case number
            case 1:
                if (!ws.empty()) {
                    auto [b, e] = ws[pick(ws.size())];
                    line.replace(b, e - b, any(kNumbers));
                }
                break;
            case 2:  // a word becomes one of the language's words
                if (!ws.empty()) {
                    auto [b, e] = ws[pick(ws.size())];
                    line.replace(b, e - b, any(kWords));
                }
                break;
            case 3:  // a new line of words and numbers
            {
                std::string made = any(kWords);
                for (size_t n = pick(4); n > 0; --n)
                    made += std::string(" ") + (pick(2) ? any(kWords) : any(kNumbers));
                ls.insert(ls.begin() + long(at), made);
                break;
            }
            case 4:  // a line copied from another input
            {
                const auto other = lines(corpus_[pick(corpus_.size())].text);
                ls.insert(ls.begin() + long(at), other[pick(other.size())]);
                break;
            }
            case 5:  // a line dropped or repeated
                if (pick(2) && ls.size() > 1)
                    ls.erase(ls.begin() + long(at));
                else
                    ls.insert(ls.begin() + long(at), line);
                break;
            case 6:  // a byte flipped, inserted or dropped
                if (!line.empty()) {
                    const size_t i = pick(line.size());
                    const int how = int(pick(3));
                    if (how == 0) line[i] = char(line[i] ^ (1 << pick(8)));
                    if (how == 1) line.insert(line.begin() + long(i), char(pick(256)));
                    if (how == 2) line.erase(i, 1);
                }
                break;
            case 7:  // two words swap
                if (ws.size() >= 2) {
                    auto w = ws;
                    std::shuffle(w.begin(), w.end(), rng_);
                    std::vector<std::string> parts;
                    for (auto [b, e] : w) parts.push_back(line.substr(b, e - b));
                    std::string made;
                    for (auto& p : parts) made += (made.empty() ? "" : " ") + p;
                    line = made;
                }
                break;
            default:  // the text is cut short
                ls.resize(at + 1);
                if (!line.empty()) line.resize(pick(line.size()));
                break;
        }
        return joined(ls);
    }

    std::mt19937_64 rng_;
    const std::vector<Input>& corpus_;
};

std::string keepPath = "scenario_fuzz_input.scn";

void keep(const std::string& text) {
    std::ofstream(keepPath, std::ios::binary | std::ios::trunc) << text;
}

void onHang(int) {
    const char msg[] = "scenario_fuzz: an input ran over 20 s; it is kept for replay\n";
    if (write(2, msg, sizeof msg - 1) < 0) _exit(3);
    _exit(3);
}

int run(const std::string& text) {
    keep(text);
    alarm(kHangSeconds);
    const int status = runFuzzScenario(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    alarm(0);
    if (status < 0 || status > 2) {
        std::fprintf(stderr, "scenario_fuzz: status %d; the input is kept in %s\n", status,
                     keepPath.c_str());
        std::exit(3);
    }
    return status;
}

bool load(const fs::path& p, std::vector<Input>& out) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(p, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());  // the same order everywhere, for the seed
        for (const auto& f : files) load(f, out);
        return true;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.push_back({p.string(), {std::istreambuf_iterator<char>(in), {}}});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int64_t runs = -1;  // no bound but the time
    uint64_t seed = 1;
    std::vector<Input> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seconds" && hasValue) {
            auto v = gf::realNumber(argv[++i], 0, 86400);
            if (!v) return std::fprintf(stderr, "scenario_fuzz: --seconds takes 0 to 86400\n"), 2;
            seconds = *v;
        } else if (a == "--runs" && hasValue) {
            auto v = gf::wholeNumber(argv[++i], 0, INT64_MAX);
            if (!v) return std::fprintf(stderr, "scenario_fuzz: --runs takes a count\n"), 2;
            runs = *v;
        } else if (a == "--seed" && hasValue) {
            auto v = gf::naturalNumber(argv[++i]);
            if (!v) return std::fprintf(stderr, "scenario_fuzz: --seed takes a whole number\n"), 2;
            seed = *v;
        } else if (a == "--keep" && hasValue) {
            keepPath = argv[++i];
        } else if (!load(a, corpus)) {
            std::fprintf(stderr, "scenario_fuzz: cannot read %s\n", a.c_str());
            return 2;
        }
    }
    if (corpus.empty()) {
        std::fprintf(stderr,
                     "usage: scenario_fuzz [--seconds S] [--runs N] [--seed N] [--keep FILE] "
                     "DIR|FILE...\n");
        return 2;
    }
    signal(SIGALRM, onHang);

    // The corpus: every input once, and the status it names, if it names one.
    int wrong = 0;
    for (const Input& in : corpus) {
        const int status = run(in.text);
        int want = -1;
        if (std::sscanf(in.text.c_str(), "# status %d", &want) == 1 && status != want) {
            std::fprintf(stderr, "%s: status %d, expected %d\n", in.name.c_str(), status, want);
            ++wrong;
        }
    }
    std::printf("scenario_fuzz: corpus of %zu inputs ran, %d with a wrong status\n", corpus.size(),
                wrong);
    if (wrong > 0) return 1;

    // Every counter at its limits, and what raises it; these seed the mutations too.
    const std::vector<Input> limits = fieldLimitInputs();
    for (const Input& in : limits) run(in.text);
    std::printf("scenario_fuzz: %zu fields at their limits ran\n", limits.size());
    corpus.insert(corpus.end(), limits.begin(), limits.end());

    // Then the mutations, until the time or the count is spent.
    Mutator mutator(seed, corpus);
    int64_t done = 0, counts[3] = {0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while ((runs < 0 || done < runs) && elapsed() < seconds) {
        ++counts[run(mutator.next())];
        ++done;
    }
    std::printf(
        "scenario_fuzz: %lld mutated inputs in %.1f s (seed %llu): %lld passed, %lld failed, %lld "
        "malformed; no crash, no hang\n",
        static_cast<long long>(done), elapsed(), static_cast<unsigned long long>(seed),
        static_cast<long long>(counts[0]), static_cast<long long>(counts[1]),
        static_cast<long long>(counts[2]));
    std::remove(keepPath.c_str());
    return 0;
}
