// The encoding of a source: UTF-8 unless a byte-order mark or the author names another. A source in any
// other encoding is converted to UTF-8 through iconv before it is imported; one that is not UTF-8 and says
// nothing of its encoding is refused, with a guess at what it is, so that nothing is imported from bytes
// taken for characters they are not.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "store/SourceText.h"

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

enum class TSourceEncoding {
    Utf8,
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    CodePage852,
    Windows1250,
    Iso8859_2,
    Binary,  // no text at all
};

// How messages name an encoding ("Windows-1250"), and the name iconv and "import --from" know it by
// ("windows-1250"); Binary has neither.
std::string_view EncodingName(TSourceEncoding encoding);
std::string_view EncodingOption(TSourceEncoding encoding);

// What bytes look like, and for binary data, what kind ("a PNG image").
struct TEncodingGuess {
    TSourceEncoding Encoding = TSourceEncoding::Utf8;
    std::string_view Kind;

    friend bool operator==(const TEncodingGuess&, const TEncodingGuess&) = default;
};

// What the bytes above 127 of a text say of its encoding. A byte that begins no UTF-8 sequence is foreign;
// foreign bytes vote for the single-byte encodings they make sense in: a Hungarian letter at its place in
// code page 852 (0xA0 á, 0x82 é, 0x8B ő, ...) or a box-drawing or shading character of code page 852 for
// code page 852, a Hungarian letter at its place in Windows-1250 and ISO-8859-2 (0xE1 á, 0xE9 é, 0xF5 ő,
// ..., the same in both) for those two. A byte both count for (0xFB is ű in all three) decides nothing;
// a tie goes to code page 852, the reader's own. Windows-1250 puts quotes, dashes and letters at
// 0x80-0x9F, where ISO-8859-2 has only control characters, so a text of the latter two with such a byte
// is Windows-1250. The first few thousand bytes above 127 decide, so that a large document is not read
// for this to its end.
class TEncodingLook {
public:
    // Reads the next piece of the text (a line); line (from 1) places its bytes.
    void Read(std::string_view text, std::size_t line);

    // Mostly valid UTF-8: its multi-byte sequences outnumber the foreign bytes.
    bool LooksUtf8() const { return sequences_ > foreign_; }
    // UTF-8 when there is no foreign byte or LooksUtf8, else the single-byte encoding the votes choose.
    TSourceEncoding Encoding() const;

    // Line and column (from 1, bytes of the piece) of the first UTF-8 sequence, and of the first byte
    // that votes for Windows-1250 and ISO-8859-2 alone.
    std::pair<std::size_t, std::size_t> FirstUtf8() const { return firstUtf8_; }
    std::pair<std::size_t, std::size_t> FirstLatin2() const { return firstLatin2_; }

private:
    static constexpr std::size_t Enough = 4096;
    bool decided() const { return sequences_ + foreign_ >= Enough; }

    std::size_t sequences_ = 0;
    std::size_t foreign_ = 0;
    std::size_t codePage852_ = 0;  // votes
    std::size_t latin2_ = 0;
    bool c1_ = false;  // a foreign byte 0x80-0x9F
    std::pair<std::size_t, std::size_t> firstUtf8_;
    std::pair<std::size_t, std::size_t> firstLatin2_;
};

// What a source's bytes look like, without a byte-order mark: binary data when they begin with the magic
// number of a known file format; UTF-16 when one of each two bytes is mostly zero and the other hardly
// ever (text of Latin letters); else the look of TEncodingLook, where a text that is not UTF-8 but holds
// NUL bytes, or control bytes other than tab, LF, FF, CR and Ctrl-Z in more than one byte of 16, is
// binary data. Only the first 64 KiB are weighed for zeros and control bytes.
TEncodingGuess GuessEncoding(std::string_view bytes);

// The encoding a byte-order mark of UTF-16 or UTF-32 at the start names, and the mark's length.
std::optional<std::pair<TSourceEncoding, std::size_t>> FindByteOrderMark(std::string_view bytes);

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
