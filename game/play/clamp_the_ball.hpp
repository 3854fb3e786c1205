#pragma once
// The glass: collects wave balls, changes colour every 40 of them, blinks, and makes stars.
#include <vector>

#include "platform/core/component.hpp"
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
    int currentscore = 0;  // balls collected in this game
    int maxcolor = 0;      // next palette entry
    int starcount = 10;    // collected count at which the next star may appear
    gf::Obj starpoint;     // star template
    int starcountt = 1;    // one more than the stars on the field
    gf::Obj starperent;    // parent of this game's stars
    gf::Color currentballclr;
    gf::Ref<gf::SpriteRenderer> currentglasssprite;

    void awake() override;
    void StopBlinkEffect();
    void resetglasscolor();
    void destroystar();
    void resetstarcount();
    void starperentgenerate();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
