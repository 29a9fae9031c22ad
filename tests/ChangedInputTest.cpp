// A document written to while a command reads it: the command says so rather than make an output of half
// the old document and half the new one. A document replaced under its name is read as it was opened.
#include <gtest/gtest.h>

#include <chrono>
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

// Rewrites bytes in place, the size kept, as an editor that saves into the same file may.
void Overwrite(const std::string& path, const std::string& bytes) {
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << bytes;
}

// The file as saved a minute ago, so that a change now has a modification time of its own even where the
// file system's clock is coarse.
void SavedEarlier(const std::string& path) {
    auto time = std::filesystem::last_write_time(path) - std::chrono::minutes(1);
    std::filesystem::last_write_time(path, time);
}

TEST(ChangedInput, AFileWrittenWhileReadIsRefusedAtItsEnd) {
    TTempDir dir;
    std::string path = dir / "text.dta", before(TInputFile::PieceSize + 100, 'a');
    const std::function<void()> changes[] = {
        [&] { Append(path, "more"); },
        [&] { Overwrite(path, "same size"); },
    };
    for (const auto& change : changes) {
        WriteFile(path, before);
        SavedEarlier(path);
        try {
            ReadChanging(path, change);
            ADD_FAILURE() << "no error";
        } catch (const TFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot read " + path + ": it changed while it was read; try again");
        }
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
