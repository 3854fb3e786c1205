#pragma once
// Names for every piece of state a scenario can read or write:
//   CLASS.FIELD[.PART]            a static of the class, else a field of its first live instance
//   setting.KEY                   a stored setting
//   object.NAME.PROPERTY[.PART]   active, activeInHierarchy, position (world), localPosition,
//                                 localScale, rotation, tag, childCount, children
//   object.NAME.COMPONENT[.FIELD[.PART]]   a component's fields (and "enabled")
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

// The first live behaviour of the class (by its type name), active or not.
Behaviour* findBehaviour(World& w, const std::string& type);

// Everything worth a look at once: world, settings, statics and the game's behaviours.
nlohmann::json stateDump(const PathContext& ctx);

}  // namespace gf
