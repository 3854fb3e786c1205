/*
 * Appends each event as one line of JSON to a file that is opened at the first write and rolled
 * over to a single older file at a size limit. Every line goes through write(), which asks the
 * shared space policy, if there is one, before it touches the disk. An error in opening, rolling
 * over or writing ends in fail(), after which this object writes nothing more. The policy can also
 * call giveBack() to empty the files, so the destructor withdraws that callback first.
 */
#include "platform/storage/events_file.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include <unistd.h>

#include "platform/storage/data_file.hpp"

namespace gf {
namespace {

// Now, in ISO 8601, UTC, to the millisecond.
std::string isoNow() {
    using namespace std::chrono;
    // One reading serves both parts; two readings could join the old second to the milliseconds of
    // the next.
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    // n is 19, the length without the closing zero, so the milliseconds follow directly: 7 becomes
    // ".007Z".
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", int(ms));
    return buf;
}

// The ordered JSON type keeps keys as inserted, so each line begins with its time and event.
nlohmann::ordered_json line(const std::string& event) {
    nlohmann::ordered_json j;
    j["time"] = isoNow();
    j["event"] = event;
    return j;
}

}  // namespace

EventsFile::EventsFile(Log& log, std::filesystem::path dataDir, Report report, uint64_t limitBytes)
    : log_(log),
      file_(std::move(dataDir) / "events.jsonl"),
      report_(std::move(report)),
      limit_(limitBytes) {}

EventsFile::~EventsFile() {
    if (space_) space_->onGiveBack(StoreSpace::Writer::events, {});
    if (out_) std::fclose(out_);
}

void EventsFile::initialize(std::function<void()> done) {
    initialized_ = true;
    write(line("initialize").dump());
    // Runs before initialize() returns, and also when the line could not be written.
    if (done) done();
}

void EventsFile::activateApp() {
    write(line("activate_app").dump());
}

void EventsFile::logEvent(const std::string& name, std::optional<float> valueToSum,
                          const EventParams& params) {
    nlohmann::ordered_json j = line(name);
    if (valueToSum) j["valueToSum"] = *valueToSum;
    // Made an object from the start, so that an event without parameters writes {} and not null.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // A plain pair, not a structured binding: clang before 16 cannot capture those.
    for (const auto& param : params) {
        const auto& key = param.first;
        std::visit([&p, &key](const auto& v) { p[key] = v; }, param.second);
    }
    j["params"] = std::move(p);
    // A name or text that is not UTF-8 is written with replacement characters, never thrown on.
    write(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool EventsFile::openFile(std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // Never through a link, never into a FIFO (a write there blocks the game once it is full).
    const int fd = openDataFile(file_, true, true, why);
    if (fd < 0) return false;
    // On success the stream owns the descriptor, so only the failure branch closes it by hand. The
    // + allows the last byte to be read back below.
    out_ = fdopen(fd, "ab+");
    if (!out_) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    std::fseek(out_, 0, SEEK_END);
    long end = std::ftell(out_);
    size_ = end > 0 ? uint64_t(end) : 0;
    // A line cut short by a crash is closed, so that the next one starts on a line of its own.
    if (size_ > 0 && std::fseek(out_, -1, SEEK_END) == 0) {
        int last = std::fgetc(out_);
        // C requires a reposition between reading and writing on one stream, even though appended
        // bytes go to the end anyway.
        std::fseek(out_, 0, SEEK_END);
        if (last != '\n') {
            std::fputc('\n', out_);
            ++size_;
        }
    }
    return true;
}

void EventsFile::fail(const std::string& why) {
    // Nothing resets this, so write() returns at once from now on and the message is given once.
    failed_ = true;
    if (out_) std::fclose(out_);
    out_ = nullptr;
    say("The analytics file " + file_.string() + " cannot be written (" + why +
        "); events are not kept in this run.");
}

void EventsFile::say(const std::string& text) {
    if (report_)
        report_(text);
    else
        log_.error("analytics: " + text);
}

void EventsFile::setSpace(std::shared_ptr<StoreSpace> space) {
    // The old policy must forget its callback, which holds `this`, before the pointer to it is
    // replaced.
    if (space_) space_->onGiveBack(StoreSpace::Writer::events, {});
    space_ = std::move(space);
    if (space_) space_->onGiveBack(StoreSpace::Writer::events, [this] { return giveBack(); });
}

// The events are worth the least of what the game keeps: the older file goes, then this one.
bool EventsFile::giveBack() {
    std::error_code ec;
    std::filesystem::path older = file_;
    older += ".1";
    bool freed = false;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(older, ec)) &&
        std::filesystem::file_size(older, ec) > 0)
        freed = std::filesystem::remove(older, ec);
    // write() flushes after each line, so no buffered text is left to reappear after the cut, and
    // append mode puts the next line at the new end, 0.
    if (out_ && size_ > 0 && ::ftruncate(fileno(out_), 0) == 0) {
        size_ = 0;
        freed = true;
    }
    if (freed) log_.debug("analytics: the events gave their space back to the stores");
    return freed;
}

void EventsFile::write(const std::string& text) {
    // While the policy says nothing is being saved, events are dropped without a message.
    if (failed_ || (space_ && !space_->saving())) return;
    // The 1 is for the newline, here and in the limit test below.
    if (space_ && !space_->mayWrite(StoreSpace::Writer::events, text.size() + 1)) {
        if (!reportedGivingWay_) {
            reportedGivingWay_ = true;
            say("The disk of " + file_.parent_path().string() +
                " is nearly full, so analytics events are not written while it is: the saved "
                "progress and the scores are kept first. Free some disk space.");
        }
        return;
    }
    std::string why;
    if (!out_ && !openFile(why)) return fail(why);
    // With a limit of 100 and 90 bytes written, a text of 9 still fits (90 + 9 + 1) and one of 10
    // rolls over. An empty file takes a line of whatever length, since rolling over would not make
    // room for it.
    if (size_ > 0 && size_ + text.size() + 1 > limit_) {
        std::fclose(out_);
        out_ = nullptr;
        std::error_code ec;
        std::filesystem::path older = file_;
        older += ".1";
        // Replaces an older file already there, so at most two files are kept.
        std::filesystem::rename(file_, older, ec);
        if (ec)
            return fail("it cannot roll over to " + older.filename().string() + ": " +
                        ec.message());
        if (!openFile(why)) return fail(why);
    }
    std::string out = text + "\n";
    // Flushing each line brings a full disk to light here, with its errno, and leaves no finished
    // line in the buffer if the game crashes.
    if (std::fwrite(out.data(), 1, out.size(), out_) != out.size() || std::fflush(out_) != 0)
        return fail(std::strerror(errno));
    size_ += out.size();
}

}  // namespace gf
