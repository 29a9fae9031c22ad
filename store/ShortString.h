// Strings of at most N one-byte characters: storing a longer text keeps its first N characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t N>
class ShortString {
public:
    static constexpr std::size_t MaxLength = N;

    ShortString() = default;
    ShortString(std::string_view text) : text_(text.substr(0, N)) {}
    ShortString(const char* text) : ShortString(std::string_view(text)) {}

    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    char operator[](std::size_t i) const { return text_[i]; }

    friend bool operator==(const ShortString&, const ShortString&) = default;
    friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.text_ == b; }

private:
    std::string text_;
};

using TPageName = ShortString<8>;  // page names
using TLine = ShortString<255>;    // page and screen lines
