#pragma once
// The glass: collects the wave balls that fall into it, scores them, paints them in its colour,
// takes the next colour of its palette every 40 balls (blinking as it changes), and may make a
// star every 10 balls while fewer than two are on the field.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

// The glass's colour after a restart, 8-bit RGBA.
inline constexpr gf::Color kGlassRestColour = gf::Color::rgba8(54, 70, 238, 255);

class clampTheBall : public gf::Behaviour {
    GF_COMPONENT(clampTheBall)
  public:
    static inline gf::Ref<clampTheBall> instance;

    int tempscore = 0;
    int changecolorno = 0;  // collected count of the next colour change
    std::vector<gf::Color> colorset;
    int currentscore = 0;                     // balls collected in this game
    int maxcolor = 0;                         // next palette entry
    gf::Ref<gf::ParticleSystem> glasseffect;  // the burst at every collection
    gf::Color Transitioncolor;
    int blinkoff = 0;    // blink phase
    int starcount = 10;  // collected count at which the next star may appear
    gf::Obj starpoint;   // star template
    gf::Color ballalfa;
    gf::Obj left, Right, Top, Buttom;  // local x and y bound where stars appear
    int starcountt = 1;                // one more than the stars on the field
    gf::Obj starperent;                // parent of this game's stars
    gf::Color currentballclr;
    gf::Ref<gf::SpriteRenderer> currentglasssprite;

    static constexpr int kColourEvery = 40;
    static constexpr int kStarEvery = 10;
    static constexpr int kMostStars = 2;  // starcountt at or below this makes a star
    static constexpr float kBlinkInterval = 0.05f;
    static constexpr float kBlinkSeconds = 0.5f;
    static constexpr float kBlinkAlpha = 0.5f;
    static constexpr float kCollectedGravity = 5;
    static constexpr float kStarGrowSeconds = 2;
    static constexpr gf::Vec3 kStarScale{0.7f, 0.7f, 0};
    static constexpr gf::Vec3 kStarTurn{0, 0, 360};

    void awake() override;
    void start() override;
    // The play field is taken down (a restart): a blink in progress ends with it, opaque. Its
    // routine, which would stop it, ends with the deactivation; the repeating call would not.
    void onDisable() override;
    // A wave ball fell into the glass: collected.
    void onTriggerEnter2D(const gf::Contact2D& contact) override;

    void StartBlinkEffect();
    void StopBlinkEffect();
    void blinkeffect();
    void resetglasscolor();
    void destroystar();
    void resetstarcount();
    void starperentgenerate();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    gf::Routine Blinkstopcorutin();
    void changeColour();
    void makeStar();
};

}  // namespace glassfall
