#pragma once
// Names for every piece of state a scenario can read or write:
//   CLASS.FIELD[.PART]            a static of the class, else a field of its first live instance
//   setting.KEY                   a stored setting
//   object.NAME.PROPERTY[.PART]   active, activeInHierarchy, position (world), localPosition,
//                                 localScale, rotation, tag, childCount, children
//   object.NAME.COMPONENT[.FIELD[.PART]]   a component's fields (and "enabled")
//   A reference field, `children.N` or `parent` followed by more parts leads to that object:
//   ball_instatiate_upper.cloneball.position, clampTheBall.starperent.children.0.localScale
//   world.time|frame|timeScale|quit|scene|targetFrameRate|objects
//   sound.CLIP.heard|played       plays of a clip, heard (not muted) or all
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/recording_audio.hpp"
#include "platform/core/world.hpp"

namespace gf {

struct PathContext {
    World& world;
    const RecordingAudio* audio = nullptr;
};

// The value, or nothing with the reason.
std::optional<nlohmann::json> readPath(const PathContext& ctx, const std::string& path,
                                       std::string& why);
bool writePath(const PathContext& ctx, const std::string& path, const nlohmann::json& value,
               std::string& why);

// The object that a name or a path to a reference leads to: NAME, CLASS.FIELD[.N],
// object.NAME.COMPONENT.FIELD[.N], object.NAME.children.N, object.NAME.parent.
std::optional<Obj> resolveObject(const PathContext& ctx, const std::string& nameOrPath,
                                 std::string& why);

// The first live behaviour of the class (by its type name), active or not.
Behaviour* findBehaviour(World& w, const std::string& type);

// Everything worth a look at once: world, settings, statics and the game's behaviours.
nlohmann::json stateDump(const PathContext& ctx);

}  // namespace gf
