#pragma once
// Every behaviour lists its data fields, under the names the game uses, through one visitor:
// the state dump, scenario expectations and `set` steps all read and write through it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.hpp"

namespace gf {

class FieldVisitor;

// A list of plain records (an entry's fields visited one by one), read and written whole.
class RecordList {
  public:
    virtual ~RecordList() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    virtual void entry(size_t i, FieldVisitor& v) = 0;
};

// A vector of T, each entry visited by `visit(T&, FieldVisitor&)`.
template <class T, class Visit>
class RecordsOf final : public RecordList {
  public:
    RecordsOf(std::vector<T>& list, Visit visit) : list_(list), visit_(visit) {}
    size_t size() const override { return list_.size(); }
    void resize(size_t n) override { list_.resize(n); }
    void entry(size_t i, FieldVisitor& v) override { visit_(list_[i], v); }

  private:
    std::vector<T>& list_;
    Visit visit_;
};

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
    // Lists of records. A visitor that has no use for them may leave this out.
    virtual void field(std::string_view, RecordList&) {}
    // An enumeration: `names[k]` names the value k. It reads as its name (as its number when
    // it has none) and takes a name or a whole number. By default it is a plain whole number.
    virtual void enumeration(std::string_view name, int32_t& v, std::span<const char* const>) {
        field(name, v);
    }

    // An enumeration of any enum type with 32-bit values.
    template <class E>
    void enumField(std::string_view name, E& v, std::span<const char* const> names) {
        static_assert(sizeof(E) == sizeof(int32_t));
        int32_t raw = static_cast<int32_t>(v);
        enumeration(name, raw, names);
        v = static_cast<E>(raw);
    }
};

}  // namespace gf
