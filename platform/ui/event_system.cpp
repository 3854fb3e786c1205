#include "platform/ui/event_system.hpp"

#include <algorithm>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"

namespace gf {
namespace {

constexpr float kPictureAspect = 9.0f / 16.0f;

Vec2 referenceSize(World& world) {
    const Canvas* first = world.first<Canvas>();
    return first ? first->referenceSize : Vec2{1080, 1920};
}

std::vector<Canvas*> canvasesInOrder(World& world) {
    auto canvases = world.all<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

void collect(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (Obj ch : g.children())
        if (GameObject* c = ch.get()) collect(*c, out);
}

// Every object under the canvases, in drawing order.
std::vector<GameObject*> drawOrder(World& world) {
    std::vector<GameObject*> out;
    for (Canvas* c : canvasesInOrder(world))
        if (GameObject* g = c->object().get()) collect(*g, out);
    return out;
}

bool isRaycastTarget(const GameObject& g) {
    if (g.get<Button>()) return true;
    const Image* img = g.get<Image>();
    return img && img->enabled() && img->raycastTarget;
}

}  // namespace

Vec2 screenToCanvas(World& world, Vec2 p) {
    Vec2 screen = kReferenceScreen;
    Vec2 ref = referenceSize(world);
    ViewRect vp = letterbox(kPictureAspect, screen);
    if (vp.w <= 0 || vp.h <= 0) return {};
    float fx = (p.x - vp.x * screen.x) / (vp.w * screen.x);
    float fy = (p.y - vp.y * screen.y) / (vp.h * screen.y);
    return {(fx - 0.5f) * ref.x, (fy - 0.5f) * ref.y};
}

Vec2 canvasToScreen(World& world, Vec2 c) {
    Vec2 screen = kReferenceScreen;
    Vec2 ref = referenceSize(world);
    ViewRect vp = letterbox(kPictureAspect, screen);
    float fx = c.x / ref.x + 0.5f, fy = c.y / ref.y + 0.5f;
    return {(vp.x + fx * vp.w) * screen.x, (vp.y + fy * vp.h) * screen.y};
}

bool isShown(Obj o) {
    GameObject* g = o.get();
    if (!g || !g->activeInHierarchy()) return false;
    for (GameObject* p = g; p; p = p->parent().get())
        if (const CanvasGroup* cg = p->get<CanvasGroup>(); cg && cg->alpha <= 0) return false;
    return true;
}

std::vector<Button*> controlsInDrawOrder(World& world) {
    std::vector<Button*> out;
    for (GameObject* g : drawOrder(world))
        for (auto& c : g->components())
            if (Button* b = componentAs<Button>(c.get())) out.push_back(b);
    return out;
}

namespace {

// The topmost target at the point in g's subtree: the drawing order walked backwards (the last
// child's subtree first, the object itself after its children). A subtree that cannot be shown
// (an inactive object, a group with no alpha) is passed over whole.
GameObject* topmostIn(GameObject& g, Vec2 point) {
    if (!g.activeSelf()) return nullptr;
    if (const CanvasGroup* cg = g.get<CanvasGroup>(); cg && cg->alpha <= 0) return nullptr;
    const auto& children = g.children();
    for (size_t i = children.size(); i-- > 0;)
        if (GameObject* c = children[i].get())
            if (GameObject* hit = topmostIn(*c, point)) return hit;
    if (!isRaycastTarget(g) || !isShown(g.handle())) return nullptr;
    const RectTransform* rt = g.get<RectTransform>();
    return rt && rt->canvasRect().contains(point) ? &g : nullptr;
}

}  // namespace

Obj targetAt(World& world, Vec2 point) {
    // drawOrder from its end, without building it: a touch asks this of every object in the UI.
    const auto canvases = canvasesInOrder(world);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (GameObject* g = (*it)->object().get())
            if (GameObject* hit = topmostIn(*g, point)) return hit->handle();
    return {};
}

Button* controlAt(World& world, Vec2 point) {
    // The topmost target takes the touch; it goes to the nearest control at or above it.
    for (GameObject* p = targetAt(world, point).get(); p; p = p->parent().get()) {
        if (Button* b = p->get<Button>()) return b->pressable() ? b : nullptr;
        if (p->get<Canvas>()) break;
    }
    return nullptr;
}

namespace {

// Where a control comes in controlsInDrawOrder, as a key that sorts the same way: the place of
// the last canvas above it among the canvases in order, then the child indices down from there
// (a parent before its children), then 0 and the control's place among its object's components.
// False when no canvas is above it.
bool drawKey(const Button& b, const std::vector<Canvas*>& canvases, std::vector<int>& key) {
    key.clear();
    GameObject* g = b.object().get();
    if (!g) return false;
    std::vector<GameObject*> chain;  // the control's object up to its root
    for (GameObject* p = g; p; p = p->parent().get()) chain.push_back(p);
    int best = -1;
    size_t top = 0;  // the chain's index of that canvas's object
    for (size_t i = 0; i < chain.size(); ++i)
        for (auto& c : chain[i]->components())
            if (const Canvas* cv = componentAs<Canvas>(c.get())) {
                auto at = std::find(canvases.begin(), canvases.end(), cv);
                if (at != canvases.end() && int(at - canvases.begin()) > best) {
                    best = int(at - canvases.begin());
                    top = i;
                }
            }
    if (best < 0) return false;
    key.push_back(best);
    for (size_t i = top; i-- > 0;) {
        const auto& siblings = chain[i + 1]->children();
        auto at = std::find(siblings.begin(), siblings.end(), chain[i]->handle());
        key.push_back(int(at - siblings.begin()) + 1);
    }
    key.push_back(0);
    const auto& comps = g->components();
    for (size_t k = 0; k < comps.size(); ++k)
        if (comps[k].get() == &b) key.push_back(int(k));
    return true;
}

}  // namespace

// The same answer as walking controlsInDrawOrder from the top, from the world's list of controls:
// only the few bound to the operation are placed in the drawing order.
Button* findControl(World& world, std::string_view method, std::optional<int> arg) {
    std::vector<Canvas*> canvases;
    Button* best = nullptr;
    std::vector<int> bestKey, key;
    for (Button* b : world.all<Button>()) {
        bool bound = false;
        for (auto& binding : b->onClick)
            if (binding.method == method && (!arg || binding.arg == arg)) {
                bound = true;
                break;
            }
        if (!bound || !b->pressable() || !isShown(b->object())) continue;
        if (canvases.empty()) canvases = canvasesInOrder(world);
        if (!drawKey(*b, canvases, key)) continue;
        if (!best || key > bestKey) {
            best = b;
            bestKey = key;
        }
    }
    return best;
}

std::vector<Button*> controlsBoundTo(World& world, std::string_view method,
                                     std::optional<int> arg) {
    std::vector<Canvas*> canvases;
    std::vector<std::pair<std::vector<int>, Button*>> keyed;
    std::vector<int> key;
    for (Button* b : world.all<Button>()) {
        bool bound = false;
        for (auto& binding : b->onClick)
            if (binding.method == method && (!arg || binding.arg == arg)) {
                bound = true;
                break;
            }
        if (!bound) continue;
        if (canvases.empty()) canvases = canvasesInOrder(world);
        if (drawKey(*b, canvases, key)) keyed.emplace_back(key, b);
    }
    // Topmost first; of equal keys the first in the world's list, as findControl keeps it.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<Button*> out;
    out.reserve(keyed.size());
    for (auto& [k, b] : keyed) out.push_back(b);
    return out;
}

void EventSystem::update() {
    const InputState& in = world().input();
    if (in.touches.empty()) {
        down_ = false;
        return;
    }
    const Touch& t = in.touches.front();
    Vec2 p = screenToCanvas(world(), t.position);
    if (t.phase == TouchPhase::Began) {
        Button* b = controlAt(world(), p);
        downOn_ = b ? b->ref<Button>() : Ref<Button>();
        down_ = true;
    } else if ((t.phase == TouchPhase::Ended) && down_) {
        down_ = false;
        Button* b = controlAt(world(), p);
        if (b && downOn_ && b == downOn_.get()) b->press();
        downOn_ = {};
    } else if (t.phase == TouchPhase::Canceled) {
        down_ = false;
        downOn_ = {};
    }
}

void ObjectSwitch::Show() {
    object().setActive(true);
}
void ObjectSwitch::Hide() {
    object().setActive(false);
}
const MethodTable& ObjectSwitch::methods() const {
    static const MethodTable table{{"Show", &ObjectSwitch::Show}, {"Hide", &ObjectSwitch::Hide}};
    return table;
}

}  // namespace gf
