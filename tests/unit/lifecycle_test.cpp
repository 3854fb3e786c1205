// The order in which the engine calls behaviours, and what handles read across a destroy.
#include <gtest/gtest.h>
#include <cmath>

#include "tests/unit/probe.hpp"

using namespace gftest;
using gf::Obj;

namespace {

// Keeps the entries that contain the text anywhere, in their old order. A one-letter filter works
// too: "s" matches "disable" and "destroy" but not "update".
Journal only(const Journal& j, const std::string& what) {
    Journal out;
    for (auto& e : j)
        if (e.find(what) != std::string::npos) out.push_back(e);
    return out;
}

}  // namespace

TEST(Lifecycle, SceneLoadWakesParentsFirstThenStartsBeforeFirstUpdate) {
    Fixture f;
    f.load([&](gf::World& w) {
        Obj a = w.create("A");
        f.probe(a, "A");
        Obj b = w.create("B", a);
        f.probe(b, "B");
        Obj off = w.create("Off", a);
        f.probe(off, "Off");
        // The probe is already on the object at this point, yet it logs nothing: waking waits
        // until the build function has had the chance to switch objects off.
        off.setActive(false);
    });
    EXPECT_EQ(f.journal, (Journal{"A:awake", "A:enable", "B:awake", "B:enable"}));
    // Cleared so that the next check sees only what the following frame adds. Both starts must
    // come before the first update, not start and update object by object.
    f.journal.clear();
    f.frames(1);
    EXPECT_EQ(f.journal, (Journal{"A:start", "B:start", "A:update", "B:update"}));
}

// A behaviour that copies a template from inside its update.
class Spawner : public gf::Behaviour {
    GF_COMPONENT(Spawner)
  public:
    Obj tmpl;
    Obj made;
    // Has to be set before the first update, which writes through it without a check.
    Journal* journal = nullptr;
    void update() override {
        // The handle serves as the once-only flag: it tests false until instantiate has filled it,
        // so later frames make no second copy.
        if (made) return;
        journal->push_back("spawner:before");
        made = world().instantiate(tmpl, {2, 3, 0});
        journal->push_back("spawner:after");
    }
};

TEST(Lifecycle, CopyMadeDuringUpdateWakesInsideTheCallAndStartsNextFrame) {
    Fixture f;
    Spawner* spawner = nullptr;
    f.load([&](gf::World& w) {
        Obj templates = w.create("Templates");
        // The template is active itself but sleeps under this inactive root. Its copy does not
        // hang under that root, so it can wake at once.
        templates.setActive(false);
        Obj t = w.create("Tmpl", templates);
        t.setLocalEuler({0, 0, 45});
        f.probe(t, "copy").logUpdates = true;
        Obj child = w.create("TmplChild", t);
        f.probe(child, "copychild");
        Obj s = w.create("S");
        spawner = &w.add<Spawner>(s);
        spawner->tmpl = t;
        spawner->journal = &f.journal;
    });
    EXPECT_TRUE(f.journal.empty()) << "a template under an inactive root is never woken";
    // The copy's awake and enable stand between the spawner's two marks, so they ran inside
    // instantiate. No start or update of the copy follows in this frame.
    f.frames(1);
    EXPECT_EQ(f.journal, (Journal{"spawner:before", "copy:awake", "copy:enable", "copychild:awake",
                                  "copychild:enable", "spawner:after"}));
    ASSERT_TRUE(spawner->made);
    EXPECT_EQ(spawner->made.position(), (gf::Vec3{2, 3, 0}));
    EXPECT_EQ(spawner->made.localEuler().z, 0) << "copies come with no rotation";
    EXPECT_EQ(spawner->made.childCount(), 1);
    f.journal.clear();
    f.frames(1);
    EXPECT_EQ(f.journal,
              (Journal{"copy:start", "copychild:start", "copy:update", "copychild:update"}));
}

TEST(Lifecycle, ActivationFollowsTheHierarchy) {
    Fixture f;
    Obj parent, child;
    f.load([&](gf::World& w) {
        parent = w.create("P");
        parent.setActive(false);
        child = w.create("C", parent);
        f.probe(child, "C");
        child.setActive(false);
    });
    // Sets only the child's own flag. The child wakes later, inside the parent's setActive(true),
    // without a frame having to run.
    child.setActive(true);
    EXPECT_TRUE(f.journal.empty()) << "a child of an inactive parent stays asleep";
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    EXPECT_EQ(f.journal, (Journal{"C:awake", "C:enable"}));
    // Lets the first start and update go by, so that they do not turn up in the checks below.
    f.frames(1);
    f.journal.clear();
    parent.setActive(false);
    EXPECT_EQ(f.journal, (Journal{"C:disable"}));
    f.journal.clear();
    f.frames(2);
    EXPECT_TRUE(f.journal.empty()) << "no updates while inactive";
    parent.setActive(true);
    EXPECT_EQ(f.journal, (Journal{"C:enable"})) << "wake runs only once";
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
    Fixture f;
    Obj a, b;
    f.load([&](gf::World& w) {
        a = w.create("A");
        f.probe(a, "A");
        b = w.create("B", a);
        f.probe(b, "B");
    });
    f.frames(1);
    f.journal.clear();
    a.destroy();
    EXPECT_TRUE(a.alive()) << "destroy waits for the end of the frame";
    EXPECT_TRUE(b.alive());
    f.frames(1);
    // The filter leaves out updates of this last frame. What remains shows the order: the whole
    // branch is disabled, parent first, before anything in it is destroyed.
    EXPECT_EQ(only(f.journal, "s"), (Journal{"A:disable", "B:disable", "A:destroy", "B:destroy"}));
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());
    // Acting through the dead handle does nothing and names the call.
    a.setActive(true);
    a.setPosition({1, 1, 0});
    EXPECT_EQ(f.world.log().count("setActive: object is destroyed"), 1u);
    EXPECT_EQ(f.world.log().count("setPosition: object is destroyed"), 1u);
    // A reused slot never answers to the old handle.
    Obj c = f.world.create("C");
    // The new object sits at an index that an old handle still names, so alive() cannot go by the
    // index alone.
    EXPECT_TRUE(c.id().index == a.id().index || c.id().index == b.id().index) << "slots are reused";
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());
}

TEST(Lifecycle, DelayedDestroyRunsInGameTime) {
    Fixture f;
    Obj a;
    f.load([&](gf::World& w) { a = w.create("A"); });
    a.destroy(1.0f);
    // The second is up on the 60th frame of running time, so after 59 the object still lives. The
    // 30 frames at time scale 0 add nothing; if they counted, 89 frames would be well past it.
    f.frames(59);
    EXPECT_TRUE(a.alive());
    f.world.setTimeScale(0);
    f.frames(30);
    EXPECT_TRUE(a.alive()) << "time scale 0 holds a delayed destroy";
    f.world.setTimeScale(1);
    f.frames(1);
    EXPECT_FALSE(a.alive());
}

TEST(Lifecycle, ReparentingKeepsTheWorldPosition) {
    Fixture f;
    Obj p, c;
    f.load([&](gf::World& w) {
        p = w.create("P");
        p.setLocalPosition({3, 1, 0});
        p.setLocalEuler({0, 0, 90});
        p.setLocalScale({2, 2, 1});
        c = w.create("C");
        c.setLocalPosition({1, 2, 0});
    });
    // The offset from P is (-2, 1). Turned back by 90 degrees it is (1, 2), and divided by the
    // scale of 2 the local position becomes (0.5, 1), which keeps the world position at (1, 2).
    c.setParent(p);
    EXPECT_NEAR(c.position().x, 1, 1e-5);
    EXPECT_NEAR(c.position().y, 2, 1e-5);
    p.setLocalPosition({4, 1, 0});
    EXPECT_NEAR(c.position().x, 2, 1e-5) << "a child follows its parent";
}

// A ball that comes to ride on a lengthened paddle keeps its size and its turn on screen, and
// keeps them again when it leaves; a flat parent axis (scale 0) leaves that axis's local value.
TEST(Lifecycle, ReparentingKeepsTheWorldRotationAndScale) {
    Fixture f;
    Obj p, flat, c;
    f.load([&](gf::World& w) {
        p = w.create("P");
        p.setLocalEuler({0, 0, 30});
        p.setLocalScale({1.4f, 1.4f, 1});
        flat = w.create("Flat");
        flat.setLocalScale({2, 1, 0});
        c = w.create("C");
        c.setLocalEuler({0, 0, 10});
        c.setLocalScale({0.86f, 0.9f, 0});
    });
    // The local values take the parent's out again: 0.86 / 1.4 is about 0.614, and 10 - 30 degrees
    // gives -20.
    c.setParent(p);
    EXPECT_NEAR(c.localScale().x, 0.86f / 1.4f, 1e-5);
    EXPECT_NEAR(c.localScale().y, 0.9f / 1.4f, 1e-5);
    EXPECT_NEAR(c.localEuler().z, -20, 1e-4);
    EXPECT_NEAR(c.get()->lossyScale().x, 0.86f, 1e-5);
    EXPECT_NEAR(c.get()->lossyScale().y, 0.9f, 1e-5);
    // An empty handle as parent puts the object back at the top, where local and world values are
    // the same.
    c.setParent(Obj());
    EXPECT_NEAR(c.localScale().x, 0.86f, 1e-5);
    EXPECT_NEAR(c.localScale().y, 0.9f, 1e-5);
    EXPECT_NEAR(c.localEuler().z, 10, 1e-4);
    c.setLocalScale({0.5f, 0.5f, 3});
    // Local x becomes 0.5 / 2 = 0.25. For z the same division would be 3 / 0, so the old 3 stays,
    // and the position must not have become infinite or NaN either.
    c.setParent(flat);
    EXPECT_NEAR(c.localScale().x, 0.25f, 1e-6);
    EXPECT_EQ(c.localScale().z, 3) << "no local z undoes a flat parent";
    EXPECT_TRUE(std::isfinite(c.position().x));
}

TEST(Lifecycle, SceneReloadKeepsObjectsMarkedToSurviveAndBuildsTheRestAnew) {
    Fixture f;
    int builds = 0;
    // The reload runs this function a second time, so what it captures by reference has to live as
    // long as the fixture uses it.
    f.load([&](gf::World& w) {
        ++builds;
        Obj keep = w.create("Keeper");
        w.keepOnLoad(keep);
        f.probe(w.create("Fresh"), "fresh");
    });
    Obj firstFresh = f.world.find("Fresh");
    f.world.loadScene("fixture");
    f.frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(firstFresh.alive());
    EXPECT_TRUE(f.world.find("Fresh").alive());
    // The kept object from the first build lives on while the second build makes another Keeper
    // and another Fresh: 2 + 1 = 3. The first Fresh is gone.
    EXPECT_EQ(f.world.findAllWithTag("Untagged").size(), 3u)
        << "two keepers and the new scene object";
}
