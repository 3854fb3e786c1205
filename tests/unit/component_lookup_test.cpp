// Finding components by type: by the class itself and by a base class, on one object and in
// the whole world, across copies, late additions, destroys and scene reloads.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/core/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/control_cache.hpp"
#include "platform/ui/event_system.hpp"

using gf::Obj;

namespace {

class Shape : public gf::Component {
  public:
    int id = 0;
};
class Round final : public Shape {
    GF_COMPONENT(Round)
};
class Square final : public Shape {
    GF_COMPONENT(Square)
};
class Mark final : public gf::Component {
    GF_COMPONENT(Mark)
  public:
    int id = 0;
};
class Walker final : public gf::Behaviour {
    GF_COMPONENT(Walker)
};

template <class T>
std::vector<int> ids(const std::vector<T*>& list) {
    std::vector<int> out;
    for (T* t : list) out.push_back(t->id);
    return out;
}

}  // namespace

TEST(ComponentLookup, ByClassAndByBaseClassOnOneObject) {
    gf::World w;
    Obj o = w.create("o");
    w.add<Mark>(o).id = 1;
    w.add<Square>(o).id = 2;
    w.add<Round>(o).id = 3;
    w.add<Walker>(o);
    gf::GameObject* g = o.get();
    ASSERT_NE(g->get<Shape>(), nullptr);
    EXPECT_EQ(g->get<Shape>()->id, 2);  // the first that is a Shape
    EXPECT_EQ(g->get<Round>()->id, 3);
    EXPECT_EQ(ids(g->getAll<Shape>()), (std::vector<int>{2, 3}));
    EXPECT_EQ(g->getAll<gf::Component>().size(), 4u);
    EXPECT_NE(g->get<gf::Behaviour>(), nullptr);
    EXPECT_EQ(g->getAll<gf::Behaviour>().size(), 1u);
    // A handle to one component answers only for the class it is, or a base of it.
    auto square = g->get<Square>()->ref<Square>();
    EXPECT_NE(square.as<Shape>().get(), nullptr);
    EXPECT_EQ(square.as<Round>().get(), nullptr);
    EXPECT_EQ(square.as<Mark>().get(), nullptr);
}

TEST(ComponentLookup, WorldListsKeepCreationOrderThroughAddsCopiesAndDestroys) {
    gf::World w;
    Obj a = w.create("a");
    Obj b = w.create("b", a);
    w.add<Mark>(b).id = 20;
    EXPECT_EQ(ids(w.all<Mark>()), (std::vector<int>{20}));  // the list is made here
    // Added later to an older object: still listed in the objects' order.
    w.add<Mark>(a).id = 10;
    w.add<Round>(a).id = 11;
    w.add<Mark>(b).id = 21;
    EXPECT_EQ(ids(w.all<Mark>()), (std::vector<int>{10, 20, 21}));
    EXPECT_EQ(ids(w.all<Shape>()), (std::vector<int>{11}));

    // A copy of the tree brings its components along, at the end.
    Obj copy = w.instantiate(a, {1, 0, 0});
    EXPECT_EQ(ids(w.all<Mark>()), (std::vector<int>{10, 20, 21, 10, 20, 21}));
    EXPECT_EQ(w.all<Shape>().size(), 2u);
    EXPECT_EQ(w.count<Mark>(), 6u);
    ASSERT_NE(w.first<Mark>(), nullptr);
    EXPECT_EQ(w.first<Mark>()->object(), a);

    // Destroyed objects leave the lists at the end of the frame, children included.
    w.destroy(a);
    EXPECT_EQ(w.all<Mark>().size(), 6u);
    w.step();
    EXPECT_EQ(ids(w.all<Mark>()), (std::vector<int>{10, 20, 21}));
    EXPECT_EQ(w.first<Mark>()->object(), copy);
    w.destroy(copy);
    w.step();
    EXPECT_TRUE(w.all<Mark>().empty());
    EXPECT_EQ(w.first<Mark>(), nullptr);
    EXPECT_TRUE(w.all<Shape>().empty());

    // A reused slot is a new object: its components are its own.
    Obj fresh = w.create("fresh");
    w.add<Square>(fresh).id = 5;
    EXPECT_EQ(ids(w.all<Shape>()), (std::vector<int>{5}));
    EXPECT_TRUE(w.all<Mark>().empty());
}

TEST(ComponentLookup, SceneReloadRebuildsTheListsAndKeepsWhatSurvives) {
    gf::World w;
    int builds = 0;
    w.registerScene("s", [&](gf::World& sw) {
        Obj o = sw.create("o");
        sw.add<Mark>(o).id = 100 + builds++;
    });
    w.loadSceneNow("s");
    Obj kept = w.create("kept");
    w.add<Mark>(kept).id = 1;
    w.keepOnLoad(kept);
    EXPECT_EQ(ids(w.all<Mark>()), (std::vector<int>{100, 1}));
    w.loadSceneNow("s");
    EXPECT_EQ(ids(w.all<Mark>()), (std::vector<int>{1, 101}));
}

// The topmost control for an operation, as the drawing order has it: the canvases by their
// sorting order, a parent before its children, siblings in order; hidden and disabled ones are
// passed over, and the answer follows the interface as it changes.
TEST(ComponentLookup, FindingAControlFollowsTheDrawingOrder) {
    gf::World w;
    auto canvas = [&](const char* name, int order, Obj parent = {}) {
        Obj c = w.create(name, parent);
        w.add<gf::Canvas>(c).sortingOrder = order;
        return c;
    };
    auto control = [&](const char* name, Obj parent, const char* op = "Start_game") {
        Obj c = w.create(name, parent);
        w.add<gf::RectTransform>(c);
        w.add<gf::Button>(c).bind(c, op);
        return c;
    };
    Obj front = canvas("front", 5);
    Obj back = canvas("back", 0);  // made later, drawn first
    Obj panel = control("panel", front);
    Obj inner = control("inner", panel);  // a child is drawn over its parent
    Obj under = control("under", back);
    Obj popup = canvas("popup", -1, back);  // nested: drawn again on its own, first of all
    Obj inPopup = control("inPopup", popup);
    control("other", back, "restart_game");
    // The answer a walk down the drawing order gives.
    auto walked = [&](const char* op) {
        auto all = gf::controlsInDrawOrder(w);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->pressable() && gf::isShown((*it)->object()) && (*it)->bindsTo(op))
                return (*it)->object();
        return Obj();
    };
    gf::ControlCache cache(w);
    auto found = [&](const char* op) {
        gf::Button* b = gf::findControl(w, op);
        EXPECT_EQ(cache.find(op), b) << op;
        Obj o = b ? b->object() : Obj();
        EXPECT_EQ(o, walked(op)) << op;
        return o;
    };
    EXPECT_EQ(found("Start_game"), inner);
    inner.setActive(false);
    EXPECT_EQ(found("Start_game"), panel);
    panel.get()->get<gf::Button>()->interactable = false;
    EXPECT_EQ(found("Start_game"), inPopup);  // a later child of "back" than "under"
    w.add<gf::CanvasGroup>(popup).alpha = 0;  // faded out
    EXPECT_EQ(found("Start_game"), under);
    under.destroy();
    w.step();
    EXPECT_EQ(found("Start_game"), Obj());
    Obj late = control("late", back);
    EXPECT_EQ(found("Start_game"), late);
    EXPECT_EQ(found("restart_game").name(), "other");
    EXPECT_EQ(found("missing"), Obj());
}

// What a touch lands on is the topmost shown target in the drawing order (nested canvases drawn
// again on their own), whatever else is hidden, faded or disabled around it.
TEST(ComponentLookup, ATouchLandsOnTheTopmostShownTargetInTheDrawingOrder) {
    gf::World w;
    auto canvas = [&](const char* name, int order, Obj parent = {}) {
        Obj c = w.create(name, parent);
        w.add<gf::Canvas>(c).sortingOrder = order;
        return c;
    };
    auto control = [&](const char* name, Obj parent) {
        Obj c = w.create(name, parent);
        w.add<gf::RectTransform>(c);
        w.add<gf::Button>(c).bind(c, "Start_game");
        return c;
    };
    Obj front = canvas("front", 5);
    Obj back = canvas("back", 0);
    Obj panel = control("panel", front);
    Obj inner = control("inner", panel);
    Obj under = control("under", back);
    Obj popup = canvas("popup", 7, back);  // nested: drawn again on its own, last of all
    Obj inPopup = control("inPopup", popup);
    Obj first = control("first", back);
    const gf::Vec2 at{10, -10}, outside{500, 500};
    // The answer a walk down the whole drawing order from its top gives.
    auto walked = [&] {
        auto all = gf::controlsInDrawOrder(w);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (gf::isShown((*it)->object()) &&
                (*it)->object().get()->get<gf::RectTransform>()->canvasRect().contains(at))
                return (*it)->object();
        return Obj();
    };
    auto landed = [&] {
        EXPECT_EQ(gf::targetAt(w, outside), Obj());
        const Obj o = gf::targetAt(w, at);
        EXPECT_EQ(o, walked());
        return o;
    };
    EXPECT_EQ(landed(), inPopup);
    w.add<gf::CanvasGroup>(popup).alpha = 0;  // faded out, and so is what is under it
    EXPECT_EQ(landed(), inner);
    inner.setActive(false);
    EXPECT_EQ(landed(), panel);
    front.setActive(false);  // a whole canvas away: the back's last child
    EXPECT_EQ(landed(), first);
    first.get()->get<gf::RectTransform>()->sizeDelta = {4, 4};  // no longer under the point
    EXPECT_EQ(landed(), under);
    popup.get()->get<gf::CanvasGroup>()->alpha = 1;
    EXPECT_EQ(landed(), inPopup);
    back.setActive(false);
    EXPECT_EQ(landed(), Obj());
}

// The cache keeps the controls bound to an operation between questions: each change below comes
// after it has answered, and its next answers are findControl's, whether the change reshapes the
// tree (a new parent, a new control, an object made and gone elsewhere), reorders the drawing (a
// canvas's sorting order, a group moved out and back in behind its sibling) or only shows, hides
// or disables a control.
TEST(ComponentLookup, TheControlCacheFollowsChangesMadeAfterItAnswered) {
    gf::World w;
    auto canvas = [&](const char* name, int order) {
        Obj c = w.create(name);
        w.add<gf::Canvas>(c).sortingOrder = order;
        return c;
    };
    auto control = [&](const char* name, Obj parent, std::optional<int> arg,
                       const char* op = "Buy") {
        Obj c = w.create(name, parent);
        w.add<gf::RectTransform>(c);
        w.add<gf::Button>(c).bind(c, op, arg);
        return c;
    };
    Obj front = canvas("front", 5);
    Obj back = canvas("back", 0);
    Obj a = control("a", back, 1);
    Obj b = control("b", front, 2);
    Obj first = w.create("first", back);  // two groups on the back canvas, drawn in this order
    Obj second = w.create("second", back);
    Obj x = control("x", first, std::nullopt, "Open");
    control("y", second, std::nullopt, "Open");
    control("z", front, std::nullopt, "Open");
    gf::ControlCache cache(w);
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* any;  // the answers for "Buy" with any argument, for "Buy" 1, and for "Open"
        const char* one;
        const char* open;
    };
    const Step steps[] = {
        {"as built", [] {}, "b", "a", "z"},
        {"b hidden", [&] { b.setActive(false); }, "a", "a", "z"},
        {"b shown again", [&] { b.setActive(true); }, "b", "a", "z"},
        {"a moved over b", [&] { w.setParent(a, front); }, "a", "a", "z"},
        {"a disabled", [&] { a.get()->get<gf::Button>()->interactable = false; }, "b", "", "z"},
        {"a new control for 1 on top", [&] { control("c", front, 1); }, "c", "c", "z"},
        {"front faded out", [&] { w.add<gf::CanvasGroup>(front).alpha = 0; }, "", "", "y"},
        {"front back in view", [&] { front.get()->get<gf::CanvasGroup>()->alpha = 1; }, "c", "c",
         "z"},
        {"a ball made and gone elsewhere",
         [&] {
             w.create("ball");
             w.find("ball").destroy();
             w.step();
         },
         "c", "c", "z"},
        {"back drawn over front", [&] { back.get()->get<gf::Canvas>()->sortingOrder = 9; }, "c",
         "c", "y"},
        {"the first group moved out and back: now drawn last",
         [&] {
             w.setParent(first, front);
             w.setParent(first, back);
         },
         "c", "c", "x"},
        {"x gone",
         [&] {
             x.destroy();
             w.step();
         },
         "c", "c", "y"},
    };
    auto name = [](gf::Button* c) { return c ? c->object().name() : std::string(); };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(name(cache.find("Buy")), s.any) << s.what;
        EXPECT_EQ(name(cache.find("Buy", 1)), s.one) << s.what;
        EXPECT_EQ(name(cache.find("Open")), s.open) << s.what;
        EXPECT_EQ(cache.find("Buy"), gf::findControl(w, "Buy")) << s.what;
        EXPECT_EQ(cache.find("Buy", 1), gf::findControl(w, "Buy", 1)) << s.what;
        EXPECT_EQ(cache.find("Open"), gf::findControl(w, "Open")) << s.what;
        EXPECT_EQ(cache.find("Sell"), nullptr) << s.what;
    }
}
