#pragma once
// The power-up spawner: while one ball is in play, a power-up appears at a random place of the
// field every SpwnTime seconds, grows in while it spins, shrinks away and is gone after 7 s.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"

namespace glassfall {

class Spown_manager : public gf::Behaviour {
    GF_COMPONENT(Spown_manager)
  public:
    static inline gf::Ref<Spown_manager> instance;
    // The draw of the spawn in progress; it carries over from game to game while the scene lives.
    static inline int randomnum = 0;

    static constexpr int kTemplates = 11;       // PowerList holds one template per power-up
    static constexpr int kRepeatOfTenLow = 2;   // a 10 after a 10 draws again from 2 ..
    static constexpr int kRepeatOfTenHigh = 7;  // .. 7
    static constexpr float kGrowSeconds = 2;    // grow and spin in
    static constexpr float kSpinDegrees = 360;
    static constexpr double kShrinkAfter = 6;  // seconds after the spawn
    static constexpr float kShrinkSeconds = 1;
    static constexpr float kLifeSeconds = 7;  // destroyed this long after the spawn
    static constexpr float kHalfSize = 0.5f;  // the "speedInc" power-up's full size

    std::vector<gf::Obj> PowerList;         // the eleven power-up templates
    gf::Obj currentspownerobj;              // the power-up spawned last; may be gone already
    gf::Obj bricks;                         // the paddle, scaled by the paddle-length power-ups
    gf::Obj LeftP, RightP, TopP, BouttomP;  // their local x (left, right) and y bound the area
    gf::Obj perentgb;                       // holder of the power-ups on the field
    int temp = 0;                           // the draw of the previous spawn
    float SpwnTime = 8;                     // seconds between power-ups

    void awake() override;
    void start() override;
    bool wantsUpdate() const override { return false; }
    // Starts spawning: first after SpwnTime, then every SpwnTime seconds. Once per life.
    void creategb();
    // One spawn (none while two balls are in play).
    void spown();
    // 6 s after a spawn: shrinks the power-up spawned last, if it is still there.
    gf::Routine destroypowereffect();
    // Stops spawning, removes every power-up on the field and stops the paddle's gun.
    void destroyperent();
    // Fresh holders for power-ups and for the wave spawner's balls, after a restart.
    void retrygame();
    // A fresh power-up holder, after a continue.
    void replay();

    // The template index for a draw, given the previous draw; `redraw` makes the second draw of
    // a 10 after a 10. The draw that is remembered stays `draw`.
    template <class Redraw>
    static int templateIndex(int draw, int previous, Redraw redraw) {
        if (draw != previous) return draw;
        if (draw == kTemplates - 1) return redraw();
        return draw + 1;
    }

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
