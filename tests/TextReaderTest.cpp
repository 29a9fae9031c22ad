/*
 * Checks how TTextReader splits bytes into lines and which positions it reports. A table of small
 * documents fixes the line rules. The random tests then use the reader as its own reference: a
 * full pass with ReadLine gives the expected lines, and skipping, cut and partial reads of the
 * same file must agree with it. The reading loops run under RunBounded, because a reader that
 * stops advancing would otherwise hang the test program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

#include "Bounded.h"
#include "Fixture.h"
#include "store/IoError.h"
#include "store/TextReader.h"

namespace {

// A read that never ends fails its test after this; the reads here take well under a second.
constexpr auto ReadBound = std::chrono::seconds(30);

// Positions are byte offsets in the file and count the dropped bytes too: "a\rb\n" gives the line
// "ab" but position 4. The name becomes part of the test's name, so it must be unique and hold
// only letters and digits.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<int> positions;  // TextPos after each line
};

class TextReaderLines : public testing::TestWithParam<LineCase> {};

TEST_P(TextReaderLines, SplitsLinesAndReportsPositions) {
    TTempDir dir;
    const LineCase& c = GetParam();
    WriteFile(dir / "text.dta", c.bytes);
    RunBounded("reading the lines", ReadBound, [&] {
        TTextReader reader(dir / "text.dta");
        std::vector<std::string> lines;
        std::vector<int> positions;
        std::string line;
        // One line more than expected may be read, so a surplus line shows in the comparison,
        // while a reader that never reports the end cannot fill the memory.
        while (!reader.Eof() && lines.size() <= c.lines.size()) {
            reader.ReadLine(line);
            lines.push_back(line);
            positions.push_back(reader.TextPos());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(positions, c.positions);
    });
}

// Ctrl-Z at a line start ends the data; inside a line it cuts the text, and the rest is skipped up
// to the line end. So "ab", Ctrl-Z, "cd\nef" gives "ab" at 6 and "ef" at 8. A second Ctrl-Z in the
// skipped rest stops the position on itself, at 5, and ends the data. The literals are split after
// \x1a because a following b or c would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, TextReaderLines,
                         testing::Values(LineCase{"Empty", "", {}, {}},
                                         LineCase{"LfAndUnterminatedLast", "a\nb", {"a", "b"}, {2, 3}},
                                         LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}, {3, 6}},
                                         LineCase{"LoneCrDropped", "a\rb\n", {"ab"}, {4}},
                                         LineCase{"CrAtEndDropped", "a\r", {"a"}, {2}},
                                         LineCase{"EmptyLinesKept", "a\n\n\r\n", {"a", "", ""}, {2, 3, 5}},
                                         LineCase{"CtrlZAtStartEndsData", "\x1a#X\n", {}, {}},
                                         LineCase{"CtrlZAtLineStartEndsData",
                                                  "a\n\x1a"
                                                  "b\n",
                                                  {"a"},
                                                  {2}},
                                         LineCase{"CtrlZInsideCutsLine",
                                                  "ab\x1a"
                                                  "cd\nef",
                                                  {"ab", "ef"},
                                                  {6, 8}},
                                         LineCase{"SecondCtrlZInSkippedRestEndsData",
                                                  "ab\x1a"
                                                  "cd\x1a"
                                                  "ef\ngh",
                                                  {"ab"},
                                                  {5}},
                                         LineCase{"CrBeforeCtrlZ",
                                                  "a\r\x1a"
                                                  "b\nc",
                                                  {"a", "c"},
                                                  {5, 6}}),
                         [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(TextReader, LongLineReadWholeAcrossBuffers) {
    TTempDir dir;
    RunBounded("reading a line longer than the buffer", ReadBound, [&] {
        std::string big(300000, 'x');
        WriteFile(dir / "text.dta", big + "\r\nnext");
        TTextReader reader(dir / "text.dta");
        std::string line;
        reader.ReadLine(line);
        EXPECT_EQ(line, big);
        // The long line's CR LF must be consumed whole, or this read would give an empty line.
        reader.ReadLine(line);
        EXPECT_EQ(line, "next");
        EXPECT_TRUE(reader.Eof());
    });
}

// Documents of random lines over the bytes that matter to the line rules, with lines longer than the
// reader's buffer: skipping gives exactly the lines, and positions, of a full read that hold the mark.
TEST(TextReader, SkippingLinesWithoutTheMarkKeepsTheOthersAsReadLineGivesThem) {
    TTempDir dir;
    RunBounded("reading and skipping lines", ReadBound, [&] {
        // The fixed seed gives the same documents on each run, so the number in a failure message
        // is enough to find the document again.
        std::mt19937 random(852);
        for (int document = 0; document < 40; ++document) {
            std::string bytes;
            const char alphabet[] = "ab#\r\n\n\n";
            // Ctrl-Z goes into one document in four, and rarely, since one at a line start ends
            // the data for both readers.
            bool withCtrlZ = document % 4 == 0;
            while (bytes.size() < 200000) {
                // The varying length moves the places where the reader's buffer ends within the
                // lines that follow.
                if (random() % 50 == 0) bytes.append(70000 + random() % 5, 'x');
                // The subtraction leaves out the literal's closing zero byte.
                bytes +=
                    withCtrlZ && random() % 2000 == 0 ? CtrlZ : alphabet[random() % (sizeof alphabet - 1)];
            }
            WriteFile(dir / "text.dta", bytes);

            std::vector<std::pair<std::string, std::int64_t>> expected, skipped;
            std::string line;
            TTextReader full(dir / "text.dta");
            while (!full.Eof()) {
                std::int64_t start = full.TextPos();
                full.ReadLine(line);
                // The raw bytes between two positions include what ReadLine drops: the terminator,
                // CRs and whatever follows a Ctrl-Z.
                std::string_view raw = std::string_view(bytes).substr(start, full.TextPos() - start);
                // A line with a Ctrl-Z is expected even without the mark, so skipping must stop
                // there too and leave the cutting to ReadLine.
                if (raw.find_first_of("#\x1a") != std::string_view::npos)
                    expected.emplace_back(line, full.TextPos());
            }
            TTextReader skipping(dir / "text.dta");
            for (;;) {
                skipping.SkipLinesWithout('#');
                // The end is tested after skipping, which may itself consume the last lines; a
                // ReadLine there would add a line the full read never gave.
                if (skipping.Eof()) break;
                skipping.ReadLine(line);
                skipped.emplace_back(line, skipping.TextPos());
            }
            ASSERT_EQ(skipped, expected) << "document " << document;
        }
    });
}

// Lines over the bytes that matter to the line rules, some longer than the reader's buffer.
std::string RandomLines(std::mt19937& random, std::size_t size) {
    std::string bytes;
    // One byte in seven is a Ctrl-Z here, so cut lines are common, and the data may end well
    // before the bytes do.
    const char alphabet[] = "ab#\r\n\n\x1a";
    while (bytes.size() < size) {
        if (random() % 40 == 0) bytes.append(70000 + random() % 5, 'x');
        bytes += alphabet[random() % (sizeof alphabet - 1)];
    }
    return bytes;
}

// Cut and partial reads against whole lines: the bytes kept are those asked for, the length and the
// position after the line are those of the whole line, and parts put together give the whole line.
TEST(TextReader, CutAndPartialReadsGiveTheBytesOfTheWholeLine) {
    TTempDir dir;
    RunBounded("cut and partial reads", ReadBound, [&] {
        std::mt19937 random(19);
        for (int document = 0; document < 6; ++document) {
            WriteFile(dir / "text.dta", RandomLines(random, 300000));
            struct TWhole {
                std::string Text;
                std::int64_t End;
                TLineEnd Terminator;
            };
            std::vector<TWhole> whole;
            TTextReader full(dir / "text.dta");
            std::string line;
            while (!full.Eof()) {
                full.ReadLine(line);
                EXPECT_EQ(full.LastLineLength(), line.size());
                whole.push_back({line, full.TextPos(), full.LastLineEnd()});
            }
            // The pairs keep nothing at all, a short start, a piece from the middle, and nearly
            // the whole of a long line: 70001 from 2 on a line of 70000 bytes keeps 69998. Even a
            // read that keeps nothing must move past the line.
            for (auto [count, from] :
                 {std::pair<std::size_t, std::uint64_t>{0, 0}, {255, 0}, {9, 3}, {70001, 2}}) {
                TTextReader cut(dir / "text.dta");
                for (const TWhole& expected : whole) {
                    cut.ReadLine(line, count, from);
                    // substr throws when the start lies beyond the end, so a line of two bytes
                    // read from 3 is expected to be empty.
                    std::string kept = from < expected.Text.size() ? expected.Text.substr(from, count) : "";
                    ASSERT_EQ(line, kept) << count << " from " << from;
                    EXPECT_EQ(cut.LastLineLength(), expected.Text.size());
                    EXPECT_EQ(cut.TextPos(), expected.End);
                    EXPECT_EQ(cut.LastLineEnd(), expected.Terminator);
                }
                EXPECT_TRUE(cut.Eof());
            }
            // Size 1 splits even the shortest lines, while 100000 takes a single long run in one
            // part.
            for (std::size_t partSize : {1, 7, 65536, 100000}) {
                TTextReader parts(dir / "text.dta");
                std::string part;
                for (const TWhole& expected : whole) {
                    line.clear();
                    // False means that the line goes on and the part is full; true marks the last
                    // part, which still has to be added. With size 7 a line of 16 bytes comes as
                    // 7, 7 and 2. A line that is an exact multiple may end in a full or an empty
                    // part, and the sum below accepts both.
                    while (!parts.ReadLinePart(part, partSize)) {
                        ASSERT_EQ(part.size(), partSize);
                        line += part;
                    }
                    ASSERT_EQ(line + part, expected.Text) << partSize;
                    EXPECT_EQ(parts.TextPos(), expected.End);
                    EXPECT_EQ(parts.LastLineEnd(), expected.Terminator);
                }
                EXPECT_TRUE(parts.Eof());
            }
        }
    });
}

TEST(TextReader, SeekTextStartsReadingAtOffset) {
    TTempDir dir;
    WriteFile(dir / "text.dta", "#A\nbody\n#B\n");
    TTextReader reader(dir / "text.dta");
    std::string line;
    // Two reads first, so the seek goes back over data already read. The target 3 is just past
    // "#A\n", and "body\n" then ends at 8.
    reader.ReadLine(line);
    reader.ReadLine(line);
    reader.SeekText(3);
    EXPECT_EQ(reader.TextPos(), 3);
    reader.ReadLine(line);
    EXPECT_EQ(line, "body");
    EXPECT_EQ(reader.TextPos(), 8);
}

TEST(TextReader, FirstCharIsCtrlZAtEndOfFile) {
    TTempDir dir;
    WriteFile(dir / "text.dta", "");
    EXPECT_EQ(TTextReader(dir / "text.dta").ReadChar(), CtrlZ);
    WriteFile(dir / "text.dta", "#A");
    EXPECT_EQ(TTextReader(dir / "text.dta").ReadChar(), '#');
}

TEST(TextReader, OpenFailuresNameTheirCause) {
    TTempDir dir;
    std::filesystem::create_directory(dir / "folder");
    // A missing exception becomes a text of its own, so it shows as a mismatch in the comparison.
    auto messageOf = [&](const char* name) {
        try {
            TTextReader reader(dir / name);
        } catch (const EInOutError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf("missing"), "File not found");
    // On Linux a folder can be opened for reading and fails only when read, so it needs a check of
    // its own.
    EXPECT_EQ(messageOf("folder"), "File access denied");
}

}  // namespace
