// The player's input written as scenario lines: pixels of the 1080 x 1920 reference screen (the
// headless screen), and exactly as many frames as were played.
#include "platform/sdl/input_recorder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sdl/input_feed.hpp"

namespace {

using gf::InputState;
using gf::Key;
using gf::Touch;
using gf::TouchPhase;

// The recorder writes into a string stream, which is declared first because members are built in
// that order and rec needs it. The helpers hand rec one made-up frame at a time, and the text is
// compared after finish() has written what was still being gathered.
class InputRecorderTest : public ::testing::Test {
  protected:
    std::ostringstream out;
    gf::sdl::InputRecorder rec{out};

    // Phase, position and delta are passed on as given; nothing here derives one from another, so
    // a test has to keep them consistent itself.
    void touch(TouchPhase phase, gf::Vec2 pos, gf::Vec2 delta = {}) {
        InputState s;
        s.touches.push_back(Touch{0, phase, pos, delta});
        rec.frame(s);
    }
    void idle(int n) {
        for (int i = 0; i < n; ++i) rec.frame(InputState{});
    }
};

TEST_F(InputRecorderTest, ADragBecomesTouchDragAndUpWithTheFramesBetween) {
    // Eleven frames are played and the lines add up to eleven: 3 waited, 1 for the touch down, 2
    // and 1 dragged, 1 held still, 1 for the touch up and 2 waited.
    idle(3);
    touch(TouchPhase::Began, {540, 960});
    touch(TouchPhase::Moved, {550, 960}, {10, 0});
    touch(TouchPhase::Moved, {560, 960}, {10, 0});
    touch(TouchPhase::Moved, {580, 960}, {20, 0});
    touch(TouchPhase::Stationary, {580, 960});
    touch(TouchPhase::Ended, {580, 960});
    idle(2);
    rec.finish();
    // Ten pixels a frame for two frames, then twenty for one.
    EXPECT_EQ(out.str(),
              "frames 3\n"
              "touch down 540.0 960.0\n"
              "drag 20.0 2\n"
              "drag 20.0 1\n"
              "frames 1\n"
              "touch up\n"
              "frames 2\n");
}

// A line that runs no frame (a video's answer) lands between the frames it came between, in the
// middle of a wait or a drag alike.
TEST_F(InputRecorderTest, ALineBetweenFramesSplitsTheWaitOrTheDragItCameIn) {
    idle(4);
    rec.between("video finished");
    idle(2);
    touch(TouchPhase::Began, {540, 960});
    touch(TouchPhase::Moved, {550, 960}, {10, 0});
    // Without this line the two equal moves would join into "drag 20.0 2"; it closes the first as
    // "drag 10.0 1" and the second starts a new drag.
    rec.between("video skipped");
    touch(TouchPhase::Moved, {560, 960}, {10, 0});
    // The finger is still down here, so finish() adds the "touch up" itself.
    rec.finish();
    EXPECT_EQ(out.str(),
              "frames 4\n"
              "video finished\n"
              "frames 2\n"
              "touch down 540.0 960.0\n"
              "drag 10.0 1\n"
              "video skipped\n"
              "drag 10.0 1\n"
              "touch up\n");
}

// Moves are kept in eighths of a pixel, the grid the front ends put the finger on: exact.
TEST_F(InputRecorderTest, EighthsOfAPixelAreKeptExactly) {
    touch(TouchPhase::Began, {540.125f, 960.5f});
    // Eighths have an exact float value, so 571.75 - 540.125 is 31.625 with no rounding. The next
    // move differs in size and gets a drag line of its own, with its sign.
    touch(TouchPhase::Moved, {571.75f, 960.5f}, {31.625f, 0});
    touch(TouchPhase::Moved, {571.5f, 960.5f}, {-0.25f, 0});
    touch(TouchPhase::Ended, {571.5f, 960.5f});
    rec.finish();
    EXPECT_EQ(out.str(),
              "touch down 540.125 960.5\n"
              "drag 31.625 1\n"
              "drag -0.25 1\n"
              "touch up\n");
}

TEST_F(InputRecorderTest, GameKeysGoDownAndUpAndWindowKeysAreLeftOut) {
    InputState s;
    s.pressed[size_t(Key::C)] = true;
    s.pressed[size_t(Key::F3)] = true;
    rec.frame(s);
    // pressed and released mark only the frame of the change. The two empty frames therefore count
    // as waiting with the key held, not as a release.
    idle(2);
    InputState up;
    up.released[size_t(Key::C)] = true;
    rec.frame(up);
    rec.finish();
    EXPECT_EQ(out.str(), "key down c\nframes 2\nkey up c\n");
}

TEST_F(InputRecorderTest, TwoLinesInOneFrameTakeTheExtraFrameFromTheNextWait) {
    InputState s;
    s.pressed[size_t(Key::Space)] = true;
    s.touches.push_back(Touch{0, TouchPhase::Began, {540, 960}, {}});
    rec.frame(s);
    // A line takes one frame when played back, so the first frame's two lines use up two. Of these
    // three frames only two are left to wait: 2 + 2 equals the 1 + 3 played.
    for (int i = 0; i < 3; ++i) touch(TouchPhase::Stationary, {540, 960});
    rec.finish();
    EXPECT_EQ(out.str(), "key down space\ntouch down 540.0 960.0\nframes 2\ntouch up\n");
}

}  // namespace

// What --record may replace, and what --feed refuses to read.
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file is missing or empty, so it can be called before a recording
// exists.
std::string firstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string l;
    std::getline(in, l);
    return l;
}

TEST(RecordingFile, ReplacesOnlyARecordingUnlessForcedAndNeverTheFeed) {
    const fs::path dir = fs::path(GF_TEST_TMP) / "recording-file";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unnamed stream closes at the end of its statement, so the text is in the file before
    // anything opens it.
    std::ofstream(dir / "passwd") << "root:x:0:0:root:/root:/bin/bash\n";
    std::ofstream(dir / "old.scn")
        << gf::sdl::InputRecorder::kFirstLine << "; replay ...\nframes 1\n";
    std::ofstream(dir / "feed.txt") << "0 down 0.5 0.5\n";
    fs::create_symlink(dir / "passwd", dir / "link.scn");
    struct Case {
        const char* name;
        fs::path file;
        gf::sdl::RecordTarget target;
        bool written;
    };
    // The rows set three rules against each other: a file that starts with kFirstLine may be
    // replaced, another may not without force, and the path in notThis is refused with or without
    // force.
    const Case cases[] = {
        {"a new file", dir / "new.scn", {}, true},
        {"a recording", dir / "old.scn", {}, true},
        {"a file that is no recording", dir / "passwd", {}, false},
        {"a link to one", dir / "link.scn", {}, false},
        {"the feed",
         dir / "feed.txt",
         {.force = false, .notThis = (dir / "feed.txt").string()},
         false},
        {"the feed, even forced",
         dir / "feed.txt",
         {.force = true, .notThis = (dir / "feed.txt").string()},
         false},
        {"a folder", dir, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before open() gets the chance to change the file. For the link this reads the file
        // it points to, so a write through the link would show as well.
        const std::string before = firstLine(c.file);
        auto rec = gf::sdl::InputRecorder::open(c.file.string(), {"seed 1"}, c.target);
        EXPECT_EQ(rec != nullptr, c.written);
        if (rec) {
            rec->finish();
            // Letting the recorder go closes its file, so the check below reads all that was
            // written.
            rec.reset();
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test.
            EXPECT_EQ(firstLine(c.file).rfind(gf::sdl::InputRecorder::kFirstLine, 0), 0u);
        } else if (!fs::is_directory(c.file)) {
            EXPECT_EQ(firstLine(c.file), before);
        }
    }
    // --force replaces a file that is no recording.
    auto forced =
        gf::sdl::InputRecorder::open((dir / "passwd").string(), {}, {.force = true, .notThis = {}});
    ASSERT_TRUE(forced);
    // finish() is not called here: the first line has to be in the file without it.
    forced.reset();
    EXPECT_EQ(firstLine(dir / "passwd").rfind(gf::sdl::InputRecorder::kFirstLine, 0), 0u);
}

TEST(InputFeedFile, AFeedWithNoInputIsRefused) {
    const fs::path dir = fs::path(GF_TEST_TMP) / "feed-file";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "empty.feed");
    std::ofstream(dir / "comments.feed") << "# nothing but a comment\n\n";
    std::ofstream(dir / "one.feed") << "3 quit\n";
    // Five ways to hold no input: a folder, an empty device, an empty file, comments alone and a
    // missing file. A single "quit" line below is already enough for a feed.
    for (const fs::path& p : {dir, fs::path("/dev/null"), dir / "empty.feed", dir / "comments.feed",
                              dir / "missing.feed"}) {
        SCOPED_TRACE(p.string());
        EXPECT_EQ(gf::sdl::InputFeed::open(p.string()), nullptr);
    }
    EXPECT_NE(gf::sdl::InputFeed::open((dir / "one.feed").string()), nullptr);
}

}  // namespace
