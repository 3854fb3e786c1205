/*
 * Turns a component's or a class's static fields into JSON and writes single fields back from
 * JSON, by walking both through a field visitor. Reading uses a JsonReader that collects what it
 * is shown into one object. Writing uses a JsonWriter made for one name and one value: the walk
 * offers it each listed field, it acts on the one whose name matches, and afterwards its found and
 * why members tell the caller how that went. Number conversions are shared, so a value that does
 * not fit is refused instead of wrapped.
 */
#include "platform/headless/field_json.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/static_fields.hpp"
#include "platform/core/world.hpp"

namespace gf {

using nlohmann::json;

// The float is printed with six digits and parsed again as a double, because widening it directly
// would show its rounding: 0.2f would read 0.200000003. Larger values lose digits the same way, so
// 1234567 reads 1234570. Infinities and NaN have no JSON form and become null.
json jsonNumber(float v) {
    if (!std::isfinite(v)) return json(nullptr);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", double(v));
    return json(std::strtod(buf, nullptr));
}

// Unsigned values are tested first and as uint64_t, since a huge one read as int64_t could turn
// negative and pass the range test. 3000000000 gives nothing, and so does 1.0, which is a number
// but not an integer.
std::optional<int32_t> asInt32(const json& j) {
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > uint64_t(INT32_MAX)) return std::nullopt;
        return int32_t(j.get<uint64_t>());
    }
    if (!j.is_number_integer()) return std::nullopt;
    const int64_t v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return int32_t(v);
}

// Takes whole numbers as well as fractions. The range is tested on the double, before the cast,
// since casting a double beyond a float's range is undefined.
std::optional<float> asFloat(const json& j) {
    if (!j.is_number()) return std::nullopt;
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return std::nullopt;
    return float(v);
}

namespace {

json objName(const Obj& o) {
    GameObject* g = o.get();
    return g ? json(g->name) : json(nullptr);
}

// Builds one JSON object keyed by field name. The braced pairs for vectors and colours become
// nested objects, because the library reads a list of pairs that each start with a string as an
// object.
class JsonReader final : public FieldVisitor {
  public:
    json out = json::object();
    void field(std::string_view n, bool& v) override { out[std::string(n)] = v; }
    void field(std::string_view n, int& v) override { out[std::string(n)] = v; }
    void field(std::string_view n, float& v) override { out[std::string(n)] = jsonNumber(v); }
    void field(std::string_view n, std::string& v) override { out[std::string(n)] = v; }
    void field(std::string_view n, Vec2& v) override {
        out[std::string(n)] = {{"x", jsonNumber(v.x)}, {"y", jsonNumber(v.y)}};
    }
    void field(std::string_view n, Vec3& v) override {
        out[std::string(n)] = {
            {"x", jsonNumber(v.x)}, {"y", jsonNumber(v.y)}, {"z", jsonNumber(v.z)}};
    }
    void field(std::string_view n, Color& v) override {
        out[std::string(n)] = {{"r", jsonNumber(v.r)},
                               {"g", jsonNumber(v.g)},
                               {"b", jsonNumber(v.b)},
                               {"a", jsonNumber(v.a)}};
    }
    void field(std::string_view n, Obj& v) override { out[std::string(n)] = objName(v); }
    void field(std::string_view n, std::vector<Obj>& v) override {
        json a = json::array();
        for (auto& o : v) a.push_back(objName(o));
        out[std::string(n)] = a;
    }
    void field(std::string_view n, std::vector<std::string>& v) override {
        out[std::string(n)] = v;
    }
    void field(std::string_view n, RecordList& list) override {
        json a = json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            // Each entry gets its own reader, so its fields land in an object of their own and
            // nested lists work by recursion.
            JsonReader entry;
            list.entry(i, entry);
            a.push_back(entry.out);
        }
        out[std::string(n)] = a;
    }
    void enumeration(std::string_view n, int32_t& v, std::span<const char* const> names) override {
        // A value outside the names is given as its number, so nothing is lost: with three names,
        // 1 reads as the second name and 7 reads as 7.
        if (v >= 0 && size_t(v) < names.size())
            out[std::string(n)] = names[size_t(v)];
        else
            out[std::string(n)] = v;
    }
};

// Serves one write only. It keeps a view of the name and a reference to the value, so both must
// outlive it. Each overload tests the name before the type, so fields passed on the way raise no
// complaint.
class JsonWriter final : public FieldVisitor {
  public:
    JsonWriter(World& w, std::string_view name, const json& value)
        : world_(w), name_(name), value_(value) {}
    bool found = false;
    std::string why;

    void field(std::string_view n, bool& v) override {
        if (match(n) && need(value_.is_boolean(), "true or false")) v = value_.get<bool>();
    }
    void field(std::string_view n, int& v) override {
        if (!match(n)) return;
        auto i = asInt32(value_);
        // Picks the message by what went wrong: 3000000000 is whole but too large and is told the
        // range, while 1.5 or a text is told that a whole number is needed.
        if (need(i.has_value(), value_.is_number_integer()
                                    ? "a whole number from -2147483648 to 2147483647"
                                    : "a whole number"))
            v = *i;
    }
    void field(std::string_view n, float& v) override {
        if (!match(n)) return;
        auto f = asFloat(value_);
        if (need(f.has_value(), "a number within a float's range")) v = *f;
    }
    void field(std::string_view n, std::string& v) override {
        if (match(n) && need(value_.is_string(), "a text")) v = value_.get<std::string>();
    }
    void field(std::string_view n, Vec2& v) override {
        if (match(n)) readFloats(value_, {{"x", &v.x}, {"y", &v.y}});
    }
    void field(std::string_view n, Vec3& v) override {
        if (match(n)) readFloats(value_, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
    }
    void field(std::string_view n, Color& v) override {
        if (match(n)) readFloats(value_, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}});
    }
    void field(std::string_view n, Obj& v) override {
        if (match(n)) v = object(value_);
    }
    void field(std::string_view n, std::vector<Obj>& v) override {
        if (!match(n) || !need(value_.is_array(), "a list of object names")) return;
        std::vector<Obj> out;
        for (auto& e : value_) out.push_back(object(e));
        // The names are gathered aside and assigned only if each one resolved, so one unknown name
        // leaves the old list as it was.
        if (why.empty()) v = out;
    }
    void field(std::string_view n, std::vector<std::string>& v) override {
        if (!match(n) || !need(value_.is_array(), "a list of texts")) return;
        std::vector<std::string> out;
        for (auto& e : value_)
            if (need(e.is_string(), "a list of texts")) out.push_back(e.get<std::string>());
        if (why.empty()) v = out;
    }
    // Each entry is an object of the entry's fields, written whole: fields it leaves out take
    // their defaults. (A part of one entry is written as `LIST.N.FIELD`.)
    void field(std::string_view n, RecordList& list) override {
        if (!match(n) || !need(value_.is_array(), "a list of objects, one for each entry")) return;
        // The entries' types are checked before the list is emptied, so a wrong one is refused
        // with the old entries still in place.
        for (auto& e : value_)
            if (!need(e.is_object(), "a list of objects, one for each entry")) return;
        list.resize(0);
        list.resize(value_.size());
        for (size_t i = 0; i < value_.size() && why.empty(); ++i)
            for (auto& [key, part] : value_[i].items()) {
                // A writer stops matching after its first hit, so each key needs a fresh one, and
                // each key walks the entry's fields again.
                JsonWriter one(world_, key, part);
                list.entry(i, one);
                if (!one.found)
                    why = "an entry of '" + std::string(name_) + "' has no field '" + key + "'";
                else if (!one.why.empty())
                    why = one.why;
                if (!why.empty()) break;
            }
    }
    // Takes a name, or a number that has no name. With three names, 5 and -1 are stored as they
    // are, while 1 is refused in favour of its name.
    void enumeration(std::string_view n, int32_t& v, std::span<const char* const> names) override {
        if (!match(n)) return;
        if (value_.is_string()) {
            for (size_t k = 0; k < names.size(); ++k)
                if (value_.get<std::string>() == names[k]) {
                    v = int32_t(k);
                    return;
                }
        } else if (auto i = asInt32(value_); i && (*i < 0 || size_t(*i) >= names.size())) {
            // A value without a name is written as its number (and reads back as one).
            v = *i;
            return;
        }
        std::string all;
        for (const char* name : names) all += std::string(all.empty() ? "" : ", ") + name;
        need(false, ("one of " + all + " (a value beyond them as a whole number)").c_str());
    }

  private:
    // Latches on the first field of that name; a later one with the same name is passed over.
    bool match(std::string_view n) {
        if (n != name_ || found) return false;
        found = true;
        return true;
    }
// GCC 12 at -O2 and above reports a bogus -Wrestrict inside std::string's operator+ here (GCC bug
// 105329); only that warning is silenced, only here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    // Keeps the first reason and returns the test's result, so callers can chain it or leave
    // early.
    bool need(bool ok, const char* what) {
        if (!ok && why.empty()) why = "'" + std::string(name_) + "' takes " + what;
        return ok;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // Parts the object leaves out keep their values: {"y": 2} written to (1, 5, 0) gives (1, 2,
    // 0).
    void readFloats(const json& j, std::initializer_list<std::pair<const char*, float*>> parts) {
        if (!need(j.is_object(), "an object of numbers")) return;
        for (auto [key, dst] : parts)
            if (j.contains(key)) {
                auto f = asFloat(j[key]);
                if (!need(f.has_value(), "numbers within a float's range")) return;
                *dst = *f;
            }
    }
    // Null clears the reference without an error. A failed lookup also answers an empty handle, so
    // the reason in why is what tells the two apart. Where several live objects share the name,
    // the first is taken.
    Obj object(const json& j) {
        if (j.is_null()) return {};
        if (!need(j.is_string(), "an object name or null")) return {};
        Obj o = world_.find(j.get<std::string>());
        if (!o) need(false, "the name of a live object");
        return o;
    }
    World& world_;
    std::string_view name_;
    const json& value_;
};

void addEnabled(Component& c, json& out) {
    // A field the component itself lists under this name keeps its place.
    if (!out.contains("enabled")) out["enabled"] = c.enabled();
}

}  // namespace

json fieldsToJson(Component& c) {
    JsonReader r;
    c.visitFields(r);
    addEnabled(c, r.out);
    return r.out;
}

json staticsToJson(const StaticFields& statics, std::string_view className) {
    JsonReader r;
    if (!statics.visit(className, r)) return json(nullptr);
    return r.out;
}

bool writeField(World& w, Component& c, std::string_view name, const json& value,
                std::string& why) {
    // The enable flag goes through its setter and is settled before any visitor runs.
    if (name == "enabled") {
        if (!value.is_boolean()) {
            why = "'enabled' takes true or false";
            return false;
        }
        c.setEnabled(value.get<bool>());
        return true;
    }
    JsonWriter wr(w, name, value);
    c.visitFields(wr);
    // On success why is left untouched, so callers must go by the returned bool.
    if (!wr.found) why = std::string(c.typeName()) + " has no field '" + std::string(name) + "'";
    if (!wr.why.empty()) why = wr.why;
    return wr.found && wr.why.empty();
}

bool writeStatic(World& w, const StaticFields& statics, std::string_view className,
                 std::string_view name, const json& value, std::string& why) {
    JsonWriter wr(w, name, value);
    // The result of the visit is not needed: if no field was offered, found stays false and the
    // message below covers it.
    statics.visit(className, wr);
    if (!wr.found) why = std::string(className) + " has no static '" + std::string(name) + "'";
    if (!wr.why.empty()) why = wr.why;
    return wr.found && wr.why.empty();
}

}  // namespace gf
