// The reader on an encoded document shows exactly what it shows on the same document stored plain: the
// demo document as the build encodes it, and small documents that put the encoder's guards to work.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Fixture.h"
#include "Pixels.h"
#include "store/Encoder.h"

namespace {

namespace fs = std::filesystem;

// A headless reader started on a document in a directory of its own.
class TReaderIn {
public:
    TReaderIn(const fs::path& directory, const std::string& document) {
        fs::create_directories(directory);
        std::string data = (directory / DataFileName).string();
        WriteFile(data, document);
        form_ = std::make_unique<TForm1>(host_);
        form_->Document = DocumentFilesFor(data);
        form_->Create();
    }

    template <class Action>
    void Do(Action action) {
        action(*form_);
    }

    const TForm1& Form() const { return *form_; }
    const THeadlessHost& Host() const { return host_; }

    std::vector<std::string> IndexNames() const {
        std::vector<std::string> names;
        for (const TIndexEntry& entry : form_->PageIndex) names.push_back(entry.Name.str());
        return names;
    }

    std::vector<std::string> PageTexts(std::string_view name) {
        Do([&](TForm1& form) { form.LoadPage(name); });
        return {form_->PageLines.begin(), form_->PageLines.end()};
    }

private:
    THeadlessHost host_;
    std::unique_ptr<TForm1> form_;
};

// The plain document and its encoded copy, each read by a reader of its own.
class TReaderPair {
public:
    TReaderPair(const fs::path& directory, const std::string& plainDocument,
                const std::string& encodedDocument)
        : Plain(directory / "plain", plainDocument), Encoded(directory / "encoded", encodedDocument) {}

    template <class Action>
    void Do(Action action) {
        Plain.Do(action);
        Encoded.Do(action);
    }

    TReaderIn Plain;
    TReaderIn Encoded;
};

// Both readers index the same pages in the same order, and every page has the same lines in both.
void ExpectSamePages(TReaderPair& readers) {
    EXPECT_FALSE(readers.Plain.Form().Encoded);
    EXPECT_TRUE(readers.Encoded.Form().Encoded);
    std::vector<std::string> names = readers.Plain.IndexNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(readers.Encoded.IndexNames(), names);
    for (const std::string& name : names)
        EXPECT_EQ(readers.Encoded.PageTexts(name), readers.Plain.PageTexts(name)) << "page " << name;
    EXPECT_TRUE(readers.Plain.Host().Errors.empty());
    EXPECT_TRUE(readers.Encoded.Host().Errors.empty());
}

testing::AssertionResult SamePicture(const TCanvas& expected, const TCanvas& actual) {
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
        return testing::AssertionFailure() << "canvas sizes differ";
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (expected.Pixel(x, y) != actual.Pixel(x, y))
                return testing::AssertionFailure()
                       << "(" << x << ", " << y << ") is " << ColorName(actual.Pixel(x, y)) << " instead of "
                       << ColorName(expected.Pixel(x, y));
    return testing::AssertionSuccess();
}

// "el0 el1 el2 ...": a line that differs all along and shrinks when stored.
std::string CountedWords(int count) {
    std::string line;
    for (int i = 0; i < count; ++i) line += "el" + std::to_string(i) + " ";
    return line;
}

class EncodedDocument : public testing::Test {
protected:
    TTempDir dir;
};

class EncodedDemo : public EncodedDocument {
protected:
    void SetUp() override {
        std::string plain = ReadFile(FOLIANTA_DEMO_DTA);
        std::string encoded = ReadFile(FOLIANTA_DEMO_ENCODED_DTA);
        ASSERT_FALSE(plain.empty());
        ASSERT_LT(encoded.size(), plain.size());
        readers = std::make_unique<TReaderPair>(dir.Path(), plain, encoded);
    }

    void ExpectSamePicture(const std::string& context) {
        EXPECT_TRUE(SamePicture(*readers->Plain.Form().Canvas, *readers->Encoded.Form().Canvas)) << context;
    }

    std::unique_ptr<TReaderPair> readers;
};

TEST_F(EncodedDemo, EveryPageHasThePlainFilesLines) {
    ExpectSamePages(*readers);
}

TEST_F(EncodedDemo, EveryPagePaintsThePlainFilesPixels) {
    for (const std::string& name : readers->Plain.IndexNames()) {
        readers->Do([&](TForm1& form) {
            form.LoadPage(name);
            form.Paint();
        });
        ASSERT_FALSE(readers->Encoded.Form().PageLines.empty()) << name;
        ExpectSamePicture("page " + name);
    }
}

// Scrolling draws only what moves into view, over the picture already there.
TEST_F(EncodedDemo, TheLongPageScrollsToTheSamePixels) {
    readers->Do([](TForm1& form) {
        form.LoadPage("HOSSZU");
        form.Paint();
    });
    const struct {
        const char* Name;
        void (TForm1::*Step)();
    } steps[] = {
        {"page down", &TForm1::PageDown},
        {"line down", &TForm1::ScrollLineDown},
        {"next link line", &TForm1::LinkLineDown},
        {"next link", &TForm1::SelectNextLink},
        {"page up", &TForm1::PageUp},
        {"page down again", &TForm1::PageDown},
    };
    for (const auto& step : steps) {
        readers->Do([&](TForm1& form) { (form.*step.Step)(); });
        EXPECT_EQ(readers->Encoded.Form().TopLine, readers->Plain.Form().TopLine) << step.Name;
        ExpectSamePicture(step.Name);
    }
    EXPECT_GT(readers->Encoded.Form().TopLine, 0);
}

// Documents whose stored lines begin with "#" although they are no headers, or headers that the
// half-reversal leaves in front; and line ends and lengths the two files store differently.
TEST_F(EncodedDocument, GuardedDocumentsReadAsThePlainOnes) {
    const struct {
        const char* Name;
        std::string Plain;
    } cases[] = {
        {"first header of two bytes", "#A\nfirst\n#B\nsecond\n"},
        {"first header of three bytes", "#AB\nfirst\n#CD\nsecond\n"},
        {"first header shortened to two bytes", "#el\nel\n#mel\nszel\n"},
        {"header of one byte", "#\nnameless\n#A\nnamed\n"},
        {"body lines with # at the middle", "#A\na#bc\nab#c\n#B\nx#\n"},
        {"CR LF line ends and an end mark", "#A\r\nfirst\r\n\r\n#B\r\nsecond\r\n\x1A"},
        {"line longer than 255 characters stored and shown", "#A\n" + CountedWords(150) + "\n#B\n"},
        {"no line end at the end", "#A\nfirst\n#B\nlast"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        TReaderPair readers(dir.Path() / std::to_string(i), cases[i].Plain, EncodeDocument(cases[i].Plain));
        ExpectSamePages(readers);
    }
}

}  // namespace
