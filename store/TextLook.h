// What bytes look like: which encoding their text is in, or what kind of file they are when they are no
// text. The guess import refuses a source by, check warns of a document by and the reader names a file
// that is no document by. Free of Unicode libraries and system calls, so that the browser's build has it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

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

// The length of the UTF-8 sequence of more than one byte that text begins with, or 0: a lead byte with
// as many continuation bytes as it announces, neither overlong nor a surrogate nor beyond U+10FFFF, as
// utf8proc has it.
std::size_t Utf8SequenceLength(std::string_view text);

// What kind of file bytes are by the magic number they begin with ("a PNG image"), or nothing.
std::string_view FileKindByMagic(std::string_view bytes);

// Whether a text looks like UTF-8 as TEncodingLook has it: its multi-byte sequences outnumber its foreign
// bytes (a text of ASCII alone does not).
bool LooksUtf8(std::string_view text);

// What a source's bytes look like, without a byte-order mark: binary data when they begin with the magic
// number of a known file format; UTF-16 when one of each two bytes is mostly zero and the other hardly
// ever (text of Latin letters); else the look of TEncodingLook, where a text that is not UTF-8 but holds
// NUL bytes, or control bytes other than tab, LF, FF, CR and Ctrl-Z in more than one byte of 16, is
// binary data. Only the first 64 KiB are weighed for zeros and control bytes.
TEncodingGuess GuessEncoding(std::string_view bytes);

// The encoding a byte-order mark of UTF-16 or UTF-32 at the start names, and the mark's length.
std::optional<std::pair<TSourceEncoding, std::size_t>> FindByteOrderMark(std::string_view bytes);
