/*
 * Resolves dotted paths against the live world, to read a value, write one or find an object, with
 * JSON as the common form of values. The first part picks the source: settings, the world, sounds,
 * a named object, or else a class, whose statics come before its first live instance. From there
 * the walk can pass from object to object through children, parents and reference fields. A write
 * changes a JSON copy of the whole field, stores it through the field's writer and then reads the
 * path again to see whether it held. Functions that can fail explain it in `why`.
 */
#include "platform/headless/world_paths.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/headless/scenario_numbers.hpp"

#include "platform/core/static_fields.hpp"
#include "platform/headless/field_json.hpp"

namespace gf {

using nlohmann::json;

namespace {

// An empty part between two dots is kept and later fails as an unknown name, while a dot at the
// very end adds no part: `a..b` gives three parts, `a.` gives one.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string p;
    while (std::getline(ss, p, '.')) parts.push_back(p);
    return parts;
}

// Puts a setting's key together again after split(), since the key may contain dots itself:
// `setting.a.b` from part 1 gives `a.b`.
std::string join(const std::vector<std::string>& parts, size_t from) {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) out += (out.empty() ? "" : ".") + parts[i];
    return out;
}

// A part that is a list index within the list: plain digits, read whole, below its size.
std::optional<size_t> index(const std::string& p, const json& list) {
    if (!list.is_array() || p.empty() || p.find_first_not_of("0123456789") != p.npos)
        return std::nullopt;
    // size() - 1 would wrap around for an empty list, so that case gets the bound 0 here and is
    // refused on the next line. A list of 3 takes 0 to 2.
    auto i = naturalNumber(p, list.empty() ? 0 : list.size() - 1);
    if (!i || list.empty()) return std::nullopt;
    return size_t(*i);
}

// Walks into a value: object keys, list indices.
std::optional<json> dig(json v, const std::vector<std::string>& parts, size_t from,
                        const std::string& path, std::string& why) {
    // With `from` at the end of the parts the loop does not run and the whole value is the answer.
    // `v` is the function's own copy, so narrowing it at each step leaves the caller's value as it
    // was.
    for (size_t i = from; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (v.is_object() && v.contains(p)) {
            v = v[p];
        } else if (auto at = index(p, v)) {
            v = v[*at];
        } else {
            why = "'" + path + "' has no part '" + p + "'";
            return std::nullopt;
        }
    }
    return v;
}

// Puts `value` at parts[from..] inside `whole`.
bool place(json& whole, const std::vector<std::string>& parts, size_t from, const json& value,
           const std::string& path, std::string& why) {
    // `at` moves down inside `whole`, so the last assignment changes the caller's JSON in place.
    // Each part has to exist already: a misspelt key is reported instead of being added as a new
    // member that the field's writer might pass over.
    json* at = &whole;
    for (size_t i = from; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (at->is_object() && at->contains(p)) {
            at = &(*at)[p];
        } else if (auto i = index(p, *at)) {
            at = &(*at)[*i];
        } else {
            why = "'" + path + "' has no part '" + p + "'";
            return false;
        }
    }
    *at = value;
    return true;
}

json vec3(Vec3 v) {
    return {{"x", jsonNumber(v.x)}, {"y", jsonNumber(v.y)}, {"z", jsonNumber(v.z)}};
}

std::optional<Vec3> toVec3(const json& j, Vec3 base) {
    // `base` is a copy that supplies the coordinates the JSON leaves out: {"x": 5} over (1, 2, 3)
    // gives (5, 2, 3). A coordinate that is present but no number refuses the whole vector.
    if (!j.is_object()) return std::nullopt;
    for (auto [key, dst] : {std::pair{"x", &base.x}, {"y", &base.y}, {"z", &base.z}})
        if (j.contains(key)) {
            auto f = asFloat(j[key]);
            if (!f) return std::nullopt;
            *dst = *f;
        }
    return base;
}

Component* componentNamed(GameObject& g, const std::string& type) {
    // With several components of one type the first in the object's list is taken, so reads and
    // writes by type name meet the same one.
    for (auto& c : g.components())
        if (type == c->typeName()) return c.get();
    return nullptr;
}

// "First" means first in the order of w.objects(). Handles whose object is gone are skipped, and
// so is a component of that type name that is no Behaviour.
Behaviour* firstInstance(World& w, const std::string& type) {
    for (Obj o : w.objects())
        if (GameObject* g = o.get())
            if (auto* b = dynamic_cast<Behaviour*>(componentNamed(*g, type))) return b;
    return nullptr;
}

json objectProperty(GameObject& g, const std::string& prop, bool& found) {
    // `found` is separate from the result because null is a real answer, as for the parent of an
    // object that has none. When it comes back false, readFromObject looks for a component of that
    // name, so a property hides a component called the same.
    found = true;
    if (prop == "active") return g.activeSelf();
    if (prop == "activeInHierarchy") return g.activeInHierarchy();
    if (prop == "position") return vec3(g.worldPosition());
    if (prop == "localPosition") return vec3(g.localPosition());
    if (prop == "localScale") return vec3(g.localScale());
    if (prop == "rotation") return jsonNumber(g.localEuler().z);
    if (prop == "tag") return g.tag;
    if (prop == "name") return g.name;
    if (prop == "childCount") return g.children().size();
    if (prop == "parent") return g.parent().alive() ? json(g.parent().get()->name) : json(nullptr);
    if (prop == "children") {
        json a = json::array();
        for (Obj c : g.children()) a.push_back(c.alive() ? json(c.get()->name) : json(nullptr));
        return a;
    }
    found = false;
    return nullptr;
}

// The object a reference field names: a field holding one object, or an index into a list of
// objects. Finds nothing for fields of other kinds.
class ObjectFieldFinder final : public FieldVisitor {
  public:
    explicit ObjectFieldFinder(std::string_view want) : want_(want) {}
    // Filled by the visit with copies of the references, so following them changes nothing in the
    // visited component. Both stay empty when the wanted name is missing or belongs to another
    // kind of field.
    std::optional<Obj> one;
    std::optional<std::vector<Obj>> many;
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec2&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view name, Obj& v) override {
        if (name == want_) one = v;
    }
    void field(std::string_view name, std::vector<Obj>& v) override {
        if (name == want_) many = v;
    }

  private:
    // A view, not a copy: the string given to the constructor has to outlive the finder. The
    // callers here pass an element of their `parts`, which they do not change meanwhile.
    std::string_view want_;
};

// A part that is a list index: plain digits, read whole.
std::optional<size_t> indexPart(const std::string& p) {
    if (p.empty() || p.find_first_not_of("0123456789") != p.npos) return std::nullopt;
    // The list's size is unknown here, so the bound is just what fits size_t; callers compare the
    // index with the list they use it on.
    auto i = naturalNumber(p, SIZE_MAX);
    if (!i) return std::nullopt;
    return size_t(*i);
}

// Follows the reference at parts[at] (and a list index after it) to its object. `next` is set to
// the first part after the reference.
std::optional<Obj> followField(const std::optional<Obj>& one,
                               const std::optional<std::vector<Obj>>& many,
                               const std::vector<std::string>& parts, size_t at, size_t& next) {
    // A single reference uses up one part and a list entry two. For `Hand.cards.2.position` with
    // `at` on `cards`, a list of three or more gives `next` on `position`. A list without a valid
    // index after it leads nowhere, and the caller then treats the field as a plain value.
    if (one) {
        next = at + 1;
        return *one;
    }
    if (many && at + 1 < parts.size()) {
        auto i = indexPart(parts[at + 1]);
        if (i && *i < many->size()) {
            next = at + 2;
            return (*many)[*i];
        }
    }
    return std::nullopt;
}

std::optional<json> readFromObject(const PathContext& ctx, Obj o,
                                   const std::vector<std::string>& parts, size_t from,
                                   const std::string& path, std::string& why);

json objectDump(GameObject& g) {
    json out = {{"active", g.activeSelf()},
                {"position", vec3(g.worldPosition())},
                {"localPosition", vec3(g.localPosition())}};
    for (auto& c : g.components()) out[c->typeName()] = fieldsToJson(*c);
    return out;
}

const StaticFields* staticsOf(World& w) {
    return w.service<StaticFields>();
}

// Reads parts[from..] of an object: a property, a component's field, or, through `children.N`,
// `parent` or a component's reference field, the same of another object.
std::optional<json> readFromObject(const PathContext& ctx, Obj o,
                                   const std::vector<std::string>& parts, size_t from,
                                   const std::string& path, std::string& why) {
    GameObject* g = o.get();
    // The handle may outlive its object, for example in a reference field or as the parent of a
    // root object, so each step of the recursion checks it again.
    if (!g) {
        why = "'" + path + "' leads to an object that no longer exists";
        return std::nullopt;
    }
    // A path that stops at the object itself gives a dump of its state and its components' fields.
    if (from >= parts.size()) return objectDump(*g);
    const std::string& prop = parts[from];
    // The index is followed when something comes after it. `children.0` alone falls through to
    // objectProperty and reads the child's name, while `children.0.position` goes on to the child
    // object. The test on prop comes second, after `i` has been made.
    if (auto i = from + 2 < parts.size() ? indexPart(parts[from + 1]) : std::nullopt;
        prop == "children" && i) {
        const size_t n = *i;
        if (n >= g->children().size()) {
            why = "'" + g->name + "' has no child " + parts[from + 1];
            return std::nullopt;
        }
        return readFromObject(ctx, g->children()[n], parts, from + 2, path, why);
    }
    // `parent` follows the same rule: alone it reads the parent's name, with more parts it
    // continues on the parent object.
    if (prop == "parent" && from + 1 < parts.size())
        return readFromObject(ctx, g->parent(), parts, from + 1, path, why);
    bool found = false;
    json v = objectProperty(*g, prop, found);
    // dig() handles what follows the property, such as the `x` of `position.x`, and reports parts
    // that do not exist.
    if (found) return dig(v, parts, from + 1, path, why);
    Component* c = componentNamed(*g, prop);
    if (!c) {
        why = "'" + g->name + "' has no property or component '" + prop + "'";
        return std::nullopt;
    }
    // A reference is followed if parts remain after it; otherwise the reference itself is the
    // value, as fieldsToJson writes it. That needs three parts from here: component, field and
    // something of the target.
    if (from + 2 < parts.size()) {
        ObjectFieldFinder finder(parts[from + 1]);
        c->visitFields(finder);
        size_t next = 0;
        if (auto target = followField(finder.one, finder.many, parts, from + 1, next))
            if (next < parts.size()) return readFromObject(ctx, *target, parts, next, path, why);
    }
    return dig(fieldsToJson(*c), parts, from + 1, path, why);
}

// Follows `children.N`, `parent` and components' reference fields from `o` at parts[at..], as
// long as at least `keep` parts remain after each step; `at` ends at the first part not taken.
Obj walkRefs(Obj o, const std::vector<std::string>& parts, size_t& at, size_t keep) {
    // `keep` reserves the end of the path for the caller. Writing passes 1, so in
    // `object.A.parent.position` the walk takes `parent` and stops at `position`; resolveObject
    // passes 0, so that the walk may use the whole path. A dead object ends the loop as well, and
    // the caller has to check the result.
    while (o.alive() && at < parts.size()) {
        GameObject* g = o.get();
        // SIZE_MAX marks "no child index here". It is not below any child count, so the test that
        // follows fails for it without a separate flag.
        const size_t child = parts[at] == "children" && at + 1 < parts.size()
                                 ? indexPart(parts[at + 1]).value_or(SIZE_MAX)
                                 : SIZE_MAX;
        if (child < g->children().size() && at + 2 + keep <= parts.size()) {
            o = g->children()[child];
            at += 2;
            continue;
        }
        if (parts[at] == "parent" && at + 1 + keep <= parts.size()) {
            o = g->parent();
            at += 1;
            continue;
        }
        Component* c = componentNamed(*g, parts[at]);
        if (!c || at + 1 >= parts.size()) break;
        ObjectFieldFinder finder(parts[at + 1]);
        c->visitFields(finder);
        size_t next = 0;
        auto t = followField(finder.one, finder.many, parts, at + 1, next);
        // Stopping before `at` and `o` change leaves both on the last step that was complete, so
        // the caller can still use the remaining parts on that object.
        if (!t || next + keep > parts.size()) break;
        o = *t;
        at = next;
    }
    return o;
}

// CLASS.FIELD[.N] naming an object (a static or a field of the first live instance), with at
// least `keep` parts after it. `at` is the field's index on entry, the next part's on return.
std::optional<Obj> followClassRef(World& w, const std::vector<std::string>& parts, size_t& at,
                                  size_t keep) {
    ObjectFieldFinder finder(parts[at]);
    const StaticFields* s = w.service<StaticFields>();
    // A static that names objects wins over an instance field of the same name. If the static is
    // of another kind the finder is still empty, and the first live instance gets its turn with
    // the same finder.
    bool isStatic = s && s->visit(parts[0], finder) && (finder.one || finder.many);
    if (!isStatic)
        if (Behaviour* b = firstInstance(w, parts[0])) b->visitFields(finder);
    size_t next = 0;
    auto t = followField(finder.one, finder.many, parts, at, next);
    // `at` is changed on success alone, so a caller that gets nothing back can go on with its own
    // index. With `keep` 1, a bare `CLASS.FIELD` is refused here, which lets writeOnly replace the
    // reference itself.
    if (!t || next + keep > parts.size()) return std::nullopt;
    at = next;
    return t;
}

}  // namespace

Behaviour* findBehaviour(World& w, const std::string& type) {
    return firstInstance(w, type);
}

// The words setting, world, sound and object are tested before class names, so a class called by
// one of them cannot be reached. For other heads the order is statics, then the first live
// instance; writeOnly uses the same order, which its check by reading back depends on.
std::optional<json> readPath(const PathContext& ctx, const std::string& path, std::string& why) {
    World& w = ctx.world;
    auto parts = split(path);
    if (parts.size() < 2) {
        why = "'" + path + "' names nothing: write CLASS.FIELD, setting.KEY or object.NAME.PART";
        return std::nullopt;
    }
    const std::string& head = parts[0];
    // The remaining parts are one key, not a walk into a value.
    if (head == "setting") return json(w.settings().get(join(parts, 1)));
    if (head == "world") {
        const std::string& p = parts[1];
        if (p == "time") return json(w.time());
        if (p == "frame") return json(w.frame());
        if (p == "timeScale") return jsonNumber(w.timeScale());
        if (p == "quit") return json(w.quitRequested());
        if (p == "scene") return json(w.sceneName());
        if (p == "targetFrameRate") return json(w.targetFrameRate());
        if (p == "objects") return json(w.objectCount());
        if (p == "screen")
            return json{{"x", jsonNumber(w.screenSize().x)}, {"y", jsonNumber(w.screenSize().y)}};
        why = "the world has no '" + p + "'";
        return std::nullopt;
    }
    if (head == "sound") {
        if (!ctx.audio || parts.size() != 3 || (parts[2] != "heard" && parts[2] != "played")) {
            why = "write sound.CLIP.heard or sound.CLIP.played";
            return std::nullopt;
        }
        int n = 0;
        // `played` counts the matching events and `heard` leaves out the muted ones: three plays
        // of a clip, one of them muted, give played 3 and heard 2.
        for (auto& e : ctx.audio->events())
            if ((e.kind == "play" || e.kind == "oneshot") && e.clip == parts[1] &&
                (parts[2] == "played" || !e.muted))
                ++n;
        return json(n);
    }
    if (head == "object") {
        Obj o = w.find(parts[1]);
        if (!o.get()) {
            why = "no object named '" + parts[1] + "'";
            return std::nullopt;
        }
        return readFromObject(ctx, o, parts, 2, path, why);
    }
    // CLASS.FIELD: statics first, then the first live instance.
    if (const StaticFields* s = staticsOf(w)) {
        json st = staticsToJson(*s, head);
        // A class may have statics without having this one, in which case the search goes on to
        // its live instance.
        if (st.is_object() && st.contains(parts[1])) {
            // A static reference with more parts after it leads to its object.
            if (parts.size() > 2) {
                ObjectFieldFinder finder(parts[1]);
                s->visit(head, finder);
                size_t next = 0;
                // `next` has to stay inside the path: a static that ends at the reference, or at a
                // list entry, is read as a value by dig() below.
                if (auto target = followField(finder.one, finder.many, parts, 1, next))
                    if (next < parts.size())
                        return readFromObject(ctx, *target, parts, next, path, why);
            }
            return dig(st, parts, 1, path, why);
        }
    }
    Behaviour* b = firstInstance(w, head);
    if (!b) {
        why = "no live " + head + " and no static " + path;
        return std::nullopt;
    }
    if (parts.size() > 2) {
        ObjectFieldFinder finder(parts[1]);
        b->visitFields(finder);
        size_t next = 0;
        if (auto target = followField(finder.one, finder.many, parts, 1, next))
            if (next < parts.size()) return readFromObject(ctx, *target, parts, next, path, why);
    }
    json fields = fieldsToJson(*b);
    // Checked before dig() to give a message that names the class and the field, where dig() would
    // quote the whole path.
    if (!fields.contains(parts[1])) {
        why = head + " has no field '" + parts[1] + "'";
        return std::nullopt;
    }
    return dig(fields, parts, 1, path, why);
}

namespace {

// Makes the change but does not look whether it held; writePath does that. True means that the
// setter or field writer took the value.
bool writeOnly(const PathContext& ctx, const std::string& path, const json& value,
               std::string& why) {
    World& w = ctx.world;
    auto parts = split(path);
    if (parts.size() < 2) {
        why = "'" + path + "' names nothing: write CLASS.FIELD, setting.KEY or object.NAME.PART";
        return false;
    }
    const std::string& head = parts[0];
    if (head == "setting") {
        auto v = asInt32(value);
        if (!v) {
            why = "a setting takes a 32-bit whole number";
            return false;
        }
        w.settings().set(join(parts, 1), *v);
        return true;
    }
    if (head == "world") {
        // The range is checked on the double, before the value is narrowed to float.
        if (parts[1] == "timeScale" && value.is_number() && value.get<double>() >= 0 &&
            value.get<double>() <= double(kMaxTimeScale)) {
            w.setTimeScale(value.get<float>());
            return true;
        }
        why = "only world.timeScale can be set, to a number from 0 to " +
              std::to_string(int(kMaxTimeScale));
        return false;
    }
    // Read the whole field, change the part, write it back.
    auto setWhole = [&](const json& current, size_t partFrom, auto&& write) {
        // When the path ends at the field, place() replaces the copy as a whole; otherwise it
        // changes one part and keeps the rest. Setting `position.x` to 5 on (1, 2, 3) hands {x: 5,
        // y: 2, z: 3} to `write`. A failed place() leaves the world unchanged, since it worked on
        // a copy.
        json whole = current;
        if (!place(whole, parts, partFrom, value, path, why)) return false;
        return write(whole);
    };
    // Writes parts[at..] of an object: a property or a component's field.
    auto writeObject = [&](GameObject* g, size_t at) -> bool {
        if (!g || parts.size() < at + 1) {
            why = g ? "write object.NAME.PART" : "no object named '" + parts[1] + "'";
            return false;
        }
        const std::string& prop = parts[at];
        Obj o = g->handle();
        if (prop == "active") {
            if (!value.is_boolean()) {
                why = "'active' takes true or false";
                return false;
            }
            o.setActive(value.get<bool>());
            return true;
        }
        if (prop == "position" || prop == "localPosition" || prop == "localScale") {
            Vec3 cur = prop == "position"        ? g->worldPosition()
                       : prop == "localPosition" ? g->localPosition()
                                                 : g->localScale();
            return setWhole(vec3(cur), at + 1, [&](const json& whole) {
                // `cur` fills in coordinates missing from a value given for the whole vector, so
                // {"y": 4} moves the object along y alone.
                auto v = toVec3(whole, cur);
                if (!v) {
                    why = "'" + prop + "' takes numbers";
                    return false;
                }
                if (prop == "position") o.setPosition(*v);
                if (prop == "localPosition") o.setLocalPosition(*v);
                if (prop == "localScale") o.setLocalScale(*v);
                return true;
            });
        }
        if (prop == "rotation" && asFloat(value)) {
            // The path's `rotation` is the angle about z; the other two Euler angles are read
            // first and put back unchanged.
            Vec3 e = g->localEuler();
            e.z = *asFloat(value);
            g->setLocalEuler(e);
            return true;
        }
        Component* c = componentNamed(*g, prop);
        if (!c || parts.size() < at + 2) {
            why = c ? "write object.NAME.COMPONENT.FIELD"
                    : "'" + g->name + "' has no component '" + prop + "'";
            return false;
        }
        json fields = fieldsToJson(*c);
        if (!fields.contains(parts[at + 1])) {
            why = prop + " has no field '" + parts[at + 1] + "'";
            return false;
        }
        // fieldsToJson supplies the present value for the parts that the path does not name, and
        // writeField then gets the complete field.
        return setWhole(fields[parts[at + 1]], at + 2, [&](const json& whole) {
            return writeField(w, *c, parts[at + 1], whole, why);
        });
    };
    if (head == "object") {
        Obj o = w.find(parts[1]);
        size_t at = 2;
        // One part is kept back as the property or component to write, and `at` points to it
        // afterwards. Without references in the path the walk takes nothing and `at` stays 2.
        o = walkRefs(o, parts, at, 1);
        return writeObject(o.get(), at);
    }
    // A reference of a class followed by an object's part: CLASS.FIELD[.N].PART...
    {
        size_t at = 1;
        // This has to come before the plain field writes below, which would look for the target's
        // property inside the reference's own JSON. A path that ends at the reference does not
        // match here and replaces it there.
        if (auto o = followClassRef(w, parts, at, 1)) {
            *o = walkRefs(*o, parts, at, 1);
            return writeObject(o->get(), at);
        }
    }
    if (const StaticFields* s = staticsOf(w)) {
        json st = staticsToJson(*s, head);
        if (st.is_object() && st.contains(parts[1]))
            return setWhole(st[parts[1]], 2, [&](const json& whole) {
                return writeStatic(w, *s, head, parts[1], whole, why);
            });
    }
    Behaviour* b = firstInstance(w, head);
    if (!b) {
        why = "no live " + head + " and no static " + path;
        return false;
    }
    json fields = fieldsToJson(*b);
    if (!fields.contains(parts[1])) {
        why = head + " has no field '" + parts[1] + "'";
        return false;
    }
    return setWhole(fields[parts[1]], 2,
                    [&](const json& whole) { return writeField(w, *b, parts[1], whole, why); });
}

// Whether what a field reads back holds what was written: numbers alike as a float keeps them
// (a world position goes through the parents' transforms), objects in the members written,
// lists entry by entry.
bool holds(const json& seen, const json& wanted) {
    if (wanted.is_number() && seen.is_number()) {
        const double a = wanted.get<double>(), b = seen.get<double>();
        // The tolerance is relative for large numbers and absolute for small ones: near 5000 a
        // difference of about 0.5 passes, near 0.2 it is 0.0001.
        return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
    }
    if (wanted.is_object() && seen.is_object()) {
        // Members that were not written are ignored, so {"x": 5} holds against a full position
        // with x 5.
        for (auto& [key, part] : wanted.items())
            if (!seen.contains(key) || !holds(seen[key], part)) return false;
        return true;
    }
    if (wanted.is_array() && seen.is_array()) {
        // Lists have to agree in length, because an entry too many is also a value that was not
        // asked for.
        if (wanted.size() != seen.size()) return false;
        for (size_t i = 0; i < wanted.size(); ++i)
            if (!holds(seen[i], wanted[i])) return false;
        return true;
    }
    return seen == wanted;
}

}  // namespace

// A write that was taken but does not read back (a copy made for reading, a reference to an
// object without the component, a value the field puts back in its range) did not do what the
// step says: it fails, with what the field holds.
bool writePath(const PathContext& ctx, const std::string& path, const json& value,
               std::string& why) {
    // A refused write returns with its own reason. Past this point the change has been made, and a
    // false result from the comparison does not undo it.
    if (!writeOnly(ctx, path, value, why)) return false;
    std::string unread;
    const std::optional<json> seen = readPath(ctx, path, unread);
    if (seen && holds(*seen, value)) return true;
    why = "'" + path + "' did not take " + value.dump() + ": it reads " +
          (seen ? seen->dump() : unread) +
          " (a field that can only be read, or a value it cannot hold)";
    return false;
}

std::optional<Obj> resolveObject(const PathContext& ctx, const std::string& name,
                                 std::string& why) {
    World& w = ctx.world;
    // Without a dot the text is an object's name; with one it is treated as a path, so an object
    // whose name contains a dot is not found by it.
    if (name.find('.') == std::string::npos) {
        Obj o = w.find(name);
        if (o) return o;
        why = "no object named '" + name + "'";
        return std::nullopt;
    }
    auto parts = split(name);
    if (parts.size() >= 2 && parts[0] != "setting" && parts[0] != "world") {
        // `at` is the index of the first part not used yet: 1 for a class, whose field comes next,
        // and 2 after `object.NAME`, whose name has just been looked up.
        size_t at = 1;
        std::optional<Obj> o;
        if (parts[0] == "object") {
            o = w.find(parts[1]);
            at = 2;
        } else {
            o = followClassRef(w, parts, at, 0);
        }
        if (o) {
            Obj end = walkRefs(*o, parts, at, 0);
            // The path has to be used up to its last part. In `object.A.children.0.position` the
            // walk stops at `position`, which is no object, so the answer is the error below and
            // not the child.
            if (end.alive() && at == parts.size()) return end;
        }
    }
    why = "'" + name + "' leads to no live object";
    return std::nullopt;
}

json stateDump(const PathContext& ctx) {
    World& w = ctx.world;
    json out;
    out["world"] = {{"frame", w.frame()},
                    {"time", w.time()},
                    {"timeScale", jsonNumber(w.timeScale())},
                    {"scene", w.sceneName()},
                    {"quit", w.quitRequested()}};
    // Made as an object explicitly, since a default json is null and a run without settings would
    // print null instead of {}.
    json settings = json::object();
    for (auto& [k, v] : w.settings().all()) settings[k] = v;
    out["settings"] = settings;
    // Without this service the dump has no `statics` and no `behaviours` member, as the class
    // names for both come from it.
    if (const StaticFields* s = staticsOf(w)) {
        json statics = json::object();
        for (auto& cls : s->classes()) statics[cls] = staticsToJson(*s, cls);
        out["statics"] = statics;
        // The game's behaviours: the first live instance of each class that lists statics.
        json behaviours = json::object();
        // Classes without a live instance are left out, so a missing member here means that none
        // was found in the scene.
        for (auto& cls : s->classes())
            if (Behaviour* b = firstInstance(w, cls)) behaviours[cls] = fieldsToJson(*b);
        out["behaviours"] = behaviours;
    }
    return out;
}

}  // namespace gf
