// The HTML export: its pages against the reader's own screen, escaping, file names, and the site as a whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Fixture.h"
#include "Missing.h"
#include "Pixels.h"
#include "model/Markup.h"
#include "model/Palette.h"
#include "store/CodePage852.h"
#include "store/PageIndex.h"
#include "tools/ExportHtml.h"
#include "tools/ExportHtmlSite.h"

namespace {

namespace fs = std::filesystem;

// A cell of an exported page, read back from its HTML.
struct THtmlCell {
    unsigned char Byte = ' ';  // the code page 852 byte whose glyph the character is
    int Text = -1;             // palette indexes of its span's classes
    int Back = -1;
    std::string Href;  // the link's target file; "missing" for a link to no page; empty outside links
};

using THtmlRows = std::vector<std::vector<THtmlCell>>;

unsigned char ByteOf(char32_t c) {
    static const std::map<char32_t, unsigned char> bytes = [] {
        std::map<char32_t, unsigned char> map;
        for (int b = 1; b < 256; ++b) map.emplace(kCodePage852[b], static_cast<unsigned char>(b));
        return map;
    }();
    auto found = bytes.find(c);
    if (found == bytes.end()) ADD_FAILURE() << "character U+" << std::hex << int(c) << " is no glyph";
    return found == bytes.end() ? '?' : found->second;
}

char32_t NextUtf8(std::string_view text, std::size_t& at) {
    auto lead = static_cast<unsigned char>(text[at++]);
    int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    return c;
}

std::string Attribute(std::string_view tag, std::string_view name) {
    std::string key = std::string(name) + "=\"";
    std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return "";
    at += key.size();
    return std::string(tag.substr(at, tag.find('"', at) - at));
}

// The rows of a page's grid: the export writes spans of classes "fN bM", inside links or not, and escapes
// "&", "<", ">" and '"' as entities.
THtmlRows ReadRows(const std::string& html) {
    const std::string open = "<pre class=\"screen\">\n";
    std::size_t at = html.find(open);
    std::size_t end = html.find("</pre>");
    EXPECT_NE(at, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    THtmlRows rows(1);
    THtmlCell pen;
    static const std::map<std::string, char> Entities = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}};
    for (at += open.size(); at < end;) {
        if (html[at] == '<') {
            std::size_t close = html.find('>', at);
            std::string_view tag(html.data() + at + 1, close - at - 1);
            at = close + 1;
            if (tag.starts_with("span ")) {
                std::string classes = Attribute(tag, "class");
                EXPECT_EQ(std::sscanf(classes.c_str(), "f%d b%d", &pen.Text, &pen.Back), 2) << classes;
            } else if (tag == "/span") {
                pen.Text = pen.Back = -1;
            } else if (tag.starts_with("a ")) {
                pen.Href = Attribute(tag, "class") == "missing" ? "missing" : Attribute(tag, "href");
            } else if (tag == "/a") {
                pen.Href.clear();
            } else {
                ADD_FAILURE() << "unexpected tag <" << tag << ">";
            }
        } else if (html[at] == '&') {
            std::size_t semicolon = html.find(';', at);
            std::string name = html.substr(at + 1, semicolon - at - 1);
            EXPECT_TRUE(Entities.contains(name)) << name;
            pen.Byte = static_cast<unsigned char>(Entities.contains(name) ? Entities.at(name) : '?');
            rows.back().push_back(pen);
            at = semicolon + 1;
        } else if (html[at] == '\n') {
            rows.emplace_back();
            ++at;
        } else {
            pen.Byte = ByteOf(NextUtf8(html, at));
            EXPECT_GE(pen.Text, 0) << "a character outside a span";
            rows.back().push_back(pen);
        }
    }
    EXPECT_TRUE(rows.back().empty()) << "the last row ends with a line feed";
    rows.pop_back();
    return rows;
}

// One line for every case of the markup, on one screen.
const std::vector<std::string> MarkupLines = {
    "plain text",
    "^Lred^aon^Bx ^1y^oz",                       // colour codes, upper and lower case, codes without a colour
    "{Lred^lx^ and ^lx{",                        // a "{" code, a lone "^" and a lone "{"
    R"({help\HELP} ^Lx{none\NOWHERE}y)",         // a link and a link to a missing page
    R"({out{in\HELP}tail)",                      // nested links
    R"(a{\HELP}b)",                              // an empty label
    R"({one\HELP}{two\START}^Lthree)",           // a link right after a link shows its "{"
    R"(^Lab\x}cd)",                              // a hidden span outside links restores black on black
    R"(shown \ never closed)",                   // a hidden span without "}" drops the rest
    R"(^j{a^Lbc\HELPLONGER}d)",                  // a code inside a label; a target cut to eight characters
    std::string(77, '.') + R"({past\HELP} 80)",  // a label across column 80
    std::string(300, '=') + "^L tail",           // past the 255-character cut
    "<script>alert(\"&\")</script> &amp;",       // text that HTML would take for markup
    std::string("\x01\x7F\x82\xA0\xB0\xDB \x00 end",
                12),  // control bytes, letters and blocks of code page 852
    "",
    "last",
};

std::string PageOf(const std::string& name, const std::vector<std::string>& lines) {
    std::string page = "#" + name + "\n";
    for (const std::string& line : lines) page += line + "\n";
    return page;
}

// The markup page and the pages its links lead to.
std::string MarkupDocument() {
    return PageOf("START", MarkupLines) + PageOf("HELP", {"help"}) + PageOf("HELPLONG", {});
}

class ExportHtml : public ReaderTest {
protected:
    TInDirectory here{dir.Path()};

    // Exports text.dta into "site" and returns the HTML of a page.
    std::string Export(const std::string& document, const std::string& page = "START",
                       THtmlOptions options = {}) {
        WriteFile("text.dta", document);
        ExportHtmlSite("text.dta", "site", options);
        return ReadFile("site/" + FileOf(page));
    }

    // The file of a page in the site of text.dta.
    static std::string FileOf(const std::string& page) {
        std::vector<TIndexEntry> index;
        ScanPages(index, false, "text.dta");
        return THtmlSitePages(index).FileOf(page);
    }

    static std::set<std::string> Files(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The names in a site's list of its files.
    static std::set<std::string> List(const fs::path& folder) {
        std::istringstream list(ReadFile(folder / HtmlSiteListName));
        std::set<std::string> names;
        for (std::string name; std::getline(list, name);) names.insert(name);
        return names;
    }

    // Every file and folder under folder, a file with its bytes and a link with its target: what a failed
    // export must leave as it was.
    static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            std::string name = fs::relative(entry.path(), folder).string();
            if (entry.is_symlink())
                files[name] = "-> " + fs::read_symlink(entry.path()).string();
            else
                files[name] = entry.is_directory() ? "/" : ReadFile(entry.path());
        }
        return files;
    }
};

// The markup page, and the demo's start page with its frames and accented letters.
TEST_F(ExportHtml, EveryCellIsTheReadersScreenCell) {
    for (const std::string& document : {MarkupDocument(), ReadFile(FOLIANTA_DEMO_DTA)}) {
        THtmlRows rows = ReadRows(Export(document));
        Start(document);
        ASSERT_EQ(rows.size(), form->PageLines.size());
        ASSERT_LE(rows.size(), std::size_t(form->RowCount));
        form->SelectedLink = -1;  // the export shows no link selected
        form->Paint();
        TTerminalFace face = TerminalFaceForPointSize(14);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            ASSERT_LE(rows[row].size(), std::size_t{Columns}) << "row " << row;
            for (int col = 0; col < Columns; ++col) {
                SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(col));
                int x = 12 + col * form->CharWidth, y = 12 + static_cast<int>(row) * form->LineHeight;
                if (col < static_cast<int>(rows[row].size())) {
                    const THtmlCell& cell = rows[row][col];
                    ASSERT_TRUE(CellShows(*form->Canvas, x, y, face, cell.Byte, DosPalette[cell.Text],
                                          DosPalette[cell.Back]));
                } else {
                    ASSERT_TRUE(
                        RectIs(*form->Canvas, {x, y, x + form->CharWidth, y + form->LineHeight}, clBlack));
                }
            }
        }
    }
}

// Where the links lead, cell by cell: a row's cells as a string of link letters ("h" HELP, "s" START,
// "l" HELPLONG, "m" missing, "." none).
TEST_F(ExportHtml, LinksLeadToTheFirstPageOfTheirNameOrAreMarkedMissing) {
    THtmlRows rows = ReadRows(Export(MarkupDocument()));
    const std::string help = FileOf("HELP"), start = FileOf("START"), helpLong = FileOf("HELPLONG");
    auto links = [&](std::size_t row) {
        std::string letters;
        for (const THtmlCell& cell : rows[row])
            letters += cell.Href.empty()        ? '.'
                       : cell.Href == "missing" ? 'm'
                       : cell.Href == help      ? 'h'
                       : cell.Href == start     ? 's'
                       : cell.Href == helpLong  ? 'l'
                                                : '?';
        return letters;
    };
    EXPECT_EQ(links(3), "hhhh..mmmm.");
    EXPECT_EQ(links(4), "hhhhh....");  // both nested labels lead to the target they share
    EXPECT_EQ(links(5), "..");
    EXPECT_EQ(links(6), "hhh...........");
    EXPECT_EQ(links(9), "lll.");
    EXPECT_EQ(links(10), std::string(77, '.') + "hhh");
}

TEST_F(ExportHtml, FullLinesShowWhatLiesPastColumn80UpToTheCut) {
    std::string line = std::string(100, 'x') + "^L" + std::string(200, 'y');
    THtmlRows rows = ReadRows(Export(PageOf("START", {line}), "START", {.FullLines = true}));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 253u);  // 255 characters, the colour code not shown
    EXPECT_EQ(rows[0][99].Byte, 'x');
    EXPECT_EQ(rows[0][100].Byte, 'y');
    EXPECT_EQ(rows[0][100].Text, 12);
}

TEST_F(ExportHtml, NothingFromTheDocumentIsMarkup) {
    std::string name = "<a&\"'>";
    std::string html = Export(
        PageOf(name, {R"(<script>x</script> {&lt;\<a&"'>} ")"}) + PageOf("START", {R"({go\<a&"'>})"}), name);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("<title>Folianta: &lt;a&amp;&quot;'&gt;</title>"), std::string::npos);
    THtmlRows rows = ReadRows(html);
    std::string text;
    for (const THtmlCell& cell : rows.at(0)) text += static_cast<char>(cell.Byte);
    EXPECT_EQ(text, R"(<script>x</script> &lt; ")");
    EXPECT_EQ(rows.at(0).at(20).Href, "_a____.html");
    EXPECT_EQ(ReadRows(ReadFile("site/start.html")).at(0).at(0).Href, "_a____.html");
}

// A page's file is its name, readable: small letters, letters without accents, "_" for the rest.
TEST(ExportHtmlFileName, IsTheNameInSafeSmallLetters) {
    const struct {
        std::string Name;
        std::string Base;
    } cases[] = {
        {"START", "start"},
        {"arch", "arch"},
        {"Kapcsol2", "kapcsol2"},
        {"\xB5R-_\x8A", "ar-_o"},  // "ÁR-_Ő"
        {"A/../b.c", "a____b_c"},
        {"\xE1\xB0<>", "____"},  // "ß", a shade and markup characters
        {"", "page"},
        {"index", "index_"},
        {"CON", "con_"},
        {"lpt1", "lpt1_"},
        {"CONSOLE", "console"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlFileBase(c.Name), c.Base) << c.Name;
    EXPECT_EQ(HtmlFileName("START", 1), "start.html");
    EXPECT_EQ(HtmlFileName("start", 3), "start.3.html");
}

// Names that share a base are numbered in the byte order of their names, whatever their order in the
// document; only the first page of each name has a file.
TEST(ExportHtmlFileName, NamesSharingABaseGetNumbers) {
    const std::vector<std::string> names = {"start", "HELP",  "START",  "Start", "START", "\xB5RAK",
                                            "ARAK",  "index", "INDEX_", "con_",  "CON"};
    std::vector<TIndexEntry> index;
    for (const std::string& name : names) index.push_back({TPageName(name), 0});
    THtmlSitePages pages(index);
    const std::map<std::string, std::string> expected = {
        {"START", "start.html"},   {"Start", "start.2.html"},  {"start", "start.3.html"},
        {"HELP", "help.html"},     {"ARAK", "arak.html"},      {"\xB5RAK", "arak.2.html"},
        {"INDEX_", "index_.html"}, {"index", "index_.2.html"}, {"CON", "con_.html"},
        {"con_", "con_.2.html"},
    };
    for (const auto& [name, file] : expected) EXPECT_EQ(pages.FileOf(name), file) << name;
    EXPECT_EQ(pages.FileOf("NONE"), "");
    EXPECT_EQ(pages.FileOf("START"), THtmlSitePages({{"START", 0}}).FileOf("START"));
    std::vector<TIndexEntry> reversed(index.rbegin(), index.rend());
    for (const auto& [name, file] : expected) EXPECT_EQ(THtmlSitePages(reversed).FileOf(name), file) << name;
}

// Every name of up to two bytes in one site: one file each, apart also where case is ignored, and never
// the start page's or the stylesheet's.
TEST(ExportHtmlFileName, IsSafeAndUniqueAlsoWhereCaseIsIgnored) {
    std::vector<TIndexEntry> index = {{"", 0}};
    for (int a = 0; a < 256; ++a) {
        index.push_back({TPageName(std::string(1, static_cast<char>(a))), 0});
        for (int b = 0; b < 256; ++b)
            index.push_back({TPageName(std::string{static_cast<char>(a), static_cast<char>(b)}), 0});
    }
    index.push_back({"index", 0});
    THtmlSitePages pages(index);
    std::set<std::string> files;
    for (const TIndexEntry& entry : index) {
        std::string file = pages.FileOf(entry.Name);
        EXPECT_EQ(file.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_."), std::string::npos)
            << file;
        files.insert(file);
    }
    EXPECT_EQ(files.size(), index.size());
    EXPECT_FALSE(files.contains(std::string(HtmlIndexName)));
    EXPECT_FALSE(files.contains(std::string(HtmlStyleSheetName)));
}

TEST_F(ExportHtml, SiteHoldsEachNameOnceAndOpensStart) {
    std::string document = PageOf("START", {"first start"}) + PageOf("LONGNAME1", {"first long"}) +
                           PageOf("START", {"second start"}) + PageOf("LONGNAME2", {"second long"}) +
                           PageOf("", {"no name"});
    WriteFile("text.dta", document);
    EXPECT_EQ(ExportHtmlSite("text.dta", "site", {}), 3u);
    EXPECT_EQ(Files("site"), (std::set<std::string>{".folianta-site", "folianta.css", "index.html",
                                                    "start.html", "longname.html", "page.html"}));
    EXPECT_EQ(ReadRows(ReadFile("site/longname.html")).at(0).size(), std::string("first long").size());
    EXPECT_NE(ReadFile("site/start.html").find("first start"), std::string::npos);
    EXPECT_EQ(ReadFile("site/index.html"), ReadFile("site/start.html"));
    std::string footer = ReadFile("site/page.html");
    EXPECT_EQ(footer.find("HELP"), std::string::npos) << "no HELP page, no link to it";
    EXPECT_NE(footer.find("<a href=\"start.html\">START</a></footer>"), std::string::npos);
    EXPECT_NE(ReadFile("site/folianta.css").find(".f14 { color: #FFFF00; }"), std::string::npos);
}

TEST_F(ExportHtml, WithoutStartIndexShowsTheEmptyScreenAndTheFooterMarksIt) {
    Export(PageOf("HELP", {"help"}));
    std::string index = ReadFile("site/index.html");
    EXPECT_TRUE(ReadRows(index).empty());
    EXPECT_NE(index.find("<a href=\"help.html\">HELP</a> <a class=\"missing\""), std::string::npos);
}

// tidy reports every fault of HTML5 it knows as a warning or an error; -e prints only those.
TEST_F(ExportHtml, PagesAreValidHtml5) {
    if (std::system("command -v tidy >/dev/null") != 0)
        FOLIANTA_MISSING("tidy (scripts/deps.sh installs it)");
    Export(MarkupDocument() + PageOf("\x01<&", {}));
    for (const std::string& file : Files("site")) {
        if (!file.ends_with(".html")) continue;
        int status = std::system(("tidy -q -e 'site/" + file + "' 2>tidy.txt").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file << ":\n" << ReadFile("tidy.txt");
    }
}

// The files an export did not write stay as they are: a git work tree, a CNAME, notes, a page of the
// user's. A page removed from the document has its file removed. "." names the folder too.
TEST_F(ExportHtml, ReExportChangesOnlyTheSitesFiles) {
    WriteFile("text.dta", PageOf("START", {"old"}) + PageOf("HELP", {"help"}) + PageOf("GONE", {"gone"}));
    ExportHtmlSite("text.dta", "site", {});
    EXPECT_EQ(List("site"),
              (std::set<std::string>{"folianta.css", "start.html", "help.html", "gone.html", "index.html"}));
    const std::map<std::string, std::string> mine = {{".git/HEAD", "ref: refs/heads/gh-pages\n"},
                                                     {"CNAME", "example.org\n"},
                                                     {"notes.txt", "notes"},
                                                     {"mine.html", "mine"}};
    fs::create_directory("site/.git");
    for (const auto& [name, bytes] : mine) WriteFile("site/" + name, bytes);
    WriteFile("text.dta", PageOf("START", {"new"}) + PageOf("HELP", {"help"}));
    {
        TInDirectory inSite("site");
        EXPECT_EQ(ExportHtmlSite("../text.dta", ".", {}), 2u);
    }
    for (const auto& [name, bytes] : mine) EXPECT_EQ(ReadFile("site/" + name), bytes) << name;
    EXPECT_NE(ReadFile("site/index.html").find("new"), std::string::npos);
    EXPECT_EQ(List("site"), (std::set<std::string>{"folianta.css", "start.html", "help.html", "index.html"}));
    EXPECT_EQ(Files("site"),
              (std::set<std::string>{".git", "CNAME", "notes.txt", "mine.html", ".folianta-site",
                                     "folianta.css", "start.html", "help.html", "index.html"}));
    EXPECT_EQ(Files("."), (std::set<std::string>{"text.dta", "site"})) << "no temporary left";
}

// Only the pages' files and the stylesheet of an old list are removed, and only regular files: a list that
// names anything else (edited, or damaged) has nothing of it removed.
TEST_F(ExportHtml, AnEditedListHasOnlyPageFilesRemoved) {
    WriteFile("text.dta", PageOf("START", {"x"}));
    ExportHtmlSite("text.dta", "site", {});
    WriteFile("outside.html", "outside");
    WriteFile("site/CNAME", "cname");
    WriteFile("site/.hidden.html", "hidden");
    fs::create_directory("site/folder.html");
    WriteFile("site/folder.html/in", "in");
    fs::create_symlink("../outside.html", "site/link.html");
    WriteFile("site/old.html", "old page");
    WriteFile("site/.folianta-site",
              "index.html\n../outside.html\nCNAME\n.hidden.html\nfolder.html\nlink.html\n\n" +
                  dir.Path().string() + "/outside.html\nold.html");
    ExportHtmlSite("text.dta", "site", {});
    EXPECT_FALSE(fs::exists("site/old.html"));
    EXPECT_EQ(ReadFile("outside.html"), "outside");
    EXPECT_EQ(ReadFile("site/CNAME"), "cname");
    EXPECT_EQ(ReadFile("site/.hidden.html"), "hidden");
    EXPECT_EQ(ReadFile("site/folder.html/in"), "in");
    EXPECT_TRUE(fs::is_symlink("site/link.html"));
}

// Nothing is written into the folder before the commit: what is put into it while the site is written is
// kept. An empty folder is written into, not replaced: it keeps its permissions.
TEST_F(ExportHtml, FilesPutInDuringTheExportAreKept) {
    WriteFile("text.dta", PageOf("START", {"x"}));
    ExportHtmlSite("text.dta", "site", {});
    fs::create_directory("empty");
    fs::permissions("empty", fs::perms(0750));
    {
        THtmlSiteExport again("text.dta", "site", {});
        THtmlSiteExport fresh("text.dta", "empty", {});
        again.Write();
        fresh.Write();
        WriteFile("site/late.txt", "late");
        WriteFile("site/late.html", "late page");
        WriteFile("empty/late.txt", "late");
        again.Commit();
        fresh.Commit();
    }
    EXPECT_EQ(ReadFile("site/late.txt"), "late");
    EXPECT_EQ(ReadFile("site/late.html"), "late page");
    std::set<std::string> expected = Files("site");  // the same site and a late file beside it
    expected.erase("late.html");
    EXPECT_EQ(Files("empty"), expected);
    EXPECT_EQ(fs::status("empty").permissions(), fs::perms(0750));
    EXPECT_EQ(Files("."), (std::set<std::string>{"text.dta", "site", "empty"})) << "no temporary left";
}

// A folder is written to only when it is empty or shows that an export made it: its list, or both the
// stylesheet and index.html. A folder where the site has a file is not replaced either.
TEST_F(ExportHtml, RefusesWhatItCannotShowToBeAnExport) {
    WriteFile("text.dta", PageOf("START", {"new"}) + PageOf("HELP", {}));
    ExportHtmlSite("text.dta", "site", {});
    for (const char* folder : {"index-only", "css-only", "mine", "linked-list", "in-the-way"})
        fs::create_directory(folder);
    WriteFile("index-only/index.html", "mine");
    WriteFile("css-only/folianta.css", "mine");
    WriteFile("mine/notes.txt", "mine");
    fs::create_symlink("../site/.folianta-site", "linked-list/.folianta-site");
    WriteFile("linked-list/notes.txt", "mine");
    fs::copy("site", "in-the-way", fs::copy_options::recursive);
    fs::remove("in-the-way/help.html");
    fs::create_directory("in-the-way/help.html");
    WriteFile("file", "mine");
    fs::create_symlink("site", "link");
    const struct {
        std::string Target;
        std::string Reason;
    } cases[] = {
        {"index-only", "neither empty nor an earlier export"},
        {"css-only", "neither empty nor an earlier export"},
        {"mine", "neither empty nor an earlier export"},
        {"linked-list", "neither empty nor an earlier export"},
        {"in-the-way", "in-the-way/help.html: a folder, where the site has a file"},
        {"file", "file: it is not a folder"},
        {"link/", "link: a symbolic link, not a folder"},
    };
    std::map<std::string, std::string> before = Snapshot(".");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target);
        try {
            ExportHtmlSite("text.dta", c.Target, {});
            ADD_FAILURE() << "not refused";
        } catch (const TFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
        EXPECT_EQ(Snapshot("."), before);
    }
}

// A document saved between the export's readings, or one that cannot be read, leaves the target as it
// was: an earlier export, or no folder.
TEST_F(ExportHtml, FailureLeavesTheTargetAsItWas) {
    WriteFile("text.dta", PageOf("START", {"old"}) + PageOf("GONE", {}));
    ExportHtmlSite("text.dta", "site", {});
    WriteFile("site/notes.txt", "notes");
    std::map<std::string, std::string> before = Snapshot("site");
    for (const char* target : {"site", "fresh"}) {
        SCOPED_TRACE(target);
        WriteFile("text.dta", PageOf("START", {"old"}) + PageOf("GONE", {}));
        THtmlSiteExport changed("text.dta", target, {});
        WriteFile("text.dta", PageOf("START", {"new"}));
        changed.Write();
        try {
            changed.Commit();
            ADD_FAILURE() << "no error";
        } catch (const TFileError& error) {
            EXPECT_NE(std::string(error.what()).find("changed while it was read"), std::string::npos);
        }
        EXPECT_THROW(ExportHtmlSite("missing.dta", target, {}), TFileError);
    }
    EXPECT_EQ(Snapshot("site"), before);
    EXPECT_EQ(Files("."), (std::set<std::string>{"text.dta", "site"})) << "no temporary left, no fresh";
}

// A new site's folder and files are for whoever the umask lets read them, as any new file.
TEST_F(ExportHtml, ANewSiteIsForWhomTheUmaskLets) {
    WriteFile("text.dta", PageOf("START", {"x"}));
    for (auto [mask, folder, file] : {std::tuple{022, fs::perms(0755), fs::perms(0644)},
                                      std::tuple{077, fs::perms(0700), fs::perms(0600)}}) {
        std::string target = "site" + std::to_string(mask);
        mode_t previous = ::umask(static_cast<mode_t>(mask));
        EXPECT_NO_THROW(ExportHtmlSite("text.dta", target, {}));
        ::umask(previous);
        EXPECT_EQ(fs::status(target).permissions(), folder) << target;
        EXPECT_EQ(fs::status(target + "/index.html").permissions(), file) << target;
    }
}

// An export from before exports kept a list: its files are replaced where the new site has them, and none
// is removed, since which of them an export wrote is not known. The list is there from then on.
TEST_F(ExportHtml, AnExportWithoutAListHasNothingRemoved) {
    fs::create_directory("site");
    for (const char* name : {"folianta.css", "index.html", "old.html", "stray.txt"})
        WriteFile("site/" + std::string(name), "before");
    WriteFile("text.dta", PageOf("START", {"new"}));
    THtmlSiteExport site("text.dta", "site", {});
    EXPECT_TRUE(site.Unlisted());
    site.Write();
    site.Commit();
    EXPECT_EQ(ReadFile("site/old.html"), "before");
    EXPECT_EQ(ReadFile("site/stray.txt"), "before");
    EXPECT_NE(ReadFile("site/index.html").find("new"), std::string::npos);
    EXPECT_EQ(List("site"), (std::set<std::string>{"folianta.css", "start.html", "index.html"}));
    EXPECT_FALSE(THtmlSiteExport("text.dta", "site", {}).Unlisted());
}

// Where the site has a file, a symbolic link is replaced itself, never written through.
TEST_F(ExportHtml, ALinkWhereTheSiteHasAFileIsReplacedNotFollowed) {
    WriteFile("text.dta", PageOf("START", {"x"}));
    ExportHtmlSite("text.dta", "site", {});
    WriteFile("outside.html", "outside");
    fs::remove("site/start.html");
    fs::create_symlink("../outside.html", "site/start.html");
    ExportHtmlSite("text.dta", "site", {});
    EXPECT_EQ(ReadFile("outside.html"), "outside");
    EXPECT_FALSE(fs::is_symlink("site/start.html"));
    EXPECT_EQ(ReadFile("site/start.html"), ReadFile("site/index.html"));
}

TEST_F(ExportHtml, ToolExitsWithOneOnFailureAndTwoOnUsage) {
    auto run = [](const std::string& arguments) {
        int status = std::system(("'" FOLIANTA_TOOL "' " + arguments + " >out.txt 2>err.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    WriteFile("doc.dta", PageOf("START", {"x"}));
    EXPECT_EQ(run("export html -d doc.dta --full-lines out"), 0) << ReadFile("err.txt");
    EXPECT_TRUE(fs::exists("out/index.html"));
    fs::remove("out/.folianta-site");
    EXPECT_EQ(run("export html -d doc.dta out"), 0) << ReadFile("err.txt");
    EXPECT_NE(ReadFile("err.txt").find("out: note: an export from before exports listed"), std::string::npos);
    EXPECT_EQ(run("export html out"), 1);
    EXPECT_NE(ReadFile("err.txt").find("folianta-tool: cannot read text.dta"), std::string::npos);
    EXPECT_EQ(run("export html"), 2);
}

// A file size limit makes a write fail halfway through a page, after the stylesheet and the first pages.
TEST_F(ExportHtml, WriteFailingHalfwayLeavesTheEarlierSite) {
    WriteFile("text.dta", PageOf("START", {"old"}));
    ExportHtmlSite("text.dta", "site", {});
    std::string bigPage(200, 'x');
    WriteFile("text.dta", PageOf("START", {"new"}) + PageOf("BIG", std::vector<std::string>(100, bigPage)));
    std::string command =
        "sh -c 'ulimit -f 8; trap \"\" XFSZ; exec \"" FOLIANTA_TOOL "\" export html site' 2>err.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(ReadFile("err.txt").find("big.html: Disk full"), std::string::npos) << ReadFile("err.txt");
    EXPECT_NE(ReadFile("site/index.html").find("old"), std::string::npos);
    EXPECT_EQ(Files("."), (std::set<std::string>{"text.dta", "site", "err.txt"})) << "no temporary left";
}

}  // namespace
