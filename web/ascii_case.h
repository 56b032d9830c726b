#pragma once
// ASCII letter case, the only case the program's text knows: A to Z and a to z, byte by byte,
// wherever the byte stands (the second byte of a two-byte character included). Every other byte
// is its own case.

#include <cstddef>
#include <string_view>

namespace tavolin {

constexpr char lowerAsciiCase(char byte) {
    return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

constexpr char upperAsciiCase(char byte) {
    return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAsciiCase(a[i]) != lowerAsciiCase(b[i])) return false;
    }
    return true;
}

constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace tavolin
