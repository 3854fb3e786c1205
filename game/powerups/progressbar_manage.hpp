#pragma once
// The skins of the power-up timer bar: each power-up number has its own background, top layer
// and icon, and the bar wears the skin of the power-up taken last.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/image.hpp"

namespace glassfall {

// One skin of the bar: three sprites of the art catalogue.
struct Spriteset {
    std::string Backprogressbar;
    std::string TopProgressbar;
    std::string CenterIcon;
};

class ProgressbarManage : public gf::Behaviour {
    GF_COMPONENT(ProgressbarManage)
  public:
    static inline gf::Ref<ProgressbarManage> instance;

    std::vector<Spriteset> setprogressbar;  // one skin per power-up number
    gf::Ref<gf::Image> Bgimage;
    gf::Ref<gf::Image> topimag;
    gf::Ref<gf::Image> middelimg;

    void awake() override;
    bool wantsUpdate() const override { return false; }
    // The bar wears skin `currentpowerup`. A number the scene gave no skin is one error line and
    // leaves the bar as it was.
    void PowerProgress(int currentpowerup);

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
