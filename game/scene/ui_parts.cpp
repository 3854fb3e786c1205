/*
 * Makes the interface pieces in layers: rect creates and places an object, image and label each
 * add one drawing component to it, and button adds a Button to an image. The titled and captioned
 * makers combine these and set the fonts. Nothing is kept here: the world holds the objects, and
 * callers get a handle or a button to go on with.
 */
#include "game/scene/ui_parts.hpp"

#include "game/scene/scene_values.hpp"

namespace glassfall::scene {

// The position is relative to the parent, so moving a panel carries its contents along.
gf::Obj rect(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size) {
    gf::Obj o = w.create(std::move(name), parent);
    o.setLocalPosition(pos);
    w.add<gf::RectTransform>(o).sizeDelta = size;
    return o;
}

gf::Obj image(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
              std::string sprite, gf::Color colour) {
    gf::Obj o = rect(w, std::move(name), parent, pos, size);
    auto& img = w.add<gf::Image>(o);
    img.sprite = std::move(sprite);
    img.color = colour;
    return o;
}

gf::Obj label(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, std::string text,
              float fontSize, gf::Color colour, gf::Vec2 size) {
    gf::Obj o = rect(w, std::move(name), parent, pos, size);
    auto& l = w.add<gf::TextLabel>(o);
    l.text = std::move(text);
    l.fontSize = fontSize;
    l.color = colour;
    return o;
}

// The Button shares an object with its Image. Returning the component lets callers chain bind at
// once, and object() gives the parent for anything placed on it.
gf::Button& button(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
                   std::string sprite, gf::Color colour) {
    gf::Obj o = image(w, std::move(name), parent, pos, size, std::move(sprite), colour);
    return w.add<gf::Button>(o);
}

gf::Obj title(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, std::string text) {
    gf::Obj o = label(w, std::move(name), parent, pos, std::move(text), kTitleFont, kTextColour);
    o.get<gf::TextLabel>()->bold = true;
    return o;
}

gf::Button& tileButton(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
                       std::string icon, std::string caption) {
    // The name is passed as a copy, not moved, because the icon and caption names are built from
    // it below.
    gf::Button& b = button(w, name, parent, pos, size, "button", kButtonColour);
    // Wide means more than one and a half times the height. A 480 x 120 button qualifies, as 480 >
    // 180, and gets a 60-unit icon; a 300 x 300 tile does not, and gets a 126-unit one.
    const bool wide = size.x > size.y * 1.5f;
    // On a wide button the icon leads and the caption takes the rest; on a tile the icon sits
    // in the upper part and the caption under it.
    const float iconSide = wide ? size.y * 0.5f : size.y * 0.42f;
    // Offsets run from the button's centre: on that 480 x 120 button the icon lies at x = -240 +
    // 72 = -168, on the tile at y = 42.
    const gf::Vec3 iconPos =
        wide ? gf::Vec3{-size.x * 0.5f + size.y * 0.6f, 4, 0} : gf::Vec3{0, size.y * 0.14f, 0};
    const gf::Vec3 captionPos =
        wide ? gf::Vec3{size.y * 0.3f, 4, 0} : gf::Vec3{0, -size.y * 0.27f, 0};
    // A tile's caption leaves a margin on each side even for "Leaderboard".
    const float font = wide ? kLabelFont + 8 : kSmallFont - 12;
    // The icon ignores touches so that they reach the button beneath it.
    image(w, name + "_icon", b.object(), iconPos, {iconSide, iconSide}, std::move(icon),
          kTextColour)
        .get<gf::Image>()
        ->raycastTarget = false;
    // A wide caption gives up one button height of width to the icon: 480 - 120 = 360.
    gf::Obj text = label(w, name + "_caption", b.object(), captionPos, std::move(caption), font,
                         kTextColour, {wide ? size.x - size.y : size.x, font * 1.5f});
    text.get<gf::TextLabel>()->bold = true;
    return b;
}

gf::Button& captionButton(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos,
                          std::string caption) {
    gf::Button& b = button(w, name, parent, pos, kWideButton, "button", kButtonColour);
    // The label is as large as the button and centred on it.
    gf::Obj text = label(w, name + "_caption", b.object(), {}, std::move(caption), kLabelFont,
                         kTextColour, kWideButton);
    text.get<gf::TextLabel>()->bold = true;
    return b;
}

}  // namespace glassfall::scene
