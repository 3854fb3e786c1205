#pragma once
// Small makers for the interface pieces of the scene: rectangles, panels, labels and controls.
#include <string>

#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall::scene {

// An empty rectangle on the canvas.
gf::Obj rect(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size);
// A rectangle filled with a sprite.
gf::Obj image(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
              std::string sprite, gf::Color colour);
gf::Obj label(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, std::string text,
              float fontSize, gf::Color colour, gf::Vec2 size = {900, 120});
// A control drawn as the sprite; bind its operations on the returned button.
gf::Button& button(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
                   std::string sprite, gf::Color colour);
// A title: the label in the title font, bold.
gf::Obj title(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, std::string text);
// A control with the button's shape, an icon and a caption: the icon above the caption on a
// square tile, in front of it on a wide one.
gf::Button& tileButton(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
                       std::string icon, std::string caption);
// A wide control with a caption.
gf::Button& captionButton(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos,
                          std::string caption);

}  // namespace glassfall::scene
