#pragma once
// Fields listed through the field visitor, as JSON: numbers, booleans, strings, vectors as
// {"x","y"[,"z"]}, colours as {"r","g","b","a"}, object references as the object's name (null
// when the reference is empty or the object is gone).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/field_visitor.hpp"

namespace gf {

class World;
class Component;
class StaticFields;

// Floats keep six significant digits, so that 0.2 reads 0.2.
nlohmann::json jsonNumber(float v);

nlohmann::json fieldsToJson(Component& c);
// Every static field the class lists, or null when it lists none.
nlohmann::json staticsToJson(const StaticFields& statics, std::string_view className);

// A JSON number as the field types hold it, or nothing when it does not fit (no wrapping, no
// float overflow to infinity).
std::optional<int32_t> asInt32(const nlohmann::json& j);
std::optional<float> asFloat(const nlohmann::json& j);

// Writes one field by its name. Answers false with the reason when the field is not there or the
// value does not fit its type.
bool writeField(World& w, Component& c, std::string_view name, const nlohmann::json& value,
                std::string& why);
bool writeStatic(World& w, const StaticFields& statics, std::string_view className,
                 std::string_view name, const nlohmann::json& value, std::string& why);

}  // namespace gf
