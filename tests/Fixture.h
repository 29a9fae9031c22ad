// Test helpers: a private working directory with document files, and a reader window without display.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "shell/Unit1.h"
#include "vcl/HeadlessHost.h"

// Creates a fresh directory and makes it the current one for the test's lifetime.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "folianta-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TTempDir() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A test with its own directory and a reader started on a document written there.
class ReaderTest : public testing::Test {
protected:
    void Start(const std::string& document) {
        WriteFile("text.dta", document);
        Start();
    }
    void Start() {
        form = std::make_unique<TForm1>(host);
        form->Create();
    }

    TTempDir dir;
    THeadlessHost host;
    std::unique_ptr<TForm1> form;
};
