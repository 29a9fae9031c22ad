// A document written to while a command reads it: the command says so rather than make an output of half
// the old document and half the new one. A document replaced under its name is read as it was opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/Files.h"
#include "tools/ExportText.h"
#include "tools/ToolFiles.h"

namespace {

void Append(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Reads the file to its end, doing change after its first piece; the bytes read.
std::string ReadChanging(const std::string& path, const std::function<void()>& change) {
    TInputFile file(path);
    std::string bytes, piece;
    for (bool first = true; file.Read(piece); first = false) {
        bytes += piece;
        if (first) change();
    }
    return bytes;
}

TEST(ChangedInput, AFileWrittenWhileReadIsRefusedAtItsEnd) {
    TTempDir dir;
    std::string path = dir / "text.dta", before(TInputFile::PieceSize + 100, 'a');
    WriteFile(path, before);
    try {
        ReadChanging(path, [&] { Append(path, "more"); });
        FAIL() << "no error";
    } catch (const TFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read " + path + ": it changed while it was read; try again");
    }

    WriteFile(path, before);
    WriteFile(dir / "new.dta", "another document");
    EXPECT_EQ(ReadChanging(path, [&] { std::filesystem::rename(dir / "new.dta", path); }), before);
}

TEST(ChangedInput, TheTextExportOfADocumentSavedMeanwhileIsRefused) {
    TTempDir dir;
    std::string path = dir / "text.dta", text;
    WriteFile(path, "#START\r\nText\r\n");
    auto write = [&](std::string_view piece) {
        text += piece;
        Append(path, "#MORE\r\n");
    };
    EXPECT_THROW(WriteDocumentText(path, false, write), TFileError);
    EXPECT_EQ(text, "#START\nText\n");
}

}  // namespace
