#pragma once
// The wave spawner: builds the stack of wave-ball lines at the top and lets them go one by one;
// its difficulty timer speeds the ball up when no line has fallen for a while.
#include <vector>

#include "platform/core/component.hpp"

namespace glassfall {

class ball_instatiate_upper : public gf::Behaviour {
    GF_COMPONENT(ball_instatiate_upper)
  public:
    static inline gf::Ref<ball_instatiate_upper> instance;
    static inline gf::Obj cloneball;
    static inline int ballSpwncount = 0;   // wave balls made since the wave began
    static inline int freeBall_count = 0;  // may go below zero
    static inline int i = 0;               // next ball of clone_list to release
    static inline int temp = 0;
    static inline int ballNoset = 0;  // colour phase of refill lines, 0..7

    std::vector<gf::Obj> clone_list;
    gf::Obj perentofball;  // parent of the queued wave balls
    gf::Obj MovebalBall;   // parent of the released ones

    void awake() override;
    // A new wave begins: the main ball waits to be thrown.
    void onEnable() override;
    // Stops releasing balls of the current wave.
    void cancelinvoke();
    static constexpr float kTimerInterval = 1;  // seconds between difficulty steps

    // Starts the difficulty timer: "Timer" once a second.
    void Timercontroller();
    // One difficulty step (the wave spawner's own rules).
    void Timer();
    // Stops the difficulty timer.
    void timerstop();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
