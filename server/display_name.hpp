#pragma once
// The name a player shows on the board: spaces at the ends go and runs of spaces become one. A
// name with control characters (C0, DEL, C1, and the invisible and bidirectional marks that
// would turn the rows around it) is refused rather than changed behind the player's back, as is
// one over 24 characters, one that is not UTF-8 and one left empty.
#include <optional>
#include <string>
#include <string_view>

namespace gfs {

inline constexpr size_t kNameMaxChars = 24;

// The cleaned name, or nothing with `why` set.
std::optional<std::string> cleanDisplayName(std::string_view raw, std::string& why);

}  // namespace gfs
