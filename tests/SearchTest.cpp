// The whole-document search: what it finds in what the reader shows, its letter tables against Unicode's,
// and the fast scan of plain documents against a reading of every line.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/Encoder.h"
#include "store/Utf8.h"
#include "tools/Search.h"

namespace {

namespace fs = std::filesystem;

// Document text written in UTF-8 for its letters, its control bytes (line ends, Ctrl-Z) as they are.
std::string Cp852(std::string_view utf8) {
    std::string bytes;
    std::size_t text = 0;
    for (std::size_t i = 0; i <= utf8.size(); ++i) {
        if (i < utf8.size() && static_cast<unsigned char>(utf8[i]) >= ' ') continue;
        bytes += CodePage852FromUtf8(utf8.substr(text, i - text));
        if (i < utf8.size()) bytes += utf8[i];
        text = i + 1;
    }
    return bytes;
}

class TDocumentFile {
public:
    explicit TDocumentFile(const std::string& bytes) {
        std::string pattern = (fs::temp_directory_path() / "folianta-search-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        ::close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TDocumentFile() { fs::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

// The hits as "PAGE:LINE: text" in UTF-8, each match in brackets.
std::string Found(const std::string& path, const TSearchPattern& pattern, TSearchPath how) {
    std::string out;
    std::size_t count = SearchDocument(
        path, pattern,
        [&](const TSearchHit& hit) {
            out += ShownUtf8(hit.Page) + ":" + std::to_string(hit.Line) + ": ";
            std::size_t at = 0;
            for (const TSpan& span : hit.Spans) {
                out += ShownUtf8(hit.Shown.substr(at, span.Begin - at)) + "[" +
                       ShownUtf8(hit.Shown.substr(span.Begin, span.End - span.Begin)) + "]";
                at = span.End;
            }
            out += ShownUtf8(hit.Shown.substr(at)) + "\n";
        },
        how);
    EXPECT_EQ(count, static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')));
    return out;
}

struct TSearchCase {
    const char* Name;
    std::string Document;  // UTF-8 letters, control bytes as they are
    const char* Pattern;
    TSearchOptions Options;
    std::string Expected;
};

constexpr TSearchOptions Default{};
constexpr TSearchOptions Exact{.CaseSensitive = true};
constexpr TSearchOptions Accents{.FoldAccents = true};
constexpr TSearchOptions ExactAccents{.CaseSensitive = true, .FoldAccents = true};

const std::string Spaces76(76, ' ');

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

const TSearchCase SearchCases[] = {
    {"Hungarian capitals fold", "#P\nÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP\n", "árvíztűrő tükörfúrógép", Default,
     "P:1: [ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP]\n"},
    {"small letters find capitals", "#P\nőszi Ősz\n", "ŐSZ", Default, "P:1: [ősz]i [Ősz]\n"},
    {"case-sensitive", "#P\nőszi Ősz\n", "Ősz", Exact, "P:1: őszi [Ősz]\n"},
    {"accents count by default", "#P\nszőlő és szolo\n", "szolo", Default, "P:1: szőlő és [szolo]\n"},
    {"accents folded", "#P\nszőlő SZÖLŐ szoló\n", "szolo", Accents, "P:1: [szőlő] [SZÖLŐ] [szoló]\n"},
    {"accents folded, case kept", "#P\nSzőlő szőlő\n", "Szolo", ExactAccents, "P:1: [Szőlő] szőlő\n"},
    {"accented pattern, accents folded", "#P\nkutya kútya\n", "kúty", Accents, "P:1: [kuty]a [kúty]a\n"},
    {"colour code inside a word", "#P\nkö^Dtet kö{Atet\n", "kötet", Default, "P:1: [kötet] [kötet]\n"},
    {"hidden span inside a word", "#P\nkö\\rejtett}tet\n", "kötet", Default, "P:1: [kötet]\n"},
    {"link label found, target not", "#P\n{A kötet\\KOTET} vége\n", "kötet vége", Default,
     "P:1: A [kötet vége]\n"},
    {"hidden target", "#P\n{A kötet\\KOTET} vége\n", "kotet", Default, ""},
    {"shown code characters", "#P\na^^b ^\n", "ab ^", Default, "P:1: [ab ^]\n"},
    {"lone CR dropped", "#P\nkö\rtet\r\n", "kötet", Default, "P:1: [kötet]\n"},
    {"Ctrl-Z cuts the line", "#P\nkö\x1Atet\nkötet\n", "kötet", Default, "P:2: [kötet]\n"},
    {"Ctrl-Z ends the data", "#P\nkötet\n\x1Akötet\n", "kötet", Default, "P:1: [kötet]\n"},
    {"ends at column 80", "#P\n" + Spaces76 + "szél\n", "szél", Default, "P:1: " + Spaces76 + "[szél]\n"},
    {"past column 80: not shown", "#P\n" + Spaces76 + "szélen\n", "széle", Default, ""},
    {"past the 255 cut: hidden", "#P\n\\" + std::string(260, 'x') + "}kötet\n", "kötet", Default, ""},
    // The fast path counts the line feeds of each lane in a byte: lines of 32 bytes put 300 in one lane.
    {"line numbers after many lines of one length",
     "#P\n" + Repeated(std::string(31, 'x') + "\n", 300) + "kötet\n", "kötet", Default, "P:301: [kötet]\n"},
    {"headers and lines before them", "#KÖTET\nelső\n#B cím\n\nkötet\n", "kötet", Default, "B:2: [kötet]\n"},
    {"both pages of one name", "#A\nx\n#A\ny x\n", "x", Default, "A:1: [x]\nA:1: y [x]\n"},
    {"several matches, not overlapping", "#P\naaaaa\n", "aa", Default, "P:1: [aa][aa]a\n"},
    {"nothing found", "#P\nkötet\n", "könyv", Default, ""},
    // A pattern is read as import reads a source: decomposed letters, as macOS writes them, are composed.
    {"decomposed pattern", "#P\nkötet KÖTET\n", "ko\u0308tet", Default, "P:1: [kötet] [KÖTET]\n"},
    {"decomposed capital, case-sensitive", "#P\nkötet KÖTET\n", "KO\u0308TET", Exact, "P:1: kötet [KÖTET]\n"},
    // A tab is byte 9, as import takes it, and shows as its DOS symbol.
    {"tab", "#P\na\tb\n", "a\tb", Default, "P:1: [a○b]\n"},
    {"DOS symbol of the tab", "#P\na\tb\n", "○", Default, "P:1: a[○]b\n"},
};

TEST(Search, FindsWhatTheReaderShows) {
    for (const TSearchCase& c : SearchCases) {
        SCOPED_TRACE(c.Name);
        std::string plain = Cp852(c.Document);
        TDocumentFile file(plain);
        TSearchPattern pattern(c.Pattern, c.Options);
        EXPECT_EQ(Found(file.Path(), pattern, TSearchPath::Fast), c.Expected);
        EXPECT_EQ(Found(file.Path(), pattern, TSearchPath::LineByLine), c.Expected);
        std::string encoded;
        try {
            encoded = EncodeDocument(plain);
        } catch (const TDocumentError&) {
            continue;  // a letter the encoder cannot store
        }
        TDocumentFile encodedFile(encoded);
        EXPECT_EQ(Found(encodedFile.Path(), pattern, TSearchPath::Fast), c.Expected);
    }
}

TEST(Search, RefusesPatternsItCannotLookFor) {
    // The DOS symbols of the line structure stand for no byte a line can hold, as import takes them; a
    // byte-order mark alone is empty once read as import reads it.
    for (const char* pattern :
         {"", "\xEF\xBB\xBF", "\xFF", "a\xC3", "õ", "😀", "◙", "\n", "a\rb", "\x1A", "o\u0303"}) {
        SCOPED_TRACE(pattern);
        EXPECT_THROW(TSearchPattern(pattern, Default), TPatternError);
    }
}

std::uint32_t ToLower(std::uint32_t codePoint) {
    return static_cast<std::uint32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(codePoint)));
}

// The letter a character reads as without its accents: the first of its canonical decomposition.
std::uint32_t BaseLetter(std::uint32_t codePoint) {
    utf8proc_int32_t parts[4];
    int last = 0;
    utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(codePoint), parts, 4,
                                                 UTF8PROC_DECOMPOSE, &last);
    return n > 0 ? static_cast<std::uint32_t>(parts[0]) : codePoint;
}

// Every byte folds as Unicode folds its character, where code page 852 holds the result; the letters with
// a stroke, which Unicode does not decompose, lose it as the others lose their accents.
TEST(Search, FoldsLettersAsUnicodeDoes) {
    const std::map<std::uint32_t, std::uint32_t> stroked = {
        {U'ł', U'l'}, {U'Ł', U'L'}, {U'đ', U'd'}, {U'Đ', U'D'}};
    for (int byte = 0; byte < 256; ++byte) {
        std::uint32_t shown = kCodePage852[byte];
        SCOPED_TRACE(byte);
        std::uint32_t lower = ToLower(shown);
        bool held = std::find(kCodePage852.begin(), kCodePage852.end(), lower) != kCodePage852.end();
        EXPECT_EQ(kCodePage852[Folds[1][0][byte]], held ? lower : shown);
        EXPECT_EQ(kCodePage852[Folds[0][0][byte]], shown);

        std::uint32_t base = stroked.contains(shown) ? stroked.at(shown) : BaseLetter(shown);
        if (base >= 0x80) base = shown;
        EXPECT_EQ(kCodePage852[Folds[0][1][byte]], base);
        EXPECT_EQ(kCodePage852[Folds[1][1][byte]], base != shown ? ToLower(base) : held ? lower : shown);
    }
}

// Random documents dense with markup, line ends of every kind, headers and Ctrl-Z: the fast scan of the
// raw bytes finds exactly what reading every line finds. A document that does not begin with "#" is read
// as encoded, with code bytes among its letters (the fragments "et", "te", "k ", " k", " a ").
TEST(Search, FastScanFindsWhatEveryLineHolds) {
    static constexpr const char* Pieces[] = {
        "k",    "ö", "Ö", "t",  "e",   "E", "^",    "{",    "\\",   "}",    "\r",   "\n",   "\n",
        "\r\n", "#", " ", "kö", "tet", "x", "\xDE", "\xE6", "\xF1", "\xF7", "\x0C", "\xDE", "\xE6"};
    static constexpr const char* Patterns[] = {"kötet", "e",  "tet", "k^",   "ö{", "#k",
                                               "}e",    "ÖT", "t\\", "et k", "ö"};
    std::minstd_rand random(13);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = round % 3 ? "#" : "";
        // A few documents larger than the blocks the fast scan reads, with a line longer than a block.
        std::size_t pieces = round < 4 ? 400000 : random() % 600;
        if (round < 2) bytes += std::string(300000, 'x');
        for (std::size_t n = pieces; n > 0; --n) {
            if (random() % (round < 4 ? 300000 : 400) == 0) bytes += '\x1A';
            if (random() % 300 == 0) bytes += std::string(90 + random() % 200, 'x');
            std::string_view piece = Pieces[random() % std::size(Pieces)];
            bytes += static_cast<unsigned char>(piece[0]) >= 0x80 && piece.size() == 1 ? std::string(piece)
                                                                                       : Cp852(piece);
        }
        TDocumentFile file(bytes);
        for (const char* text : Patterns) {
            TSearchPattern pattern(text, round % 2 ? Default : Exact);
            std::string all = Found(file.Path(), pattern, TSearchPath::LineByLine);
            ASSERT_EQ(Found(file.Path(), pattern, TSearchPath::Fast), all)
                << "round " << round << " " << text;
        }
    }
}

// A CR that no LF follows is dropped by the reader wherever it stands in a stored line, so it neither
// moves the middle of the line nor parts the bytes around it. (The CR before the header makes the file
// encoded: it does not begin with "#".)
TEST(Search, EncodedLinesKeepTheirTextAroundADroppedCr) {
    std::string stored = EncodeLine(Cp852("a kötet ez"));
    TSearchPattern pattern("kötet e", Default);
    for (std::size_t at = 0; at <= stored.size(); ++at) {
        std::string line = stored;
        line.insert(at, "\r");
        TDocumentFile file("\r" + EncodeLine("#P") + "\n" + line + "\n");
        EXPECT_EQ(Found(file.Path(), pattern, TSearchPath::Fast), "P:1: a [kötet e]z\n") << at;
    }
}

// A line longer than the fast scan's largest block stops the block reading there: the rest is read line by
// line, each cut as the reader keeps it, with the same hits and line numbers.
TEST(Search, ALineLongerThanABlockCostsNoMoreThanABlock) {
    std::string longLine(17 << 20, 'x');
    TDocumentFile file(Cp852("#P\nkötet\n" + longLine + "kötet\nkötet\n#Q\nx kötet\n"));
    TSearchPattern pattern("kötet", Default);
    std::string expected = "P:1: [kötet]\nP:3: [kötet]\nQ:1: x [kötet]\n";
    EXPECT_EQ(Found(file.Path(), pattern, TSearchPath::Fast), expected);
    EXPECT_EQ(Found(file.Path(), pattern, TSearchPath::LineByLine), expected);
}

}  // namespace
