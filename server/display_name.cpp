/*
 * Turns the raw bytes of a name into the form that is shown, or into a reason for refusing it. The
 * text is decoded one character at a time, and each character is refused, held back as a space or
 * copied. Length is counted in code points, not bytes.
 */
#include "server/display_name.hpp"

#include <cstdint>

namespace gfs {
namespace {

// Decodes one UTF-8 character at `at`; false for a malformed or overlong sequence.
bool nextCodepoint(std::string_view s, size_t& at, uint32_t& cp, size_t& len) {
    const auto b = [&](size_t i) { return uint8_t(s[i]); };
    const uint8_t c = b(at);
    if (c < 0x80) {
        cp = c;
        len = 1;
    } else if ((c & 0xe0) == 0xc0) {
        cp = c & 0x1f;
        len = 2;
    } else if ((c & 0xf0) == 0xe0) {
        cp = c & 0x0f;
        len = 3;
    } else if ((c & 0xf8) == 0xf0) {
        cp = c & 0x07;
        len = 4;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text fails before its missing bytes are read.
    if (at + len > s.size()) return false;
    for (size_t i = 1; i < len; ++i) {
        if ((b(at + i) & 0xc0) != 0x80) return false;
        cp = (cp << 6) | (b(at + i) & 0x3f);
    }
    // Smallest code point for each length: C0 80 decodes to 0, under 0x80, so it is overlong.
    // Surrogates are refused too.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    at += len;
    return true;
}

// U+200D, the joiner inside many emoji, falls in these ranges. U+00A0 does not, as it counts as a
// space.
bool controlCharacter(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || (cp >= 0x200b && cp <= 0x200f) ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xfeff;
}

}  // namespace

std::optional<std::string> cleanDisplayName(std::string_view raw, std::string& why) {
    const std::string tooLong =
        "the name is too long: at most " + std::to_string(kNameMaxChars) + " characters";
    // 160 bytes: 24 characters of four bytes take 96, and 64 are left for spaces that will
    // collapse.
    if (raw.size() > 4 * kNameMaxChars + 64) {
        why = tooLong;
        return std::nullopt;
    }
    std::string out;
    size_t chars = 0;
    bool pendingSpace = false;
    for (size_t at = 0; at < raw.size();) {
        const size_t from = at;
        uint32_t cp = 0;
        size_t len = 0;
        if (!nextCodepoint(raw, at, cp, len)) {
            why = "the name is not UTF-8 text";
            return std::nullopt;
        }
        if (controlCharacter(cp)) {
            why = "the name holds control characters; use letters, digits, marks and spaces";
            return std::nullopt;
        }
        // A space is only remembered until another character follows, so leading and trailing ones
        // are never written.
        if (cp == ' ' || cp == 0xa0 || cp == 0x3000) {
            pendingSpace = !out.empty();
            continue;
        }
        // After 23 characters and a space the next one would be the 25th, so it is refused; spaces
        // after the 24th do no harm.
        if (chars + (pendingSpace ? 1 : 0) >= kNameMaxChars) {
            why = tooLong;
            return std::nullopt;
        }
        if (pendingSpace) {
            out += ' ';
            ++chars;
            pendingSpace = false;
        }
        out.append(raw.substr(from, len));
        ++chars;
    }
    if (out.empty()) {
        why = "the name is empty once control characters and spaces are taken out";
        return std::nullopt;
    }
    return out;
}

}  // namespace gfs
