/*
 * Runs the whole collection of a wave ball in one trigger event: the ball is counted out of the
 * spawner, tested against the colour and star thresholds, painted, and only then added to the
 * counts. Both thresholds are compared with currentscore by equality, so each has to move ahead
 * whenever it is met. A colour change starts a repeating alpha toggle together with a routine that
 * ends it. The reset methods each restore only part of this state, so a new game needs the score,
 * the star threshold and the star parent reset together.
 */
#include "game/play/clamp_the_ball.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/score_count.hpp"
#include "platform/core/saturating.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/tween/tween.hpp"

namespace glassfall {

void clampTheBall::awake() {
    instance = ref<clampTheBall>();
    if (!currentglasssprite) currentglasssprite = refOn<gf::SpriteRenderer>(object());
}

void clampTheBall::start() {
    if (!starperent.alive()) starperent = world().create("starperent");
    if (!currentglasssprite) currentglasssprite = refOn<gf::SpriteRenderer>(object());
    // The starting colour comes from the sprite, so with an empty palette the collected balls are
    // painted in the glass's own colour.
    if (auto* s = currentglasssprite.get()) currentballclr = s->color;
}

void clampTheBall::onDisable() {
    StopBlinkEffect();
    if (auto* s = currentglasssprite.get()) s->color.a = 1;
}

void clampTheBall::onTriggerEnter2D(const gf::Contact2D& contact) {
    gf::Obj ball = contact.other;
    if (!ball.alive() || ball.tag() != "ball_spwn") return;
    if (auto* counter = live(scoreCount::instance, world(), "glass")) counter->BallTriggred();
    // A collected ball has come to the end of its way down: it is no longer a free ball.
    if (auto* spawner = ball_instatiate_upper::instance.get()) spawner->countOut(ball);

    // Colours and stars go by the count before this ball.
    if (currentscore == changecolorno) {
        // The first ball of a game finds both numbers at 0 and takes its colour without a blink.
        // The ball that finds currentscore at 40, the 41st, is the first to make the glass blink.
        if (currentscore != 0) invokeRepeating("blinkeffect", kBlinkInterval, kBlinkInterval);
        changeColour();
        world().log().debug("dhuvffds");
        changecolorno = gf::saturatingAdd(changecolorno, kColourEvery);
        if (currentscore != 0) startRoutine(Blinkstopcorutin());
    }
    // The threshold moves on even when no star is made. With two stars out starcountt is 3, so the
    // ball that finds 30 makes none and the next chance comes at 40.
    if (currentscore == starcount) {
        if (starcountt <= kMostStars) makeStar();
        starcount = gf::saturatingAdd(starcount, kStarEvery);
    }

    // Painting follows changeColour, so the ball that triggers a change already wears the new
    // colour. The catcher later copies this colour from the ball's sprite to the rising copy.
    if (auto* s = ball.find<gf::SpriteRenderer>()) s->color = currentballclr;
    if (auto* t = ball.child(0).find<gf::TrailRenderer>()) t->startColor = currentballclr;
    if (auto* burst = live(glasseffect, world(), "glass burst")) {
        burst->startColor = currentballclr;
        burst->play();
    }
    if (auto* rb = ball.find<gf::Rigidbody2D>()) rb->setGravityScale(kCollectedGravity);
    tempscore = gf::saturatingAdd(tempscore, 1);
    currentscore = gf::saturatingAdd(currentscore, 1);
    if (auto* counter = scoreCount::instance.get())
        counter->Collectebalcount = gf::saturatingAdd(counter->Collectebalcount, 1);
}

void clampTheBall::changeColour() {
    if (colorset.empty()) {
        world().log().error("glass: the palette (colorset) is empty; the glass keeps its colour");
        return;
    }
    // An index past the end wraps to the first entry. With three colours the picks run 0, 1, 2,
    // and then maxcolor is 3, so entry 0 is taken and 1 comes next.
    if (maxcolor < 0 || size_t(maxcolor) >= colorset.size()) {
        maxcolor = 0;
        currentballclr = colorset[0];
        maxcolor = 1;
    } else {
        currentballclr = colorset[size_t(maxcolor)];
        ++maxcolor;
    }
    if (auto* s = live(currentglasssprite, world(), "glass colour")) s->color = currentballclr;
}

void clampTheBall::makeStar() {
    const float sx = world().random().range(left.localPosition().x, Right.localPosition().x);
    const float sy = world().random().range(Top.localPosition().y, Buttom.localPosition().y);
    gf::Obj star = world().instantiate(starpoint, {sx, sy, 0});
    // A star that could not be made leaves starcountt alone, so it takes up none of the two
    // places.
    if (!star.alive()) return;
    star.setLocalScale({0, 0, 0});
    gf::tweens(world()).scaleTo(star, kStarScale, kStarGrowSeconds);
    gf::tweens(world()).rotateBy(star, kStarTurn, kStarGrowSeconds);
    // The parent may have been destroyed by destroystar. Each star needs a live one, because
    // destroystar removes the stars through their parent.
    if (!starperent.alive()) starperent = world().create("starperent");
    star.setParent(starperent);
    starcountt = gf::saturatingAdd(starcountt, 1);
}

// The two calls belong together: the repeating toggle has no end of its own, and the routine
// cancels it after kBlinkSeconds.
void clampTheBall::StartBlinkEffect() {
    invokeRepeating("blinkeffect", kBlinkInterval, kBlinkInterval);
    startRoutine(Blinkstopcorutin());
}

void clampTheBall::StopBlinkEffect() {
    cancelInvoke("blinkeffect");
}

void clampTheBall::blinkeffect() {
    auto* s = live(currentglasssprite, world(), "blinkeffect");
    if (!s) return;
    // From a blinkoff of 0 the first call sets full alpha and the dimming begins with the second.
    // The phase is kept between blinks, so a later blink may begin with either.
    if (blinkoff != 0) {
        s->color.a = kBlinkAlpha;
        blinkoff = 0;
    } else {
        s->color.a = 1;
        blinkoff = 1;
    }
}

gf::Routine clampTheBall::Blinkstopcorutin() {
    co_await gf::Wait{kBlinkSeconds};
    // The toggle is cancelled before the alpha is restored, since its last call may have left the
    // glass at half alpha.
    StopBlinkEffect();
    if (auto* s = live(currentglasssprite, world(), "Blinkstopcorutin")) s->color.a = 1;
}

void clampTheBall::resetglasscolor() {
    // With currentscore and changecolorno both at 0, the next ball collected takes palette entry 0
    // at once. starcount is not touched here: left at 50, it would hold back stars until 50 balls
    // were collected, hence resetstarcount.
    currentscore = tempscore = maxcolor = changecolorno = 0;
    if (auto* s = live(currentglasssprite, world(), "glass colour")) s->color = kGlassRestColour;
}

void clampTheBall::destroystar() {
    // starcountt keeps its value here. Until starperentgenerate sets it back to 1, the destroyed
    // stars still count towards the limit.
    starperent.destroy();
}

void clampTheBall::resetstarcount() {
    starcount = 10;
}

void clampTheBall::starperentgenerate() {
    starperent = world().create("starperent");
    starcountt = 1;
}

const gf::MethodTable& clampTheBall::methods() const {
    static const gf::MethodTable table{{"StartBlinkEffect", &clampTheBall::StartBlinkEffect},
                                       {"StopBlinkEffect", &clampTheBall::StopBlinkEffect},
                                       {"blinkeffect", &clampTheBall::blinkeffect},
                                       {"resetglasscolor", &clampTheBall::resetglasscolor},
                                       {"destroystar", &clampTheBall::destroystar},
                                       {"resetstarcount", &clampTheBall::resetstarcount},
                                       {"starperentgenerate", &clampTheBall::starperentgenerate}};
    return table;
}

void clampTheBall::visitFields(gf::FieldVisitor& v) {
    v.field("tempscore", tempscore);
    v.field("changecolorno", changecolorno);
    v.field("currentscore", currentscore);
    v.field("maxcolor", maxcolor);
    visitRef(v, "glasseffect", glasseffect);
    v.field("Transitioncolor", Transitioncolor);
    v.field("blinkoff", blinkoff);
    v.field("starcount", starcount);
    v.field("starpoint", starpoint);
    v.field("ballalfa", ballalfa);
    v.field("left", left);
    v.field("Right", Right);
    v.field("Top", Top);
    v.field("Buttom", Buttom);
    v.field("starcountt", starcountt);
    v.field("starperent", starperent);
    v.field("currentballclr", currentballclr);
    visitRef(v, "currentglasssprite", currentglasssprite);
    // The palette's length; writing a shorter one keeps its first entries.
    int palette = int(colorset.size());
    v.field("colorsetLength", palette);
    // A length of zero, a negative one or one beyond the palette changes nothing, so a write here
    // cannot empty or extend it.
    if (palette >= 1 && size_t(palette) < colorset.size()) colorset.resize(size_t(palette));
}

void clampTheBall::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void clampTheBall::resetStatics() {
    instance = {};
}

}  // namespace glassfall
