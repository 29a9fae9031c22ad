// The encoding of a source: UTF-8 unless a byte-order mark or the author names another. A source in any
// other encoding is converted to UTF-8 through iconv before it is imported; one that is not UTF-8 and says
// nothing of its encoding is refused, with a guess at what it is, so that nothing is imported from bytes
// taken for characters they are not.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/SourceText.h"
#include "store/TextLook.h"

// An encoding name iconv does not know.
class EUnknownEncoding : public std::invalid_argument {
public:
    explicit EUnknownEncoding(const std::string& name);
};

// Whether iconv converts from the encoding of this name to UTF-8.
bool KnownEncoding(const std::string& name);

struct TSourceAsUtf8 {
    std::string Text;  // the source in UTF-8; empty when it is refused or has an invalid byte
    // A byte invalid in the encoding: line and column count the lines and code points converted before it.
    std::optional<TSourceDiagnostic> Error;
    // Not UTF-8 and no encoding named: what the bytes look like instead (Encoding is not Utf8).
    std::optional<TEncodingGuess> Refused;
};

// A source's bytes in UTF-8. With an encoding named (from), they are converted from it, whatever they
// look like; raises EUnknownEncoding for a name iconv does not know. Without, a byte-order mark of UTF-16
// or UTF-32 names the encoding (a UTF-8 mark is left for ImportSource to drop), and bytes without one
// are taken as they are when GuessEncoding takes them for UTF-8, else refused.
TSourceAsUtf8 SourceAsUtf8(std::string bytes, const std::string& from = {});
