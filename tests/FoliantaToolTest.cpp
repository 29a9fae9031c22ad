// Runs the folianta-tool program on files in a private directory.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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

    // Runs the tool in directory with the given arguments (relative paths are taken from there), through
    // launcher when one is given.
    TRun Run(const fs::path& directory, const std::string& arguments, const std::string& launcher = "") {
        fs::path errors = root_ / "stderr";
        fs::path output = root_ / "stdout";
        std::string command = "cd '" + directory.string() + "' && " + launcher + "'" FOLIANTA_TOOL "' " +
                              arguments + " >'" + output.string() + "' 2>'" + errors.string() + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errors), ReadFile(output)};
    }

    // Runs the tool as Run does, killed if it has not ended within a minute (then exit code 137), so that a
    // tool that hangs fails the test instead of stalling it.
    TRun RunBounded(const fs::path& directory, const std::string& arguments) {
        return Run(directory, arguments, "timeout -s KILL 60 ");
    }

    // Runs the tool as Run does: it succeeds, says nothing on standard error and writes output.
    void ExpectOutput(const fs::path& directory, const std::string& arguments, const std::string& output) {
        SCOPED_TRACE(arguments);
        TRun run = Run(directory, arguments);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Errors, "");
        EXPECT_EQ(run.Output, output);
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

const std::string Commands =
    "encode, decode, index, import, check, show, search, lsp, export source, export html, export text";

// The line after the failure of a command that read the default document and could not.
const std::string DefaultDocumentHint =
    "folianta-tool: without -d the document read is text.dta in the current folder; -d PATH names another "
    "document or its folder\n";

// A usage error and the hint to the help of the command given ("folianta-tool" with none).
std::string Usage(const std::string& problem, const std::string& command = "") {
    std::string given = command.empty() ? "folianta-tool" : "folianta-tool " + command;
    return "folianta-tool: " + problem + "\nTry '" + given + " --help' for more information.\n";
}

// Each failure leaves the directory as it was: no output and no temporary file.
TEST_F(FoliantaTool, FailuresReportAndWriteNothing) {
    const TFailure cases[] = {
        {"missing input", std::nullopt, "encode in.txt out.dta", 1,
         "folianta-tool: cannot read in.txt: File not found\n"},
        {"unencodable input", "#A\nab\tc\n", "encode in.txt out.dta", 1,
         "in.txt:2:3: error: the control character U+0009 cannot be stored in the encoded form, where its "
         "byte stands for \". \": the reader would show \". \" (a plain document holds it)\n"},
        {"output in a missing directory", "#A\n", "encode in.txt missing/out.dta", 1,
         "folianta-tool: cannot write missing/out.dta: File not found\n"},
        {"output is a directory", "#A\n", "encode in.txt {dir}/outdir", 1,
         "folianta-tool: cannot write {dir}/outdir: File access denied (a folder, not a regular file)\n"},
        {"decoding a plain file", "#A\n", "decode in.txt out.txt", 1,
         "in.txt:1:1: error: the file begins with \"#\": the reader takes it as plain, not encoded\n"},
        {"output is the input", "#A\n", "encode in.txt ./in.txt", 1,
         "folianta-tool: refusing to write ./in.txt: it is the input in.txt\n"},
        {"too few arguments", "#A\n", "encode in.txt", 2, Usage("OUT is required", "encode")},
        {"unknown command", "#A\n", "compress in.txt out.dta", 2,
         Usage("unknown command 'compress'\nThe commands are: " + Commands)},
        {"index with arguments", "#A\n", "index in.txt", 2,
         Usage("The following argument was not expected: in.txt", "index")},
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

// What each message says, and the exit status with it; {doc} is a document with the pages START and
// HELPPAGE.
TEST_F(FoliantaTool, MessagesSayWhatIsWrongAndWhatToDo) {
    const std::string document = "#START Title\nsee {help\\HELPPAGE}\n#HELPPAGE\nhelp text\n";
    const struct {
        const char* Name;
        std::string Input;  // in.txt
        std::string Arguments;
        int ExitCode;
        std::string Errors;
        std::string Output = "";
    } cases[] = {
        {"unknown command", "", "frobnicate", 2,
         Usage("unknown command 'frobnicate'\nThe commands are: " + Commands)},
        {"no command", "", "", 2, Usage("no command given\nThe commands are: " + Commands)},
        {"unknown option instead of a command", "", "--frobnicate", 2,
         Usage("unknown option '--frobnicate'\nThe commands are: " + Commands)},
        {"unknown export", "", "export pdf out.pdf", 2,
         Usage("unknown command 'export pdf'\nThe commands are: export source, export html, export text",
               "export")},
        {"a letter the encoded form cannot hold", "#A\nAlf\xE9ld\n", "encode in.txt out.dta", 1,
         "in.txt:2:4: error: U+00DA '\xC3\x9A' cannot be stored in the encoded form, where its byte "
         "stands for \"ny\": the reader would show \"ny\" (a plain document holds it)\n"},
        {"import of a code page 852 document", "#START\n\xB5rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p\n",
         "import in.txt out.dta", 1,
         "in.txt: error: not UTF-8: this looks like a code page 852 document already, which the reader "
         "reads as it is (\"export source\" turns it into a UTF-8 source)\n"},
        {"page name cut as a link cuts it", "", "show -d {doc} HELPPAGE-ONE", 0, "", "help text\n"},
        {"page name differing in case", "", "show -d {doc} start", 1,
         "folianta-tool: no page \"start\"; did you mean START?\n"},
        {"long page name cut and differing in case", "", "show -d {doc} helppage-one", 1,
         "folianta-tool: no page \"helppage-one\" (a link keeps its first 8 characters, \"helppage\"); did "
         "you mean HELPPAGE?\n"},
        {"page name misspelt", "", "show -d {doc} STRAT", 1,
         "folianta-tool: no page \"STRAT\"; did you mean START?\n"},
        {"page name misspelt and differing in case", "", "show -d {doc} helpage", 1,
         "folianta-tool: no page \"helpage\"; did you mean HELPPAGE?\n"},
        {"page name near no other", "", "show -d {doc} INDEX", 1, "folianta-tool: no page \"INDEX\"\n"},
        {"page name code page 852 cannot write", "", "show -d {doc} \xE2\x98\x83", 1,
         "folianta-tool: no page \"\xE2\x98\x83\": \"\xE2\x98\x83\" is no character of code page 852\n"},
        {"page name with a letter code page 852 lacks, decomposed", "", "show -d {doc} 'O\xCC\x83'", 1,
         "folianta-tool: no page \"O\xCC\x83\": \"O\xCC\x83\" is no character of code page 852\n"},
        {"search for a character only import transliterates", "", "search -d {doc} '\xE2\x80\x9E'", 2,
         "folianta-tool: \"\xE2\x80\x9E\" is no character of code page 852\n"},
        {"check of a missing document", "", "check -d missing.dta", 2,
         "folianta-tool: cannot check missing.dta: File not found\n"},
        {"search of a missing document", "", "search -d missing.dta x", 2,
         "folianta-tool: cannot read missing.dta: File not found\n"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::path work = NewDirectory("case" + std::to_string(++number));
        WriteFile(work / "doc.dta", document);
        WriteFile(work / "in.txt", c.Input);
        TRun run = Run(work, Replace(c.Arguments, "{doc}", "doc.dta"));
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Errors, c.Errors);
        EXPECT_EQ(run.Output, c.Output);
        EXPECT_EQ(Contents(work), (std::set<std::string>{"doc.dta", "in.txt"}));
    }
}

// A word the tool does not know is named as typed, with the option or command it most likely stands for
// when one is a slip of the hand away; the words after it are not blamed.
TEST_F(FoliantaTool, UsageErrorsNameTheWordAndTheNearestValidOne) {
    const std::string colour = "unknown option '--colour'; did you mean '--color'?";
    const struct {
        std::string Arguments;
        std::string Errors;
    } cases[] = {
        {"show -d doc.dta --colour always START", Usage(colour, "show")},
        {"-d doc.dta --colour always show START", Usage(colour, "show")},
        {"show -d doc.dta START --colour=always", Usage(colour, "show")},
        {"imoprt in.txt out.dta",
         Usage("unknown command 'imoprt'; did you mean 'import'?\nThe commands are: " + Commands)},
        {"shwo START", Usage("unknown command 'shwo'; did you mean 'show'?\nThe commands are: " + Commands)},
        {"export htm site",
         Usage("unknown command 'export htm'; did you mean 'export html'?\nThe commands are: export source, "
               "export html, export text",
               "export")},
        {"import --transliterat in.txt out.dta",
         Usage("unknown option '--transliterat'; did you mean '--transliterate'?", "import")},
        {"search --case-sensitiv x",
         Usage("unknown option '--case-sensitiv'; did you mean '--case-sensitive'?", "search")},
        {"check --encodabel", Usage("unknown option '--encodabel'; did you mean '--encodable'?", "check")},
        {"export text --link out.txt",
         Usage("unknown option '--link'; did you mean '--links'?", "export text")},
        {"--verison",
         Usage("unknown option '--verison'; did you mean '--version'?\nThe commands are: " + Commands)},
        {"show --frobnicate START", Usage("unknown option '--frobnicate'", "show")},
        {"show -x START", Usage("unknown option '-x'", "show")},
        {"search -sx x", Usage("unknown option '-x'", "search")},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        fs::path work = NewDirectory("case" + std::to_string(++number));
        WriteFile(work / "doc.dta", "#START\nx\n");
        WriteFile(work / "in.txt", "#START\nx\n");
        TRun run = Run(work, c.Arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Errors, c.Errors);
        EXPECT_EQ(run.Output, "");
        EXPECT_EQ(Contents(work), (std::set<std::string>{"doc.dta", "in.txt"}));
    }
}

// An option given before the command word belongs to the command, as one given after it; options and
// operands come in any order.
TEST_F(FoliantaTool, OptionsBeforeTheCommandWordBelongToTheCommand) {
    fs::path work = NewDirectory("work");
    WriteFile(work / "doc.dta", "#START\nfirst page\n#B\nsecond page\n");
    const std::pair<const char*, const char*> cases[] = {
        {"-d doc.dta show START", "first page\n"},
        {"--document=doc.dta show START", "first page\n"},
        {"-ddoc.dta --color never show START", "first page\n"},
        {"show START -d doc.dta", "first page\n"},
        {"show --color never START --document doc.dta", "first page\n"},
        {"-d doc.dta search -s page", "START:1: first page\nB:1: second page\n"},
        {"export -d doc.dta text -", "#START\nfirst page\n#B\nsecond page\n"},
        {"-d doc.dta export text -", "#START\nfirst page\n#B\nsecond page\n"},
    };
    for (const auto& [arguments, output] : cases) ExpectOutput(work, arguments, output);
}

// A pattern or page name typed with decomposed letters, as macOS writes them, finds the letters the
// document holds, as import would store them.
TEST_F(FoliantaTool, DecomposedLettersFindTheComposedOnes) {
    fs::path work = NewDirectory("work");
    WriteFile(work / "doc.dta",
              "#K\x99TET\nk\x94tet \x82s t\x94"
              "bb\n");
    const std::pair<const char*, const char*> cases[] = {
        {"show -d doc.dta 'KO\xCC\x88TET'",
         "k\xC3\xB6tet \xC3\xA9s t\xC3\xB6"
         "bb\n"},
        {"show -d doc.dta 'K\xC3\x96TET'",
         "k\xC3\xB6tet \xC3\xA9s t\xC3\xB6"
         "bb\n"},
        {"search -d doc.dta 'ko\xCC\x88tet e\xCC\x81s'",
         "K\xC3\x96TET:1: k\xC3\xB6tet \xC3\xA9s t\xC3\xB6"
         "bb\n"},
        {"search -s -d doc.dta 'to\xCC\x88'",
         "K\xC3\x96TET:1: k\xC3\xB6tet \xC3\xA9s t\xC3\xB6"
         "bb\n"},
    };
    for (const auto& [arguments, output] : cases) ExpectOutput(work, arguments, output);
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
    EXPECT_EQ(run.Errors, "folianta-tool: cannot index text.dta: File not found\n" + DefaultDocumentHint);
    EXPECT_EQ(run.Output, "");
    EXPECT_TRUE(Contents(work).empty());
}

// The index that cannot be written is named, not the document that was read; a folder in its place
// refuses it even to root.
TEST_F(FoliantaTool, IndexThatCannotBeWrittenIsNamed) {
    fs::path work = NewDirectory("work");
    WriteFile(work / "text.dta", "#START\r\nText\r\n");
    fs::create_directory(work / "text.idx");
    TRun run = Run(work, "index");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Errors, "folianta-tool: cannot write text.idx: File access denied\n");
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(Contents(work), (std::set<std::string>{"text.dta", "text.idx"}));
}

// A Unix socket bound at path, as a program would leave one; its descriptor stays open for the test.
void MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

// A file nobody may read. Root reads any file whatever its mode, so there the name is made unreadable
// otherwise: as a path through a regular file, which is no folder.
std::string MakeUnreadable(const fs::path& directory) {
    WriteFile(directory / "secret", "#START\nx\n");
    if (::geteuid() == 0) return "secret/in";
    fs::permissions(directory / "secret", fs::perms::none);
    return "secret";
}

// The commands that read a document, each with {in} for the document and {out} for its output, and
// the exit code of each when the document cannot be read at all.
struct TReadingCommand {
    const char* Arguments;
    int CannotRead;
};

constexpr TReadingCommand ReadingCommands[] = {
    {"check -d {in}", 2},
    {"index -d {in}", 1},
    {"show START -d {in}", 1},
    {"search x -d {in}", 2},
    {"export text -d {in} out.txt", 1},
    {"export html -d {in} site", 1},
    {"export source -d {in} out.txt", 1},
    {"encode {in} out.dta", 1},
    {"decode {in} out.txt", 1},
    {"import {in} out.dta", 1},
};

// The files and folders the commands of ReadingCommands may write.
const std::set<std::string> Outputs = {"out.txt", "out.dta", "site"};

// An input a user can name and what each command of ReadingCommands makes of it: "r" its exit code for a
// document it cannot read, a digit the exit code itself, "?" 0 or 1.
struct THostileInput {
    const char* Name;
    std::function<std::string(const fs::path&)> Make;  // makes the input in the folder, returns its name
    const char* Exits;
    const char* Reason = "";  // for a document that cannot be read: what the message says of it (a regex)
};

std::string RandomBytes(std::size_t size) {
    std::minstd_rand random(19);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    bytes[0] = 'x';  // begins with no "#": an encoded document
    return bytes;
}

// Every command answers every input within the bound, with a documented exit code and no signal; a
// document it cannot read gets one line that names it, and leaves the folder as it was.
TEST_F(FoliantaTool, HostileInputsGetAnAnswer) {
    auto file = [](std::string name, std::string bytes) {
        return [name, bytes](const fs::path& directory) {
            WriteFile(directory / name, bytes);
            return name;
        };
    };
    const std::string longLine(20 << 20, 'a');  // past what encode and decode hold of one line
    const THostileInput inputs[] = {
        {"missing", [](const fs::path&) { return std::string("missing.dta"); }, "rrrrrrrrrr",
         ": File not found$"},
        {"folder", [](const fs::path& d) { return fs::create_directory(d / "in"), std::string("in"); },
         "rrrrrrrrrr", ": (File not found|File access denied \\(a folder, not a regular file\\))$"},
        {"FIFO nobody writes",
         [](const fs::path& d) { return ::mkfifo((d / "in").c_str(), 0666), std::string("in"); },
         "rrrrrrrrrr", ": File access denied \\(a FIFO, not a regular file\\)$"},
        {"socket", [](const fs::path& d) { return MakeSocket(d / "in"), std::string("in"); }, "rrrrrrrrrr",
         ": File access denied \\(a socket, not a regular file\\)$"},
        {"endless device", [](const fs::path&) { return std::string("/dev/zero"); }, "rrrrrrrrrr",
         ": File access denied \\(a device, not a regular file\\)$"},
        {"unreadable", MakeUnreadable, "rrrrrrrrrr", ": (File not found|File access denied)$"},
        {"empty", file("in.dta", ""), "1011000000"},
        {"random bytes", file("in.dta", RandomBytes(4096)), "101?000101"},
        {"line of 20 MiB", file("in.dta", "#START\n" + longLine + "\n"), "0001000110"},
    };
    int number = 0;
    for (const THostileInput& input : inputs) {
        for (std::size_t c = 0; c < std::size(ReadingCommands); ++c) {
            const TReadingCommand& command = ReadingCommands[c];
            SCOPED_TRACE(std::string(input.Name) + ": " + command.Arguments);
            fs::path work = NewDirectory("case" + std::to_string(++number));
            std::string in = input.Make(work);
            std::set<std::string> before = Contents(work);

            TRun run = RunBounded(work, Replace(command.Arguments, "{in}", in));
            char expected = input.Exits[c];
            if (expected == 'r') {
                EXPECT_EQ(run.ExitCode, command.CannotRead);
                EXPECT_NE(run.Errors.find(in), std::string::npos) << run.Errors;
                EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
                EXPECT_THAT(run.Errors.substr(0, run.Errors.find('\n')),
                            testing::ContainsRegex(input.Reason));
                EXPECT_EQ(Contents(work), before);
            } else if (expected == '?') {
                EXPECT_TRUE(run.ExitCode == 0 || run.ExitCode == 1) << run.ExitCode << run.Errors;
            } else {
                EXPECT_EQ(run.ExitCode, expected - '0') << run.Errors;
            }
            // Nothing is left beside the outputs: no temporary file or folder.
            for (const std::string& name : Contents(work))
                EXPECT_TRUE(before.contains(name) || Outputs.contains(name.substr(0, name.find('/'))))
                    << name;
        }
    }
}

// An output that is no regular file is written where it stands; "-" is standard output; a symbolic link
// is written through, the link kept; a FIFO nobody reads is reported at once.
TEST_F(FoliantaTool, OutputsThatAreNoRegularFile) {
    fs::path work = NewDirectory("work");
    const std::string document = "#START\n\xA0rv\xA1zt\x8Er t\x81k\x94rf\xA3r\xA2g\x82p\n";
    WriteFile(work / "text.dta", document);
    const char* writers[] = {"export text {out}", "export source {out}", "encode text.dta {out}",
                             "import plain.src {out}"};
    ASSERT_EQ(Run(work, "export source plain.src").ExitCode, 0);

    for (const char* writer : writers) {
        SCOPED_TRACE(writer);
        TRun toFile = Run(work, Replace(writer, "{out}", "file.out"));
        ASSERT_EQ(toFile.ExitCode, 0) << toFile.Errors;
        const std::string expected = ReadFile(work / "file.out");
        fs::remove(work / "file.out");

        TRun dash = Run(work, Replace(writer, "{out}", "-"));
        EXPECT_EQ(dash.ExitCode, 0) << dash.Errors;
        EXPECT_EQ(dash.Output, expected);
        EXPECT_FALSE(fs::exists(work / "-"));

        TRun devStdout = Run(work, Replace(writer, "{out}", "/dev/stdout"));
        EXPECT_EQ(devStdout.ExitCode, 0) << devStdout.Errors;
        EXPECT_EQ(devStdout.Output, expected);

        EXPECT_EQ(Run(work, Replace(writer, "{out}", "/dev/null")).ExitCode, 0);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));

        fs::create_directory(work / "real");
        WriteFile(work / "real/target", "old");
        fs::create_symlink("real/target", work / "link");
        TRun throughLink = Run(work, Replace(writer, "{out}", "link"));
        EXPECT_EQ(throughLink.ExitCode, 0) << throughLink.Errors;
        EXPECT_TRUE(fs::is_symlink(work / "link"));
        EXPECT_EQ(ReadFile(work / "real/target"), expected);
        EXPECT_EQ(Contents(work / "real"), (std::set<std::string>{"target"}));
        fs::remove_all(work / "real");
        fs::remove(work / "link");

        ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0666), 0);
        TRun noReader = RunBounded(work, Replace(writer, "{out}", "fifo"));
        EXPECT_EQ(noReader.ExitCode, 1);
        EXPECT_EQ(noReader.Errors, "folianta-tool: cannot write fifo: no process reads it\n");
        // The output is far smaller than the FIFO's buffer, so the tool ends before it is read.
        int reader = ::open((work / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        TRun withReader = RunBounded(work, Replace(writer, "{out}", "fifo"));
        EXPECT_EQ(withReader.ExitCode, 0) << withReader.Errors;
        std::string received(expected.size() + 1, '\0');
        ssize_t count = ::read(reader, received.data(), received.size());
        ::close(reader);
        EXPECT_EQ(received.substr(0, count < 0 ? 0 : count), expected);
        EXPECT_TRUE(fs::is_fifo(work / "fifo"));
        fs::remove(work / "fifo");
    }
    EXPECT_EQ(ReadFile(work / "text.dta"), document);
}

// Every regular file below directory with its bytes, the outputs of a command among them.
std::map<std::string, std::string> FileBytes(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), directory).string()] = ReadFile(entry);
    return files;
}

// "-d FOLDER" reads the folder's text.dta, as the reader opens a folder: every command that takes -d says
// and writes what it does for "-d FOLDER/text.dta".
TEST_F(FoliantaTool, DocumentOptionTakesAFolderForItsTextDta) {
    const std::string document = "#START Title\nsee {help\\HELPPAGE} x\n#HELPPAGE\nhelp text\n";
    int number = 0;
    for (const TReadingCommand& command : ReadingCommands) {
        std::string arguments = command.Arguments;
        if (arguments.find("-d {in}") == std::string::npos) continue;
        SCOPED_TRACE(arguments);
        fs::path work = NewDirectory("case" + std::to_string(++number));
        fs::create_directory(work / "manuals");
        std::optional<TRun> byFile;
        std::map<std::string, std::string> written;
        for (const char* in : {"manuals/text.dta", "manuals", "manuals/", "./manuals"}) {
            SCOPED_TRACE(in);
            fs::remove_all(work);
            fs::create_directories(work / "manuals");
            WriteFile(work / "manuals/text.dta", document);
            TRun run = Run(work, Replace(arguments, "{in}", in));
            if (!byFile) {
                ASSERT_EQ(run.ExitCode, 0) << run.Errors;
                byFile = run;
                written = FileBytes(work);
                continue;
            }
            EXPECT_EQ(run.ExitCode, byFile->ExitCode);
            EXPECT_EQ(Replace(run.Errors, "./manuals/", "manuals/"), byFile->Errors);
            EXPECT_EQ(Replace(run.Output, "./manuals/", "manuals/"), byFile->Output);
            EXPECT_EQ(FileBytes(work), written);
        }
    }
}

// Without -d a command reads text.dta of the current folder; when there is none to read, a line after the
// failure says that -d names another document. Given -d, or with the default document read, it says
// nothing of it.
TEST_F(FoliantaTool, DefaultDocumentThatCannotBeReadPointsToTheOption) {
    int number = 0;
    for (const TReadingCommand& command : ReadingCommands) {
        std::string arguments = command.Arguments;
        if (arguments.find(" -d {in}") == std::string::npos) continue;
        SCOPED_TRACE(arguments);
        fs::path work = NewDirectory("case" + std::to_string(++number));
        TRun without = Run(work, Replace(arguments, " -d {in}", ""));
        EXPECT_EQ(without.ExitCode, command.CannotRead);
        EXPECT_TRUE(without.Errors.ends_with(DefaultDocumentHint)) << without.Errors;
        EXPECT_EQ(std::count(without.Errors.begin(), without.Errors.end(), '\n'), 2) << without.Errors;

        TRun named = Run(work, Replace(arguments, "{in}", "missing.dta"));
        EXPECT_EQ(named.ExitCode, command.CannotRead);
        EXPECT_EQ(named.Errors.find("without -d"), std::string::npos) << named.Errors;
    }
    fs::path work = NewDirectory("readable");
    WriteFile(work / "text.dta", "#START\nx\n");
    TRun nothingFound = Run(work, "search absent");
    EXPECT_EQ(nothingFound.ExitCode, 1);
    EXPECT_EQ(nothingFound.Errors, "");
}

// Import holds the whole source in memory: a larger source is refused by its size before it is read.
TEST_F(FoliantaTool, ImportRefusesASourceLargerThanItHolds) {
    fs::path work = NewDirectory("work");
    WriteFile(work / "big.txt", "");
    fs::resize_file(work / "big.txt", std::uintmax_t{300} << 20);  // sparse: no disk, no time

    TRun run = RunBounded(work, "import big.txt out.dta");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(
        run.Errors,
        "folianta-tool: cannot read big.txt: larger than 256 MiB, the most this command holds in memory\n");
    EXPECT_EQ(Contents(work), (std::set<std::string>{"big.txt"}));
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
