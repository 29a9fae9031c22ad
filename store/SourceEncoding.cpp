/*
 * Settles how a source text is encoded and gives it as UTF-8. SourceAsUtf8 goes first by an
 * encoding the caller names, then by a byte order mark, and converts either through iconv. Failing
 * both it asks GuessEncoding, and a guess is never converted: bytes taken for UTF-8 pass through
 * unchanged, while another guess is returned as a refusal. GuessEncoding tries file signatures,
 * then the pattern of zeros in UTF-16, then the votes TEncodingLook gathers from bytes that form
 * no UTF-8 sequence.
 */
#include "store/SourceEncoding.h"

#include <iconv.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "store/CodePage852.h"
#include "store/IoError.h"

namespace {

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

struct TMark {
    // Marks holding zeros state their length, since a string_view made of a bare literal ends at
    // its first zero: "\0\0\xFE\xFF" would become empty and match every text.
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

// Bounds the sample searched for UTF-16 zeros and control characters; the votes are counted over
// the text itself.
constexpr std::size_t Weighed = 64 << 10;

// Separate bits, as one byte may be a Hungarian letter in both: 0xD6 is Í in code page 852 and Ö
// in ISO-8859-2.
enum : unsigned char { VoteCodePage852 = 1, VoteLatin2 = 2 };

constexpr std::u32string_view HungarianLetters = U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ";
// The same letters in Windows-1250 and ISO-8859-2, which agree on them.
constexpr unsigned char Latin2Letters[] = {0xE1, 0xE9, 0xED, 0xF3, 0xF6, 0xF5, 0xFA, 0xFC, 0xFB,
                                           0xC1, 0xC9, 0xCD, 0xD3, 0xD6, 0xD5, 0xDA, 0xDC, 0xDB};
// Catches a letter left out of one list, which would tilt the votes. The order within the lists
// doesn't matter, as they are used as sets.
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
    for (unsigned char byte : Latin2Letters) votes[byte] |= VoteLatin2;
    return votes;
}();

// The first byte from at on that is above 127, or the end; runs of ASCII are passed eight bytes at a time.
std::size_t NextHighByte(std::string_view text, std::size_t at) {
    // The mask tests the top bit of all eight bytes at once, whatever the machine's byte order;
    // the loop below then finds the exact byte, or finishes a tail shorter than a word. memcpy
    // allows a start at any alignment.
    for (std::uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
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
    // Also keeps out an empty text, for which zero counts would satisfy both conditions of
    // ordered.
    if (pairs < 2) return std::nullopt;
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        even += sample[2 * pair] == '\0';
        odd += sample[2 * pair + 1] == '\0';
    }
    auto ordered = [pairs](std::size_t zeros, std::size_t other) {
        // At least half the pairs have the zero on one side, and the other side has at most an
        // eighth as many. Of 100 pairs, 60 zeros against 7 pass (120 >= 100, 56 <= 60), but 60
        // against 8 do not. A sample of nothing but zeros fits neither order.
        return 2 * zeros >= pairs && 8 * other <= zeros;
    };
    if (ordered(odd, even)) return TSourceEncoding::Utf16LE;
    if (ordered(even, odd)) return TSourceEncoding::Utf16BE;
    return std::nullopt;
}

// One zero byte is enough; other controls must exceed a sixteenth of the sample, so in 64 bytes
// four are tolerated and five are not.
bool HoldsBinaryControls(std::string_view sample) {
    std::size_t controls = 0;
    for (unsigned char byte : sample) {
        if (byte == 0) return true;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r' && byte != 26)
            ++controls;
    }
    return 16 * controls > sample.size();
}

// Owns one iconv descriptor converting to UTF-8. It can't be copied, since two owners would close
// the same descriptor.
class TConverter {
public:
    explicit TConverter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {
        if (handle_ != Closed) return;
        if (errno == EINVAL) throw EUnknownEncoding(from);
        RaiseOsError(errno);
    }
    ~TConverter() {
        if (handle_ != Closed) iconv_close(handle_);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    // Converts bytes into out (UTF-8). On an invalid byte, out holds what came before it and the byte's
    // offset is returned, with whether the input ended inside a character.
    std::optional<std::pair<std::size_t, bool>> Convert(std::string_view bytes, std::string& out) {
        // A first estimate, doubled below whenever iconv runs out of room. The added 16 keeps the
        // size above zero for empty input, so that doubling always makes it grow.
        out.resize(bytes.size() + bytes.size() / 2 + 16);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size(), written = 0;
        // With the input converted, a last call with no input ends any shift state.
        for (bool flushed = false; !flushed;) {
            // Taken afresh each turn, because the resize after E2BIG may have moved the buffer.
            char* to = out.data() + written;
            std::size_t toLeft = out.size() - written;
            bool flushing = inLeft == 0;
            std::size_t done = flushing ? iconv(handle_, nullptr, nullptr, &to, &toLeft)
                                        : iconv(handle_, &in, &inLeft, &to, &toLeft);
            int error = errno;
            // Counted even when the call failed: iconv has by then stored what it converted and
            // moved in past it, so the next turn resumes there.
            written = static_cast<std::size_t>(to - out.data());
            if (done != static_cast<std::size_t>(-1)) {
                flushed = flushing;
                continue;
            }
            if (error == E2BIG) {
                out.resize(2 * out.size());
                continue;
            }
            out.resize(written);
            // EILSEQ is an invalid sequence, EINVAL one cut short by the end of the input; in both
            // cases in is left at its first byte.
            if (error == EILSEQ || error == EINVAL)
                return std::pair(static_cast<std::size_t>(in - bytes.data()), error == EINVAL);
            RaiseOsError(error);
        }
        out.resize(written);
        return std::nullopt;
    }

private:
    static inline const iconv_t Closed = reinterpret_cast<iconv_t>(-1);
    iconv_t handle_;
};

// The place of what follows converted text: its lines counted by LF, its column by code points.
std::pair<std::size_t, std::size_t> PlaceAfter(std::string_view converted) {
    std::size_t line = 1 + static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '\n'));
    std::size_t start = converted.rfind('\n');
    std::string_view last = converted.substr(start == std::string_view::npos ? 0 : start + 1);
    std::size_t column = 1 + static_cast<std::size_t>(std::count_if(
                                 last.begin(), last.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return {line, column};
}

// Bytes of the encoding from, named so in a fault's message, as UTF-8.
TSourceAsUtf8 Converted(std::string_view bytes, const std::string& from, std::string_view name) {
    TSourceAsUtf8 result;
    auto invalid = TConverter(from).Convert(bytes, result.Text);
    if (!invalid) return result;
    auto [line, column] = PlaceAfter(result.Text);
    std::string byte = ByteName(static_cast<unsigned char>(bytes[invalid->first]));
    std::string message = invalid->second ? byte + " begins a character the source ends inside"
                                          : byte + " is not " + std::string(name);
    result.Error = TSourceDiagnostic{line, column, message};
    // The text before the fault served only to find its place; a result with an Error carries no
    // text.
    result.Text.clear();
    return result;
}

}  // namespace

std::string_view EncodingName(TSourceEncoding encoding) {
    return Names[static_cast<int>(encoding)].Name;
}

std::string_view EncodingOption(TSourceEncoding encoding) {
    return Names[static_cast<int>(encoding)].Option;
}

// Adds the bytes above 127 in text to the counts, stopping once decided() holds. The places it
// notes are the line given and a column counted in bytes from 1.
void TEncodingLook::Read(std::string_view text, std::size_t line) {
    if (decided()) return;
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t at = NextHighByte(text, 0); at < text.size() && !decided();
         at = NextHighByte(text, at)) {
        utf8proc_int32_t code;
        utf8proc_ssize_t length =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code);
        // The byte at this place is above 127, so a valid sequence has at least two bytes;
        // utf8proc reports an invalid one as a negative length.
        if (length >= 2) {
            if (sequences_++ == 0) firstUtf8_ = {line, at + 1};
            at += static_cast<std::size_t>(length);
            continue;
        }
        ++foreign_;
        unsigned char byte = bytes[at];
        // Bytes 0x80 to 0x9F are control codes in ISO-8859-2 but mostly printable in Windows-1250,
        // which is how Encoding tells the two apart.
        c1_ = c1_ || byte < 0xA0;
        // A byte with both votes or none matches no case: it counts as foreign but favours neither
        // side.
        switch (Votes[byte]) {
            case VoteCodePage852:
                ++codePage852_;
                break;
            case VoteLatin2:
                if (latin2_++ == 0) firstLatin2_ = {line, at + 1};
                break;
        }
        // Moves on by one byte only, so that a valid sequence starting right after a foreign byte
        // is still recognised.
        ++at;
    }
}

TSourceEncoding TEncodingLook::Encoding() const {
    if (foreign_ == 0 || LooksUtf8()) return TSourceEncoding::Utf8;
    // A tie goes to code page 852, even when no byte voted for either.
    if (latin2_ <= codePage852_) return TSourceEncoding::CodePage852;
    return c1_ ? TSourceEncoding::Windows1250 : TSourceEncoding::Iso8859_2;
}

TEncodingGuess GuessEncoding(std::string_view bytes) {
    for (const TMagic& magic : Magics) {
        if (bytes.starts_with(magic.Bytes)) return {TSourceEncoding::Binary, magic.Kind};
    }
    std::string_view sample = bytes.substr(0, Weighed);
    // Must come before the look: Latin text in UTF-16 is largely ASCII bytes and zeros, which are
    // valid UTF-8 too.
    if (auto order = Utf16Order(sample)) return {*order, {}};
    TEncodingLook look;
    look.Read(bytes, 1);
    TSourceEncoding encoding = look.Encoding();
    // Control characters count against a text only when it isn't taken for UTF-8.
    if (encoding != TSourceEncoding::Utf8 && HoldsBinaryControls(sample))
        return {TSourceEncoding::Binary, "binary data"};
    return {encoding, {}};
}

std::optional<std::pair<TSourceEncoding, std::size_t>> FindByteOrderMark(std::string_view bytes) {
    for (const TMark& mark : Marks) {
        if (bytes.starts_with(mark.Bytes)) return std::pair(mark.Encoding, mark.Bytes.size());
    }
    return std::nullopt;
}

EUnknownEncoding::EUnknownEncoding(const std::string& name)
    : std::invalid_argument("unknown encoding \"" + name + "\" (\"iconv --list\" lists those known)") {}

// Tries to open a converter. Only an unknown name gives false; another failure of iconv_open is
// raised to the caller.
bool KnownEncoding(const std::string& name) {
    try {
        TConverter converter(name);
        return true;
    } catch (const EUnknownEncoding&) {
        return false;
    }
}

TSourceAsUtf8 SourceAsUtf8(std::string bytes, const std::string& from) {
    if (!from.empty()) return Converted(bytes, from, from);
    if (auto mark = FindByteOrderMark(bytes)) {
        // The mark is left out of the conversion, so places in a fault's message are counted from
        // the text after it.
        std::string_view text = std::string_view(bytes).substr(mark->second);
        return Converted(text, std::string(EncodingOption(mark->first)), EncodingName(mark->first));
    }
    TSourceAsUtf8 result;
    TEncodingGuess guess = GuessEncoding(bytes);
    if (guess.Encoding == TSourceEncoding::Utf8) {
        result.Text = std::move(bytes);
    } else {
        result.Refused = guess;
    }
    return result;
}
