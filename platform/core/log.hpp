#pragma once
// The engine's debug log. Game log lines ("main Game play") are development output: off in
// normal play, printed with --debug-log, captured by tests. Error lines (a call through a dead
// handle, an unknown method name) go to standard error unless captured.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class Log {
  public:
    enum class Level { Debug, Error };
    struct Line {
        Level level;
        std::string text;
    };

    void debug(std::string_view text);
    void error(std::string_view text);

    void setPrinting(bool on) { printing_ = on; }
    bool printing() const { return printing_; }
    // While capturing, every line is kept and nothing is printed (tests read the lines).
    void setCapturing(bool on) { capturing_ = on; }
    const std::vector<Line>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // True when some captured line contains the text.
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;

  private:
    bool printing_ = false;
    bool capturing_ = false;
    std::vector<Line> lines_;
};

}  // namespace gf
