#pragma once
// How behaviours reach one another: singletons and scene references are handles, and a use of
// one that is missing writes one error line naming the use and does nothing else.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.hpp"

namespace glassfall {

// The live component behind the handle, or nullptr after one error line naming the use.
template <class T>
T* live(const gf::Ref<T>& r, gf::World& w, std::string_view use) {
    if (T* t = r.get()) return t;
    w.log().error(std::string(use) + ": " + T::kTypeName + " is missing");
    return nullptr;
}

// The component of type T on an object, or an empty handle.
template <class T>
gf::Ref<T> refOn(gf::Obj o) {
    T* t = o.find<T>();
    return t ? t->template ref<T>() : gf::Ref<T>();
}

// A component reference reads and writes as the name of its object.
template <class T>
void visitRef(gf::FieldVisitor& v, std::string_view name, gf::Ref<T>& r) {
    gf::Obj o = r.object();
    v.field(name, o);
    if (!(o == r.object())) r = refOn<T>(o);
}

template <class T>
void visitRefs(gf::FieldVisitor& v, std::string_view name, std::vector<gf::Ref<T>>& refs) {
    std::vector<gf::Obj> objs;
    for (auto& r : refs) objs.push_back(r.object());
    v.field(name, objs);
    if (objs.size() != refs.size()) refs.resize(objs.size());
    for (size_t i = 0; i < objs.size(); ++i)
        if (!(objs[i] == refs[i].object())) refs[i] = refOn<T>(objs[i]);
}

}  // namespace glassfall
