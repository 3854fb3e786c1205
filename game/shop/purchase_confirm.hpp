#pragma once
// The shop asks before it spends: a tap on a locked item the player can afford brings up
// "Buy Blush for 20 stars?", and only Buy spends the stars. An item the player cannot afford
// goes straight to the shop's too-few-stars pop-up, as before.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

class PurchaseConfirm : public gf::Behaviour {
    GF_COMPONENT(PurchaseConfirm)
  public:
    gf::Obj shop;   // carries the shop_manager that buys
    gf::Obj popup;  // the question and its two controls
    gf::Ref<gf::TextLabel> question;
    std::vector<std::string> ballNames;  // [k-1]: the name of ball colour k
    std::vector<std::string> skinNames;  // [k-1]: the name of paddle skin k
    int pendingBall = 0;                 // button value of the colour asked about, 0 when none
    int pendingSkin = 0;                 // button value of the skin asked about, 0 when none

    bool wantsUpdate() const override { return false; }

    // A locked item's control: asks first when the stars cover the price.
    void AskBall(int btnValue);
    void AskSkin(int btnValuestickes);
    // The answers.
    void Buy();
    void Cancel();

    // The question for an item and its price.
    static std::string questionFor(const std::string& name, int price);

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;

  private:
    // Returns true when the question is up; false when the shop's own rule should answer.
    bool ask(int buttonValue, bool skin);
};

}  // namespace glassfall
