// The installed reader, opened in the installed demo folder made read-only, as from a package or a
// mounted disc: the start page shows with its first link selected, nothing is reported, nothing is
// written, and the window has the program's icon.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/Links.h"
#include "store/PageIndex.h"
#include "store/PageReader.h"
#include "tests/Missing.h"
#include "tests/e2e/ReaderFixture.h"
#include "tests/e2e/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

const std::string Prefix = FOLIANTA_INSTALL_PREFIX;
const std::string Demo = Prefix + "/share/folianta/demo";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The reader as the test starts it on a folder it cannot write to, or why there is none.
struct TReadOnlyReader {
    std::string Program;
    std::string Missing;
};

// Makes the folder read-only for the reader. A user's folder loses its write permission. Root ignores
// file modes: it takes a read-only bind mount in a private mount namespace, as a mounted disc is, and
// where mounting is refused (a container without the right to mount), the reader runs as the user
// "nobody" through setpriv, for whom the installed folder's modes refuse every write. The wrapper that
// does so is written into scripts.
TReadOnlyReader MakeReadOnly(const std::string& folder, const TTempDir& scripts) {
    const std::string reader = Prefix + "/bin/folianta";
    if (geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        return {reader, ""};
    }
    if (unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return {reader, ""};
    std::string refused = std::strerror(errno);
    std::printf("no read-only mount (%s): the reader runs as the user nobody instead\n", refused.c_str());
    if (std::system("command -v setpriv >/dev/null") != 0)
        return {"", "setpriv (util-linux), to run the reader as nobody where mounting is refused (" +
                        refused + ")"};
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups -- ";
    if (std::system((asNobody + "sh -c ': >\"$0/probe\"' '" + folder + "' 2>/dev/null").c_str()) == 0)
        return {"", "a folder the user nobody cannot write to: " + folder + " is writable for nobody"};
    const std::string wrapper = scripts / "folianta-as-nobody";
    WriteFile(wrapper, "#!/bin/sh\nexec " + asNobody + "'" + reader + "'\n");
    fs::permissions(wrapper, fs::perms::owner_all);
    return {wrapper, ""};
}

struct TLinkCells {
    int Row = -1;
    int Column = 0;
    int Width = 0;
};

// Where the first link of the START page shows, as the installed index and document give it. The demo's
// labels hold no markup, so a label's length is its width in cells.
TLinkCells FirstStartLink() {
    std::vector<TIndexEntry> index;
    TDocumentFiles files = DocumentFilesFor(Demo + "/text.dta");
    bool encoded = DataFileEncoded(files.Data);
    LoadIndex(index, encoded, files);
    TPageLookup lookup;
    lookup.Rebuild(index);
    int start = lookup.Find("START");
    if (start < 0) return {};
    std::vector<TLine> lines;
    std::string line;
    ReadPageLines(files.Data, index[start].Offset, encoded, lines, line);
    std::vector<Cimkek> links;
    ExtractLinks(lines, links);
    if (links.empty()) return {};
    return {links[0].Line, links[0].Col - 1, static_cast<int>(links[0].Text.size())};
}

// The width of the window's icon as the window manager reads it (_NET_WM_ICON: width, height, pixels),
// or 0 without one.
long IconSize(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 2, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return 0;
    long width = count == 2 && format == 32 ? reinterpret_cast<long*>(data)[0] : 0;
    if (data) XFree(data);
    return width;
}

TEST(InstalledReader, OpensTheReadOnlyDemoOnItsStartPage) {
    TLinkCells first = FirstStartLink();
    ASSERT_GT(first.Width, 0) << "the installed demo's START page has no link";
    ASSERT_LT(first.Row, StartRows);
    std::string index = ReadFile(Demo + "/text.idx");

    TTempDir scripts;
    TReadOnlyReader readOnly = MakeReadOnly(Demo, scripts);
    if (!readOnly.Missing.empty()) FOLIANTA_MISSING(readOnly.Missing);
    if (readOnly.Program == Prefix + "/bin/folianta") {
        ASSERT_FALSE(std::ofstream(Demo + "/probe")) << "the demo folder is still writable";
    }

    TXSession x;
    std::unique_ptr<TProcess> reader = x.Start(readOnly.Program, Demo);
    Window window = x.FindWindow("Folianta", ReaderTimeout);
    ASSERT_NE(window, 0u) << reader->Stderr();
    bool shown = WaitUntil(
        [&] {
            TTextScreen screen(x.Capture(x.Geometry(window)), Cell14, StartRows);
            return screen.ShowsStatusLine() && screen.Selected(first.Column, first.Row, first.Width);
        },
        ReaderTimeout);
    EXPECT_TRUE(shown) << "no START page with its first link selected; stderr: " << reader->Stderr();
    if (const char* shots = std::getenv("FOLIANTA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(x.Capture(x.Geometry(window)).WritePng(std::string(shots) + "/installed-reader.png"));
    }
    EXPECT_EQ(reader->Stderr(), "");
    EXPECT_EQ(IconSize(x.Connection(), window), 64) << "the window has not the program's icon";
    EXPECT_EQ(ReadFile(Demo + "/text.idx"), index);
    EXPECT_EQ(FilesStartingWith(Demo, "text.idx."), std::vector<std::string>{});
    x.Key("x", {"Alt_L"});
    EXPECT_EQ(reader->WaitExit(ReaderTimeout), 0);
}

}  // namespace
