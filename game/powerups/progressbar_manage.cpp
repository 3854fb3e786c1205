/*
 * Dresses the timer bar by copying the three sprite names of one skin onto its three images. awake
 * publishes the component through the static instance, which resetStatics empties again.
 * visitFields shows the skins as three parallel lists, then rebuilds them from whatever the
 * visitor left there.
 */
#include "game/powerups/progressbar_manage.hpp"

#include <algorithm>

#include "game/flow/behaviour_refs.hpp"

namespace glassfall {

void ProgressbarManage::awake() {
    instance = ref<ProgressbarManage>();
}

void ProgressbarManage::PowerProgress(int currentpowerup) {
    // With three skins, 0 to 2 pass while -1 and 3 are refused; an empty list refuses every
    // number.
    if (currentpowerup < 0 || size_t(currentpowerup) >= setprogressbar.size()) {
        world().log().error("PowerProgress: the timer bar has no skin " +
                            std::to_string(currentpowerup) + "; it keeps the one it wears");
        return;
    }
    const Spriteset& skin = setprogressbar[size_t(currentpowerup)];
    if (auto* img = live(Bgimage, world(), "PowerProgress: Bgimage"))
        img->sprite = skin.Backprogressbar;
    if (auto* img = live(topimag, world(), "PowerProgress: topimag"))
        img->sprite = skin.TopProgressbar;
    if (auto* img = live(middelimg, world(), "PowerProgress: middelimg"))
        img->sprite = skin.CenterIcon;
}

const gf::MethodTable& ProgressbarManage::methods() const {
    static const gf::MethodTable table{{"PowerProgress", &ProgressbarManage::PowerProgress}};
    return table;
}

void ProgressbarManage::visitFields(gf::FieldVisitor& v) {
    std::vector<std::string> back, top, icon;
    for (const Spriteset& s : setprogressbar) {
        back.push_back(s.Backprogressbar);
        top.push_back(s.TopProgressbar);
        icon.push_back(s.CenterIcon);
    }
    v.field("Backprogressbar", back);
    v.field("TopProgressbar", top);
    v.field("CenterIcon", icon);
    // Written back, so that a state write of one list changes the skins.
    setprogressbar.resize(std::max({back.size(), top.size(), icon.size()}));
    // The longest list sets the number of skins, and a shorter one leaves its part of the later
    // skins untouched. With 3 backgrounds and 2 icons, skin 2 takes its background but keeps the
    // icon it had, or an empty one if the skin is new.
    for (size_t i = 0; i < setprogressbar.size(); ++i) {
        if (i < back.size()) setprogressbar[i].Backprogressbar = back[i];
        if (i < top.size()) setprogressbar[i].TopProgressbar = top[i];
        if (i < icon.size()) setprogressbar[i].CenterIcon = icon[i];
    }
    visitRef(v, "Bgimage", Bgimage);
    visitRef(v, "topimag", topimag);
    visitRef(v, "middelimg", middelimg);
}

void ProgressbarManage::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void ProgressbarManage::resetStatics() {
    instance = {};
}

}  // namespace glassfall
