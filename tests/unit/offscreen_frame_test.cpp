// Frames drawn offscreen with the software renderer: what lands where, in which order, and
// screenshots as JPEG files of the frame's size.
#include "platform/sdl/offscreen_frame.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/sdl/screenshots.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "tests/support/demo_scene.hpp"

namespace {

using gf::Color;
using gf::Obj;
using gf::World;

// Builds small worlds by hand, draws them into an in-memory frame and reads single pixels back to
// check position, order, colour and opacity. The fixture supplies a world with a black-background
// camera, and its helpers add squares, canvas images and the frame itself. The expected places
// follow from the scale: at 540 x 960 a world unit is 96 pixels, two canvas units are one pixel,
// and the world's origin is at (270, 480). The screenshot tests at the end go through files
// instead, checking the JPEG header for its size and the folder for what was written or left
// alone. Colours are packed with red in the top byte and alpha in the lowest.
constexpr uint32_t kRed = 0xff0000ff, kBlue = 0x0000ffff, kGreen = 0x00ff00ff;

// Packs a colour the way pixel() returns it. Adding 0.5 before the cast rounds to the nearest
// step, so 1.0 gives 255 and not 256. Channels must lie in 0..1, as a larger one would spill into
// its neighbour's byte.
uint32_t rgba(Color c) {
    auto b = [](float v) { return uint32_t(v * 255 + 0.5f); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

// Channels within a few steps of each other (tinting rounds).
::testing::AssertionResult near(uint32_t got, uint32_t want) {
    // Starting at bit 8 leaves alpha out of the comparison: only blue, green and red are checked.
    // A half-lit channel may come out as 127 or 128 and still match 0x80.
    for (int shift = 8; shift < 32; shift += 8) {
        int a = int((got >> shift) & 0xff), b = int((want >> shift) & 0xff);
        if (std::abs(a - b) > 3)
            return ::testing::AssertionFailure()
                   << std::hex << "pixel 0x" << got << ", want 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

class OffscreenFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Captured lines can be counted later through world.log().count().
        world.log().setCapturing(true);
        Obj cam = world.create("Camera");
        // Black makes an untouched pixel read as 0x000000ff, the value the tests below expect
        // wherever nothing was drawn.
        world.add<gf::Camera>(cam).background = Color::rgba8(0, 0, 0);
    }
    // Hands back the renderer so that a test can change the sprite or size after the square is
    // placed. The 1 x 1 default is 96 pixels wide in a 540 x 960 frame.
    gf::SpriteRenderer& square(const char* name, gf::Vec2 at, Color c, int layer, int order) {
        Obj o = world.create(name);
        o.setPosition({at.x, at.y, 0});
        auto& s = world.add<gf::SpriteRenderer>(o);
        s.sprite = "white";
        s.size = {1, 1};
        s.color = c;
        s.sortingLayer = layer;
        s.order = order;
        return s;
    }
    Obj canvas() {
        Obj c = world.create("Canvas");
        world.add<gf::Canvas>(c);
        return c;
    }
    // A plain image of the given colour on the canvas.
    gf::Image& image(const char* name, Obj parent, gf::Vec2 size, Color c) {
        Obj o = world.create(name, parent);
        // The size is in canvas units, so a sizeDelta of 200 covers 100 pixels of a 540-wide
        // frame.
        world.add<gf::RectTransform>(o).sizeDelta = size;
        auto& i = world.add<gf::Image>(o);
        i.sprite = "white";
        i.color = c;
        return i;
    }
    std::unique_ptr<gf::sdl::OffscreenFrame> draw(int w = 540, int h = 960) {
        auto f = gf::sdl::OffscreenFrame::create(w, h);
        // An ASSERT can't be used here, because it returns without a value and this function must
        // return one. The check below it keeps a failed create from being drawn on.
        EXPECT_TRUE(f);
        if (f) f->draw(world);
        return f;
    }
    World world;
};

struct OrderCase {
    const char* name;
    int redLayer, redOrder, blueLayer, blueOrder;
    uint32_t onTop;
};

class DrawOrderTest : public OffscreenFrameTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawOrderTest, LayerThenOrderDecidesWhatIsOnTop) {
    const OrderCase& c = GetParam();
    square("Red", {0, 0}, {1, 0, 0, 1}, c.redLayer, c.redOrder);
    square("Blue", {0, 0}, {0, 0, 1, 1}, c.blueLayer, c.blueOrder);
    auto f = draw();
    // Both squares are centred on this pixel, so its colour tells which was drawn last.
    EXPECT_TRUE(near(f->pixel(270, 480), c.onTop));
}

// Red is created first in each case, so the full tie in the last one is won by blue, the later
// object. LayerBeatsOrder sets order -5 against 9 to show that order counts only within the same
// layer.
INSTANTIATE_TEST_SUITE_P(Sorting, DrawOrderTest,
                         ::testing::Values(OrderCase{"HigherOrder", 0, 2, 0, 1, kRed},
                                           OrderCase{"LowerOrder", 0, -1, 0, 0, kBlue},
                                           OrderCase{"LayerBeatsOrder", 1, -5, 0, 9, kRed},
                                           OrderCase{"EqualGoesByCreation", 0, 0, 0, 0, kBlue}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffscreenFrameTest, SpritesLandWhereTheCameraSeesThem) {
    // 96 pixels per unit at 540 x 960; the square at (1, 2) covers x 318..414, y 240..336 from
    // the top.
    square("Square", {1, 2}, {0, 1, 0, 1}, 0, 0);
    // The centre falls at x = 270 + 96 = 366 and y = 480 - 192 = 288, with 48 pixels to each side.
    // The probes below sit at that centre, two pixels inside the top left corner, two left of the
    // left edge and two below the bottom edge.
    auto f = draw();
    EXPECT_TRUE(near(f->pixel(366, 288), kGreen));
    EXPECT_TRUE(near(f->pixel(320, 242), kGreen));
    EXPECT_TRUE(near(f->pixel(316, 288), 0x000000ff));
    EXPECT_TRUE(near(f->pixel(366, 338), 0x000000ff));
}

TEST_F(OffscreenFrameTest, WideWindowHasBlackBarsBesideThePicture) {
    // With the fixture's black background the bars could not be told from the picture, so the
    // camera gets blue.
    world.all<gf::Camera>()[0]->background = {0, 0, 1, 1};
    auto f = draw(1000, 960);
    // The bars take (1000 - 540) / 2 = 230 pixels on each side, so x 10 and x 990 are well inside
    // them.
    EXPECT_TRUE(near(f->pixel(10, 480), 0x000000ff));
    EXPECT_TRUE(near(f->pixel(990, 480), 0x000000ff));
    EXPECT_TRUE(near(f->pixel(500, 480), kBlue));
    EXPECT_TRUE(near(f->pixel(232, 480), kBlue));  // the picture is 540 wide from x 230
}

TEST_F(OffscreenFrameTest, TintAndGroupOpacityReachThePixels) {
    square("Tinted", {0, 0}, Color::rgba8(200, 100, 50), 0, 0);
    Obj group = world.create("Group", canvas());
    world.add<gf::CanvasGroup>(group).alpha = 0.5f;
    image("Image", group, {200, 200}, {1, 1, 1, 1}).object().setLocalPosition({0, 700, 0});
    auto f = draw();
    // A white sprite multiplied by its tint gives the tint itself, so the expected value is simply
    // the colour that was set.
    EXPECT_TRUE(near(f->pixel(270, 480), rgba(Color::rgba8(200, 100, 50))));
    // Half-white over black, at canvas (0, 700): window y from the top 480 - 350.
    EXPECT_TRUE(near(f->pixel(270, 130), 0x808080ff));
}

TEST_F(OffscreenFrameTest, CanvasIsDrawnOverTheFieldAndHiddenGroupsDrawNothing) {
    // Layer and order are set high on purpose: however a sprite sorts among sprites, the canvas
    // still covers it.
    square("Field", {0, 0}, {1, 0, 0, 1}, 100, 100);
    Obj img = image("Cover", canvas(), {100, 100}, {0, 0, 1, 1}).object();
    auto f = draw();
    EXPECT_TRUE(near(f->pixel(270, 480), kBlue));

    // The group goes on the image's own object, so this also shows that a group's opacity applies
    // to the object that carries it.
    world.add<gf::CanvasGroup>(img).alpha = 0;
    // Drawing again into the same frame must start afresh; blue left from the first draw would
    // hide the red square.
    f->draw(world);
    EXPECT_TRUE(near(f->pixel(270, 480), kRed));
}

TEST_F(OffscreenFrameTest, HorizontalFillShowsTheLeftPart) {
    auto& i = image("Bar", canvas(), {800, 100}, {0, 1, 0, 1});
    i.fill = gf::Image::Fill::Horizontal;
    i.fillAmount = 0.25f;
    auto f = draw();
    // The bar spans x 70..470 of the window; a quarter of it is 70..170.
    EXPECT_TRUE(near(f->pixel(100, 480), kGreen));
    // This pixel is inside the bar's full rectangle but past the filled quarter, so it shows that
    // the rest is cut off and not merely squeezed.
    EXPECT_TRUE(near(f->pixel(200, 480), 0x000000ff));
}

TEST_F(OffscreenFrameTest, LabelsAndWorldTextPutInkInTheirPlace) {
    Obj label = world.create("Label", canvas());
    label.setLocalPosition({0, 600, 0});
    world.add<gf::RectTransform>(label).sizeDelta = {1000, 200};
    auto& l = world.add<gf::TextLabel>(label);
    l.text = "MMMM";
    l.fontSize = 120;
    auto f = draw();
    int lit = 0;
    // Canvas y 600 is 300 pixels above the middle, hence row 180. Counting bright pixels along the
    // row, rather than probing one, keeps the test free of the exact letter shapes.
    for (int x = 150; x < 390; ++x) lit += (f->pixel(x, 180) >> 24) > 128;
    EXPECT_GT(lit, 40);
    int elsewhere = 0;
    // Row 700 is far below the label, whose 200 units of height reach only from y 130 to 230.
    for (int x = 0; x < 540; ++x) elsewhere += (f->pixel(x, 700) >> 24) > 128;
    EXPECT_EQ(elsewhere, 0);
}

// One turn and the place its ink must reach. The angle is counter-clockwise with y up while the
// offsets have y down, so 90 degrees gives (-170, 0).
struct TurnCase {
    const char* name;
    float degrees;
    int inkX, inkY;  // where the piece's ink lands, pixels from the sprite's centre (y down)
};

class TurnTest : public OffscreenFrameTest, public ::testing::WithParamInterface<TurnCase> {};

// A ring piece has its ink at the top of its square: turning it counter-clockwise (world, y up)
// carries the ink to the left, then to the bottom.
TEST_P(TurnTest, TurnedSpriteTurnsAboutItsOwnCentre) {
    const TurnCase& c = GetParam();
    auto& s = square("Piece", {0, 0}, {1, 1, 1, 1}, 0, 0);
    s.sprite = "ring_segment";
    s.size = {4, 4};  // 384 pixels; the ink is about 170 pixels from the centre
    s.object().setLocalEuler({0, 0, c.degrees});
    auto f = draw();
    EXPECT_GT(f->pixel(270 + c.inkX, 480 + c.inkY) >> 24 & 0xff, 0u);
    EXPECT_GT((f->pixel(270 + c.inkX, 480 + c.inkY) >> 8) & 0xff, 100u);  // lit, not background
    // The mirrored point must stay dark. A quarter turn made the wrong way would put the ink
    // exactly there, so this check tells left from right.
    EXPECT_LT((f->pixel(270 - c.inkX, 480 - c.inkY) >> 8) & 0xff, 30u);   // nothing opposite
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnTest,
                         ::testing::Values(TurnCase{"Upright", 0, 0, -170},
                                           TurnCase{"QuarterLeft", 90, -170, 0},
                                           TurnCase{"HalfTurn", 180, 0, 170},
                                           TurnCase{"QuarterRight", -90, 170, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffscreenFrameTest, UnknownSpriteIsOneErrorLineAndNoCrash) {
    square("Odd", {0, 0}, {1, 1, 1, 1}, 0, 0).sprite = "no-such-sprite";
    auto f = draw();
    // The second draw meets the same unknown name again, yet the count stays at one: the error is
    // reported once, not once per frame.
    f->draw(world);
    EXPECT_EQ(world.log().count("no sprite named 'no-such-sprite'"), 1u);
}

TEST_F(OffscreenFrameTest, TrailRibbonFollowsTheBall) {
    gf::TrailRecorder::install(world);
    Obj ball = world.create("Ball");
    auto& t = world.add<gf::TrailRenderer>(ball);
    // The lifetime is long enough that the oldest points are still there when the frame is drawn.
    t.time = 10;
    t.startWidth = t.endWidth = 0.5f;
    t.startColor = t.endColor = {1, 0, 0, 1};
    for (int i = 0; i <= 20; ++i) {
        // The ball goes from x = -2 to 2, which is 192 pixels to each side of the centre. The step
        // after each move lets the recorder take in the new position.
        ball.setPosition({-2 + 0.2f * i, 0, 0});
        world.step();
    }
    auto f = draw();
    EXPECT_TRUE(near(f->pixel(270 - 150, 480), kRed));
    EXPECT_TRUE(near(f->pixel(270 + 150, 480), kRed));
    // The ribbon is 0.5 units or 48 pixels wide, so it reaches 24 above its middle line; 40 above
    // is clear of it.
    EXPECT_TRUE(near(f->pixel(270, 480 - 40), 0x000000ff));
}

// A trail fades out towards its old end: over an opaque backdrop (no background fill) too.
TEST_F(OffscreenFrameTest, TrailFadesOverAnOpaqueBackdrop) {
    // At 10 x 16 units the backdrop is larger than the frame, and layer -1 keeps it beneath the
    // trail.
    square("Backdrop", {0, 0}, {0, 0, 1, 1}, -1, 0).size = {10, 16};
    gf::TrailRecorder::install(world);
    Obj ball = world.create("Ball");
    auto& t = world.add<gf::TrailRenderer>(ball);
    t.time = 0.4f;
    t.startWidth = t.endWidth = 0.5f;
    t.startColor = {1, 0, 0, 1};
    // Same red with zero alpha: only the opacity changes along the trail, so what shows through at
    // the old end is the backdrop's blue.
    t.endColor = {1, 0, 0, 0};
    for (int i = 0; i <= 20; ++i) {
        ball.setPosition({-2 + 0.2f * i, 0, 0});
        world.step();
    }
    auto f = draw();
    // The ball moved from left to right, so the left probe reads the oldest part of the trail and
    // the right one the newest.
    const uint32_t oldEnd = f->pixel(270 - 140, 480), newEnd = f->pixel(270 + 140, 480);
    EXPECT_GT(newEnd >> 24, 200u);
    EXPECT_LT((newEnd >> 8) & 0xff, 60u);
    EXPECT_LT(oldEnd >> 24, 160u) << std::hex << oldEnd;          // red fades ...
    EXPECT_GT((oldEnd >> 8) & 0xff, 100u) << std::hex << oldEnd;  // ... over the blue
}

// The size of a JPEG from its frame header.
bool jpegSize(const std::filesystem::path& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    // A JPEG begins with the start-of-image marker ff d8; an empty or missing file stops here too.
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return false;
    // The bound keeps the furthest read, b[i + 8], inside the buffer when a file is cut short.
    for (size_t i = 2; i + 9 < b.size();) {
        if (b[i] != 0xff) return false;
        unsigned char m = b[i + 1];
        size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
        // These are the baseline, extended and progressive frame headers. After marker, length and
        // one precision byte come height and then width, high byte first: 07 80 is 1920.
        if (m == 0xc0 || m == 0xc1 || m == 0xc2) {
            h = b[i + 5] << 8 | b[i + 6];
            w = b[i + 7] << 8 | b[i + 8];
            return true;
        }
        // The length counts its own two bytes but not the marker's two. A segment of length 16 at
        // offset 2 is therefore followed by the next marker at 20.
        i += 2 + len;
    }
    return false;
}

TEST(OffscreenScreenshots, WriteAJpegOfTheFrameSizeWithNoDisplay) {
    const std::filesystem::path dir = std::filesystem::path(GF_TEST_TMP) / "screenshots";
    // Pictures from an earlier run would otherwise satisfy the size check without anything being
    // written.
    std::filesystem::remove_all(dir);
    World world;
    gf::test::registerDemoScene(world);
    world.setScreenSize({1080, 1920});
    ASSERT_TRUE(world.loadSceneNow(gf::test::kDemoScene));
    for (int i = 0; i < 30; ++i) world.step();
    // The world's screen stays 1080 x 1920 for both rounds, so the 540 x 960 one shows that the
    // picture takes the frame's size and not the screen's.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        auto shots = gf::sdl::makeOffscreenScreenshots(world, w, h, dir);
        ASSERT_TRUE(shots);
        const std::string name = "Demo" + std::to_string(w) + ".jpeg";
        ASSERT_TRUE(shots->saveJpeg(name));
        int gotW = 0, gotH = 0;
        ASSERT_TRUE(jpegSize(dir / name, gotW, gotH));
        EXPECT_EQ(gotW, w);
        EXPECT_EQ(gotH, h);
    }
}

TEST(OffscreenScreenshots, AnUnwritablePlaceAnswersFalseWithOneLine) {
    World world;
    world.log().setCapturing(true);
    auto shots = gf::sdl::makeOffscreenScreenshots(world, 64, 64);
    ASSERT_TRUE(shots);
    EXPECT_FALSE(shots->saveJpeg("/proc/no/such/folder/Demo0.jpeg"));
    EXPECT_EQ(world.log().count("screenshot: could not write"), 1u);
    // A write that the disk refuses only at the end fails too.
    EXPECT_FALSE(shots->saveJpeg("/dev/full"));
    EXPECT_EQ(world.log().count("screenshot: could not write"), 2u);
}

TEST(OffscreenScreenshots, MakeFoldersOnlyInsideTheirOwnFolder) {
    const std::filesystem::path dir = std::filesystem::path(GF_TEST_TMP) / "shot-folders";
    std::filesystem::remove_all(dir);
    World world;
    world.log().setCapturing(true);
    auto shots = gf::sdl::makeOffscreenScreenshots(world, 64, 64, dir / "own");
    ASSERT_TRUE(shots);
    EXPECT_TRUE(shots->saveJpeg("inner/Demo0.jpeg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "own" / "inner" / "Demo0.jpeg"));
    // An absolute path to a sibling of the screenshots folder: the save must fail, and the missing
    // parent must not be created on the way.
    EXPECT_FALSE(shots->saveJpeg((dir / "elsewhere" / "Demo1.jpeg").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

// The game's own names in its screenshots folder replace only its own pictures: a link planted
// there (to a file outside), a file that is no picture, a FIFO are left as they are, each with
// one line; a picture is replaced.
TEST(OffscreenScreenshots, ReplaceOnlyAPictureNeverALinkOrAnotherFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(GF_TEST_TMP) / "shot-replace";
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // save is tried.
    std::ofstream(dir / "precious") << "keep me\n";
    fs::create_symlink(dir / "precious", dir / "shots" / "Demo0.jpeg");
    std::ofstream(dir / "shots" / "Demo1.jpeg") << "notes, not a picture\n";
    // Opening a FIFO with nobody at its other end normally blocks, so a save that simply opened
    // this name could hang instead of failing.
    ASSERT_EQ(mkfifo((dir / "shots" / "Demo2.jpeg").c_str(), 0644), 0);
    World world;
    world.log().setCapturing(true);
    auto shots = gf::sdl::makeOffscreenScreenshots(world, 64, 64, dir / "shots");
    ASSERT_TRUE(shots);
    for (const char* name : {"Demo0.jpeg", "Demo1.jpeg", "Demo2.jpeg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(shots->saveJpeg(name));
    }
    EXPECT_EQ(world.log().count("screenshot: could not write"), 3u);
    std::ifstream precious(dir / "precious");
    std::string text;
    std::getline(precious, text);
    EXPECT_EQ(text, "keep me");
    // Checked apart from the text, since replacing the link itself would leave the outside file
    // whole and still lose the link.
    EXPECT_TRUE(fs::is_symlink(dir / "shots" / "Demo0.jpeg"));
    std::ifstream notes(dir / "shots" / "Demo1.jpeg");
    std::getline(notes, text);
    EXPECT_EQ(text, "notes, not a picture");
    // A picture of its own is replaced.
    EXPECT_TRUE(shots->saveJpeg("Demo3.jpeg"));
    // The first save found the name free; this one finds the picture just written and must succeed
    // over it.
    EXPECT_TRUE(shots->saveJpeg("Demo3.jpeg"));
}

}  // namespace
