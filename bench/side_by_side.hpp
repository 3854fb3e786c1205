#pragma once
// What every side-by-side benchmark shares: the runs interleaved in a random order and repeated
// (five times unless the command line says otherwise), each repetition's time kept per case, and
// the median that the summary line compares.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gf::bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Every repetition of one case (a benchmark function with its arguments).
struct CaseRuns {
    std::vector<double> ms;                  // adjusted real time per iteration
    std::map<std::string, double> counters;  // as the last repetition reported them
    double counter(const char* name) const {
        auto it = counters.find(name);
        return it == counters.end() ? 0 : it->second;
    }
};

// Prints as the console reporter does and keeps every repetition by (function, arguments).
class SideBySideReporter final : public benchmark::ConsoleReporter {
  public:
    std::map<std::pair<std::string, std::string>, CaseRuns> cases;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            CaseRuns& c = cases[{r.run_name.function_name, r.run_name.args}];
            c.ms.push_back(r.GetAdjustedRealTime());
            for (const auto& [name, value] : r.counters) c.counters[name] = value;
        }
    }
    const CaseRuns* find(const std::string& function, const std::string& args = "") const {
        auto it = cases.find({function, args});
        return it == cases.end() ? nullptr : &it->second;
    }
};

// Runs the registered benchmarks interleaved and repeated, with `moreDefaults` ("--flag=value")
// added where the command line does not give the flag. False on an unknown argument.
inline bool runInterleaved(int argc, char** argv, benchmark::BenchmarkReporter* reporter,
                           std::initializer_list<const char*> moreDefaults = {}) {
    std::vector<std::string> defaults = {"--benchmark_repetitions=5",
                                         "--benchmark_enable_random_interleaving=true"};
    defaults.insert(defaults.end(), moreDefaults.begin(), moreDefaults.end());
    std::vector<char*> args(argv, argv + argc);
    for (std::string& d : defaults) {
        const size_t flagLength = d.find('=');
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given = given || std::strncmp(argv[i], d.c_str(), flagLength) == 0;
        if (!given) args.push_back(d.data());
    }
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return false;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace gf::bench
