// Test helpers: a private directory for document files, and a reader window without display on a
// document there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "Files.h"
#include "shell/Unit1.h"
#include "store/PageIndex.h"
#include "vcl/HeadlessHost.h"

// A fresh directory for the test's lifetime, removed with everything in it. Files are named by their
// paths in it; the current directory stays as it is.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "folianta-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TTempDir() { std::filesystem::remove_all(path_); }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a file in the directory.
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A test with its own directory and a reader started on the document "text.dta" written there.
class ReaderTest : public testing::Test {
protected:
    void Start(const std::string& document) {
        WriteFile(DocumentPath(), document);
        Start();
    }
    void Start() {
        form = std::make_unique<TForm1>(host);
        form->Document = DocumentFilesFor(DocumentPath());
        form->Create();
    }
    std::string DocumentPath() const { return dir / DataFileName; }

    TTempDir dir;
    THeadlessHost host;
    std::unique_ptr<TForm1> form;
};
