#pragma once
// The video ads: the rewarded video that continues a lost game, and a plain video shown with the
// game paused.
#include <string>

#include "platform/core/component.hpp"
#include "platform/services/ad_service.hpp"

namespace glassfall {

class ADmanager : public gf::Behaviour {
    GF_COMPONENT(ADmanager)
  public:
    static inline gf::Ref<ADmanager> adinstance;
    static inline std::string gameId = "4102573";  // the ad service's game identifier

    void awake() override;
    void start() override;
    // The continue video, from the continue offer's control.
    void ShowAd();
    void HandleadResult(gf::ShowResult result);
    // A plain video with the game paused.
    void simplead();
    void gamestartcallback(gf::ShowResult result);

    const gf::MethodTable& methods() const override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
