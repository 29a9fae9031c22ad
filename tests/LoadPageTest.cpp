/*
 * Loading a page by name fills the page lines, screen lines, links and current page of the form,
 * and these tests check that state for found, missing, empty and unreadable pages. The first group
 * loads pages from one fixed document, mostly by calling LoadPage directly. The second changes or
 * removes the document behind an open reader and then follows a link with the Return key, so the
 * check for a stale index runs as it does for a user.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Fixture.h"
#include "vcl/VirtualKeys.h"

namespace {

std::string Lines(const std::string& prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
}

// Each page is there for one edge: a remark after the name, a page without lines, a repeated name,
// a name over 8 characters, a line over 255, line counts just around the 25 rows, and a last
// header with no line end.
const std::string Document =
    "#START Title and remark\n"
    "first\n"
    "\n"
    "third\n"
    "#EMPTY\n"
    "#DUP\n"
    "first dup\n"
    "#DUP\n"
    "second dup\n"
    "#LONGNAME10\n"
    "long name\n"
    "#WIDE\n" +
    std::string(300, 'w') + "\n" + "#R24\n" + Lines("r", 24) + "#R25\n" + Lines("r", 25) + "#R26\n" +
    Lines("r", 26) + "#LAST";

class LoadPage : public ReaderTest {
protected:
    void SetUp() override { Start(Document); }

    // Turns the lines into plain strings so that they compare with string literals and print
    // readably on failure.
    std::vector<std::string> Texts(const std::vector<TLine>& lines) {
        return std::vector<std::string>(lines.begin(), lines.end());
    }
};

TEST_F(LoadPage, StartIsLoadedAtStartUp) {
    EXPECT_TRUE(host.Errors.empty());
    EXPECT_FALSE(form->Encoded);
    EXPECT_EQ(Texts(form->PageLines), (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(form->ScreenLines.size(), 3u);
    EXPECT_EQ(form->CurrentPage.Name, "START");
    EXPECT_TRUE(form->History.empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "text.idx"));
}

// The page also has to end at the next header even though that header bears the same name.
TEST_F(LoadPage, DuplicateNamesShowTheFirstPage) {
    form->LoadPage("DUP");
    EXPECT_EQ(Texts(form->PageLines), (std::vector<std::string>{"first dup"}));
}

// The index keeps 8 characters of a name, so "#LONGNAME10" is found as "LONGNAME". The full name
// is not cut before the search and finds nothing, yet CurrentPage keeps only its first 8
// characters; that field therefore does not show whether a page was found.
TEST_F(LoadPage, NamesAreComparedWholeAndExactly) {
    form->LoadPage("LONGNAME");
    EXPECT_EQ(Texts(form->PageLines), (std::vector<std::string>{"long name"}));
    form->LoadPage("LONGNAME10");
    EXPECT_TRUE(form->PageLines.empty());
    EXPECT_EQ(form->CurrentPage.Name, "LONGNAME");
    form->LoadPage("start");
    EXPECT_TRUE(form->PageLines.empty());
}

TEST_F(LoadPage, UnknownAndEmptyPagesShowRowCountEmptyLines) {
    for (const char* name : {"EMPTY", "LAST", "NOSUCH"}) {
        // Leftover values from an earlier page, which the load must set back to 0 even when it
        // finds no text.
        form->SelectedLink = 3;
        form->TopLine = 7;
        form->LoadPage(name);
        EXPECT_TRUE(form->PageLines.empty()) << name;
        EXPECT_EQ(Texts(form->ScreenLines), std::vector<std::string>(25, "")) << name;
        EXPECT_TRUE(form->Links.empty()) << name;
        EXPECT_EQ(form->TopLine, 0) << name;
        EXPECT_EQ(form->SelectedLink, 0) << name;
        EXPECT_EQ(form->CurrentPage.Name, name) << name;
    }
}

TEST_F(LoadPage, LongLinesKeep255Characters) {
    form->LoadPage("WIDE");
    ASSERT_EQ(form->PageLines.size(), 1u);
    EXPECT_EQ(form->PageLines[0].str(), std::string(255, 'w'));
}

TEST_F(LoadPage, ScreenLinesHoldAtMostRowCountLines) {
    // For R26 the last screen line is PageLines[24], "r24", and the 26th line stays off the
    // screen.
    for (auto [name, shown] : {std::pair{"R24", 24u}, {"R25", 25u}, {"R26", 25u}}) {
        form->LoadPage(name);
        EXPECT_EQ(form->ScreenLines.size(), shown) << name;
        EXPECT_EQ(form->ScreenLines.back(), form->PageLines[shown - 1]) << name;
    }
}

TEST_F(LoadPage, ANegativeOffsetCountsAsNotFound) {
    // Entry 0 is START, the first header. The document itself is unchanged, so the load works with
    // this altered entry and does not build a new index.
    form->PageIndex[0].Offset = -5;
    form->LoadPage("START");
    EXPECT_TRUE(form->PageLines.empty());
}

// The lines, view and selection of R26 must not survive under the new name: after the failure the
// form looks like an empty page called R25.
TEST_F(LoadPage, AReadErrorLeavesAConsistentPageState) {
    form->LoadPage("R26");
    form->TopLine = 1;
    form->SelectedLink = 2;
    std::filesystem::remove(DocumentPath());
    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // exception.
    EXPECT_THROW(
        try { form->LoadPage("R25"); } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "File not found");
            throw;
        },
        std::exception);
    EXPECT_TRUE(form->PageLines.empty());
    EXPECT_EQ(Texts(form->ScreenLines), std::vector<std::string>(25, ""));
    EXPECT_TRUE(form->Links.empty());
    EXPECT_EQ(form->TopLine, 0);
    EXPECT_EQ(form->SelectedLink, 0);
    EXPECT_EQ(form->CurrentPage.Name, "R25");
}

// A document replaced or changed while the reader is open is noticed at the next page load: the index is
// made anew and the page found by its name, so a followed link shows the page's new text.
class ChangedDocument : public ReaderTest {
protected:
    void SetUp() override { Start("#START\n{on\\NEXT}\n#NEXT\nold next\n"); }

    // An empty page gives an empty string instead of an access past the end.
    std::string FirstLine() const { return form->PageLines.empty() ? "" : std::string(form->PageLines[0]); }
    // Sets the document's modification time a second past the index's, as a later edit would.
    void MakeNewer() const {
        std::filesystem::last_write_time(
            DocumentPath(), std::filesystem::last_write_time(dir / "text.idx") + std::chrono::seconds(1));
    }
};

// The added page moves the text of NEXT from offset 23 to 41. A stale index would start reading at
// 23, the end of the "#ADDED" line.
TEST_F(ChangedDocument, ALinkFollowedAfterAReplacementShowsTheNewPage) {
    WriteFile(dir / "new.dta", "#START\n{on\\NEXT}\n#ADDED\nadded page\n#NEXT\nnew next\n");
    std::filesystem::rename(dir / "new.dta", DocumentPath());
    form->KeyDown(VK_RETURN, 0);
    EXPECT_EQ(FirstLine(), "new next");
    EXPECT_TRUE(host.Errors.empty());
    // An index built separately from the new document checks the form's whole index, not just the
    // entry that was followed.
    std::vector<TIndexEntry> fresh;
    BuildIndex(fresh, false, DocumentFilesFor(DocumentPath()));
    EXPECT_EQ(form->PageIndex, fresh);
}

// An edit in place that keeps the size is noticed by its time, while the reader runs and at the next start.
TEST_F(ChangedDocument, AnEditThatKeepsTheSizeIsNoticed) {
    WriteFile(DocumentPath(), "#START\n{on\\NEXT}\n#NEXT\nnew next\n");
    MakeNewer();
    form->KeyDown(VK_RETURN, 0);
    EXPECT_EQ(FirstLine(), "new next");

    // The reader is closed before this edit, so the next start meets an index file of the right
    // size, "COMM(1)!" being 8 characters like "new next". Only the time shows that it is out of
    // date.
    form.reset();
    WriteFile(DocumentPath(), "#START\n{on\\NEXT}\n#NEXT\nCOMM(1)!\n");
    MakeNewer();
    Start();
    form->KeyDown(VK_RETURN, 0);
    EXPECT_EQ(FirstLine(), "COMM(1)!");
    EXPECT_TRUE(host.Errors.empty());
}

// A document removed while open: the next page load says so, as at start-up.
TEST_F(ChangedDocument, ARemovedDocumentIsReportedAtTheNextLoad) {
    // Through a key press the error reaches the host as a message ending in a full stop, whereas a
    // direct LoadPage call throws it.
    std::filesystem::remove(DocumentPath());
    form->KeyDown(VK_RETURN, 0);
    EXPECT_EQ(host.Errors, std::vector<std::string>{"File not found."});
    EXPECT_TRUE(form->PageLines.empty());
}

}  // namespace
