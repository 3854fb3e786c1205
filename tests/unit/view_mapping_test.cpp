// Where the field and the canvas land in windows of several shapes.
#include "platform/render/view_mapping.hpp"

#include <gtest/gtest.h>

#include "platform/core/world.hpp"

namespace {

using gf::PixelRect;
using gf::Vec2;
using gf::ViewMapping;
using gf::ViewRect;

struct Case {
    const char* name;
    Vec2 screen;
    ViewRect viewport;
    PixelRect picture;  // expected, window pixels from the bottom-left
};

class ViewMappingTest : public ::testing::TestWithParam<Case> {};

TEST_P(ViewMappingTest, PictureKeepsNineBySixteenInsideTheViewport) {
    const Case& c = GetParam();
    ViewMapping::View view;
    view.viewport = c.viewport;
    ViewMapping m(c.screen, view);
    EXPECT_NEAR(m.picture().x, c.picture.x, 0.5f);
    EXPECT_NEAR(m.picture().y, c.picture.y, 0.5f);
    EXPECT_NEAR(m.picture().w, c.picture.w, 0.5f);
    EXPECT_NEAR(m.picture().h, c.picture.h, 0.5f);
}

TEST_P(ViewMappingTest, CanvasCornersAreThePictureCorners) {
    const Case& c = GetParam();
    ViewMapping::View view;
    view.viewport = c.viewport;
    ViewMapping m(c.screen, view);
    Vec2 lo = m.canvasToScreen({-540, -960}), hi = m.canvasToScreen({540, 960});
    EXPECT_NEAR(lo.x, c.picture.x, 0.5f);
    EXPECT_NEAR(lo.y, c.picture.y, 0.5f);
    EXPECT_NEAR(hi.x, c.picture.x + c.picture.w, 0.5f);
    EXPECT_NEAR(hi.y, c.picture.y + c.picture.h, 0.5f);
}

TEST_P(ViewMappingTest, WorldAndCanvasRoundTrip) {
    const Case& c = GetParam();
    ViewMapping::View view;
    view.viewport = c.viewport;
    view.center = {0.5f, -1.25f};
    view.orthographicSize = 5;
    ViewMapping m(c.screen, view);
    for (Vec2 w : {Vec2{0, 0}, Vec2{2.8f, 5}, Vec2{-2.8f, -5}, Vec2{1.1f, -3.3f}}) {
        Vec2 back = m.screenToWorld(m.worldToScreen(w));
        EXPECT_NEAR(back.x, w.x, 1e-4f);
        EXPECT_NEAR(back.y, w.y, 1e-4f);
    }
    // The camera's centre is the picture's centre; ten world units span its height.
    Vec2 mid = m.worldToScreen(view.center);
    EXPECT_NEAR(mid.x, c.picture.x + c.picture.w / 2, 0.5f);
    EXPECT_NEAR(mid.y, c.picture.y + c.picture.h / 2, 0.5f);
    EXPECT_NEAR(m.pixelsPerUnit() * 10, c.picture.h, 0.5f);
    Vec2 canvas = m.screenToCanvas(m.canvasToScreen({300, -700}));
    EXPECT_NEAR(canvas.x, 300, 1e-3f);
    EXPECT_NEAR(canvas.y, -700, 1e-3f);
}

const ViewRect kFull{0, 0, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Windows, ViewMappingTest,
    ::testing::Values(
        Case{"Window540x960", {540, 960}, kFull, {0, 0, 540, 960}},
        Case{"Phone1080x1920", {1080, 1920}, kFull, {0, 0, 1080, 1920}},
        // A tall phone before the camera fitter: bars above and below.
        Case{"Tall1080x2340", {1080, 2340}, kFull, {0, 210, 1080, 1920}},
        // The same phone with the fitter's viewport: the viewport is the picture.
        Case{"TallFitted", {1080, 2340}, {0, 0.0897436f, 1, 0.8205128f}, {0, 210, 1080, 1920}},
        // A tablet with the fitter's viewport: bars left and right.
        Case{"Tablet1536x2048", {1536, 2048}, {0.125f, 0, 0.75f, 1}, {192, 0, 1152, 2048}},
        // A landscape window (full screen on a monitor): the picture in the middle.
        Case{"Landscape1920x1080", {1920, 1080}, kFull, {656.25f, 0, 607.5f, 1080}},
        // A fitted viewport from a 540 x 960 start, after the window was widened.
        Case{"WidenedAfterFitting", {1080, 960}, kFull, {270, 0, 540, 960}}),
    [](const auto& info) { return std::string(info.param.name); });

// The camera fitter's viewport holds for the screen it was made for; once the window takes
// another size (full screen and back) the picture is letterboxed in the whole window, or, for
// a screen fitted taller than 9:16, that screen's whole shape is.
TEST(ViewMappingFitted, ATallerFittedScreenKeepsItsShapeInAnotherWindow) {
    ViewMapping::View view;
    view.viewport = {0, 0.0897436f, 1, 0.8205128f};  // fitted to a 1080 x 2340 phone
    view.viewportScreen = {1080, 2340};
    const ViewMapping m({1280, 1300}, view);
    // 1080 x 2340 letterboxed in 1280 x 1300 is 600 x 1300; its picture 600 x 1066.7.
    EXPECT_NEAR(m.frame().x, 340, 0.5f);
    EXPECT_NEAR(m.frame().w, 600, 0.5f);
    EXPECT_NEAR(m.picture().x, 340, 0.5f);
    EXPECT_NEAR(m.picture().y, 116.67f, 0.5f);
    EXPECT_NEAR(m.picture().w, 600, 0.5f);
    EXPECT_NEAR(m.picture().h, 1066.67f, 0.5f);
    const PixelRect ui = m.interfaceArea();
    EXPECT_NEAR(ui.y, 0, 0.5f);
    EXPECT_NEAR(ui.h, 1300, 0.5f);
    EXPECT_NEAR(ui.x, 340, 0.5f);
}

TEST(ViewMappingFitted, AViewportFittedToAnotherScreenIsLetGo) {
    ViewMapping::View view;
    view.viewport = {0.341797f, 0, 0.316406f, 1};  // fitted to a 1920 x 1080 desktop
    view.viewportScreen = {1920, 1080};
    const PixelRect there = ViewMapping({1920, 1080}, view).picture();
    EXPECT_NEAR(there.x, 656.25f, 0.5f);
    EXPECT_NEAR(there.w, 607.5f, 0.5f);
    const PixelRect back = ViewMapping({540, 960}, view).picture();
    EXPECT_NEAR(back.x, 0, 0.5f);
    EXPECT_NEAR(back.w, 540, 0.5f);
    EXPECT_NEAR(back.h, 960, 0.5f);
}

struct AreaCase {
    const char* name;
    Vec2 screen;
    PixelRect area;  // where the interface may draw
};

class InterfaceAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(InterfaceAreaTest, ReachesIntoBarsAboveAndBelowOnly) {
    const AreaCase& c = GetParam();
    const PixelRect a = ViewMapping(c.screen, {}).interfaceArea();
    EXPECT_NEAR(a.x, c.area.x, 0.5f);
    EXPECT_NEAR(a.y, c.area.y, 0.5f);
    EXPECT_NEAR(a.w, c.area.w, 0.5f);
    EXPECT_NEAR(a.h, c.area.h, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, InterfaceAreaTest,
    ::testing::Values(AreaCase{"Phone1080x1920", {1080, 1920}, {0, 0, 1080, 1920}},
                      AreaCase{"Tall1080x2340", {1080, 2340}, {0, 0, 1080, 2340}},
                      AreaCase{"Tablet1536x2048", {1536, 2048}, {192, 0, 1152, 2048}},
                      AreaCase{"Landscape1920x1080", {1920, 1080}, {656.25f, 0, 607.5f, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewMappingOfWorld, UsesTheActiveCameraOrOneAtTheOrigin) {
    gf::World world;
    ViewMapping none = ViewMapping::of(world, {540, 960});
    EXPECT_NEAR(none.worldToScreen({0, 0}).x, 270, 1e-3f);
    EXPECT_NEAR(none.pixelsPerUnit(), 96, 1e-3f);

    gf::Obj off = world.create("Off");
    world.add<gf::Camera>(off).orthographicSize = 1;
    world.setActive(off, false);
    gf::Obj cam = world.create("Camera");
    cam.setPosition({1, 2, -10});
    world.add<gf::Camera>(cam).orthographicSize = 4;
    ViewMapping m = ViewMapping::of(world, {540, 960});
    EXPECT_NEAR(m.pixelsPerUnit(), 120, 1e-3f);
    EXPECT_NEAR(m.worldToScreen({1, 2}).x, 270, 1e-3f);
    EXPECT_NEAR(m.worldToScreen({1, 2}).y, 480, 1e-3f);
}

}  // namespace
