#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Fixture.h"
#include "store/Kodol.h"
#include "store/LineText.h"

namespace {

// Stored lines of every length around the point where a line is read twice, over code bytes, plain bytes
// and the bytes the line rules drop or cut at (a lone CR, Ctrl-Z), with a header among them.
std::vector<std::string> StoredLines() {
    std::mt19937 random(255);
    const char alphabet[] = "ab #\xd6\xd7\x01\x0c\xff\r";
    std::vector<std::string> lines{"", "#", "x#START",
                                   std::string(5000, '\xd6') + "#HEADER" + std::string(5000, 'y')};
    for (std::size_t length : {1, 2, 255, 256, 511, 512, 513, 4095, 4096, 4097, 9000, 70001, 200000}) {
        std::string line;
        for (std::size_t i = 0; i < length; ++i) line += alphabet[random() % (sizeof alphabet - 1)];
        lines.push_back(line);
    }
    lines.push_back(std::string(100000, 'z') + "\x1a" + std::string(100000, '\xd7'));
    return lines;
}

// The text kept of each line is the first characters of the line read and decoded whole, and the length
// is that of the whole text, for every cut and for plain and encoded documents alike.
TEST(LineText, KeepsTheFirstCharactersOfTheWholeText) {
    TTempDir dir;
    std::vector<std::string> lines = StoredLines();
    std::string document;
    for (const std::string& line : lines) document += line + "\n";
    WriteFile(dir / "text.dta", document);
    for (bool encoded : {false, true}) {
        TTextReader whole(dir / "text.dta");
        std::vector<std::string> texts;
        std::string text;
        while (!whole.Eof()) {
            whole.ReadLine(text);
            texts.push_back(encoded ? DecodeLine(text) : text);
        }
        for (std::size_t maxLength : {std::size_t{9}, std::size_t{255}, std::size_t{5000}, WholeLine}) {
            TTextReader reader(dir / "text.dta");
            for (const std::string& expected : texts) {
                std::uint64_t length = ReadLineText(reader, encoded, text, maxLength);
                ASSERT_EQ(text, expected.substr(0, maxLength)) << encoded << " " << maxLength;
                EXPECT_EQ(length, expected.size());
            }
            EXPECT_TRUE(reader.Eof());
        }
    }
}

}  // namespace
