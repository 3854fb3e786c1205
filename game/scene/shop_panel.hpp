#pragma once
// The shop's contents: the balance, a tab of ball colours and a tab of paddle skins, the back
// control and the too-few-points pop-up, with the shop_manager that they drive.
#include "game/scene/scene_parts.hpp"
#include "platform/ui/button.hpp"

namespace glassfall::scene {

// Fills the Shop panel and makes the shop_manager object (at the scene's root, so that it starts
// with the scene); sets s.shopManager, s.shopText and s.shoptxt.
void buildShopPanel(gf::World& w, gf::Obj shop, const ControlTargets& t, ScreenParts& s);
// The menu's shop control also refreshes the locks, the marks and the looks; the play control
// applies the looks as a game starts.
void bindShopControls(gf::Obj manager, gf::Obj shopButton, gf::Obj playButton);
// The main menu's picture of the player's ball and paddle; sets s.lookPreview.
void buildLookPreview(gf::World& w, gf::Obj menu, ScreenParts& s);
// The ball (sprite, trail, burst) and the paddle that the selection dresses, and that the
// menu's picture follows.
void wireShop(const ScreenParts& s, const FieldParts& field);

}  // namespace glassfall::scene
