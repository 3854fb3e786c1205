#include "game/scene/ui_parts.hpp"

#include "game/scene/scene_values.hpp"

namespace glassfall::scene {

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

gf::Button& button(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos, gf::Vec2 size,
                   std::string sprite, gf::Color colour) {
    gf::Obj o = image(w, std::move(name), parent, pos, size, std::move(sprite), colour);
    return w.add<gf::Button>(o);
}

gf::Button& captionButton(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 pos,
                          std::string caption) {
    gf::Button& b = button(w, name, parent, pos, kWideButton, "button", kButtonColour);
    gf::Obj text = label(w, name + "_caption", b.object(), {}, std::move(caption), kLabelFont,
                         kTextColour, kWideButton);
    text.get<gf::TextLabel>()->bold = true;
    return b;
}

}  // namespace glassfall::scene
