#include "game/autoplay/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>

#include "game/flow/game_manager.hpp"
#include "game/play/clamp_the_ball.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/event_system.hpp"

namespace glassfall {
namespace {

constexpr float kPictureAspect = 9.0f / 16.0f;
// Where the finger rests on the field: low in the middle, over the throw area and clear of the
// top bar's controls (canvas units).
constexpr gf::Vec2 kRestSpot{0, -600};
constexpr int kSettleFrames = 12;  // a control must stand still this long before a tap
constexpr int kWaitBeforeThrow = 20;

// The sprite's size in the world, from the object's world transform.
gf::Vec2 spriteSize(const gf::GameObject& g, const gf::Affine& toWorld) {
    auto* s = g.get<gf::SpriteRenderer>();
    if (!s) return {};
    gf::Vec2 scale = toWorld.axisScales();
    return {s->size.x * scale.x, s->size.y * scale.y};
}

}  // namespace

double AutoplayStats::medianAlive() const {
    if (gameSeconds.empty()) return 0;
    std::vector<double> sorted = gameSeconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

AutoplayBot::AutoplayBot(gf::World& world, std::shared_ptr<gf::InputSource> inner, uint64_t seed)
    : world_(world), inner_(std::move(inner)), rng_(uint32_t(seed * 2654435761u + 17)) {}

AutoplayBot::Seen AutoplayBot::look() const {
    Seen s;
    // The ball the game plays with now: a second ball takes over when the first one is lost.
    auto* gm = Game_manager::instance.get();
    if (gm && gm->ball.alive())
        ball_ = gm->ball;
    else if (const gf::GameObject* b = world_.get(ball_); !b || b->name != "ball")
        ball_ = world_.find("ball");
    if (const gf::GameObject* p = world_.get(paddle_); !p || p->name != "stick")
        paddle_ = world_.find("stick");
    gf::GameObject* ball = world_.get(ball_);
    gf::GameObject* paddle = world_.get(paddle_);
    if (!ball || !paddle || !paddle->activeInHierarchy()) return s;
    s.valid = true;
    auto* sprite = ball->get<gf::SpriteRenderer>();
    s.ballShown = ball->activeInHierarchy() && sprite && sprite->enabled();
    // Each one's world transform once: its position and its sprite's size both come from it.
    const gf::Affine ballToWorld = ball->localToWorld(), paddleToWorld = paddle->localToWorld();
    s.ball = ballToWorld.apply({}).xy();
    if (auto* rb = ball->get<gf::Rigidbody2D>()) s.ballVelocity = rb->velocity();
    const gf::Vec3 paddleAt = paddleToWorld.apply({});
    s.paddleX = paddleAt.x;
    gf::Vec2 paddleSize = spriteSize(*paddle, paddleToWorld);
    s.paddleY = paddleAt.y + paddleSize.y / 2;
    s.paddleWidth = std::max(paddleSize.x, 0.05f);
    gf::Vec2 ballSize = spriteSize(*ball, ballToWorld);
    s.ballRadius = std::max(ballSize.x, ballSize.y) / 2;
    return s;
}

// Some player's ball is on the field: a second ball plays on when the first one is lost. Only
// looked at when the ball followed vanishes, so no frame walks the objects for it.
bool AutoplayBot::anyBallShown() const {
    for (gf::Obj o : world_.findAllWithTag("ball")) {
        gf::GameObject* g = o.get();
        auto* sprite = g ? g->get<gf::SpriteRenderer>() : nullptr;
        if (g && g->activeInHierarchy() && sprite && sprite->enabled()) return true;
    }
    return false;
}

// Where the ball will cross the paddle's top, folded between the side walls; a ball on its way
// up is followed to the top of the picture and back.
float AutoplayBot::landingX(const Seen& s, float& seconds) const {
    float top = 5, halfWidth = 5 * kPictureAspect;
    if (const gf::Camera* cam = world_.first<gf::Camera>()) {
        top = cam->orthographicSize;
        halfWidth = top * kPictureAspect;
    }
    const float L = halfWidth - s.ballRadius, ceiling = top - s.ballRadius;
    const float meet = s.paddleY + s.ballRadius;
    float x = s.ball.x, y = s.ball.y, vx = s.ballVelocity.x, vy = s.ballVelocity.y;
    seconds = 0;
    if (std::fabs(vy) < 1e-3f || L <= 0) return x;
    if (vy > 0) {
        seconds += (ceiling - y) / vy;
        x += vx * (ceiling - y) / vy;
        y = ceiling;
        vy = -vy;
    }
    seconds += (y - meet) / -vy;
    x += vx * (y - meet) / -vy;
    float m = std::fmod(x + L, 4 * L);
    if (m < 0) m += 4 * L;
    if (m > 2 * L) m = 4 * L - m;
    return m - L;
}

void AutoplayBot::tapAt(gf::Vec2 pixel) {
    fingerPos_ = pixel;
    finger_ = Finger::Began;
    tapPending_ = true;
    cooldown_ = 6;
}

// A control in full view that has stopped sliding gets a tap. True while one is in view.
bool AutoplayBot::tapControl(std::string_view operation, gf::InputState&) {
    gf::Button* b = controls_.find(operation);
    if (!b) return false;
    auto* rt = b->object().find<gf::RectTransform>();
    if (!rt) return false;
    gf::Vec2 c = (rt->canvasRect().min + rt->canvasRect().max) * 0.5f;
    if (std::fabs(c.x) > 500 || std::fabs(c.y) > 920) return false;
    controlSteady_ = (c == lastControlPos_) ? controlSteady_ + 1 : 0;
    lastControlPos_ = c;
    if (controlSteady_ < kSettleFrames) return true;
    if (finger_ == Finger::Down) {
        finger_ = Finger::Ending;
        return true;
    }
    if (finger_ == Finger::Up) {
        tapAt(gf::canvasToScreen(world_, c));
        controlSteady_ = 0;
        if (operation == "Start_game" || operation == "restart_game") ++stats_.gamesStarted;
    }
    return true;
}

// The nearest star the glass has put on the field, as a player sees it.
std::optional<gf::Vec2> AutoplayBot::starInSight(const Seen& s) const {
    auto* glass = clampTheBall::instance.get();
    gf::GameObject* holder = glass ? glass->starperent.get() : nullptr;
    if (!holder) return std::nullopt;
    std::optional<gf::Vec2> best;
    float bestD = 1e9f;
    for (gf::Obj star : holder->children()) {
        gf::GameObject* g = star.get();
        if (!g || g->pendingDestroy() || !g->activeInHierarchy()) continue;
        const gf::Vec2 p = g->worldPosition().xy();
        const float d = std::fabs(p.x - s.paddleX);
        if (d < bestD) bestD = d, best = p;
    }
    return best;
}

void AutoplayBot::play(const Seen& now, const Seen& late) {
    // How the paddle answered the last slide teaches the bot its speed, as a thumb learns it.
    if (lastSlide_ != 0) {
        float moved = now.paddleX - lastPaddleX_;
        float ratio = moved / lastSlide_;
        if (std::isfinite(ratio) && ratio > 0.0005f && ratio < 0.1f)
            unitsPerPixel_ += 0.3f * (ratio - unitsPerPixel_);
    }
    pushedAtStop_ = lastSlide_ != 0 && std::fabs(now.paddleX - lastPaddleX_) < 1e-4f;
    lastPaddleX_ = now.paddleX;

    // It reacts to what it saw a moment ago; the paddle it feels where it is now.
    float toGo = 0;
    float land = landingX(late, toGo);
    bool rising = late.ballVelocity.y > 0;
    if (rising && !wasRising_) {
        // After each bounce it picks where to meet the ball next: somewhere off centre, leaning
        // towards the middle of the field, so that the ball goes on through the ring.
        std::uniform_real_distribution<float> pick(-0.42f, 0.42f);
        float lean = std::clamp(-land / 2.5f * 0.25f, -0.25f, 0.25f);
        aim_ = std::clamp(pick(rng_) + lean, -0.45f, 0.45f);
        // A star in sight: meet the ball where the bounce sends it at the star, if the paddle
        // can do that without a wild angle.
        if (auto star = starInSight(now); star && star->y > now.paddleY + 0.5f) {
            const float h = (star->x - land) / (star->y - now.paddleY);
            if (std::fabs(h) <= kStarAimLimit) aim_ = h;
        }
        // And it misjudges a far ball, less so as it comes; now and then it looks away.
        misjudge_ = std::normal_distribution<float>(0, kMisjudgeUnits)(rng_);
        if (std::uniform_real_distribution<float>(0, 1)(rng_) < kLapseChance)
            lapse_ = std::uniform_int_distribution<int>(kLapseFrames / 2, kLapseFrames)(rng_);
    }
    wasRising_ = rising;
    land += misjudge_ * std::clamp(toGo / kMisjudgeSeconds, 0.0f, 1.0f);
    if (lapse_ > 0) {
        --lapse_;
        lastSlide_ = 0;
        return;
    }
    // The paddle stands at its stop while the finger pushes on: the point aimed at lies beyond
    // its reach, and a ball met with the paddle's centre goes straight up and down for ever.
    // The thumb meets it with the paddle's other side instead.
    if (pushedAtStop_ && aim_ * lastSlide_ < 0) aim_ = -aim_;
    float target = land - aim_ * now.paddleWidth;
    float gap = target - now.paddleX;
    float slide = std::fabs(gap) < 0.015f ? 0 : gap / unitsPerPixel_;
    slide = std::clamp(slide, -kMaxSlidePerFrame, kMaxSlidePerFrame);
    // A finger near the screen's edge is lifted and put down again in the middle.
    float next = fingerPos_.x + slide;
    if (next < 40 || next > gf::kReferenceScreen.x - 40) {
        finger_ = Finger::Ending;
        lastSlide_ = 0;
        return;
    }
    fingerDelta_ = {std::round(slide), 0};
    fingerPos_ += fingerDelta_;
    lastSlide_ = fingerDelta_.x;
}

void AutoplayBot::writeTouch(gf::InputState& state) {
    state.touches.clear();
    gf::TouchPhase phase;
    switch (finger_) {
        case Finger::Up:
            return;
        case Finger::Began:
            phase = gf::TouchPhase::Began;
            fingerDelta_ = {};
            break;
        case Finger::Down:
            phase = (fingerDelta_.x != 0 || fingerDelta_.y != 0) ? gf::TouchPhase::Moved
                                                                 : gf::TouchPhase::Stationary;
            break;
        case Finger::Ending:
        default:
            phase = gf::TouchPhase::Ended;
            break;
    }
    state.touches.push_back({0, phase, fingerPos_, fingerDelta_});
}

void AutoplayBot::sample(gf::InputState& state) {
    if (inner_) inner_->sample(state);  // keys (the back key) still reach the game
    if (handingOver_ && !handedOver_) {
        // A finger down is lifted first, in a frame of its own; then the person plays.
        if (finger_ == Finger::Up) {
            handedOver_ = true;
        } else {
            fingerDelta_ = {};
            finger_ = finger_ == Finger::Ending ? Finger::Up : Finger::Ending;
            if (finger_ == Finger::Ending) {
                writeTouch(state);
                return;
            }
            handedOver_ = true;
        }
    }
    if (handedOver_) return;
    Seen now = look();
    seen_.push_back(now);
    while (seen_.size() > size_t(kReactionFrames) + 1) seen_.pop_front();
    const Seen& late = seen_.front();
    fingerDelta_ = {};
    lastSlide_ = finger_ == Finger::Down ? lastSlide_ : 0;

    // A touch goes down and up over at least two frames.
    if (finger_ == Finger::Began) {
        finger_ = tapPending_ ? Finger::Ending : Finger::Down;
        tapPending_ = false;
        lastSlide_ = 0;
        writeTouch(state);
        return;
    }
    if (finger_ == Finger::Ending) finger_ = Finger::Up;
    if (cooldown_ > 0) {
        --cooldown_;
        if (finger_ == Finger::Down) lastSlide_ = 0;
        writeTouch(state);
        return;
    }

    // The ball vanished, and no second ball plays on: the game is lost.
    if (ballInPlay_ && now.valid && !now.ballShown && !anyBallShown()) {
        ballInPlay_ = false;
        double alive = double(world_.frame() - throwFrame_) * double(gf::kFrameDt);
        ++stats_.ballsLost;
        stats_.aliveSeconds += alive;
        stats_.longestAlive = std::max(stats_.longestAlive, alive);
        stats_.gameSeconds.push_back(alive);
        if (onLoss_) onLoss_();
        if (finger_ == Finger::Down) finger_ = Finger::Ending;
        cooldown_ = 30;
        writeTouch(state);
        return;
    }
    // Panels and pop-ups in front of the field: decline the video, restart, or play.
    if (tapControl("GameOverpenalTransition", state) || tapControl("restart_game", state) ||
        tapControl("Start_game", state)) {
        writeTouch(state);
        return;
    }
    if (!now.valid || !now.ballShown) {
        if (finger_ == Finger::Down) finger_ = Finger::Ending;
        writeTouch(state);
        return;
    }

    float speed = now.ballVelocity.length();
    stillFrames_ = speed < 0.01f ? stillFrames_ + 1 : 0;
    // A ball that came to rest on the paddle in play (it carried the gun) waits for a throw too;
    // the game it is in goes on.
    if (ballInPlay_ && stillFrames_ > kWaitBeforeThrow) {
        if (finger_ == Finger::Down)
            finger_ = Finger::Ending;
        else
            tapAt(gf::canvasToScreen(world_, kRestSpot));
        stillFrames_ = 0;
        cooldown_ = 8;
        writeTouch(state);
        return;
    }
    if (!ballInPlay_) {
        if (speed > 0.5f && throwFrame_ != 0) {
            ballInPlay_ = true;
        } else if (stillFrames_ > kWaitBeforeThrow) {
            // The ball waits: a finger lifted over the field (or a fresh tap) throws it.
            if (finger_ == Finger::Down)
                finger_ = Finger::Ending;
            else
                tapAt(gf::canvasToScreen(world_, kRestSpot));
            throwFrame_ = world_.frame();
            stillFrames_ = 0;
            cooldown_ = 8;
            writeTouch(state);
            return;
        }
    }
    // The idle player keeps the finger off the field between the throws.
    if (idle_) {
        if (finger_ == Finger::Down) finger_ = Finger::Ending;
        writeTouch(state);
        return;
    }
    if (finger_ == Finger::Up) {
        fingerPos_ = gf::canvasToScreen(world_, kRestSpot);
        finger_ = Finger::Began;
        tapPending_ = false;
        writeTouch(state);
        return;
    }
    play(now, late);
    writeTouch(state);
}

}  // namespace glassfall
