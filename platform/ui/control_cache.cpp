#include "platform/ui/control_cache.hpp"

#include <algorithm>

#include "platform/core/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/event_system.hpp"

namespace gf {

namespace {
constexpr uint32_t kRoot = ~uint32_t(0);  // the place of an object with no parent
}  // namespace

Button* ControlCache::find(std::string_view method, std::optional<int> arg) {
    if (structure_ != world_.structureVersion()) {
        structure_ = world_.structureVersion();
        if (!standsAsKept()) bound_.clear();
    } else {
        // The same canvases, alive: a sorting order set since reorders them.
        for (size_t i = 0; i < canvases_.size(); ++i)
            if (canvases_[i].first->sortingOrder != canvasOrders_[i]) bound_.clear();
    }
    if (bound_.empty()) {
        // Made anew: what they stand on is taken now.
        buttons_.clear();
        for (Button* b : world_.all<Button>()) buttons_.emplace_back(b, b->object().id());
        buttonList_ = world_.listVersion<Button>();
        canvases_.clear();
        canvasOrders_.clear();
        for (Canvas* c : world_.all<Canvas>()) {
            canvases_.emplace_back(c, c->object().id());
            canvasOrders_.push_back(c->sortingOrder);
        }
        canvasList_ = world_.listVersion<Canvas>();
        ways_.clear();
    }
    const Bound* list = nullptr;
    for (const Bound& b : bound_)
        if (b.method == method && b.arg == arg) {
            list = &b;
            break;
        }
    if (!list) {
        list = &bound_.emplace_back(
            Bound{std::string(method), arg, controlsBoundTo(world_, method, arg)});
        keepWays(list->controls);
    }
    for (Button* b : list->controls)
        if (b->pressable() && isShown(b->object())) return b;
    return nullptr;
}

void ControlCache::keepWays(const std::vector<Button*>& controls) {
    for (const Button* b : controls)
        for (const GameObject* g = world_.get(b->object()); g; g = world_.get(g->parent())) {
            const GameObject* p = world_.get(g->parent());
            uint32_t place = kRoot;
            if (p) {
                const auto& siblings = p->children();
                place = uint32_t(std::find(siblings.begin(), siblings.end(), g->handle()) -
                                 siblings.begin());
            }
            ways_.push_back({g->handle().id(), place});
        }
}

bool ControlCache::standsAsKept() {
    // The same controls and canvases (nothing made or destroyed among them), in the same order:
    // compared one by one only when the world's lists have changed since they were last the same.
    if (const uint64_t now = world_.listVersion<Button>(); now != buttonList_) {
        const auto buttons = world_.all<Button>();
        if (buttons.size() != buttons_.size()) return false;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] != buttons_[i].first ||
                !(buttons[i]->object().id() == buttons_[i].second))
                return false;
        buttonList_ = now;
    }
    if (const uint64_t now = world_.listVersion<Canvas>(); now != canvasList_) {
        const auto canvases = world_.all<Canvas>();
        if (canvases.size() != canvases_.size()) return false;
        for (size_t i = 0; i < canvases.size(); ++i)
            if (canvases[i] != canvases_[i].first ||
                !(canvases[i]->object().id() == canvases_[i].second))
                return false;
        canvasList_ = now;
    }
    for (size_t i = 0; i < canvases_.size(); ++i)
        if (canvases_[i].first->sortingOrder != canvasOrders_[i]) return false;
    // Every kept control where it was: each object on its way up has the same parent and the same
    // place among its siblings (a control keeps its place among its object's components).
    size_t k = 0;
    for (const Bound& list : bound_)
        for (const Button* b : list.controls)
            for (const GameObject* g = world_.get(b->object()); g;
                 g = world_.get(g->parent()), ++k) {
                if (k >= ways_.size() || !(g->handle().id() == ways_[k].id)) return false;
                const GameObject* p = world_.get(g->parent());
                const uint32_t place = ways_[k].place;
                if (!p) {
                    if (place != kRoot) return false;
                    continue;
                }
                const auto& siblings = p->children();
                if (place >= siblings.size() || !(siblings[place] == g->handle())) return false;
            }
    // A control that lost its parent ends its way sooner, one that gained one later.
    return k == ways_.size();
}

}  // namespace gf
