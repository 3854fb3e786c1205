#pragma once
// The game's own files in its data folder are plain files it made: a link (to anywhere, even to a
// file), a folder, a FIFO or a device under one of their names is refused rather than written
// through, so that nothing outside the data folder is ever changed and no write hangs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gf {

// Why `file` cannot be used, as the end of a sentence ("... is a link to /etc/passwd; ..."), or
// nothing when it is a regular file or does not exist.
std::optional<std::string> unusableEntry(const std::filesystem::path& file);

// Opens `file` for reading and writing without following a link and without blocking on a FIFO,
// creating it (mode 0644) when `create`; answers the descriptor, or -1 with `why` set (a
// non-regular file is closed again and refused).
int openDataFile(const std::filesystem::path& file, bool create, bool append, std::string& why);

// The SQLite URIs that read the store `file` without writing a byte, best first: with no log
// beside it the file holds everything and an immutable reader makes no companion files; a plain
// reader (which may) comes first only when there is a log left to read.
std::vector<std::string> readOnlyStoreUris(const std::filesystem::path& file);

}  // namespace gf
