// What the world keeps between objects and frames to spare work: every kept thing must read as if
// it had been made anew.
#include <gtest/gtest.h>

#include "tests/unit/probe.hpp"

using namespace gftest;
using gf::Obj;

namespace {

// Notes, as it goes, whether its object still answered through a handle.
struct Farewell : gf::Component {
    GF_COMPONENT(Farewell)
  public:
    int* gone = nullptr;
    bool* answeredWhileGoing = nullptr;
    ~Farewell() override {
        if (gone) ++*gone;
        if (answeredWhileGoing) *answeredWhileGoing = object().alive();
    }
};

}  // namespace

TEST(ObjectStorage, AnObjectMadeWhereOneWasReleasedIsNewInEveryWay) {
    Fixture f;
    int gone = 0;
    bool answered = true;
    gf::TransformWatch watch;
    f.load([&](gf::World& w) {
        for (int n = 0; n < 3; ++n) {
            Obj o = w.create("Old");
            gf::GameObject* g = o.get();
            g->tag = "ball_spwn";
            g->layer = 5;
            g->setTransformWatch(&watch);
            g->watchChildren();
            o.setLocalPosition({1, 2, 3});
            o.setLocalEuler({0, 0, 30});
            o.setLocalScale({2, 3, 1});
            (void)g->localToWorld();
            Obj kid = w.create("Kid", o);
            f.probe(kid, "kid");
            auto& fw = w.add<Farewell>(o);
            fw.gone = &gone;
            fw.answeredWhileGoing = &answered;
            f.probe(o, "old");
            if (n == 1) o.setActive(false);
            if (n == 2) w.keepOnLoad(o);
        }
    });
    const size_t told = watch.written.size();
    for (Obj o : f.world.objects())
        if (!o.parent()) o.destroy();
    f.frames(1);
    EXPECT_EQ(gone, 3) << "a released object's components go with it";
    EXPECT_FALSE(answered) << "while they go, the object reads as destroyed";
    ASSERT_EQ(f.world.objectCount(), 0u);

    Obj parent = f.world.create("Parent");
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        Obj o = f.world.create("New", n % 2 ? parent : Obj());
        gf::GameObject* g = o.get();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->name, "New");
        EXPECT_EQ(g->tag, "Untagged");
        EXPECT_EQ(g->layer, 0);
        EXPECT_TRUE(g->activeSelf());
        EXPECT_TRUE(g->activeInHierarchy());
        EXPECT_FALSE(g->pendingDestroy());
        EXPECT_FALSE(g->keepOnLoad());
        EXPECT_EQ(g->parent() == parent, n % 2 == 1);
        EXPECT_TRUE(g->children().empty());
        EXPECT_TRUE(g->components().empty());
        EXPECT_EQ(g->get<Probe>(), nullptr);
        EXPECT_EQ(g->transformWatch(), nullptr);
        EXPECT_FALSE(g->childrenWatched());
        EXPECT_EQ(g->localPosition(), (gf::Vec3{0, 0, 0}));
        EXPECT_EQ(g->localEuler(), (gf::Vec3{0, 0, 0}));
        EXPECT_EQ(g->localScale(), (gf::Vec3{1, 1, 1}));
        const gf::Affine m = g->localMatrix();
        EXPECT_EQ(m.a, 1);
        EXPECT_EQ(m.b, 0);
        EXPECT_EQ(m.c, 0);
        EXPECT_EQ(m.d, 1);
        if (n % 2 == 0) {
            EXPECT_EQ(g->transformVersion(), 0u);
        }
    }
    EXPECT_EQ(watch.written.size(), told) << "a new object tells no old watch of its writes";
}

namespace {

// Active in the hierarchy as its chain of parents reads, asked of no kept answer.
bool activeUpTheChain(Obj o) {
    for (Obj p = o; p; p = p.parent())
        if (!p.activeSelf()) return false;
    return true;
}

// Asks its object's answer in the callbacks that come as it turns on and off, and counts the
// answers that differ from the chain's.
struct Asker : gf::Behaviour {
    GF_COMPONENT(Asker)
  public:
    int* wrong = nullptr;
    int* asked = nullptr;
    void ask() {
        ++*asked;
        if (object().activeInHierarchy() != activeUpTheChain(object())) ++*wrong;
    }
    void onEnable() override { ask(); }
    void onDisable() override { ask(); }
};

}  // namespace

TEST(ActiveInHierarchy, EveryObjectAnswersAsItsParentsReadAfterEveryKindOfChange) {
    enum Op { Flag, Move, ToRoot, Copy, Destroy, KeepOnLoad, Count };
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Fixture f;
        int wrong = 0, asked = 0;
        f.load([&](gf::World& w) {
            Obj root = w.create("R0");
            for (int n = 1; n < 10; ++n) {
                Obj parents[] = {root, w.objects()[size_t(n / 2)]};
                Obj o = w.create("O", parents[n % 2]);
                f.probe(o, "o");
                auto& a = w.add<Asker>(o);
                a.wrong = &wrong;
                a.asked = &asked;
                if (n % 4 == 0) o.setActive(false);
            }
        });
        gf::Random rng(seed);
        int counts[Count] = {};
        for (int step = 0; step < 400; ++step) {
            std::vector<Obj> live = f.world.objects();
            // Every answer is asked first, so that a kept one that should have gone shows.
            for (Obj o : live) ASSERT_EQ(o.activeInHierarchy(), activeUpTheChain(o)) << step;
            auto pick = [&] { return live[size_t(rng.range(0, int(live.size())))]; };
            const Op op = live.size() < 6    ? Copy
                          : live.size() > 60 ? Destroy
                                             : Op(rng.range(0, int(Count)));
            ++counts[op];
            switch (op) {
                case Flag:
                    pick().setActive(rng.range(0, 3) != 0);
                    break;
                case Move:
                    pick().setParent(pick());  // under its own child: refused, nothing changes
                    break;
                case ToRoot:
                    pick().setParent({});
                    break;
                case Copy:
                    f.world.instantiate(pick(), {1, 0, 0}, rng.range(0, 2) ? pick() : Obj());
                    break;
                case Destroy:
                    if (live.size() > 4) pick().destroy();
                    f.frames(1);
                    break;
                case KeepOnLoad:
                    f.world.keepOnLoad(pick());
                    break;
                case Count:
                    break;
            }
            for (Obj o : f.world.objects())
                ASSERT_EQ(o.activeInHierarchy(), activeUpTheChain(o)) << "after op " << op;
        }
        for (int c : counts) EXPECT_GT(c, 0);
        EXPECT_GT(asked, 100);
        EXPECT_EQ(wrong, 0) << "answers asked while objects turn on and off";
    }
}

namespace {

struct Part : gf::Component {
    int id = 0;
};
struct Wheel final : Part {
    GF_COMPONENT(Wheel)
};
struct Seat final : Part {
    GF_COMPONENT(Seat)
};
struct Rider final : gf::Behaviour {
    GF_COMPONENT(Rider)
  public:
    int* updates = nullptr;
    void update() override { ++*updates; }
};

}  // namespace

// A released object is taken off only the lists its components' classes are known to join; a
// list first asked for after they joined must lose them as well.
TEST(ObjectStorage, AReleasedObjectLeavesEveryListWheneverTheListWasMade) {
    enum When { BeforeTheAdds, BetweenAddAndDestroy, AfterAnotherObjectsAdd };
    for (When when : {BeforeTheAdds, BetweenAddAndDestroy, AfterAnotherObjectsAdd}) {
        SCOPED_TRACE(int(when));
        gf::World w;
        int updates = 0;
        auto ask = [&] {
            (void)w.all<Part>();
            (void)w.all<gf::Component>();
            (void)w.all<gf::Behaviour>();
        };
        (void)w.all<Wheel>();
        if (when == BeforeTheAdds) ask();
        Obj keep = w.create("keep");
        w.add<Seat>(keep).id = 1;
        Obj gone = w.create("gone");
        w.add<Wheel>(gone).id = 2;
        w.add<Seat>(gone).id = 3;
        w.add<Rider>(gone).updates = &updates;
        if (when == BetweenAddAndDestroy) ask();
        if (when == AfterAnotherObjectsAdd) {
            w.add<Wheel>(keep).id = 4;
            ask();
            w.add<Seat>(w.create("later")).id = 5;
        }
        w.step();
        EXPECT_EQ(updates, 1);
        w.destroy(gone);
        w.step();  // its last update, then it goes
        w.step();
        EXPECT_EQ(updates, 2) << "a released behaviour gets no more updates";
        std::vector<int> parts;
        for (Part* p : w.all<Part>()) parts.push_back(p->id);
        const std::vector<int> want =
            when == AfterAnotherObjectsAdd ? std::vector<int>{1, 4, 5} : std::vector<int>{1};
        EXPECT_EQ(parts, want);
        EXPECT_EQ(w.all<gf::Component>().size(), want.size());
        EXPECT_TRUE(w.all<gf::Behaviour>().empty());
        EXPECT_EQ(w.count<Wheel>(), when == AfterAnotherObjectsAdd ? 1u : 0u);
        // The released object's storage comes back as a new object on no list.
        Obj fresh = w.create("fresh");
        EXPECT_EQ(fresh.get()->components().size(), 0u);
        EXPECT_EQ(w.all<Part>().size(), want.size());
    }
}

// The world transform is multiplied from the root down at every depth, also past the depth the
// walk keeps on its own stack: bit for bit the parent's world transform times the object's own.
TEST(Transforms, AWorldTransformIsItsParentsTimesItsOwnBitForBitAtEveryDepth) {
    gf::World w;
    Obj parent;
    for (int depth = 0; depth < 24; ++depth) {
        SCOPED_TRACE(depth);
        Obj o = w.create("link", parent);
        o.setLocalPosition({0.3f * float(depth % 5), -1.7f + 0.11f * float(depth), 0.01f});
        o.setLocalEuler({0, 0, 13.0f * float(depth) - 40.0f});
        o.setLocalScale({1.0f + 0.07f * float(depth % 3), 0.9f + 0.05f * float(depth % 4), 1});
        const gf::GameObject* g = o.get();
        const gf::Affine got = g->localToWorld();
        const gf::Affine want =
            parent ? parent.get()->localToWorld() * g->localMatrix() : g->localMatrix();
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.c, want.c);
        EXPECT_EQ(got.d, want.d);
        EXPECT_EQ(got.tx, want.tx);
        EXPECT_EQ(got.ty, want.ty);
        EXPECT_EQ(got.tz, want.tz);
        parent = o;
    }
}
