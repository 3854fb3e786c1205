#include "game/autoplay/wave_census.hpp"

#include <algorithm>
#include <cstdio>

#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/clamp_the_ball.hpp"
#include "game/play/score_count.hpp"
#include "platform/core/resident_memory.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {
namespace {

// Inside the glass a ball may rest a moment on its way to a catcher: not stuck.
bool inGlass(gf::Vec2 p) {
    return std::fabs(p.x) < 1.15f && p.y > -1.7f && p.y < -0.85f;
}

uint64_t key(gf::Obj o) {
    return (uint64_t(o.id().index) << 32) | o.id().gen;
}

}  // namespace

void WaveCensus::frame(gf::World& w) {
    ++frames_;
    // Released balls: the spawner's index climbs by one per ball and starts again at a restart.
    const int i = ball_instatiate_upper::i;
    const double at = w.time();
    if (i > lastI_) {
        released_ += i - lastI_;
        if (lastReleaseAt_ >= 0) longestGap_ = std::max(longestGap_, at - lastReleaseAt_);
        lastReleaseAt_ = at;
    } else if (i < lastI_) {
        lastReleaseAt_ = -1;
    }
    // The timer's second at its limit speeds the ball up and starts again from 0; a release
    // zeroes it too, but lets balls go in the same frame.
    if (auto* spawner = ball_instatiate_upper::instance.get()) {
        if (spawner->Timervalue == 0 && lastTimervalue_ == spawner->TimerLimit - 1 && i == lastI_)
            ++timerFirings_;
        lastTimervalue_ = spawner->Timervalue;
    }
    lastI_ = i;
    // Collected balls: the glass's count of this game, banked when a restart zeroes it.
    if (auto* glass = clampTheBall::instance.get()) {
        if (glass->currentscore < collectedThisGame_) collected_ += collectedThisGame_;
        collectedThisGame_ = glass->currentscore;
    }

    const uint64_t perMinute = uint64_t(60.0 / double(gf::kFrameDt) + 0.5);
    const bool minute = frames_ % perMinute == 0;
    if (frames_ % kLookEvery != 0 && !minute) return;
    auto* spawner = ball_instatiate_upper::instance.get();
    gf::GameObject* moving = spawner ? spawner->MovebalBall.get() : nullptr;
    int alive = 0;
    const double now = w.time();
    std::unordered_map<uint64_t, Still> still;
    if (moving) {
        for (gf::Obj ball : moving->children()) {
            gf::GameObject* g = w.get(ball);
            if (!g || g->pendingDestroy()) continue;
            ++alive;
            auto* rb = g->get<gf::Rigidbody2D>();
            if (!rb || rb->velocity().length() >= kStillSpeed || inGlass(rb->position())) continue;
            auto it = still_.find(key(ball));
            Still s = it == still_.end() ? Still{now, false} : it->second;
            if (now - s.since >= kStuckSeconds) stuckIds_[key(ball)] = true;
            still[key(ball)] = s;
        }
    }
    still_.swap(still);
    mostAlive_ = std::max(mostAlive_, alive);
    if (minute) {
        aliveByMinute_.push_back(alive);
        memoryByMinute_.push_back(gf::residentMegabytes());
    }
}

void WaveCensus::gameLost() {
    if (auto* counter = scoreCount::instance.get()) scores_.push_back(counter->score_count());
}

int WaveCensus::aliveAtMinute(int minute) const {
    if (minute < 1 || size_t(minute) > aliveByMinute_.size()) return -1;
    return aliveByMinute_[size_t(minute - 1)];
}

double WaveCensus::memoryAtMinute(int minute) const {
    if (minute < 1 || size_t(minute) > memoryByMinute_.size()) return -1;
    return memoryByMinute_[size_t(minute - 1)];
}

int WaveCensus::medianScore() const {
    if (scores_.empty()) return 0;
    std::vector<int> s = scores_;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

int WaveCensus::bestScore() const {
    return scores_.empty() ? 0 : *std::max_element(scores_.begin(), scores_.end());
}

}  // namespace glassfall
