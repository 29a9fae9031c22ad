// The source form of documents: the mapping both ways, and the import and export source commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Fixture.h"
#include "store/Encoder.h"
#include "store/SourceEncoding.h"
#include "store/SourceText.h"
#include "store/Transliteration.h"
#include "store/Utf8.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(std::u32string_view characters) {
    std::string text;
    for (char32_t c : characters) AppendUtf8(text, c);
    return text;
}

// UTF-8 text converted to another encoding by iconv.
std::string Encoded(std::string_view utf8, const char* encoding) {
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv knows no " << encoding;
        return {};
    }
    std::string out(4 * utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    std::size_t inLeft = utf8.size(), toLeft = out.size();
    EXPECT_NE(iconv(converter, &in, &inLeft, &to, &toLeft), static_cast<std::size_t>(-1)) << encoding;
    iconv_close(converter);
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

// A short Hungarian text with every accented letter of the language, as a UTF-8 source, as the code page
// 852 document it makes, and as Windows-1250 (with the typographic quotes only that has) and ISO-8859-2.
const std::string HungarianSource = Utf8(U"#START\nÁrvíztűrő tükörfúrógép\n");
const std::string HungarianDocument = "#START\n\xB5rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p\n";
const std::string Latin2Words = "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p";
const std::string HungarianWindows1250 = "#START\n\x84" + Latin2Words + "\x94\n";
const std::string HungarianIso8859_2 = "#START\n" + Latin2Words + "\n";

// Documents of every byte, dense with line structure: LF, CR LF, lone CRs and Ctrl-Z tails.
std::string RandomDocument(std::minstd_rand& random) {
    static const std::string Structure[] = {"\n", "\r\n", "\r", "\x1A", "\n\x1A\x1A"};
    std::string document;
    for (std::size_t n = random() % 300; n > 0; --n) {
        if (random() % 4 == 0) {
            document += Structure[random() % std::size(Structure)];
        } else {
            document += static_cast<char>(random() % 256);
        }
    }
    return document;
}

TEST(SourceText, EveryDocumentComesBack) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    std::vector<std::string> documents = {"", everyByte};
    std::minstd_rand random(12);
    for (int i = 0; i < 500; ++i) documents.push_back(RandomDocument(random));
    for (const std::string& document : documents) {
        TImportedSource imported = ImportSource(ExportSource(document));
        ASSERT_EQ(imported.ErrorCount, 0u) << imported.Errors.front().Message;
        ASSERT_EQ(imported.Document, document);
    }
}

// The written form of a byte: what the screen shows, unless that is line structure or reads back as
// another byte.
TEST(SourceText, ExportsWhatTheScreenShows) {
    const struct {
        unsigned char Byte;
        char32_t Character;
    } cases[] = {
        {0x00, U'\0'},   {0x01, U'☺'},    {0x09, U'○'}, {0x0A, U'\n'},   {0x0D, U'\r'},
        {0x15, U'\x15'}, {0x1A, U'\x1A'}, {0x20, U' '}, {0x7F, U'⌂'},    {0x82, U'é'},
        {0xB0, U'░'},    {0xC4, U'─'},    {0xF5, U'§'}, {0xFF, U'\xA0'},
    };
    for (const auto& c : cases) EXPECT_EQ(SourceCharacter(c.Byte), c.Character) << int(c.Byte);
}

TEST(SourceText, ImportsEachFormOfACharacter) {
    const struct {
        const char* Name;
        std::string Source;
        std::string Document;
    } cases[] = {
        {"byte-order mark at the start dropped", "\xEF\xBB\xBF#A\n", "#A\n"},
        {"decomposed letters compose", Utf8(U"e\u0301 A\u0301 o\u0308"), "\x82 \xB5 \x94"},
        {"canonical singleton", Utf8(U"\u212A\u037E"), "K;"},
        {"box drawing, shading and blocks", Utf8(U"┌─┐│╔═╗║└┘╚╝░▒▓█▀▄■"),
         "\xDA\xC4\xBF\xB3\xC9\xCD\xBB\xBA\xC0\xD9\xC8\xBC\xB0\xB1\xB2\xDB\xDF\xDC\xFE"},
        {"DOS symbols", Utf8(U"☺☻♥○◘⌂▲▼"), "\x01\x02\x03\x09\x08\x7F\x1E\x1F"},
        {"control characters", Utf8({U"\0\t\x15\x1B\x7F", 5}), std::string("\0\t\x15\x1B\x7F", 5)},
        {"section sign, space and no-break space are text", Utf8(U"§ \xA0"), "\xF5 \xFF"},
        {"line structure as written", "a\r\nb\rc\n\x1A\x1A", "a\r\nb\rc\n\x1A\x1A"},
    };
    for (const auto& c : cases) {
        TImportedSource imported = ImportSource(c.Source);
        EXPECT_EQ(imported.ErrorCount, 0u) << c.Name;
        EXPECT_EQ(imported.Document, c.Document) << c.Name;
    }
}

TEST(SourceText, ReportsFaultsWhereTheyStand) {
    const struct {
        const char* Name;
        std::string Source;
        std::vector<TSourceDiagnostic> Errors;
    } cases[] = {
        {"columns count characters, lines count LF",
         Utf8(U"#A\nÁé☃"),
         {{2, 3, "U+2603 '☃' has no code page 852 form"}}},
        {"CR ends no line",
         Utf8(U"a\rb☃\r\n☃"),
         {{1, 4, "U+2603 '☃' has no code page 852 form"}, {2, 1, "U+2603 '☃' has no code page 852 form"}}},
        {"byte-order mark counts for nothing",
         Utf8(U"\uFEFFa☃"),
         {{1, 2, "U+2603 '☃' has no code page 852 form"}}},
        {"byte-order mark inside the text",
         Utf8(U"a\uFEFF"),
         {{1, 2, "U+FEFF has no code page 852 form (with --transliterate: dropped)"}}},
        // The text is normalised to NFC, not NFKC: a compatibility character is no letter of the code page.
        {"ligature",
         Utf8(U"\uFB01"),
         {{1, 1, "U+FB01 'ﬁ' has no code page 852 form (with --transliterate: written as \"fi\")"}}},
        {"symbols of line structure",
         Utf8(U"◙♪→"),
         {{1, 1, "U+25D9 '◙' has no code page 852 form"},
          {1, 2, "U+266A '♪' has no code page 852 form"},
          {1, 3, "U+2192 '→' has no code page 852 form"}}},
        {"an accent without its letter is placed at the letter",
         Utf8(U"áx\u0301 é\u0301\u0301!☃"),
         {{1, 2, "U+0301 '\u0301' has no code page 852 form"},
          {1, 5, "U+0301 '\u0301' has no code page 852 form"},
          {1, 5, "U+0301 '\u0301' has no code page 852 form"},
          {1, 9, "U+2603 '☃' has no code page 852 form"}}},
        {"bytes that are not UTF-8",
         "a\xC3(\xFF\xE2\x94\n\xC0\x80",
         {{1, 2, "byte 0xC3 is not UTF-8"},
          {1, 4, "byte 0xFF is not UTF-8"},
          {1, 5, "byte 0xE2 is not UTF-8"},
          {1, 6, "byte 0x94 is not UTF-8"},
          {2, 1, "byte 0xC0 is not UTF-8"},
          {2, 2, "byte 0x80 is not UTF-8"}}},
        {"controls and characters beyond 16 bits",
         Utf8(U"\x85😀"),
         {{1, 1, "U+0085 has no code page 852 form"}, {1, 2, "U+1F600 '😀' has no code page 852 form"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportedSource imported = ImportSource(c.Source);
        EXPECT_EQ(imported.Errors, c.Errors);
        EXPECT_EQ(imported.ErrorCount, c.Errors.size());
        EXPECT_EQ(imported.Document, "");
    }
}

// Typeset Hungarian: the typographic characters code page 852 lacks take their plain forms, each listed
// where it stands; those it has (« », the no-break space) stay. Without the option each is a fault that
// names the option.
TEST(SourceText, TransliteratesTypographicCharacters) {
    const std::string source = Utf8(U"„Ez – mondta – 5\u202F000 €…” «ő»\n‘a’ ﬁ\u200Bx — ☃");
    TImportedSource strict = ImportSource(source);
    EXPECT_EQ(strict.ErrorCount, 13u);
    EXPECT_EQ(strict.Errors.front(),
              (TSourceDiagnostic{
                  1, 1, "U+201E '„' has no code page 852 form (with --transliterate: written as '\"')"}));
    EXPECT_EQ(strict.Errors.at(6),
              (TSourceDiagnostic{
                  1, 24, "U+201D '”' has no code page 852 form (with --transliterate: written as '\"')"}));
    EXPECT_EQ(strict.Errors.back(), (TSourceDiagnostic{2, 11, "U+2603 '☃' has no code page 852 form"}));
    EXPECT_TRUE(strict.Replacements.empty());

    TImportedSource plain = ImportSource(source, {.Transliterate = true});
    ASSERT_EQ(plain.ErrorCount, 1u);
    EXPECT_EQ(plain.Errors.front(), (TSourceDiagnostic{2, 11, "U+2603 '☃' has no code page 852 form"}));
    const std::vector<TSourceDiagnostic> replacements = {
        {1, 1, "U+201E '„' written as '\"'"},
        {1, 5, "U+2013 '–' written as \"-\""},
        {1, 14, "U+2013 '–' written as \"-\""},
        {1, 17, Utf8(U"U+202F '\u202F' written as U+00A0")},
        {1, 22, "U+20AC '€' written as \"EUR\""},
        {1, 23, "U+2026 '…' written as \"...\""},
        {1, 24, "U+201D '”' written as '\"'"},
        {2, 1, "U+2018 '‘' written as \"'\""},
        {2, 3, "U+2019 '’' written as \"'\""},
        {2, 5, "U+FB01 'ﬁ' written as \"fi\""},
        {2, 6, "U+200B dropped"},
        {2, 9, "U+2014 '—' written as \"-\""},
    };
    EXPECT_EQ(plain.Replacements, replacements);

    TImportedSource written = ImportSource(source.substr(0, source.rfind(' ')), {.Transliterate = true});
    EXPECT_EQ(written.ErrorCount, 0u);
    EXPECT_EQ(written.Document,
              "\"Ez - mondta - 5\xFF"
              "000 EUR...\" \xAE\x8B\xAF\n'a' fix -");
    // The encoded form's faults are placed in the source although "..." is longer than "…".
    EXPECT_EQ(written.SourceColumn(1, 26), 23u);
    EXPECT_EQ(written.SourceColumn(1, 28), 24u);
}

// The table replaces only what the code page lacks, by what it holds (checked where it is defined); here
// the conventional forms of the characters typeset Hungarian is full of.
TEST(SourceText, TransliterationTableHasTheConventionalForms) {
    const struct {
        char32_t Character;
        std::u32string_view Plain;
    } cases[] = {
        {U'„', U"\""},  {U'”', U"\""},  {U'“', U"\""},     {U'‘', U"'"},           {U'’', U"'"},
        {U'‹', U"<"},   {U'›', U">"},   {U'–', U"-"},      {U'—', U"-"},           {U'\u2011', U"-"},
        {U'…', U"..."}, {U'€', U"EUR"}, {U'\u2009', U" "}, {U'\u202F', U"\u00A0"}, {U'\u200B', U""},
    };
    for (const auto& c : cases) {
        const TTransliteration* found = FindTransliteration(c.Character);
        ASSERT_NE(found, nullptr) << std::hex << static_cast<unsigned>(c.Character);
        EXPECT_EQ(found->Plain, c.Plain) << std::hex << static_cast<unsigned>(c.Character);
    }
    for (char32_t kept : {U'«', U'»', U'•', U'\u00A0', U'\u00AD', U'ő', U'"'}) {
        EXPECT_EQ(FindTransliteration(kept), nullptr) << std::hex << static_cast<unsigned>(kept);
        EXPECT_GE(SourceByte(kept), 0) << std::hex << static_cast<unsigned>(kept);
    }
}

// The edges of the guess at what a source is (the import of each encoding shows the plain cases): a UTF-8
// source with a stray byte or with control bytes is still UTF-8; a code page 852 document of box drawing,
// stray bytes or DOS symbols is that; capitals alone tell ISO-8859-2; control bytes in what is not UTF-8
// make binary data.
TEST(SourceEncoding, GuessesWhatBytesAre) {
    using E = TSourceEncoding;
    const struct {
        const char* Name;
        std::string Bytes;
        TEncodingGuess Guess;
    } cases[] = {
        {"UTF-8 with a character code page 852 lacks", Utf8(U"#START\nÁrvíztűrő ☃\n"), {E::Utf8, ""}},
        {"UTF-8 with a stray byte", HungarianSource + "\xFF", {E::Utf8, ""}},
        {"ASCII with controls", std::string("#A\n\0\x01\x1B[0m\n", 10), {E::Utf8, ""}},
        {"code page 852: one stray byte", "#START\nplain text\xFF", {E::CodePage852, ""}},
        {"code page 852: a frame, its corners letters elsewhere",
         "\xC9\xCD\xCD\xBB\n\xBA \xA0 \xBA\n\xC8\xCD\xCD\xBC\n",
         {E::CodePage852, ""}},
        {"code page 852 with DOS symbols", HungarianDocument + "\x10 \x11\n", {E::CodePage852, ""}},
        {"code page 852 with a section sign, \u0151 elsewhere",
         HungarianDocument + "\xF5 5\n",
         {E::CodePage852, ""}},
        {"ISO-8859-2 capitals", "\xC1RV\xCDZT\xDBR\xD5\n", {E::Iso8859_2, ""}},
        {"zeros everywhere", std::string(8, '\0'), {E::Utf8, ""}},
        {"ZIP archive", "PK\x03\x04", {E::Binary, "a ZIP archive (such as a .docx or .odt document)"}},
        {"NUL in bytes that are not UTF-8",
         std::string("\x01\x02\0\x03\xFF\xC3", 6),
         {E::Binary, "binary data"}},
        {"controls in bytes that are not UTF-8", "\x01\x02\x03\x04\xB0 text", {E::Binary, "binary data"}},
    };
    for (const auto& c : cases) EXPECT_EQ(GuessEncoding(c.Bytes), c.Guess) << c.Name;
}

TEST(SourceText, ListsTheFirstFaultsAndCountsAll) {
    TImportedSource imported = ImportSource(Utf8(std::u32string(ListedSourceErrors + 5, U'☃')));
    EXPECT_EQ(imported.ErrorCount, ListedSourceErrors + 5);
    ASSERT_EQ(imported.Errors.size(), ListedSourceErrors);
    EXPECT_EQ(imported.Errors.back().Column, ListedSourceErrors);
}

// A code page 852 document given as a source has a fault at every letter with an accent: they are
// counted, and nothing of the failed import is kept line by line, whatever the document's size.
TEST(SourceText, CountsTheFaultsOfAWholeCodePage852Document) {
    std::string line = "\xB5rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p\n";  // 9 letters with accents
    std::string document;
    for (int i = 0; i < 10000; ++i) document += line;
    TImportedSource imported = ImportSource(document);
    EXPECT_EQ(imported.ErrorCount, 90000u);
    EXPECT_EQ(imported.Errors.size(), ListedSourceErrors);
    EXPECT_EQ(GuessEncoding(document).Encoding, TSourceEncoding::CodePage852);
    EXPECT_TRUE(imported.ComposedLines.empty());
    EXPECT_EQ(imported.Document, "");
}

// Import maps lines of table characters one by one, without normalising them, and the round trip of
// export source depends on it: no table character changes under NFC, alone or beside another.
TEST(SourceText, TableCharactersAreNormalAloneAndInPairs) {
    std::vector<std::string> characters;
    for (const auto& mapping : source_text_detail::kSourceMappings) {
        if (mapping.Character != 0) characters.push_back(Utf8({&mapping.Character, 1}));
    }
    auto normal = [](const std::string& text) {
        std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> nfc(
            utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str())), &std::free);
        return text == reinterpret_cast<const char*>(nfc.get());
    };
    for (const std::string& first : characters) {
        for (const std::string& second : characters) ASSERT_TRUE(normal(first + second)) << first << second;
    }
}

class SourceCommands : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "folianta-import-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        work_ = pattern;
    }
    void TearDown() override { fs::remove_all(work_); }

    struct TRun {
        int ExitCode;
        std::string Errors;
    };

    TRun Run(const std::string& arguments) {
        std::string command = "cd '" + work_.string() + "' && '" FOLIANTA_TOOL "' " + arguments + " 2>'" +
                              work_.string() + "/err'";
        int status = std::system(command.c_str());
        std::string errors = ReadFile(work_ / "err");
        fs::remove(work_ / "err");
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors};
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Imports source with the options given: the document written, or (document empty) nothing written
    // and exit 1; errors is what standard error says.
    void ExpectImport(const std::string& options, const std::string& source, const std::string& document,
                      const std::string& errors) {
        WriteFile(work_ / "in.txt", source);
        fs::remove(work_ / "out.dta");
        TRun run = Run("import " + options + " in.txt out.dta");
        EXPECT_EQ(run.Errors, errors);
        EXPECT_EQ(run.ExitCode, document.empty() ? 1 : 0);
        if (document.empty()) {
            EXPECT_EQ(Files(), (std::vector<std::string>{"in.txt"}));
        } else {
            EXPECT_EQ(ReadFile(work_ / "out.dta"), document);
        }
    }

    fs::path work_;
};

// The source comes back as written, but for the byte-order mark and normalisation; an index beside the
// written document is made anew.
TEST_F(SourceCommands, ImportAndExportSourceRoundTrip) {
    const std::string source = "\xEF\xBB\xBF" + Utf8(U"#START Kezdőlap\r\n☺ e\u0301 ┌─┐ ░▒▓\x15\n\x1A");
    const std::string document = "#START Kezd\x8Blap\r\n\x01 \x82 \xDA\xC4\xBF \xB0\xB1\xB2\x15\n\x1A";
    WriteFile(work_ / "in.txt", source);
    WriteFile(work_ / "text.idx", "stale");

    TRun import = Run("import in.txt text.dta");
    EXPECT_EQ(import.ExitCode, 0);
    EXPECT_EQ(import.Errors, "folianta-tool: rebuilt the index beside text.dta\n");
    EXPECT_EQ(ReadFile(work_ / "text.dta"), document);
    EXPECT_NE(ReadFile(work_ / "text.idx"), "stale");

    TRun exported = Run("export source out.txt");
    EXPECT_EQ(exported.ExitCode, 0);
    EXPECT_EQ(exported.Errors, "");
    EXPECT_EQ(ReadFile(work_ / "out.txt"), Utf8(U"#START Kezdőlap\r\n☺ é ┌─┐ ░▒▓\x15\n\x1A"));
}

// An encoded document leaves as its text and is stored again byte for byte; faults of the encoded form
// are placed in the source.
TEST_F(SourceCommands, EncodedDocumentsRoundTrip) {
    const std::string plain = "#A\r\nel\x82g \xB3 \xB0\xB0\xB0\n#B\nlast";
    const std::string stored = EncodeDocument(plain);
    WriteFile(work_ / "stored.dta", stored);

    TRun exported = Run("export source -d stored.dta out.txt");
    EXPECT_EQ(exported.ExitCode, 0);
    EXPECT_EQ(exported.Errors,
              "folianta-tool: stored.dta is encoded: wrote its decoded text; \"import --encode\" "
              "stores it encoded again\n");
    EXPECT_EQ(ReadFile(work_ / "out.txt"), ExportSource(plain));
    EXPECT_EQ(Run("import --encode out.txt again.dta").ExitCode, 0);
    EXPECT_EQ(ReadFile(work_ / "again.dta"), stored);

    WriteFile(work_ / "tab.txt", Utf8(U"#A\ne\u0301o\u0308\tx\n"));
    TRun tab = Run("import --encode tab.txt tab.dta");
    EXPECT_EQ(tab.ExitCode, 1);
    EXPECT_EQ(tab.Errors,
              "tab.txt:2:5: error: the control character U+0009 cannot be stored in the encoded form, where "
              "its byte stands for \". \": the reader would show \". \" (a plain document holds it)\n");
}

// With --transliterate each replacement is a warning where it stands and the document is written; without
// it, each is an error that names the option.
TEST_F(SourceCommands, TransliterateWritesPlainFormsWithWarnings) {
    WriteFile(work_ / "in.txt", Utf8(U"#START\n„Szép” – mondta…\n"));
    TRun strict = Run("import in.txt out.dta");
    EXPECT_EQ(strict.ExitCode, 1);
    EXPECT_EQ(
        strict.Errors,
        "in.txt:2:1: error: U+201E '„' has no code page 852 form (with --transliterate: written as '\"')\n"
        "in.txt:2:6: error: U+201D '”' has no code page 852 form (with --transliterate: written as '\"')\n"
        "in.txt:2:8: error: U+2013 '–' has no code page 852 form (with --transliterate: written as \"-\")\n"
        "in.txt:2:16: error: U+2026 '…' has no code page 852 form (with --transliterate: written as "
        "\"...\")\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.txt"}));

    TRun plain = Run("import --transliterate in.txt out.dta");
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_EQ(plain.Errors,
              "in.txt:2:1: warning: U+201E '„' written as '\"'\n"
              "in.txt:2:6: warning: U+201D '”' written as '\"'\n"
              "in.txt:2:8: warning: U+2013 '–' written as \"-\"\n"
              "in.txt:2:16: warning: U+2026 '…' written as \"...\"\n");
    EXPECT_EQ(ReadFile(work_ / "out.dta"), "#START\n\"Sz\x82p\" - mondta...\n");

    // The encoded form's fault lies after "…" in the source, two bytes before it in the document.
    WriteFile(work_ / "tab.txt", Utf8(U"#START\n…\tx\n"));
    TRun encoded = Run("import --transliterate --encode tab.txt tab.dta");
    EXPECT_EQ(encoded.ExitCode, 1);
    EXPECT_EQ(encoded.Errors,
              "tab.txt:2:1: warning: U+2026 '…' written as \"...\"\n"
              "tab.txt:2:2: error: the control character U+0009 cannot be stored in the encoded form, where "
              "its byte stands for \". \": the reader would show \". \" (a plain document holds it)\n");
}

// Every fault is reported, up to a limit, and nothing is written: an existing output stays as it was.
TEST_F(SourceCommands, FaultsAreListedAndNothingIsWritten) {
    WriteFile(work_ / "in.txt", "#A\n" + Utf8(std::u32string(ListedSourceErrors + 2, U'☃')) + "\n\xFF");
    WriteFile(work_ / "out.dta", "old");

    TRun run = Run("import in.txt out.dta");
    EXPECT_EQ(run.ExitCode, 1);
    std::string expected;
    for (std::size_t column = 1; column <= ListedSourceErrors; ++column)
        expected += "in.txt:2:" + std::to_string(column) + ": error: U+2603 '☃' has no code page 852 form\n";
    EXPECT_EQ(run.Errors, expected + "in.txt: note: 3 more errors not listed\n");
    EXPECT_EQ(ReadFile(work_ / "out.dta"), "old");
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.txt", "out.dta"}));
}

// Without --from a source is UTF-8 or says what it is by its byte-order mark; any other is refused with a
// guess at what it is and, for text, the --from that imports it. Nothing is written for a refused source.
TEST_F(SourceCommands, ImportsEachEncodingOrNamesIt) {
    const std::string refused = "in.txt: error: not UTF-8: this looks like ";
    const struct {
        const char* Name;
        std::string Source;
        std::string Document;  // empty: refused
        std::string Errors;
    } cases[] = {
        {"UTF-8", HungarianSource, HungarianDocument, ""},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + HungarianSource, HungarianDocument, ""},
        {"UTF-16LE with mark", "\xFF\xFE" + Encoded(HungarianSource, "UTF-16LE"), HungarianDocument, ""},
        {"UTF-16BE with mark", "\xFE\xFF" + Encoded(HungarianSource, "UTF-16BE"), HungarianDocument, ""},
        {"UTF-32LE with mark", std::string("\xFF\xFE\0\0", 4) + Encoded(HungarianSource, "UTF-32LE"),
         HungarianDocument, ""},
        {"UTF-32BE with mark", std::string("\0\0\xFE\xFF", 4) + Encoded(HungarianSource, "UTF-32BE"),
         HungarianDocument, ""},
        {"UTF-16LE without mark", Encoded(HungarianSource, "UTF-16LE"), "",
         refused + "UTF-16LE text; import it with --from utf-16le\n"},
        {"UTF-16BE without mark", Encoded(HungarianSource, "UTF-16BE"), "",
         refused + "UTF-16BE text; import it with --from utf-16be\n"},
        {"Windows-1250", HungarianWindows1250, "",
         refused + "Windows-1250 text; import it with --from windows-1250\n"},
        {"ISO-8859-2", HungarianIso8859_2, "",
         refused + "ISO-8859-2 text; import it with --from iso-8859-2\n"},
        {"code page 852", HungarianDocument, "",
         refused +
             "a code page 852 document already, which the reader reads as it is (\"export source\" turns "
             "it into a UTF-8 source)\n"},
        {"PNG image", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "",
         refused + "a PNG image, not text\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectImport("", c.Source, c.Document, c.Errors);
    }
}

// A source in a named encoding is converted and then imported as a UTF-8 source is: plain forms, line ends
// and faults alike. A byte the encoding lacks is placed by the characters before it.
TEST_F(SourceCommands, FromReadsTheNamedEncoding) {
    const std::string utf16 = "\xFF\xFE" + Encoded("#A\r\nb", "UTF-16LE");
    const struct {
        const char* Name;
        std::string Arguments;
        std::string Source;
        std::string Document;  // empty: nothing written
        std::string Errors;
    } cases[] = {
        {"Windows-1250", "--from windows-1250", HungarianWindows1250, "",
         "in.txt:2:1: error: U+201E '„' has no code page 852 form (with --transliterate: written as '\"')\n"
         "in.txt:2:24: error: U+201D '”' has no code page 852 form (with --transliterate: written as "
         "'\"')\n"},
        {"Windows-1250, transliterated", "--from windows-1250 --transliterate", HungarianWindows1250,
         "#START\n\"" + HungarianDocument.substr(7, 22) + "\"\n",
         "in.txt:2:1: warning: U+201E '„' written as '\"'\nin.txt:2:24: warning: U+201D '”' written as "
         "'\"'\n"},
        {"ISO-8859-2", "--from iso-8859-2", HungarianIso8859_2, HungarianDocument, ""},
        {"UTF-16 by its mark, CR LF kept", "--from utf-16", utf16, "#A\r\nb", ""},
        {"UTF-16LE without mark", "--from UTF-16LE", Encoded(HungarianSource, "UTF-16LE"), HungarianDocument,
         ""},
        {"byte the encoding lacks", "--from windows-1250",
         "#A\n\xE1"
         "b\x81"
         "c\n",
         "", "in.txt:2:3: error: byte 0x81 is not windows-1250\n"},
        {"UTF-16 cut inside a character", "", utf16 + "x", "",
         "in.txt:2:2: error: byte 0x78 begins a character the source ends inside\n"},
        {"lone surrogate", "", utf16 + std::string("\0\xDC", 2), "",
         "in.txt:2:2: error: byte 0x00 is not UTF-16LE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectImport(c.Arguments, c.Source, c.Document, c.Errors);
    }

    TRun unknown = Run("import --from klingon in.txt out.dta");
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_THAT(unknown.Errors, testing::HasSubstr("unknown encoding \"klingon\""));
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.txt"}));
}

// The demo is built by import, so its source is exactly what export source gives back of either copy.
TEST_F(SourceCommands, DemoSourceIsTheExportOfTheDemo) {
    const std::string source = ReadFile(FOLIANTA_SOURCE_DIR "/demo/text.txt");
    EXPECT_EQ(Run("export source -d '" FOLIANTA_DEMO_DTA "' plain.txt").ExitCode, 0);
    EXPECT_EQ(ReadFile(work_ / "plain.txt"), source);
    EXPECT_EQ(Run("export source -d '" FOLIANTA_DEMO_ENCODED_DTA "' encoded.txt").ExitCode, 0);
    EXPECT_EQ(ReadFile(work_ / "encoded.txt"), source);
}

}  // namespace
