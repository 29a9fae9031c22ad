#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "store/FragmentTable.h"

namespace {

// The code bytes encoded documents use: a low group of 11 and a high group of 35.
std::set<int> CodeGroups() {
    std::set<int> codes = {0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 214, 215, 250, 251, 252, 253, 255};
    for (int code = 221; code <= 248; ++code) codes.insert(code);
    return codes;
}

// The accented letters of Hungarian in code page 852: á é í ó ö ő ú ü ű, then the capitals.
constexpr std::string_view AccentedLetters =
    "\xA0\x82\xA1\xA2\x94\x8B\xA3\x81\xFB\xB5\x90\xD6\xE0\x99\x8A\xE9\x9A\xEB";

bool IsAccented(char c) {
    return AccentedLetters.find(c) != std::string_view::npos;
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsAccented(c);
}

// Names the kind of fragment an expansion is by its shape; fixed fragments stand for themselves.
std::string KindOf(std::string_view e) {
    if (e.size() == 2 && IsLetter(e[0]) && IsLetter(e[1])) {
        return IsAccented(e[0]) || IsAccented(e[1]) ? "accented letter pair" : "letter pair";
    }
    if (e.size() == 2 && IsLetter(e[0]) && e[1] == ' ') return "letter blank";
    if (e.size() == 2 && e[0] == ' ' && IsLetter(e[1])) return "blank letter";
    if (e.size() == 3 && e[0] == ' ' && IsLetter(e[1]) && e[2] == ' ') return "blank letter blank";
    return std::string(e);
}

TEST(FragmentTable, CodesAreExactlyTheTwoGroups) {
    std::set<int> codes;
    for (const TFragment& fragment : FragmentTable) codes.insert(fragment.Code);
    EXPECT_EQ(codes.size(), FragmentTable.size()) << "a code byte appears twice";
    EXPECT_EQ(codes, CodeGroups());
    for (int lineRuleByte : {2, 10, 13, 26}) EXPECT_FALSE(codes.contains(lineRuleByte)) << lineRuleByte;
}

TEST(FragmentTable, HasTheFragmentKindsInTheirCounts) {
    std::map<std::string, int> counts;
    for (const TFragment& fragment : FragmentTable) ++counts[KindOf(fragment.Expansion)];
    const std::map<std::string, int> expected = {
        {"letter pair", 18},
        {"accented letter pair", 1},
        {"letter blank", 8},
        {"blank letter", 8},
        {"blank letter blank", 1},
        {". ", 1},
        {", ", 1},
        {"--", 1},
        {"---", 1},
        {"\xB3 ", 1},
        {" \xB3", 1},
        {"\xB0\xB0", 1},
        {"\xB0\xB0\xB0", 1},
        {"  ", 1},
        {"   ", 1},
    };
    EXPECT_EQ(counts, expected);
}

TEST(FragmentTable, ExpansionsAreTwoOrThreeBytes) {
    std::map<std::size_t, int> lengths;
    for (const TFragment& fragment : FragmentTable) ++lengths[fragment.Expansion.size()];
    EXPECT_EQ(lengths, (std::map<std::size_t, int>{{2, 42}, {3, 4}}));
}

// A code byte inside an expansion would make the result depend on the order of the decoding steps, and
// a leading "#" would let a decoded fragment start a header line.
TEST(FragmentTable, ExpansionsHoldNoCodeByteAndNoLineBreakAndDoNotBeginWithHash) {
    std::set<int> codes = CodeGroups();
    for (const TFragment& fragment : FragmentTable) {
        SCOPED_TRACE(static_cast<int>(fragment.Code));
        EXPECT_FALSE(fragment.Expansion.starts_with('#'));
        for (char c : fragment.Expansion) {
            EXPECT_FALSE(codes.contains(static_cast<unsigned char>(c)));
            EXPECT_EQ(std::string_view("\n\r\x1A").find(c), std::string_view::npos);
        }
    }
}

TEST(FragmentTable, LookupAgreesWithTheTable) {
    std::set<int> codes = CodeGroups();
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(IsCodeByte(static_cast<unsigned char>(byte)), codes.contains(byte)) << byte;
    }
    for (const TFragment& fragment : FragmentTable) EXPECT_EQ(ExpansionOf[fragment.Code], fragment.Expansion);
}

}  // namespace
