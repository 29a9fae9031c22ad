// The header rule: a line that begins with "#" begins a page, named by what follows the "#" up to the
// first blank, of which the reader keeps the first 8 characters. A plain document begins with a header,
// which is how the reader tells it from an encoded one.
#pragma once

#include <string_view>

#include "store/ShortString.h"

constexpr char HeaderMark = '#';

constexpr bool IsHeader(std::string_view text) {
    return !text.empty() && text[0] == HeaderMark;
}

// The name of a header as written, before the reader keeps the first 8 characters of it.
constexpr std::string_view WrittenPageName(std::string_view header) {
    std::string_view rest = header.substr(1);
    return rest.substr(0, rest.find(' '));
}

// The page name a header line gives, or nothing when the line is no header.
inline bool HeaderName(std::string_view text, TPageName& name) {
    if (!IsHeader(text)) return false;
    name = WrittenPageName(text);
    return true;
}

// Whether a document whose bytes begin so is stored plain; an empty one counts as encoded.
constexpr bool BeginsPlain(std::string_view bytes) {
    return IsHeader(bytes);
}
