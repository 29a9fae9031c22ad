// Runs the folianta-tool program on files in a private directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class FoliantaTool : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "folianta-tool-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path NewDirectory(const std::string& name) {
        fs::create_directory(root_ / name);
        return root_ / name;
    }

    struct TRun {
        int ExitCode;
        std::string Errors;
    };

    // Runs the tool in directory with the given arguments (relative paths are taken from there).
    TRun Run(const fs::path& directory, const std::string& arguments) {
        fs::path errors = root_ / "stderr";
        std::string command = "cd '" + directory.string() + "' && '" FOLIANTA_TOOL "' " + arguments + " 2>'" +
                              errors.string() + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errors)};
    }

    // Every file and directory below directory, so that a leftover temporary file shows too.
    static std::set<std::string> Contents(const fs::path& directory) {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(directory)) {
            names.insert(fs::relative(entry.path(), directory).string());
        }
        return names;
    }

    fs::path root_;
};

TEST_F(FoliantaTool, EncodesAndDecodesBack) {
    fs::path work = NewDirectory("work");
    const std::string plain = "#\nEgy sor \x82s m\xA0sik, -- \xB3 \xB0\xB0\xB0 \xB3\n#NEXT Title\n\n";
    WriteFile(work / "plain.txt", plain);

    TRun encode = Run(work, "encode plain.txt text.dta");
    EXPECT_EQ(encode.ExitCode, 0);
    EXPECT_EQ(encode.Errors, "");
    std::string stored = ReadFile(work / "text.dta");
    EXPECT_NE(stored.front(), '#');
    EXPECT_LT(stored.size(), plain.size());

    TRun decode = Run(work, "decode text.dta back.txt");
    EXPECT_EQ(decode.ExitCode, 0);
    EXPECT_EQ(decode.Errors, "");
    EXPECT_EQ(ReadFile(work / "back.txt"), plain);
    EXPECT_EQ(Contents(work), (std::set<std::string>{"plain.txt", "text.dta", "back.txt"}));
}

struct TFailure {
    const char* Name;
    std::optional<std::string> Input;  // the content of in.txt; none: there is no such file
    std::string Arguments;
    int ExitCode;
    std::string Errors;  // {dir} stands for the directory the tool runs in
};

// Each failure leaves the directory as it was: no output and no temporary file.
TEST_F(FoliantaTool, FailuresReportAndWriteNothing) {
    const TFailure cases[] = {
        {"missing input", std::nullopt, "encode in.txt out.dta", 1,
         "folianta-tool: cannot read in.txt: No such file or directory\n"},
        {"unencodable input", "#A\nab\tc\n", "encode in.txt out.dta", 1,
         "folianta-tool: in.txt:2:3: byte 9 is a code byte: the reader would expand it\n"},
        {"output in a missing directory", "#A\n", "encode in.txt missing/out.dta", 1,
         "folianta-tool: cannot write missing/out.dta: No such file or directory\n"},
        {"output is a directory", "#A\n", "encode in.txt {dir}/outdir", 1,
         "folianta-tool: cannot write {dir}/outdir: Is a directory\n"},
        {"decoding a plain file", "#A\n", "decode in.txt out.txt", 1,
         "folianta-tool: in.txt:1:1: the file begins with \"#\": the reader takes it as plain, not "
         "encoded\n"},
        {"too few arguments", "#A\n", "encode in.txt", 2, "usage: folianta-tool encode|decode IN OUT\n"},
        {"unknown command", "#A\n", "compress in.txt out.dta", 2,
         "usage: folianta-tool encode|decode IN OUT\n"},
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
    EXPECT_EQ(run.Errors,
              "folianta-tool: in.txt:2:3: Ctrl-Z inside a line: the reader would cut the line there\n");
    EXPECT_EQ(ReadFile(work / "out.dta"), "old");
    EXPECT_EQ(Contents(work), (std::set<std::string>{"in.txt", "out.dta"}));
}

}  // namespace
