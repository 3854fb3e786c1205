#pragma once
// Every behaviour lists its data fields, under the names the game uses, through one visitor:
// the state dump, scenario expectations and `set` steps all read and write through it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.hpp"

namespace gf {

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void field(std::string_view name, bool& v) = 0;
    virtual void field(std::string_view name, int& v) = 0;
    virtual void field(std::string_view name, float& v) = 0;
    virtual void field(std::string_view name, std::string& v) = 0;
    virtual void field(std::string_view name, Vec2& v) = 0;
    virtual void field(std::string_view name, Vec3& v) = 0;
    virtual void field(std::string_view name, Color& v) = 0;
    virtual void field(std::string_view name, Obj& v) = 0;  // read as the object's name
    virtual void field(std::string_view name, std::vector<Obj>& v) = 0;
    // Lists of sprite or clip names. A visitor that has no use for them may leave this out.
    virtual void field(std::string_view, std::vector<std::string>&) {}
};

}  // namespace gf
