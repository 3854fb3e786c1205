#pragma once
// Player ids and secret tokens: random bytes from OpenSSL as hex. The server keeps only a
// token's SHA-256, so a copy of the database signs nobody in.
#include <string>
#include <string_view>

namespace gfs {

std::string randomHex(size_t bytes);  // throws std::runtime_error when no randomness is there
std::string sha256Hex(std::string_view data);

}  // namespace gfs
