// Strings of at most N one-byte characters: storing a longer text keeps its first N characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace short_string {

// Texts of up to 15 characters, page names among them, are kept in place: a page index of a million
// entries then needs no heap block per name and 16 bytes per entry.
template <std::size_t N>
struct TInline {
    std::array<char, N> Bytes{};
    std::uint8_t Size = 0;

    std::string_view View() const { return {Bytes.data(), Size}; }
    void Assign(std::string_view text) {
        std::copy(text.begin(), text.end(), Bytes.begin());
        Size = static_cast<std::uint8_t>(text.size());
    }
};

struct THeap {
    std::string Text;

    std::string_view View() const { return Text; }
    void Assign(std::string_view text) { Text.assign(text); }
};

}  // namespace short_string

template <std::size_t N>
class ShortString {
public:
    static constexpr std::size_t MaxLength = N;

    ShortString() = default;
    ShortString(std::string_view text) { text_.Assign(text.substr(0, N)); }
    ShortString(const char* text) : ShortString(std::string_view(text)) {}

    std::string str() const { return std::string(text_.View()); }
    operator std::string_view() const { return text_.View(); }
    std::size_t size() const { return text_.View().size(); }
    bool empty() const { return size() == 0; }
    char operator[](std::size_t i) const { return text_.View()[i]; }

    friend bool operator==(const ShortString& a, const ShortString& b) {
        return a.text_.View() == b.text_.View();
    }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.text_.View() == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.text_.View() == b; }

private:
    std::conditional_t<(N < 16), short_string::TInline<N>, short_string::THeap> text_;
};

using TPageName = ShortString<8>;  // page names
using TLine = ShortString<255>;    // page and screen lines
