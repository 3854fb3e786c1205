// The power-ups of the scene "main": the eleven templates, the spawner's anchors and holder, the
// timer bar's skins and icon, and the "fixpoint" zone.
#include <array>
#include <string>
#include <utility>

#include "game/flow/behaviour_refs.hpp"
#include "game/powerups/pickup_popup.hpp"
#include "game/powerups/poweupmanage.hpp"
#include "game/powerups/progressbar_manage.hpp"
#include "game/powerups/spown_manager.hpp"
#include "game/scene/powerup_values.hpp"
#include "game/scene/scene_parts.hpp"
#include "game/scene/scene_values.hpp"
#include "game/scene/ui_parts.hpp"
#include "platform/art/sprites.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall::scene {
namespace {

gf::Obj anchor(gf::World& w, const char* name, gf::Obj parent, gf::Vec3 local) {
    gf::Obj o = w.create(name, parent);
    o.setLocalPosition(local);
    return o;
}

// One power-up: its badge, a trigger the size of the badge, and the star's removal.
gf::Obj makePowerup(gf::World& w, gf::Obj templates, std::string_view tag) {
    gf::Obj p = w.create(std::string(tag) + " template", templates);
    p.get()->tag = std::string(tag);
    auto& s = w.add<gf::SpriteRenderer>(p);
    s.sprite = "icon_" + std::string(tag);
    s.size = kPowerupSize;
    s.order = kPowerupOrder;
    // A kinematic body, moved by its tweens: the stars have no body of their own, and two
    // triggers on the scene's one static body never meet.
    w.add<gf::Rigidbody2D>(p, gf::BodyType::Kinematic);
    w.add<gf::CircleCollider2D>(p, kPowerupRadius).setTrigger(true);
    w.add<Poweupmanage>(p);
    return p;
}

// What the pick-up pop-up calls each power-up.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kPowerupNames{{
    {"smallBricks", "Short paddle"},
    {"BricksBig", "Long paddle"},
    {"SmallBall", "Small ball"},
    {"Bigball", "Big ball"},
    {"speedInc", "Speed up"},
    {"speeddic", "Slow down"},
    {"double", "Double score"},
    {"Bullatepower", "Paddle gun"},
    {"DoubleBall", "Extra ball"},
    {"GlassBig", "Wide glass"},
    {"GlassSmall", "Narrow glass"},
}};

gf::Color badgeColour(std::string_view tag) {
    for (int i = 0; i < gf::art::kIconCount; ++i) {
        const auto icon = static_cast<gf::art::Icon>(i);
        if (gf::art::iconName(icon) == tag) {
            const gf::art::Color c = gf::art::powerupColour(icon);
            return {c.r, c.g, c.b, 1};
        }
    }
    return {1, 1, 1, 1};
}

// The pop-up over the field: the badge with the name under it, and its burst.
void buildPickupPopup(gf::World& w, gf::Obj root) {
    gf::Obj holder = w.create("pickup_popup", root);
    auto& popup = w.add<PickupPopup>(holder);
    for (auto [tag, name] : kPowerupNames)
        popup.looks.push_back({std::string(tag), std::string(name), badgeColour(tag)});
    popup.view = w.create("pickup_popup_view", holder);
    gf::Obj badge = w.create("pickup_badge", popup.view);
    auto& sprite = w.add<gf::SpriteRenderer>(badge);
    sprite.size = kPickupBadgeSize;
    sprite.order = kPickupPopupOrder;
    popup.badge = sprite.ref<gf::SpriteRenderer>();
    gf::Obj shadow = w.create("pickup_caption_shadow", popup.view);
    shadow.setLocalPosition(kPickupCaptionOffset + kPickupShadowOffset);
    auto& shade = w.add<gf::WorldText>(shadow);
    shade.size = kPickupCaptionSize;
    shade.order = kPickupPopupOrder - 1;
    popup.shadow = shade.ref<gf::WorldText>();
    gf::Obj caption = w.create("pickup_caption", popup.view);
    caption.setLocalPosition(kPickupCaptionOffset);
    auto& text = w.add<gf::WorldText>(caption);
    text.size = kPickupCaptionSize;
    text.order = kPickupPopupOrder;
    popup.caption = text.ref<gf::WorldText>();
    gf::Obj burst = w.create("pickup_burst", holder);
    auto& particles = w.add<gf::ParticleSystem>(burst);
    particles.count = 36;
    particles.speed = 3.6f;
    particles.lifetime = 0.55f;
    particles.size = 0.26f;
    particles.order = kPickupPopupOrder - 1;
    popup.burst = particles.ref<gf::ParticleSystem>();
    popup.view.setActive(false);
}

Spriteset skinOf(std::string_view tag) {
    std::string t(tag);
    return {"timer_back_" + t, "timer_top_" + t, "icon_" + t};
}

}  // namespace

void buildPowerups(gf::World& w, gf::Obj spawnerObj, gf::Obj templates, const FieldParts& field,
                   const ScreenParts& screens) {
    auto& spawner = *spawnerObj.get<Spown_manager>();
    spawner.SpwnTime = kPowerupSpawnSeconds;
    spawner.bricks = field.stick;
    for (std::string_view tag : kPowerupTags)
        spawner.PowerList.push_back(makePowerup(w, templates, tag));
    buildPickupPopup(w, field.root);
    // The anchors' local coordinates are read as world ones: they stand under the spawner at the
    // world origin.
    spawner.LeftP = anchor(w, "LeftP", spawnerObj, {kSpawnLeftX, 0, 0});
    spawner.RightP = anchor(w, "RightP", spawnerObj, {kSpawnRightX, 0, 0});
    spawner.TopP = anchor(w, "TopP", spawnerObj, {0, kSpawnTopY, 0});
    spawner.BouttomP = anchor(w, "BouttomP", spawnerObj, {0, kSpawnBottomY, 0});

    // The timer bar: the panel's image is the track, the fill image is the top layer, and the
    // icon sits on the middle. Each pickup's number wears that power-up's colours.
    gf::Obj barObj = w.create("ProgressbarManage");
    auto& bar = w.add<ProgressbarManage>(barObj);
    bar.setprogressbar.assign(kBarSkinCount, Spriteset{"bar", "bar_fill", "icon_play"});
    for (const BarSkin& s : kBarSkins) bar.setprogressbar[size_t(s.number)] = skinOf(s.tag);
    bar.Bgimage = refOn<gf::Image>(screens.timerpenal);
    bar.topimag = refOn<gf::Image>(screens.progressbar);
    gf::Obj icon =
        image(w, "middelimg", screens.timerpenal, {}, kTimerIconSize, "icon_double", gf::Color{});
    icon.get<gf::Image>()->raycastTarget = false;
    bar.middelimg = refOn<gf::Image>(icon);
    // Until the first pickup the bar wears the double-score skin (it is hidden until then).
    for (auto* img : {bar.Bgimage.get(), bar.topimag.get()})
        if (img) img->color = gf::Color{};
    if (auto* b = bar.Bgimage.get()) b->sprite = "timer_back_double";
    if (auto* t = bar.topimag.get()) t->sprite = "timer_top_double";

    // The zone that sends a ball straight down: unseen, like the field's other zones. It stands
    // with the spawner, so that the field's own children keep their order.
    gf::Obj fix = w.create("fixpoint", spawnerObj);
    fix.setPosition(kFixpointPos);
    fix.get()->tag = "fixpoint";
    w.add<gf::BoxCollider2D>(fix, kFixpointSize).setTrigger(true);
}

}  // namespace glassfall::scene
