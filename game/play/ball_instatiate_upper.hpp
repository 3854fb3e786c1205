#pragma once
// The wave spawner: builds the stack of five lines of 16 wave balls at the top, lets the lowest
// line fall, refills from the top, and lets a further line go whenever the balls between the
// counting zone and its own trigger thin out to 15 or fewer. Its difficulty timer speeds the ball
// up when no line has fallen for a while.
#include <vector>

#include "game/play/wave_ball_list.hpp"
#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"

namespace glassfall {

class ball_instatiate_upper : public gf::Behaviour {
    GF_COMPONENT(ball_instatiate_upper)
  public:
    static inline gf::Ref<ball_instatiate_upper> instance;
    gf::Obj orignalBall;   // wave ball template: kinematic body, circle, sprite, trail child 0
    gf::Obj spwnPoint;     // where every new wave ball is made
    gf::Obj ballPosition;  // slot marker, moved to each slot before the new ball is sent there
    static inline gf::Obj cloneball;
    static inline int ballSpwncount = 0;   // wave balls made since the wave began
    WaveBallList clone_list;               // every wave ball of this wave, in the order made
    static inline int freeBall_count = 0;  // entered the counting zone minus reached our trigger
    float x = -2;                          // x of the next slot, in ballPosition's parent space
    float y = 5.7f;                        // y of the line being built
    static inline int i = 0;               // next ball of clone_list to release
    gf::Obj perentofball;                  // parent of the queued wave balls
    gf::Obj MovebalBall;                   // parent of the released ones
    int unfrize = 0;                       // qualifying trigger entries since the last unlock
    static inline int temp = 0;            // ballSpwncount where the line being refilled starts
    static inline int ballNoset = 0;       // colour phase of refill lines, 0..7
    std::vector<gf::Color> colorsArray;    // refill colours: entries 0 and 1
    int currentColorIndex = -1;
    bool GameHard = false;
    int Timervalue = 0;  // seconds since the last release or reset
    int TimerLimit = 10;
    gf::Obj LeftInstatiate;   // local x: slot 0 of every line
    gf::Obj RightInstatiate;  // local x minus 2: slot 8 of every line
    gf::Color _CurrentColor;

    static constexpr int kLineBalls = 16;
    static constexpr int kFirstBuild = 80;    // five lines
    static constexpr float kSlotStep = 0.2f;  // between slots and between lines
    static constexpr float kFirstLineY = 5.2f;
    static constexpr float kBuildInterval = 0.01f;  // seconds between new balls
    static constexpr float kSlideSeconds = 1;       // a new ball's flight to its slot
    static constexpr float kFirstDrainDelay = 2;    // the first line waits this long
    static constexpr float kDrainInterval = 0.06f;  // and then lets one ball go this often
    static constexpr int kReleaseAt = 15;           // a free-ball count at or below lets a line go
    static constexpr float kReleaseLock = 0.5f;     // at most one release in this time
    static constexpr float kLineDownDelay = 0.2f;
    static constexpr float kLineDown = 0.2f;  // the stack steps down this far per release
    static constexpr float kTimerInterval = 1;
    static constexpr float kHardSpeed = 300;
    static constexpr float kRestSpeed = 200;

    // Entry 0 of colorsArray for refill phases 0..3, entry 1 for 4..7.
    gf::Color Currentcolor() const;

    void awake() override;
    void start() override;
    // A new wave begins: the first build starts, the first line waits 2 s, the ball may be thrown.
    void onEnable() override;
    // The wave is taken down (a restart): its build and refill stop with it.
    void onDisable() override;
    // A wave ball reached the spawner's trigger: maybe a line goes.
    void onTriggerEnter2D(const gf::Contact2D& contact) override;

    void Ballinstiate();     // the first build: one ball per call, 80 in all
    void Active_ball();      // the first line: one ball per call
    void ball_instatiate();  // a refill: one ball per call, 16 in all
    void onelineunfrise();   // the lowest queued line falls at once
    void downline();         // the stack steps down
    void cancelinvoke();     // stops the first line's drain
    void Timercontroller();  // starts the difficulty timer
    void Timer();            // one second of the difficulty timer
    void timerstop();
    void DifficaltyManage();  // the ball speeds up

    // The free-ball count, once per trip down. A ball entering the counting zone is counted
    // unless it is counted already (the turning ring flicked it back up through the zone).
    void countIn(gf::Obj ball);
    // Its count comes off when it is collected or destroyed while still counted; false when it
    // was not counted.
    bool countOut(gf::Obj ball);

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    gf::Routine linedown();
    gf::Routine unfrizevalueset();
    // Makes one wave ball at spwnPoint and sends it to the next slot of the line that starts at
    // `lineStart` (ballSpwncount values).
    void makeWaveBall(int lineStart);
    // Lets entry i of clone_list fall; false (with one error line) past the end of the list.
    bool releaseNext(bool paintTrail, const char* use);
    // A ball through the trigger lowered the count: at 15 or fewer a line falls (once per 0.5 s).
    void releaseTest();
    // Balls counted now (between the counting zone and our trigger), and balls whose count was
    // taken off before they reached the trigger (collected in the glass), which the trigger must
    // not take off again. Both are short: a ball leaves them at the end of its trip.
    std::vector<gf::ObjId> counted_;
    std::vector<gf::ObjId> countedOut_;
    // Counted balls that are gone by a way that did not say so stop being counted.
    void forgetGone();
};

}  // namespace glassfall
