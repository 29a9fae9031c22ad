// Test helpers: a reader window without display on a document in a private directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "Files.h"
#include "shell/Unit1.h"
#include "store/PageIndex.h"
#include "vcl/HeadlessHost.h"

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
