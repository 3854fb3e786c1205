#pragma once
// The shop: points buy ball colours and paddle skins, owned items are selected, and the
// selection gives the ball its colour (sprite, trail and burst) and the paddle its skin. All of
// its state is stored: the balance, 25 ownership keys and the two selections.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

struct ShopRow;

class shop_manager : public gf::Behaviour {
    GF_COMPONENT(shop_manager)
  public:
    gf::Ref<gf::TextLabel> Point_text;  // the balance shown in the shop
    gf::Obj ball_sprite;                // the ball whose sprite shows the selected colour

  private:
    std::string ball_color;  // the sprite Check_color gives the ball

  public:
    std::vector<gf::Color> ballColors;  // [k-1]: trail and burst colour of ball colour k
    gf::Ref<gf::ParticleSystem> particalcolor;
    gf::Ref<gf::TextLabel> invaild_purchese;  // the shop's message, cleared by backButton
    std::vector<gf::Obj> purchasescreen;      // lock overlays: colours 0..14, skins 15..24
    gf::Ref<gf::TrailRenderer> trail;
    std::vector<std::string> ballsprite;     // [k-1]: ball sprite of colour k
    gf::Obj invldpop;                        // pop-up: too few points
    std::vector<gf::Obj> selectedimage;      // selection marks of colours 1..15
    gf::Obj Stickessprite;                   // the paddle whose sprite shows the selected skin
    gf::Ref<gf::SpriteRenderer> tempsticke;  // always shows the paddle's skin, set first
    std::vector<std::string> brickessprite;  // [k-1]: sprite of paddle skin k
    std::vector<gf::Obj> Pedalselectedimg;   // selection marks of skins 1..10

    // The stored choice shows from the moment the scene starts.
    void start() override;
    bool wantsUpdate() const override { return false; }

    void OnButton(int btnValue);
    void OnButtonStickes(int btnValuestickes);
    void setbuttonclick(int currontnumber);
    void setpeddalclick(int currentpedalno);
    void Check_color();
    void Check_colorStickes();
    void selectpenal();
    void selectedpedalll();
    void SetButton();
    void backButton();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;

  private:
    // Buy or select one item of a list: the shared rule of both kinds of item.
    void buyOrSelect(const ShopRow* row, int price, std::string_view selectionKey,
                     void (shop_manager::*applyLook)());
    gf::Obj overlay(int index, const char* use);
};

}  // namespace glassfall
