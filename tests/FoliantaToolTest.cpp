// Runs the folianta-tool program on files in a private directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "Files.h"
#include "shell/Unit1.h"
#include "store/Encoder.h"
#include "store/Kodol.h"
#include "store/TextReader.h"
#include "vcl/HeadlessHost.h"

namespace {

namespace fs = std::filesystem;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Int32Bytes(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

// The index of a document read line by line, every line decoded whole: the plain reading that the index
// scan must agree with, whatever shortcuts it takes.
std::pair<std::string, std::size_t> LineByLineIndex(const fs::path& document, bool encoded) {
    std::string index = Int32Bytes(static_cast<std::uint32_t>(fs::file_size(document)));
    std::size_t pages = 0;
    TTextReader reader(document.string());
    std::string line;
    TPageName name;
    while (!reader.Eof()) {
        reader.ReadLine(line);
        if (!HeaderName(encoded ? DecodeLine(line) : line, name)) continue;
        std::string entry(16, '\0');
        entry[0] = static_cast<char>(name.size());
        entry.replace(1, name.size(), name.str());
        entry.replace(12, 4, Int32Bytes(static_cast<std::uint32_t>(reader.TextPos())));
        index += entry;
        ++pages;
    }
    return {index, pages};
}

// A line longer than the reader's buffer: a plain header, or one with "#" in the middle as an encoded
// header has it.
std::string LongLine(std::minstd_rand& random) {
    std::string half(30000 + random() % 40000, 'x');
    return random() % 2 ? "\n#" + half + half : "\n" + half + "#" + half;
}

// Short lines dense with "#", line ends of every kind, now and then a Ctrl-Z or a code byte, and lines
// longer than the reader's buffer, so that headers fall across buffer boundaries.
std::string RandomDocument(std::minstd_rand& random, bool plain) {
    static constexpr char Bytes[] = {'a', 'b', ' ', '#', '#', '\n', '\n', '\n', '\r', '\x01', '\xD7', '\xEE'};
    std::string document = plain ? "#" : random() % 2 ? "\r#" : "a";
    for (std::size_t n = random() % 4000; n > 0; --n) {
        if (random() % 1500 == 0) document += '\x1A';
        if (random() % 2000 == 0) document += LongLine(random);
        document += Bytes[random() % std::size(Bytes)];
    }
    return document;
}

class FoliantaTool : public testing::Test {
protected:
    fs::path NewDirectory(const std::string& name) {
        fs::create_directory(root_ / name);
        return root_ / name;
    }

    struct TRun {
        int ExitCode;
        std::string Errors;
        std::string Output;
    };

    // Runs the tool in directory with the given arguments (relative paths are taken from there).
    TRun Run(const fs::path& directory, const std::string& arguments) {
        fs::path errors = root_ / "stderr";
        fs::path output = root_ / "stdout";
        std::string command = "cd '" + directory.string() + "' && '" FOLIANTA_TOOL "' " + arguments + " >'" +
                              output.string() + "' 2>'" + errors.string() + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errors), ReadFile(output)};
    }

    // The index the reader writes when it starts on document in a directory of its own, and its page count.
    std::pair<std::string, std::size_t> ReadersIndex(const fs::path& directory, const std::string& document) {
        WriteFile(directory / "text.dta", document);
        THeadlessHost host;
        TForm1 form(host);
        form.Document = DocumentFilesFor((directory / "text.dta").string());
        form.Create();
        EXPECT_TRUE(host.Errors.empty());
        return {ReadFile(directory / "text.idx"), form.PageIndex.size()};
    }

    // Every file and directory below directory, so that a leftover temporary file shows too.
    static std::set<std::string> Contents(const fs::path& directory) {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(directory)) {
            names.insert(fs::relative(entry.path(), directory).string());
        }
        return names;
    }

    TTempDir root_;
};

// Every byte comes back, line ends included; an index beside the written "text.dta" is made anew, since
// the reader would trust an old one whose recorded size happened to match.
TEST_F(FoliantaTool, EncodesAndDecodesBack) {
    fs::path work = NewDirectory("work");
    const std::string plain =
        "#\r\nEgy sor \x82s m\xA0sik, -- \xB3 \xB0\xB0\xB0 \xB3\n#NEXT Title\r\n\nlast\r\n\x1A";
    WriteFile(work / "plain.txt", plain);
    WriteFile(work / "text.idx", "stale");

    TRun encode = Run(work, "encode plain.txt text.dta");
    EXPECT_EQ(encode.ExitCode, 0);
    EXPECT_EQ(encode.Errors, "folianta-tool: rebuilt the index beside text.dta\n");
    std::string stored = ReadFile(work / "text.dta");
    EXPECT_NE(stored.front(), '#');
    EXPECT_LT(stored.size(), plain.size());
    EXPECT_EQ(ReadFile(work / "text.idx"), ReadersIndex(NewDirectory("reader"), stored).first);

    TRun decode = Run(work, "decode text.dta back.txt");
    EXPECT_EQ(decode.ExitCode, 0);
    EXPECT_EQ(decode.Errors, "");
    EXPECT_EQ(ReadFile(work / "back.txt"), plain);
    EXPECT_EQ(Contents(work), (std::set<std::string>{"plain.txt", "text.dta", "text.idx", "back.txt"}));
}

struct TFailure {
    const char* Name;
    std::optional<std::string> Input;  // the content of in.txt; none: there is no such file
    std::string Arguments;
    int ExitCode;
    std::string Errors;  // {dir} stands for the directory the tool runs in
};

std::string Usage(const std::string& problem) {
    return "folianta-tool: " + problem + "\nTry 'folianta-tool --help' for more information.\n";
}

// Each failure leaves the directory as it was: no output and no temporary file.
TEST_F(FoliantaTool, FailuresReportAndWriteNothing) {
    const TFailure cases[] = {
        {"missing input", std::nullopt, "encode in.txt out.dta", 1,
         "folianta-tool: cannot read in.txt: No such file or directory\n"},
        {"unencodable input", "#A\nab\tc\n", "encode in.txt out.dta", 1,
         "in.txt:2:3: error: byte 9 is a code byte: the reader would expand it\n"},
        {"output in a missing directory", "#A\n", "encode in.txt missing/out.dta", 1,
         "folianta-tool: cannot write missing/out.dta: No such file or directory\n"},
        {"output is a directory", "#A\n", "encode in.txt {dir}/outdir", 1,
         "folianta-tool: cannot write {dir}/outdir: Is a directory\n"},
        {"decoding a plain file", "#A\n", "decode in.txt out.txt", 1,
         "in.txt:1:1: error: the file begins with \"#\": the reader takes it as plain, not encoded\n"},
        {"output is the input", "#A\n", "encode in.txt ./in.txt", 1,
         "folianta-tool: refusing to write ./in.txt: it is the input in.txt\n"},
        {"too few arguments", "#A\n", "encode in.txt", 2, Usage("OUT is required")},
        {"unknown command", "#A\n", "compress in.txt out.dta", 2, Usage("A subcommand is required")},
        {"index with arguments", "#A\n", "index in.txt", 2,
         Usage("The following argument was not expected: in.txt")},
    };
    int number = 0;
    for (const TFailure& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::path work = NewDirectory("case" + std::to_string(++number));
        if (c.Input) WriteFile(work / "in.txt", *c.Input);
        fs::create_directory(work / "outdir");
        std::set<std::string> before = Contents(work);

        TRun run = Run(work, Replace(c.Arguments, "{dir}", work.string()));
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Errors, Replace(c.Errors, "{dir}", work.string()));
        EXPECT_EQ(Contents(work), before);
    }
}

TEST_F(FoliantaTool, FailureKeepsAnExistingOutput) {
    fs::path work = NewDirectory("work");
    WriteFile(work / "in.txt", "#A\nab\x1A\n");
    WriteFile(work / "out.dta", "old");

    TRun run = Run(work, "encode in.txt out.dta");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Errors, "in.txt:2:3: error: Ctrl-Z inside a line: the reader would cut the line there\n");
    EXPECT_EQ(ReadFile(work / "out.dta"), "old");
    EXPECT_EQ(Contents(work), (std::set<std::string>{"in.txt", "out.dta"}));
}

// The tool tells plain from encoded by the first byte as the reader does: an encoded document that
// would begin with "#" is stored behind a CR, and an empty document counts as encoded.
TEST_F(FoliantaTool, IndexIsTheOneTheReaderWrites) {
    const std::string plain = "#START Title\nbody {link\\B}\n#B\nel\n\n#C\nlast";
    const struct {
        const char* Name;
        std::string Document;
        std::size_t Pages;
    } cases[] = {
        {"plain", plain, 3},
        {"encoded", EncodeDocument(plain), 3},
        {"encoded behind a CR", EncodeDocument("#A\nfirst\n#B\nsecond\n"), 2},
        {"plain with CR LF ends and Ctrl-Z", "#START\r\nbody\x1Arest\r\n#B\r\n\x1A#HIDDEN\n", 2},
        {"empty", "", 0},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string name = "case" + std::to_string(++number);
        auto [expected, pages] = ReadersIndex(NewDirectory(name + "-reader"), c.Document);
        EXPECT_EQ(pages, c.Pages);
        fs::path work = NewDirectory(name);
        WriteFile(work / "text.dta", c.Document);
        WriteFile(work / "text.idx", "stale");

        TRun run = Run(work, "index");
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Errors, "");
        EXPECT_EQ(run.Output, std::to_string(c.Pages) + "\n");
        EXPECT_EQ(ReadFile(work / "text.idx"), expected);
        EXPECT_EQ(Contents(work), (std::set<std::string>{"text.dta", "text.idx"}));
    }
}

TEST_F(FoliantaTool, IndexAgreesWithReadingEveryLine) {
    std::minstd_rand random(8);
    for (int number = 0; number < 60; ++number) {
        SCOPED_TRACE("document " + std::to_string(number));
        bool plain = number % 2 == 0;
        fs::path work = NewDirectory("case" + std::to_string(number));
        WriteFile(work / "text.dta", RandomDocument(random, plain));
        auto [expected, pages] = LineByLineIndex(work / "text.dta", !plain);

        TRun run = Run(work, "index");
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Output, std::to_string(pages) + "\n");
        EXPECT_EQ(ReadFile(work / "text.idx"), expected);
    }
}

TEST_F(FoliantaTool, IndexWithoutDocumentWritesNothing) {
    fs::path work = NewDirectory("work");
    TRun run = Run(work, "index");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Errors, "folianta-tool: cannot index text.dta: File not found\n");
    EXPECT_EQ(run.Output, "");
    EXPECT_TRUE(Contents(work).empty());
}

// Only "text.dta" has an index file: for another document the pages are counted and nothing is written.
TEST_F(FoliantaTool, IndexOfAnotherDocumentIsKeptInMemory) {
    fs::path work = NewDirectory("work");
    WriteFile(work / "new.dta", "#START\nbody\n#B\n");
    TRun run = Run(work, "index -d new.dta");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "2\n");
    EXPECT_EQ(run.Errors,
              "folianta-tool: wrote no index: only a document named text.dta has one beside it\n");
    EXPECT_EQ(Contents(work), (std::set<std::string>{"new.dta"}));
}

}  // namespace
