// Screen fitting on a small fixture scene: the layout pass, the background chooser and the
// camera fitter across one table of screen shapes, and the layout's own edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/fitting/back_image_ratio.hpp"
#include "game/fitting/camera_aspect.hpp"
#include "game/fitting/ratio_rounding.hpp"
#include "game/fitting/ui_layout_manual.hpp"
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"

namespace {

namespace TGE = Torvane::Gaming::Engine;
using gf::Obj;
using gf::Vec2;
using gf::Vec3;
using TGE::AxisToSet;
using TGE::SettingMode;
using TGE::SettingOption;

// The halves here, 0.5625, 0.125, 0.375 and 2.5, have exact binary forms, so they are true ties:
// 0.125 at two places is 12.5 hundredths and goes down to 12, 0.375 is 37.5 and goes up to 38. A
// decimal such as 0.145 would not do, since its stored value already lies to one side.
TEST(RatioRounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(TGE::roundHalfEvenF(0.5625f, 3), 0.562f);  // exactly half way: down to even
    EXPECT_EQ(TGE::roundHalfEvenF(1080.0f / 2340.0f, 3), 0.462f);
    EXPECT_EQ(TGE::roundHalfEven(0.125, 2), 0.12);
    EXPECT_EQ(TGE::roundHalfEven(0.375, 2), 0.38);
    EXPECT_EQ(TGE::roundHalfEven(2.5, 0), 2.0);
    EXPECT_EQ(TGE::roundHalfEven(-2.5, 0), -2.0);
    // Infinity and NaN come back as they are, so a ratio with a zero side is still recognisable
    // after rounding.
    EXPECT_TRUE(std::isinf(TGE::roundHalfEven(INFINITY, 3)));
    EXPECT_TRUE(std::isnan(TGE::roundHalfEven(NAN, 3)));
}

// One scene: a camera with its fitter, backgrounds for 9:16, 9:19.5 and 3:4 (and a second 9:16
// one) with a default, and a layout that moves "A" at x = 2 with Addition and "S" at x = 2
// with Subtraction.
struct Fitted {
    // The scene builder captures this and fills the handles below, so the fixture has to stay at
    // one address while the builder can run.
    gf::World world;
    Obj camera, a, s, defaultBg;
    std::vector<Obj> backgrounds;

    explicit Fitted(Vec2 screen) {
        // Capturing and the screen size are set before the scene loads: the start steps read the
        // size, and the first two lines they log are compared later.
        world.log().setCapturing(true);
        world.setScreenSize(screen);
        world.registerScene("fixture", [this](gf::World& w) {
            camera = w.create("camera");
            w.add<gf::Camera>(camera);
            w.add<glassfall::Camera_aspect>(camera);

            auto& chooser = w.add<BackImageRatio>(w.create("backgrounds"));
            // 1080 x 1920 is the same shape as 9 x 16, so a 9:16 screen must turn on both entries;
            // a chooser that stopped at its first match would fail.
            for (auto [name, ratio] : {std::pair{"9x16", Vec2{9, 16}},
                                       {"9x19.5", {9, 19.5f}},
                                       {"3x4", {3, 4}},
                                       {"1080x1920", {1080, 1920}}}) {
                backgrounds.push_back(w.create(name));
                chooser.Background.push_back({backgrounds.back(), ratio});
            }
            defaultBg = w.create("default");
            chooser.DefaultBG = defaultBg;

            a = w.create("A");
            a.setPosition({2, 3, 4});
            s = w.create("S");
            s.setPosition({2, 3, 4});
            auto& layout = w.add<UILayoutManual>(w.create("layout"));
            // The layout scales by the screen's ratio over this one, each rounded to three places.
            // On 1080 x 2340 that is r = 0.462 / 0.562, about 0.822.
            layout.EditiorScreenSize = {1080, 1920};
            // Both objects start at x = 2 and differ only in the mode. With r = 0.822, Addition
            // gives 2 * r = 1.644 and Subtraction gives 2 * (2 - r) = 2.356, so the two move
            // opposite ways by the same amount.
            layout.SetObjects = {
                {.ObjectToSet = a, .Option = SettingOption::Position, .Axis = AxisToSet::X},
                {.ObjectToSet = s,
                 .Option = SettingOption::Position,
                 .Mode = SettingMode::Subtraction,
                 .Axis = AxisToSet::X},
            };
        });
        world.loadSceneNow("fixture");
        world.step();  // start steps run before the first frame's updates
    }
    gf::ViewRect viewport() const { return camera.get<gf::Camera>()->viewport; }
    // Names come in the order of creation with the default last; the tests compare whole vectors,
    // so the expected lists must keep that order.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (Obj o : backgrounds)
            if (o.get()->activeSelf()) out.push_back(o.get()->name);
        if (defaultBg.get()->activeSelf()) out.push_back("default");
        return out;
    }
};

struct Shape {
    const char* name;
    Vec2 screen;
    // Fractions of the screen, not pixels.
    gf::ViewRect viewport;
    std::vector<std::string> shown;
    float addX, subX;  // where the layout puts an object at x = 2
};

class ScreenShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ScreenShapes, FitTheirCameraBackgroundAndLayout) {
    const Shape& c = GetParam();
    // Loading and the start steps are done inside the constructor, so everything below reads a
    // finished layout.
    Fitted f(c.screen);
    const gf::ViewRect v = f.viewport();
    EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
    EXPECT_NEAR(v.w, c.viewport.w, 1e-4f);
    EXPECT_NEAR(v.h, c.viewport.h, 1e-4f);
    EXPECT_EQ(f.shown(), c.shown);
    EXPECT_NEAR(f.a.position().x, c.addX, 1e-5f);
    EXPECT_NEAR(f.s.position().x, c.subX, 1e-5f);
    // Only x was chosen: y and z stay where they were.
    EXPECT_EQ(f.a.position().y, 3);
    EXPECT_EQ(f.s.position().z, 4);
    // The camera fitter writes the width, then the height.
    const auto& lines = f.world.log().lines();
    // An assertion rather than an expectation, because the next two lines index into the list.
    // Further log lines are allowed.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::to_string(int(c.screen.x)));
    EXPECT_EQ(lines[1].text, std::to_string(int(c.screen.y)));
}

// Listed in the order in which the fixture creates them, as shown() reports them.
const std::vector<std::string> kNineBySixteen{"9x16", "1080x1920"};
// The rounded ratios matter here: the unrounded ones would give about 1.641, a difference far
// beyond the 1e-5 the test allows.
constexpr float kTall = 2.0f * 0.462f / 0.562f;  // about 1.644

INSTANTIATE_TEST_SUITE_P(
    Fitting, ScreenShapes,
    ::testing::Values(
        // The reference itself: nothing moves, the whole screen, both 9:16 backgrounds.
        Shape{"Phone1080x1920", {1080, 1920}, {0, 0, 1, 1}, kNineBySixteen, 2, 2},
        // 0.5625 rounds to 0.562 like the reference: nothing moves.
        Shape{"Phone720x1280", {720, 1280}, {0, 0, 1, 1}, kNineBySixteen, 2, 2},
        // 0.462 against 0.562: bars above and below; 9:19.5 matches at 0.46.
        Shape{"Tall1080x2340",
              {1080, 2340},
              {0, (1 - 0.8205128f) / 2, 1, 0.8205128f},
              {"9x19.5"},
              kTall,
              4 - kTall},
        // 3:4: bars left and right; the layout scales by 0.75 against 0.562 as any other ratio
        // (the scene itself lists nothing to move on a wider screen).
        Shape{"Tablet1536x2048",
              {1536, 2048},
              {0.125f, 0, 0.75f, 1},
              {"3x4"},
              2.0f * 0.75f / 0.562f,
              4 - 2.0f * 0.75f / 0.562f},
        // No entry is made for 9:17 or landscape: the default shows.
        Shape{"Odd1080x2040",
              {1080, 2040},
              {0, (1 - 0.9411765f) / 2, 1, 0.9411765f},
              {"default"},
              2.0f * 0.529f / 0.562f,
              4 - 2.0f * 0.529f / 0.562f},
        Shape{"Landscape1920x1080",
              {1920, 1080},
              {0.341797f, 0, 0.316406f, 1},
              {"default"},
              2.0f * 1.778f / 0.562f,
              4 - 2.0f * 1.778f / 0.562f}),
    [](const auto& info) { return std::string(info.param.name); });

// A layout of its own, started on a 1080 x 2340 screen (r = 0.462 / 0.562).
struct Layout {
    gf::World world;
    UILayoutManual* layout = nullptr;
    // The entries come from a function, not as a finished list, because the objects they point to
    // can only be created once the scene is being built in this world.
    explicit Layout(std::function<std::vector<TGE::UIObject>(gf::World&)> entries,
                    Vec2 reference = {1080, 1920}, Vec2 screen = {1080, 2340}) {
        world.log().setCapturing(true);
        world.setScreenSize(screen);
        // The entries are copied into the builder, but the reference size is captured by
        // reference, so the builder may run only while this constructor does; the load below runs
        // it at once.
        world.registerScene("fixture", [&, entries](gf::World& w) {
            layout = &w.add<UILayoutManual>(w.create("layout"));
            layout->EditiorScreenSize = reference;
            layout->SetObjects = entries(w);
        });
        world.loadSceneNow("fixture");
        world.step();
    }
};

Obj made(gf::World& w, const char* name, Vec3 position, Vec3 scale = {1, 1, 1}) {
    Obj o = w.create(name);
    o.setPosition(position);
    o.setLocalScale(scale);
    return o;
}

// The default screen makes r about 0.822, so an entry that did take effect would move its object
// from 2 to about 1.644 and fail the exact comparison. The zero multiplier gives the factor 1 + 0
// * (r - 1) = 1.
TEST(UILayoutManual, LeavesEntriesWithoutEffectAsTheyWere) {
    Layout f([](gf::World& w) {
        using E = TGE::UIObject;
        return std::vector<E>{
            {.ObjectToSet = made(w, "none", {2, 2, 2}),
             .Option = SettingOption::None,
             .Axis = AxisToSet::XYZ},
            {.ObjectToSet = made(w, "rotation", {2, 2, 2}),
             .Option = SettingOption::Rotation,
             .Axis = AxisToSet::XYZ},
            {.ObjectToSet = made(w, "fov", {2, 2, 2}),
             .Option = SettingOption::CameraFoV,
             .Axis = AxisToSet::XYZ},
            {.ObjectToSet = made(w, "weightless", {2, 2, 2}),
             .Option = SettingOption::Position,
             .Axis = AxisToSet::XYZ,
             .SetMultiplier = 0},
            {.ObjectToSet = made(w, "badAxis", {2, 2, 2}),
             .Option = SettingOption::Position,
             .Axis = static_cast<AxisToSet>(7)},
            {.ObjectToSet = {},
             .Option = SettingOption::Position,
             .Axis = AxisToSet::XYZ},  // no object
        };
    });
    // The entry without an object has nothing to look up here; it is covered by the start step
    // getting past it.
    for (const char* n : {"none", "rotation", "fov", "weightless", "badAxis"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(f.world.find(n).position(), (Vec3{2, 2, 2}));
        EXPECT_EQ(f.world.find(n).localScale(), (Vec3{1, 1, 1}));
    }
    EXPECT_EQ(f.world.find("rotation").get()->worldRotation(), 0);
}

// With r about 0.822 the second entry's factor is 1 + 0.5 * (r - 1), about 0.911. So x goes 2,
// 1.644, 1.498, while y goes straight from 5 to 4.555. Had the second entry begun from the
// original x, it would end at 1.822.
TEST(UILayoutManual, AppliesEntriesInListOrderEachFromTheLastResult) {
    Layout f([](gf::World& w) {
        Obj o = made(w, "twice", {2, 5, 1});
        Obj sc = made(w, "scaled", {0, 0, 0}, {1, 2, 3});
        using E = TGE::UIObject;
        return std::vector<E>{
            {.ObjectToSet = o, .Option = SettingOption::Position, .Axis = AxisToSet::X},
            {.ObjectToSet = o,
             .Option = SettingOption::Position,
             .Axis = AxisToSet::XY,
             .SetMultiplier = 0.5f},
            {.ObjectToSet = sc,
             .Option = SettingOption::Scale,
             .Mode = SettingMode::Subtraction,
             .Axis = AxisToSet::YZ},
        };
    });
    const float r = 0.462f / 0.562f;
    Vec3 p = f.world.find("twice").position();
    // x: 2 * r, then that * (1 + 0.5 (r - 1)); y only by the second entry.
    EXPECT_NEAR(p.x, 2 * r * (1 + 0.5f * (r - 1)), 1e-5f);
    EXPECT_NEAR(p.y, 5 * (1 + 0.5f * (r - 1)), 1e-5f);
    EXPECT_EQ(p.z, 1);
    Vec3 s = f.world.find("scaled").localScale();
    EXPECT_EQ(s.x, 1);
    // Subtraction mirrors the factor about 1: 2 - r is about 1.178, so a narrower screen enlarges
    // the scale, here from 2 to 2.356 and from 3 to 3.534.
    EXPECT_NEAR(s.y, 2 * (2 - r), 1e-5f);
    EXPECT_NEAR(s.z, 3 * (2 - r), 1e-5f);
}

TEST(UILayoutManual, MovesAboutTheWorldOriginThroughParents) {
    // A child's world position is what moves; its parent stays.
    Layout f([](gf::World& w) {
        Obj parent = made(w, "parent", {1, 1, 0});
        Obj child = w.create("child", parent);
        child.setLocalPosition({1, 0, 0});
        return std::vector<TGE::UIObject>{
            {.ObjectToSet = child, .Option = SettingOption::Position, .Axis = AxisToSet::X}};
    });
    EXPECT_EQ(f.world.find("parent").position(), (Vec3{1, 1, 0}));
    // The child stands at world x = 1 + 1 = 2 and ends at 1.644. Scaling its local x instead would
    // give 1 + 0.822 = 1.822.
    EXPECT_NEAR(f.world.find("child").position().x, 2 * 0.462f / 0.562f, 1e-5f);
}

// 1080 / 0 is infinite and 0 / 0 is NaN. Used as a divisor, the first would make the factor 0 and
// pull every entry to the origin, the second would make the positions NaN; the layout has to stop
// before either and log one line.
TEST(UILayoutManual, AReferenceWithoutAnAreaMovesNothing) {
    for (Vec2 reference : {Vec2{1080, 0}, Vec2{0, 0}}) {
        Layout f(
            [](gf::World& w) {
                return std::vector<TGE::UIObject>{{.ObjectToSet = made(w, "o", {2, 2, 2}),
                                                   .Option = SettingOption::Position,
                                                   .Axis = AxisToSet::XYZ}};
            },
            reference);
        const Vec3 p = f.world.find("o").position();
        EXPECT_EQ(p, (Vec3{2, 2, 2}));
        EXPECT_EQ(f.world.log().count("layout: no usable screen ratio"), 1u);
    }
}

TEST(BackImageRatio, AnEmptyListShowsTheDefault) {
    gf::World world;
    world.registerScene("fixture", [](gf::World& w) {
        w.add<BackImageRatio>(w.create("chooser")).DefaultBG = w.create("default");
    });
    world.loadSceneNow("fixture");
    // Switched off between the load and the first step, so the check can pass only if the
    // chooser's start step turns it on.
    world.find("default").setActive(false);
    world.step();
    EXPECT_TRUE(world.find("default").get()->activeSelf());
}

// Here the screen, not the reference, gives 0 / 0. The viewport stays at its full-screen default,
// the layout leaves x at exactly 2, and no background's ratio matches, so the default is shown.
TEST(CameraAspect, AScreenWithoutAnAreaKeepsTheViewport) {
    Fitted f({0, 0});
    const gf::ViewRect v = f.viewport();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.w, 1);
    EXPECT_EQ(v.h, 1);
    EXPECT_EQ(f.a.position().x, 2);
    EXPECT_EQ(f.shown(), (std::vector<std::string>{"default"}));
}

}  // namespace
