/*
 * Makes random bytes and SHA-256 digests with OpenSSL and writes both as lowercase hex; a failure
 * throws, so a caller never receives a partial result.
 */
#include "server/tokens.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace gfs {
namespace {

std::string hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        // High half first: 0xa7 gives 'a' from 10, then '7'.
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}

}  // namespace

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), int(buf.size())) != 1)
        throw std::runtime_error("no random bytes from OpenSSL");
    return hex(buf.data(), buf.size());
}

std::string sha256Hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    // SHA-256 fills 32 bytes of the buffer, hence 64 characters.
    return hex(md, n);
}

}  // namespace gfs
