// The throw starts the wave spawner's difficulty timer only on the first throw after `gameplay`
// was set; no scenario can see a pending timed call, so this looks at it on the real scene.
#include <gtest/gtest.h>

#include <limits>

#include "game/flow/game_manager.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"

namespace {

using namespace glassfall;

class BallThrow : public ::testing::Test {
  protected:
    void SetUp() override {
        installGame(rt.world(), GameSetup{});
        ASSERT_TRUE(rt.world().loadSceneNow("main"));
        rt.frames(3);
        gm().Start_game();
        rt.frames(20);  // the play field is up and the ball has started
        ASSERT_TRUE(ball().gameStart);
    }
    Game_manager& gm() { return *Game_manager::instance.get(); }
    Ball_velocity& ball() { return *gm().ball.get<Ball_velocity>(); }
    bool timerRuns() { return ball_instatiate_upper::instance->isInvoking("Timer"); }

    gf::HeadlessRuntime rt;
};

TEST_F(BallThrow, StartsTheDifficultyTimerOnlyOnTheFirstThrowAfterGameplayWasSet) {
    ASSERT_FALSE(timerRuns());
    ball().ballthrow();
    EXPECT_TRUE(timerRuns());
    EXPECT_FALSE(gm().gameplay);

    // A riding ball freed later in the same game: the timer is not started again.
    ball_instatiate_upper::instance->timerstop();
    ball().gameStart = ball().ballfrize = true;
    ball().ballthrow();
    EXPECT_FALSE(timerRuns());

    // Unless a second ball's start set `gameplay` again in between.
    ball().gameStart = ball().ballfrize = true;
    gm().gameplay = true;
    ball().ballthrow();
    EXPECT_TRUE(timerRuns());
}

TEST_F(BallThrow, IgnoredThrowsLeaveTheTimerAlone) {
    ball().FireGun = true;
    ball().ballthrow();
    EXPECT_FALSE(timerRuns());
    EXPECT_TRUE(gm().gameplay);
    ball().FireGun = false;
    ball().gameStart = false;
    ball().ballthrow();
    EXPECT_FALSE(timerRuns());
    EXPECT_TRUE(gm().gameplay);
}

}  // namespace

// A paddle collider of no width (a scale of 0, a bad size) must not turn the bounce into NaN:
// such a hit counts as a centre hit. No scenario can land a ball on a collider of no width.
TEST(HitFactor, APaddleOfNoWidthCountsAsACentreHit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float width : {0.0f, -1.1f, nan, inf})
        EXPECT_EQ(Ball_velocity::hitFactor({0.4f, 0}, {0, 0}, width), 0) << width;
    EXPECT_FLOAT_EQ(Ball_velocity::hitFactor({0.4f, 0}, {0.1f, 0}, 1.2f), 0.25f);
}
