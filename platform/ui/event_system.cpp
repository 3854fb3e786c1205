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

Obj targetAt(World& world, Vec2 point) {
    auto order = drawOrder(world);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        if (!isRaycastTarget(*g) || !isShown(g->handle())) continue;
        const RectTransform* rt = g->get<RectTransform>();
        if (rt && rt->canvasRect().contains(point)) return g->handle();
    }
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

Button* findControl(World& world, std::string_view method, std::optional<int> arg) {
    auto controls = controlsInDrawOrder(world);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        Button* b = *it;
        if (!b->pressable() || !isShown(b->object())) continue;
        for (auto& binding : b->onClick)
            if (binding.method == method && (!arg || binding.arg == arg)) return b;
    }
    return nullptr;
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
