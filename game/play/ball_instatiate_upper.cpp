#include "game/play/ball_instatiate_upper.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_velocity.hpp"
#include "platform/core/saturating.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/tween/tween.hpp"

namespace glassfall {

gf::Color ball_instatiate_upper::Currentcolor() const {
    const size_t entry = ballNoset <= 3 ? 0 : 1;
    if (entry < colorsArray.size()) return colorsArray[entry];
    // A palette shorter than two colours is a fault of the scene: keep the last one there is.
    return colorsArray.empty() ? gf::Color{} : colorsArray.back();
}

void ball_instatiate_upper::awake() {
    instance = ref<ball_instatiate_upper>();
}

void ball_instatiate_upper::start() {
    // A wave that began in the frame of the enabling has made its holder already.
    if (!perentofball.alive()) perentofball = world().create("perentofball");
    if (!MovebalBall.alive()) MovebalBall = world().create("MovebalBall");
}

void ball_instatiate_upper::onEnable() {
    // A build or refill of the last wave may still be running (timed calls outlive the
    // disabling): its balls are gone, and left alone it would fill this wave's list out of order,
    // or for ever once its count of made balls starts again from 0.
    cancelInvoke("Ballinstiate");
    cancelInvoke("ball_instatiate");
    x = LeftInstatiate.localPosition().x;
    ballSpwncount = 0;
    y = kFirstLineY;
    invokeRepeating("Ballinstiate", 0, kBuildInterval);
    i = 0;
    clone_list.clear();
    invokeRepeating("Active_ball", kFirstDrainDelay, kDrainInterval);
    Timervalue = 0;
    unfrize = 0;
    freeBall_count = 0;
    counted_.clear();
    countedOut_.clear();
    auto* gm = live(Game_manager::instance, world(), "wave start");
    if (!gm) return;
    if (auto* ball = gm->ball.find<Ball_velocity>()) ball->gameStart = true;
}

// A restart destroys the stack and disables the spawner for 0.2 s before the next wave; timed
// calls outlive the disabling, so a build or refill left running would go on making balls in
// that gap. They would belong to no wave: not in the new list, never released, and carried down
// 0.2 at every release of the next wave until they lay as a shelf across the field.
void ball_instatiate_upper::onDisable() {
    cancelInvoke("Ballinstiate");
    cancelInvoke("ball_instatiate");
}

void ball_instatiate_upper::makeWaveBall(int lineStart) {
    // The stack is made before the first start when a game starts at once.
    if (!perentofball.alive()) perentofball = world().create("perentofball");
    cloneball = world().instantiate(orignalBall, spwnPoint.position());
    cloneball.setParent(perentofball);
    // One running x: 0.2 further each ball, back to the left end at a line's first ball and to
    // the right half's start at its ninth.
    x += kSlotStep;
    if (ballSpwncount == lineStart) x = LeftInstatiate.localPosition().x;
    if (ballSpwncount == gf::saturatingAdd(lineStart, 8)) x = RightInstatiate.localPosition().x - 2;
    ballSpwncount = gf::saturatingAdd(ballSpwncount, 1);
    ballPosition.setLocalPosition({x, y, 0});
    gf::tweens(world()).moveTo(cloneball, ballPosition.position(), kSlideSeconds);
    clone_list.push_back(cloneball);
}

void ball_instatiate_upper::Ballinstiate() {
    const int lineStart = ballSpwncount / kLineBalls * kLineBalls;
    if (ballSpwncount == lineStart && ballSpwncount > 0) y += kSlotStep;
    makeWaveBall(lineStart);
    if (ballSpwncount >= kFirstBuild) {
        cancelInvoke("Ballinstiate");
        temp = kFirstBuild;
    }
}

bool ball_instatiate_upper::releaseNext(bool paintTrail, const char* use) {
    if (i < 0 || size_t(i) >= clone_list.size()) {
        world().log().error(std::string(use) + ": no queued wave ball at " + std::to_string(i) +
                            " (the stack holds " + std::to_string(clone_list.size()) +
                            "); the line falls short");
        return false;
    }
    gf::Obj ball = clone_list.at(size_t(i));
    if (auto* rb = ball.find<gf::Rigidbody2D>()) rb->setBodyType(gf::BodyType::Dynamic);
    gf::Obj trail = ball.child(0);
    trail.setActive(true);
    if (paintTrail) {
        auto* sprite = ball.find<gf::SpriteRenderer>();
        auto* t = trail.find<gf::TrailRenderer>();
        if (sprite && t) t->startColor = sprite->color;
    }
    if (!MovebalBall.alive()) MovebalBall = world().create("MovebalBall");
    ball.setParent(MovebalBall);
    i = gf::saturatingAdd(i, 1);
    // Balls let go of earlier that are gone now are no longer held.
    clone_list.dropGoneBefore(size_t(i));
    return true;
}

void ball_instatiate_upper::Active_ball() {
    releaseNext(false, "Active_ball");
    if (i >= kLineBalls) {
        cancelInvoke("Active_ball");
        downline();
        invokeRepeating("ball_instatiate", 0, kBuildInterval);
    }
}

void ball_instatiate_upper::ball_instatiate() {
    makeWaveBall(temp);
    if (auto* sprite = cloneball.find<gf::SpriteRenderer>()) sprite->color = Currentcolor();
    if (ballSpwncount >= gf::saturatingAdd(temp, kLineBalls)) {
        cancelInvoke("ball_instatiate");
        temp = ballSpwncount;
    }
}

// The end of a ball's trip: its count comes off here, unless it came off already (collected
// on the way). A ball the counting zone never saw is taken off as it comes.
void ball_instatiate_upper::onTriggerEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball_spwn") return;
    forgetGone();
    const gf::ObjId id = contact.other.id();
    const bool takenOffAlready = std::erase(countedOut_, id) > 0;
    std::erase(counted_, id);
    if (!takenOffAlready) freeBall_count = gf::saturatingAdd(freeBall_count, -1);
    releaseTest();
}

// A ball that the turning ring flicks back up through the counting zone would otherwise be
// counted again and cross the trigger once: the extra count would never come off, and sixteen of
// them would hold the lines for good.
void ball_instatiate_upper::countIn(gf::Obj ball) {
    const gf::ObjId id = ball.id();
    if (std::find(counted_.begin(), counted_.end(), id) != counted_.end()) return;
    std::erase(countedOut_, id);
    counted_.push_back(id);
    freeBall_count = gf::saturatingAdd(freeBall_count, 1);
}

bool ball_instatiate_upper::countOut(gf::Obj ball) {
    const gf::ObjId id = ball.id();
    if (std::erase(counted_, id) == 0) return false;
    freeBall_count = gf::saturatingAdd(freeBall_count, -1);
    if (ball.alive()) countedOut_.push_back(id);
    return true;
}

void ball_instatiate_upper::forgetGone() {
    gf::World& w = world();
    const size_t before = counted_.size();
    std::erase_if(counted_, [&w](gf::ObjId id) { return !w.get(id); });
    freeBall_count = gf::saturatingAdd(freeBall_count, -int(before - counted_.size()));
    std::erase_if(countedOut_, [&w](gf::ObjId id) { return !w.get(id); });
}

void ball_instatiate_upper::releaseTest() {
    if (freeBall_count > kReleaseAt) return;
    unfrize = gf::saturatingAdd(unfrize, 1);
    if (unfrize != 1) return;
    onelineunfrise();
    startRoutine(unfrizevalueset());
    world().log().debug("ghjghj");
}

gf::Routine ball_instatiate_upper::unfrizevalueset() {
    co_await gf::Wait{kReleaseLock};
    unfrize = 0;
}

void ball_instatiate_upper::onelineunfrise() {
    GameHard = false;
    Timervalue = 0;
    auto* gm = live(Game_manager::instance, world(), "onelineunfrise");
    auto* ball = gm ? gm->ball.find<Ball_velocity>() : nullptr;
    if (!ball || !ball->spidchange) Ball_velocity::speed = kRestSpeed;
    world().log().debug(std::to_string(i));
    for (int n = 0; n < kLineBalls; ++n) {
        // The stack always holds a line here in play; a short list releases what there is.
        if (!releaseNext(true, "onelineunfrise")) break;
        world().log().debug(std::to_string(i));
    }
    startRoutine(linedown());
    invokeRepeating("ball_instatiate", 0, kBuildInterval);
    ballNoset = gf::saturatingAdd(ballNoset, 1) % 8;
}

gf::Routine ball_instatiate_upper::linedown() {
    co_await gf::Wait{kLineDownDelay};
    downline();
}

void ball_instatiate_upper::downline() {
    world().log().debug("downline");
    gf::Vec3 p = perentofball.position();
    perentofball.setPosition({p.x, p.y - kLineDown, p.z});
}

void ball_instatiate_upper::cancelinvoke() {
    cancelInvoke("Active_ball");
}

// One clock: a second ball's start lets its first throw call this again in the same game, and a
// second repeating call would count two seconds every second (the ball sped up after three or
// four seconds without a release instead of ten).
void ball_instatiate_upper::Timercontroller() {
    cancelInvoke("Timer");
    invokeRepeating("Timer", kTimerInterval, kTimerInterval);
}

void ball_instatiate_upper::Timer() {
    Timervalue = gf::saturatingAdd(Timervalue, 1);
    world().log().debug(std::to_string(Timervalue));
    if (Timervalue >= gf::saturatingAdd(TimerLimit, -1)) GameHard = true;
    if (Timervalue >= TimerLimit) {
        DifficaltyManage();
        Timervalue = 0;
    }
}

void ball_instatiate_upper::DifficaltyManage() {
    world().log().debug("DifficaltyManage");
    if (GameHard) Ball_velocity::speed = kHardSpeed;
}

void ball_instatiate_upper::timerstop() {
    cancelInvoke("Timer");
}

const gf::MethodTable& ball_instatiate_upper::methods() const {
    static const gf::MethodTable table{
        {"Ballinstiate", &ball_instatiate_upper::Ballinstiate},
        {"Active_ball", &ball_instatiate_upper::Active_ball},
        {"ball_instatiate", &ball_instatiate_upper::ball_instatiate},
        {"onelineunfrise", &ball_instatiate_upper::onelineunfrise},
        {"downline", &ball_instatiate_upper::downline},
        {"cancelinvoke", &ball_instatiate_upper::cancelinvoke},
        {"Timercontroller", &ball_instatiate_upper::Timercontroller},
        {"Timer", &ball_instatiate_upper::Timer},
        {"timerstop", &ball_instatiate_upper::timerstop},
        {"DifficaltyManage", &ball_instatiate_upper::DifficaltyManage}};
    return table;
}

void ball_instatiate_upper::visitFields(gf::FieldVisitor& v) {
    v.field("orignalBall", orignalBall);
    v.field("spwnPoint", spwnPoint);
    v.field("ballPosition", ballPosition);
    std::vector<gf::Obj> balls = clone_list.all();
    const std::vector<gf::Obj> before = balls;
    v.field("clone_list", balls);
    if (balls != before) clone_list.assign(balls);
    v.field("x", x);
    v.field("y", y);
    v.field("perentofball", perentofball);
    v.field("MovebalBall", MovebalBall);
    v.field("unfrize", unfrize);
    v.field("currentColorIndex", currentColorIndex);
    v.field("GameHard", GameHard);
    v.field("Timervalue", Timervalue);
    v.field("TimerLimit", TimerLimit);
    v.field("LeftInstatiate", LeftInstatiate);
    v.field("RightInstatiate", RightInstatiate);
    gf::Color current = Currentcolor();
    v.field("Currentcolor", current);
}

void ball_instatiate_upper::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
    v.field("cloneball", cloneball);
    v.field("ballSpwncount", ballSpwncount);
    v.field("freeBall_count", freeBall_count);
    v.field("i", i);
    v.field("temp", temp);
    v.field("ballNoset", ballNoset);
}

void ball_instatiate_upper::resetStatics() {
    instance = {};
    cloneball = {};
    ballSpwncount = freeBall_count = i = temp = ballNoset = 0;
}

}  // namespace glassfall
