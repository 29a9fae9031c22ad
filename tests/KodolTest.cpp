#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/Encoder.h"
#include "store/FragmentTable.h"
#include "store/Kodol.h"

namespace {

std::string Byte(int value) {
    return std::string(1, static_cast<char>(value));
}

// The expansion of a code byte, looked up in the table itself rather than through the decoder's index.
std::string Expansion(int code) {
    auto it = std::find_if(FragmentTable.begin(), FragmentTable.end(),
                           [&](const TFragment& f) { return f.Code == code; });
    return it == FragmentTable.end() ? std::string() : std::string(it->Expansion);
}

struct TDecodeCase {
    const char* Name;
    std::string Stored;
    std::string Text;
};

TEST(DecodeLine, EdgeCases) {
    const TDecodeCase cases[] = {
        {"empty", "", ""},
        {"one plain byte", "x", "x"},
        {"one code byte", Byte(215), Expansion(215)},
        {"two bytes keep their order", "xy", "xy"},
        {"two bytes, codes expanded in place", Byte(0) + "y", Expansion(0) + "y"},
        {"two code bytes", Byte(255) + Byte(12), Expansion(255) + Expansion(12)},
        {"three bytes", "123", "132"},
        {"four bytes", "1234", "2143"},
        {"five bytes", "12345", "21543"},
        {"six bytes", "123456", "321654"},
        {"odd length with codes", "a" + Byte(7) + "b" + Byte(12) + "c",
         Expansion(7) + "a" + "c" + Expansion(12) + "b"},
        {"only code bytes", Byte(215) + Byte(214) + Byte(0) + Byte(1) + Byte(221),
         Expansion(214) + Expansion(215) + Expansion(221) + Expansion(1) + Expansion(0)},
        {"bytes next to the code groups pass", "\x02\xD8\xF9\xFE\x0D", "\xD8\x02\x0D\xFE\xF9"},
    };
    for (const TDecodeCase& c : cases) EXPECT_EQ(DecodeLine(c.Stored), c.Text) << c.Name;
}

// Documents already stored were written with this table, so these stored lines, given as the bytes they
// are, must always read as their text. Together they hold every code byte: an expansion moved to
// another code shows here, although encoder and decoder would still agree with each other.
TEST(DecodeLine, StoredLinesReadAsTheTextTheyWereWrittenFrom) {
    using namespace std::literals;
    const struct {
        std::string_view Stored, Text;
    } lines[] = {
        {"\xE0oh\x0B\xD7\xEFn\xE1\xEF\xF6\xDD\xEDgn\xE6\x0C\xED"
         "bm\xFBy\xDD\xE2z\xFA\xE0"
         "E.tto\xEFlov meN\x09"
         "\xDEsc\xE8k\xEE\xEEjl\xA0\xEBt\xE2\xF8"sv,
         "Egy szegeny ember a tengeren at ment el, hogy megtal\xA0lja a kincset. Nem volt ott."sv},
        {"f\xEF\xEDi\xF8\xE4kka\x0B\xDF\xF3"
         "a\xF3\xFBm\xEA\xEFti\xEEH!\xD6sor \xE6\x0BimmeS ?z\xEC\xF0ik\xEE"
         "\xF2\x82"sv,
         "Ha itt nem ez az \xA0s, akkor miert f\x82l a kis haz? Semmi, te rossz!"sv},
        {":t\xEC\xF5m\xF1"
         "asC\x09"
         "a\xF8)\xE7(\x0B"
         "av\xE9op :\xE3\xF0"
         "cluKgo\xFC"
         "2\xF4"
         "av \xE5S\x09zu\xFF"
         "hu\xFD;tuf\xEEytu\xF7\xDDK "sv,
         "Kulcs le: ponyva, (ez) ma. Csak mi hat: Ken kutya fut; huh tuz. Sat van 2 fog"sv},
        {"\x01\x07\x00mo\xEBtraT\x06\xB3\x01"
         "e\xE2v\x01\x05\x04\x03 \x05\x08"sv,
         "\xB3 Tartalom   ---  -- \xB3 \xB0\xB0\xB0\xB0\xB0 \xB3  vege  \xB3"sv},
    };
    std::set<unsigned char> codes;
    for (const auto& line : lines) {
        EXPECT_EQ(DecodeLine(line.Stored), line.Text);
        for (unsigned char byte : line.Stored)
            if (IsCodeByte(byte)) codes.insert(byte);
    }
    EXPECT_EQ(codes.size(), FragmentTable.size());
}

TEST(DecodeLine, EveryByteAloneDecodesToItselfOrItsExpansion) {
    for (int byte = 0; byte < 256; ++byte) {
        std::string expansion = Expansion(byte);
        EXPECT_EQ(DecodeLine(Byte(byte)), expansion.empty() ? Byte(byte) : expansion) << byte;
    }
}

// The decoded line is a header line exactly when "#" stands at position h = length div 2 (counted from
// 1), or at position 1 in a one-byte line.
TEST(DecodeLine, HashAtPositionHMakesAHeaderLine) {
    for (std::size_t length = 1; length <= 9; ++length) {
        std::size_t headerPosition = std::max<std::size_t>(length / 2, 1) - 1;
        for (std::size_t position = 0; position < length; ++position) {
            std::string stored(length, 'x');
            stored[position] = '#';
            EXPECT_EQ(DecodeLine(stored).starts_with('#'), position == headerPosition)
                << "length " << length << ", # at index " << position;
            EXPECT_EQ(DecodedStartsWith(stored, '#'), position == headerPosition);
        }
    }
}

TEST(ExpandCode, ReplacesEveryOccurrenceFromLeftToRight) {
    struct {
        std::string Line, Expansion;
        char Code;
        std::string Result;
    } const cases[] = {
        {"", "ab", 'x', ""},
        {"abc", "--", 'x', "abc"},
        {"x", "ab", 'x', "ab"},
        {"xyxx", "ab", 'x', "abyabab"},
        {"1x2x3", "---", 'x', "1---2---3"},
        {std::string("a\0b", 3), "  ", '\0', "a  b"},
    };
    for (const auto& c : cases) {
        std::string line = c.Line;
        ExpandCode(line, c.Expansion, c.Code);
        EXPECT_EQ(line, c.Result) << c.Line;
    }
}

// The decoder as 47 separate steps: the half-reversal, then one ExpandCode per step in the fixed order of
// code bytes, 221 twice.
std::string ReferenceDecode(std::string_view stored) {
    std::string line(stored);
    std::reverse(line.begin(), line.begin() + line.size() / 2);
    std::reverse(line.begin() + line.size() / 2, line.end());
    std::vector<int> steps = {215, 214, 221};
    for (int code = 221; code <= 248; ++code) steps.push_back(code);
    for (int code : {250, 251, 252, 253, 255, 12, 11, 9, 8, 7, 6, 5, 4, 3, 1, 0}) steps.push_back(code);
    EXPECT_EQ(steps.size(), 47u);
    for (int code : steps) ExpandCode(line, Expansion(code), static_cast<char>(code));
    return line;
}

// Random code page 852 text that is rich in fragments: table expansions, Hungarian words and single
// bytes that are neither code bytes nor line breaks.
class TTextGenerator {
public:
    std::string Line() {
        std::string line;
        std::size_t pieces = Below(60);
        for (std::size_t i = 0; i < pieces; ++i) line += Piece();
        return line;
    }

    std::string StoredLine() {
        std::string line(Below(120), '\0');
        for (char& c : line) c = static_cast<char>(Below(256));
        return line;
    }

private:
    std::size_t Below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    std::string Piece() {
        static const std::vector<std::string> words = {"a",        "az",       "\x82s",
                                                       "hogy",     "nem",      "egy",
                                                       "k\x94nyv", "szeretet", "l\xA0tt\xA0k",
                                                       "gy\x8Bz",  "\xA2ra",   "f\x81ggv\x82ny",
                                                       "-",        "##",       "#",
                                                       ".",        "\xB3",     "\xB0"};
        switch (Below(4)) {
            case 0:
                return std::string(FragmentTable[Below(FragmentTable.size())].Expansion);
            case 1:
                return words[Below(words.size())] + " ";
            case 2:
                return words[Below(words.size())];
            default:
                return Byte(static_cast<int>(PlainByte()));
        }
    }

    unsigned char PlainByte() {
        for (;;) {
            auto byte = static_cast<unsigned char>(Below(256));
            if (!IsCodeByte(byte) && byte != '\n' && byte != '\r' && byte != 26) return byte;
        }
    }

    std::mt19937 random_{20240521};
};

// Also decoded into the string of the line before, as the line reader reuses it, and cut after any number
// of characters.
TEST(DecodeLine, InvertsEncodeLineAndEqualsTheStepwiseDecoder) {
    TTextGenerator generator;
    std::string reused;
    for (int i = 0; i < 3000; ++i) {
        std::string text = generator.Line();
        std::string stored = EncodeLine(text);
        ASSERT_EQ(DecodeLine(stored), text);
        ASSERT_EQ(DecodeLine(stored), ReferenceDecode(stored)) << text;
        std::string arbitrary = generator.StoredLine();
        std::string decoded = ReferenceDecode(arbitrary);
        ASSERT_EQ(DecodeLine(arbitrary), decoded);
        DecodeLine(arbitrary, reused);
        ASSERT_EQ(reused, decoded);
        std::size_t cut = i % (arbitrary.size() + 1);
        ASSERT_EQ(DecodeLine(arbitrary, cut), decoded.substr(0, cut));
        for (char first : {'#', 'x', decoded.empty() ? '\0' : decoded[0]})
            ASSERT_EQ(DecodedStartsWith(arbitrary, first), decoded.starts_with(first)) << decoded;
    }
}

}  // namespace
