/*
 * Guesses the encoding of some bytes, or that they are no text at all. GuessEncoding tries magic
 * numbers first, then the pattern of zeros UTF-16 leaves, and last a TEncodingLook, which hops
 * from one byte above 127 to the next, setting UTF-8 sequences against foreign bytes and adding up
 * the latter's votes from a table built at compile time. Names and kinds are handed out as views
 * of string literals, so they stay valid after the call. Byte-order marks play no part in the
 * guess; FindByteOrderMark looks for them separately.
 */
#include "store/TextLook.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/CodePage852.h"

namespace {

// Rows are indexed by the enumerator's number, so a new TSourceEncoding needs its row at the same
// place; the empty last row is Binary's.
struct TEncodingNames {
    std::string_view Name;
    std::string_view Option;
};

// In the order of TSourceEncoding.
constexpr TEncodingNames Names[] = {
    {"UTF-8", "utf-8"},
    {"UTF-16LE", "utf-16le"},
    {"UTF-16BE", "utf-16be"},
    {"UTF-32LE", "utf-32le"},
    {"UTF-32BE", "utf-32be"},
    {"code page 852", "cp852"},
    {"Windows-1250", "windows-1250"},
    {"ISO-8859-2", "iso-8859-2"},
    {"", ""},
};

// Marks holding zeros need their length spelled out: taken as a C string, UTF-32LE's would shrink
// to UTF-16LE's and UTF-32BE's to nothing, which every text begins with.
struct TMark {
    std::string_view Bytes;
    TSourceEncoding Encoding;
};

// UTF-32LE's mark begins with UTF-16LE's, so it is looked for first.
constexpr TMark Marks[] = {
    {{"\xFF\xFE\0\0", 4}, TSourceEncoding::Utf32LE},
    {{"\0\0\xFE\xFF", 4}, TSourceEncoding::Utf32BE},
    {"\xFF\xFE", TSourceEncoding::Utf16LE},
    {"\xFE\xFF", TSourceEncoding::Utf16BE},
};

// A hex escape swallows any hex digit after it, which is why "\x7F" and "ELF" are separate
// literals.
struct TMagic {
    std::string_view Bytes;
    std::string_view Kind;
};

// Files an author may pick up by mistake: images, word processors' documents, archives, programs.
constexpr TMagic Magics[] = {
    {"\x89PNG\r\n\x1A\n", "a PNG image"},
    {"\xFF\xD8\xFF", "a JPEG image"},
    {"GIF8", "a GIF image"},
    {"%PDF-", "a PDF document"},
    {"PK\x03\x04", "a ZIP archive (such as a .docx or .odt document)"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "a Microsoft Office document (such as a .doc)"},
    {"\x1F\x8B", "gzip-compressed data"},
    {"\x7F"
     "ELF",
     "a program"},
};

constexpr std::size_t Weighed = 64 << 10;

// Separate bits, so that a byte can carry both votes; their sum, 3, matches neither case in
// TEncodingLook::Read.
enum : unsigned char { VoteCodePage852 = 1, VoteLatin2 = 2 };

constexpr std::u32string_view HungarianLetters = U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ";
// The same letters in Windows-1250 and ISO-8859-2, which agree on them.
constexpr unsigned char Latin2Letters[] = {0xE1, 0xE9, 0xED, 0xF3, 0xF6, 0xF5, 0xFA, 0xFC, 0xFB,
                                           0xC1, 0xC9, 0xCD, 0xD3, 0xD6, 0xD5, 0xDA, 0xDC, 0xDB};
// Compares the counts alone; a mistyped byte would still compile.
static_assert(std::size(Latin2Letters) == HungarianLetters.size());

// For each byte the encodings it votes for (see TEncodingLook).
constexpr std::array<unsigned char, 256> Votes = [] {
    std::array<unsigned char, 256> votes{};
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        char32_t shown = kCodePage852[byte];
        bool boxOrShade = shown >= 0x2500 && shown < 0x25A0;
        if (boxOrShade || HungarianLetters.find(shown) != std::u32string_view::npos)
            votes[byte] |= VoteCodePage852;
    }
    // Adds to the vote already there: 0xC9 is É here but a box corner in code page 852, so it ends
    // with both.
    for (unsigned char byte : Latin2Letters) votes[byte] |= VoteLatin2;
    return votes;
}();

// The first byte from at on that is above 127, or the end; runs of ASCII are passed eight bytes at a time.
std::size_t NextHighByte(std::string_view text, std::size_t at) {
    for (std::uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
        // Copying avoids an unaligned read. The mask finds a high byte anywhere in the word, and
        // the byte loop below then places it: with the first at 11, word 0-7 is passed, word 8-15
        // stops the loop, and three single steps reach 11.
        std::memcpy(&word, text.data() + at, sizeof word);
        if (word & 0x8080808080808080u) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

// Text of Latin letters in UTF-16 has a zero in one of every two bytes, the high byte of almost every
// character; the other byte is hardly ever zero.
std::optional<TSourceEncoding> Utf16Order(std::string_view sample) {
    std::size_t pairs = sample.size() / 2, even = 0, odd = 0;
    // Without this, an empty sample would meet both conditions below with 0 zeros of 0 pairs and
    // pass for UTF-16LE.
    if (pairs < 2) return std::nullopt;
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        even += sample[2 * pair] == '\0';
        odd += sample[2 * pair + 1] == '\0';
    }
    auto ordered = [pairs](std::size_t zeros, std::size_t other) {
        // Of 100 pairs, at least 50 must have their zero on this side; with 80 there, the other
        // side may have at most 10.
        return 2 * zeros >= pairs && 8 * other <= zeros;
    };
    if (ordered(odd, even)) return TSourceEncoding::Utf16LE;
    if (ordered(even, odd)) return TSourceEncoding::Utf16BE;
    return std::nullopt;
}

bool HoldsBinaryControls(std::string_view sample) {
    std::size_t controls = 0;
    for (unsigned char byte : sample) {
        if (byte == 0) return true;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r' && byte != 26)
            ++controls;
    }
    // In 1600 bytes, 100 such controls still pass for text and 101 do not.
    return 16 * controls > sample.size();
}

}  // namespace

std::string_view EncodingName(TSourceEncoding encoding) {
    return Names[static_cast<int>(encoding)].Name;
}

std::string_view EncodingOption(TSourceEncoding encoding) {
    return Names[static_cast<int>(encoding)].Option;
}

// Counts add up over calls, so one object serves one text. A sequence split between two pieces
// would count as foreign bytes.
void TEncodingLook::Read(std::string_view text, std::size_t line) {
    if (decided()) return;
    auto bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = NextHighByte(text, 0); at < text.size() && !decided();
         at = NextHighByte(text, at)) {
        std::size_t length = Utf8SequenceLength(text.substr(at));
        if (length >= 2) {
            if (sequences_++ == 0) firstUtf8_ = {line, at + 1};
            at += length;
            continue;
        }
        ++foreign_;
        unsigned char byte = bytes[at];
        c1_ = c1_ || byte < 0xA0;
        switch (Votes[byte]) {
            case VoteCodePage852:
                ++codePage852_;
                break;
            case VoteLatin2:
                // The count before this byte tells whether it is the first; without one the
                // position stays {0, 0}.
                if (latin2_++ == 0) firstLatin2_ = {line, at + 1};
                break;
        }
        ++at;
    }
}

TSourceEncoding TEncodingLook::Encoding() const {
    if (foreign_ == 0 || LooksUtf8()) return TSourceEncoding::Utf8;
    // Also covers foreign bytes that cast no deciding vote, 0 against 0.
    if (latin2_ <= codePage852_) return TSourceEncoding::CodePage852;
    return c1_ ? TSourceEncoding::Windows1250 : TSourceEncoding::Iso8859_2;
}

// Text must not be empty, since its first byte is read unchecked.
std::size_t Utf8SequenceLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    // The second byte's range where the lead alone does not rule out what is invalid.
    unsigned char second = byte(1);
    // Rules out E0 80 80 (overlong), ED A0 80 (the surrogate U+D800) and F4 90 80 80 (U+110000).
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

std::string_view FileKindByMagic(std::string_view bytes) {
    for (const TMagic& magic : Magics) {
        if (bytes.starts_with(magic.Bytes)) return magic.Kind;
    }
    return {};
}

bool LooksUtf8(std::string_view text) {
    TEncodingLook look;
    look.Read(text, 1);
    return look.LooksUtf8();
}

TEncodingGuess GuessEncoding(std::string_view bytes) {
    if (std::string_view kind = FileKindByMagic(bytes); !kind.empty()) return {TSourceEncoding::Binary, kind};
    std::string_view sample = bytes.substr(0, Weighed);
    // Must come before the look: "H\0i\0" has no byte above 127 and would pass there for UTF-8.
    if (auto order = Utf16Order(sample)) return {*order, {}};
    TEncodingLook look;
    look.Read(bytes, 1);
    TSourceEncoding encoding = look.Encoding();
    // UTF-8 is exempt because a source may hold NUL and control characters as document bytes.
    if (encoding != TSourceEncoding::Utf8 && HoldsBinaryControls(sample))
        return {TSourceEncoding::Binary, "binary data"};
    return {encoding, {}};
}

std::optional<std::pair<TSourceEncoding, std::size_t>> FindByteOrderMark(std::string_view bytes) {
    for (const TMark& mark : Marks) {
        // The first match wins: FF FE 41 00 fails UTF-32LE's four bytes and gives UTF-16LE with
        // length 2.
        if (bytes.starts_with(mark.Bytes)) return std::pair(mark.Encoding, mark.Bytes.size());
    }
    return std::nullopt;
}
