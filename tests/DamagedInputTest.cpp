// Damaged and hostile files, end to end: start-up and page loads on the headless reader. Each case
// states its outcome, the error box with its message or the page shown, and then checks that the
// reader still answers keys and paints, and that "text.dta" is as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Bounded.h"
#include "Fixture.h"
#include "Missing.h"
#include "Pixels.h"
#include "screen/Geometry.h"
#include "store/Encoder.h"
#include "store/PageIndex.h"
#include "store/TextReader.h"

namespace {

namespace fs = std::filesystem;

const std::string StartLine = "first line with a {link\\NEXT} to the next page";
const std::string Document =
    "#START Damaged input\n" + StartLine + "\nsecond line\n#NEXT\nnext page\n#HELP\nhelp\n";
const std::int32_t StartOffset = static_cast<std::int32_t>(Document.find(StartLine));
const std::int32_t NextOffset = static_cast<std::int32_t>(Document.find("next page"));
const std::int32_t PastTheEnd = static_cast<std::int32_t>(Document.size()) + 1000;

// Slow machines and sanitizers take a few seconds at most; a hang or a quadratic scan takes far more. A
// case that reads a hostile file runs under this bound, so that a read that never ends fails it.
constexpr auto Generous = std::chrono::seconds(60);

std::string Int32Bytes(std::int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

std::string EntryBytes(const std::string& name, std::int32_t offset, int lengthByte) {
    std::string entry(16, '\0');
    entry[0] = static_cast<char>(lengthByte);
    entry.replace(1, name.size(), name);
    entry.replace(12, 4, Int32Bytes(offset));
    return entry;
}

std::string EntryBytes(const std::string& name, std::int32_t offset) {
    return EntryBytes(name, offset, static_cast<int>(name.size()));
}

// What a case does to the files of its directory, one step at a time.
using TStep = std::function<void(const fs::path& directory)>;

TStep File(const std::string& name, const std::string& bytes) {
    return [=](const fs::path& directory) { WriteFile(directory / name, bytes); };
}

TStep Data(const std::string& bytes) {
    return File("text.dta", bytes);
}

// "text.idx" with the size field Document gives and these entries.
TStep Index(const std::string& entries) {
    return File("text.idx", Int32Bytes(static_cast<std::int32_t>(Document.size())) + entries);
}

TStep Directory(const std::string& name) {
    return [=](const fs::path& directory) { fs::create_directory(directory / name); };
}

// A relative target is found from the link's directory.
TStep Link(const std::string& target, const std::string& name) {
    return [=](const fs::path& directory) { fs::create_symlink(target, directory / name); };
}

TStep Fifo(const std::string& name) {
    return [=](const fs::path& directory) { ASSERT_EQ(mkfifo((directory / name).c_str(), 0644), 0); };
}

TStep Resize(const std::string& name, off_t size) {
    return [=](const fs::path& directory) { ASSERT_EQ(truncate((directory / name).c_str(), size), 0); };
}

std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// Writes a large file piece by piece, so that the test itself never holds it in memory.
void WriteRepeated(const std::string& name, const std::string& head, const std::string& piece,
                   std::size_t pieces, const std::string& tail) {
    std::ofstream out(name, std::ios::binary);
    out << head;
    for (std::size_t i = 0; i < pieces; ++i) out << piece;
    out << tail;
}

// Everything that changes when a file is written, replaced or touched: its kind, size, times and
// a checksum of its bytes.
struct TFileStamp {
    bool Exists = false;
    mode_t Mode = 0;
    off_t Size = 0;
    std::int64_t Modified = 0;
    std::int64_t Changed = 0;
    std::uint64_t Checksum = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

std::uint64_t Checksum(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return 0;
    std::vector<unsigned char> buffer(1 << 20);
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0)
        for (ssize_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
    close(fd);
    return hash;
}

TFileStamp Stamp(const std::string& name) {
    struct stat info;
    if (lstat(name.c_str(), &info) != 0) return {};
    auto nanoseconds = [](const timespec& t) { return t.tv_sec * 1000000000ll + t.tv_nsec; };
    bool small = S_ISREG(info.st_mode) && info.st_size <= (off_t{256} << 20);
    std::uint64_t checksum = small ? Checksum(name) : 0;
    return {true, info.st_mode, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), checksum};
}

bool Exists(const std::string& name) {
    return fs::exists(fs::symlink_status(name));
}

std::string FirstLine(const TForm1& form) {
    return form.PageLines.empty() ? "" : std::string(form.PageLines[0]);
}

#if defined(__SANITIZE_ADDRESS__)
#define FOLIANTA_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIANTA_ADDRESS_SANITIZER
#endif
#endif
// Whether the peak of the process's resident memory can be reset, so that the peak while an operation
// runs can be read.
bool PeakMemoryResets() {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5" << std::flush;  // the peak becomes the present size
    return static_cast<bool>(reset);
}

// The growth of the process's resident memory at its peak while operation runs, or -1 where it cannot be
// measured.
std::int64_t PeakMemoryGrowth(const std::function<void()>& operation) {
    auto kilobytes = [](const char* field) -> std::int64_t {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(field)) return std::stoll(line.substr(line.find(':') + 1));
        return -1;
    };
    bool measurable = PeakMemoryResets();
    std::int64_t before = kilobytes("VmRSS:");
    operation();
    std::int64_t peak = kilobytes("VmHWM:");
    return measurable && before >= 0 && peak >= 0 ? (peak - before) * 1024 : -1;
}

enum class TIndexAfter {
    None,       // no "text.idx" (and the error box said why)
    Unchanged,  // the damaged one is left as it was
    Rebuilt,    // a regular file, exactly what a fresh build writes
};

using TLoads = std::vector<std::pair<std::string, std::string>>;  // page names and their first lines

struct TDamagedCase {
    const char* Name;
    std::vector<TStep> Damage;        // makes the files in the test's directory
    std::vector<std::string> Errors;  // the error box at start-up
    std::string Start;                // the first line START shows after start-up; empty for no lines
    TIndexAfter Index;
    TLoads Loads;  // later page loads
};

class DamagedInput : public ReaderTest {
protected:
    // Keys, the wheel, a double-click on the first link and a paint: none may fail or close the
    // window, and the status line stands under the last row afterwards.
    void ExpectResponsive() {
        std::size_t errors = host.Errors.size();
        auto started = std::chrono::steady_clock::now();
        for (WORD key : {VK_NEXT, VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_RETURN, VK_F1})
            form->KeyDown(key, 0);
        form->KeyDown(VK_ADD, ssCtrl);
        form->KeyDown(VK_SUBTRACT, ssCtrl);
        form->MouseWheel(-120);
        form->MouseWheel(120);
        if (!form->Links.empty()) {
            const Cimkek& link = form->Links[0];
            form->MouseMove(0, Margin + (link.Col - 1) * form->CharWidth + 1,
                            Margin + (link.Line - form->TopLine) * form->LineHeight + 1);
            form->DblClick();
        }
        for (int i = 0; i < 8 && !form->History.empty(); ++i) form->KeyDown(VK_ESCAPE, 0);
        form->Paint();
        EXPECT_LT(std::chrono::steady_clock::now() - started, Generous);
        EXPECT_EQ(host.Errors.size(), errors) << host.Errors.back();
        EXPECT_FALSE(form->Closed());
        TTerminalFace face = TerminalFaceForPointSize(form->Canvas->Font.Size);
        EXPECT_TRUE(CellShows(*form->Canvas, Margin - 1, form->RowCount * form->LineHeight + Margin, face,
                              StatusText[0], clWhite, form->Palette[8]));
    }

    void ExpectIndex(TIndexAfter expected, const TFileStamp& before) {
        EXPECT_EQ(FilesStartingWith(dir.Path(), "text.idx."), std::vector<std::string>{});
        switch (expected) {
            case TIndexAfter::None:
                EXPECT_FALSE(Exists(dir / "text.idx"));
                break;
            case TIndexAfter::Unchanged:
                EXPECT_EQ(Stamp(dir / "text.idx"), before);
                break;
            case TIndexAfter::Rebuilt: {
                ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "text.idx")));
                std::string written = ReadFile(dir / "text.idx");
                std::vector<TIndexEntry> fresh;
                BuildIndex(fresh, form->Encoded, DocumentFilesFor(DocumentPath()));
                EXPECT_EQ(ReadFile(dir / "text.idx"), written);
                EXPECT_EQ(fresh, form->PageIndex);
                break;
            }
        }
    }

    // Each case under its own bound, and in a directory of its own.
    void Run(const TDamagedCase& c) {
        SCOPED_TRACE(c.Name);
        RunBounded(c.Name, Generous, [&] { RunCase(c); });
        fs::remove_all(dir.Path());
        fs::create_directory(dir.Path());
    }

    void RunCase(const TDamagedCase& c) {
        for (const TStep& step : c.Damage) step(dir.Path());
        TFileStamp data = Stamp(DocumentPath()), index = Stamp(dir / "text.idx");
        Start();
        EXPECT_EQ(host.Errors, c.Errors);
        // START is loaded unless start-up failed before it: then nothing is shown.
        EXPECT_EQ(form->CurrentPage.Name.str(), c.Errors.empty() || !c.Start.empty() ? "START" : "");
        EXPECT_EQ(FirstLine(*form), c.Start);
        for (const auto& [page, line] : c.Loads) {
            EXPECT_NO_THROW(form->LoadPage(page));
            EXPECT_EQ(FirstLine(*form), line) << page;
        }
        ExpectResponsive();
        ExpectIndex(c.Index, index);
        EXPECT_EQ(Stamp(DocumentPath()), data);
        EXPECT_EQ(host.Errors, c.Errors);
    }
};

TEST_F(DamagedInput, DataFile) {
    const TLoads nothing = {{"NEXT", ""}};
    constexpr auto None = TIndexAfter::None, Rebuilt = TIndexAfter::Rebuilt;
    // clang-format off
    const TDamagedCase cases[] = {
        {"missing", {}, {"File not found."}, "", None, nothing},
        {"empty: encoded and without pages", {Data("")}, {}, "", Rebuilt, nothing},
        {"a directory", {Directory("text.dta")}, {"File access denied."}, "", None, nothing},
        {"a symbolic link to itself", {Link("text.dta", "text.dta")}, {"Too many levels of symbolic links."}, "", None, nothing},
        // Opening a FIFO waits for a writer, and a device may never end: only regular files are read.
        {"a FIFO", {Fifo("text.dta")}, {"File access denied."}, "", None, nothing},
        {"a link to /dev/zero", {Link("/dev/zero", "text.dta")}, {"File access denied."}, "", None, nothing},
        {"binary garbage", {Data(RandomBytes(1 << 20, 7))}, {}, "", Rebuilt, nothing},
        {"binary garbage read as plain", {Data("#GARBAGE\n" + RandomBytes(1 << 20, 8))}, {}, "", Rebuilt,
         nothing},
        {"no line terminator: one header line", {Data("#START " + std::string(1 << 20, 'a'))}, {}, "",
         Rebuilt, nothing},
        {"no terminator after the last line", {Data("#START\nlast line")}, {}, "last line", Rebuilt, nothing},
    };
    // clang-format on
    for (const TDamagedCase& c : cases) Run(c);
}

// Garbage thick with line ends, header marks, markup and code bytes, and without the Ctrl-Z that
// would end the data early: many pages of hostile lines, plain (first byte "#") and encoded.
std::string MarkupGarbage(std::size_t count, unsigned seed) {
    using namespace std::literals;
    static constexpr std::string_view Marks = "#\n\r{}\\^ \x00\x0c\xd7"sv;
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        unsigned value = random();
        byte = static_cast<char>(value % 2 ? Marks[(value >> 8) % Marks.size()] : value >> 8);
        if (byte == CtrlZ) byte = 'z';
    }
    return bytes;
}

TEST_F(DamagedInput, GarbagePagesAllLoad) {
    for (const char* first : {"#", "x"}) {
        RunBounded(*first == '#' ? "plain" : "encoded", Generous, [&] {
            WriteFile(DocumentPath(), first + MarkupGarbage(1 << 18, 9));
            Start();
            ASSERT_TRUE(host.Errors.empty());
            EXPECT_EQ(form->Encoded, *first != '#');
            EXPECT_GT(form->PageIndex.size(), 100u);
            for (const TIndexEntry& entry : form->PageIndex) {
                form->LoadPage(entry.Name.str());
                form->Paint();
                EXPECT_LE(form->ScreenLines.size(), static_cast<std::size_t>(form->RowCount));
            }
            ExpectResponsive();
        });
    }
}

TEST_F(DamagedInput, IndexFile) {
    const std::string start = EntryBytes("START", StartOffset), next = EntryBytes("NEXT", NextOffset);
    const TLoads nextShown = {{"NEXT", "next page"}}, nothing = {{"NEXT", ""}};
    constexpr auto Unchanged = TIndexAfter::Unchanged, Rebuilt = TIndexAfter::Rebuilt;
    const TStep data = Data(Document);
    // clang-format off
    const TDamagedCase cases[] = {
        {"shorter than 4 bytes", {data, File("text.idx", "ab")}, {"Read beyond end of file."}, "", Unchanged,
         nothing},
        {"with a trailing partial entry", {data, Index(start + next + "12345")}, {}, StartLine, Unchanged,
         nextShown},
        // A name longer than its field takes the field's 8 bytes, here START and 3 zero bytes.
        {"with name lengths of 9 and 255",
         {data, Index(EntryBytes("START", StartOffset, 9) + EntryBytes("NEXTNEXT", NextOffset, 255))}, {}, "",
         Unchanged, {{"NEXTNEXT", "next page"}, {"NEXT", ""}, {std::string("START\0\0\0", 8), StartLine}}},
        {"with negative offsets", {data, Index(EntryBytes("START", -1) + EntryBytes("NEXT", INT32_MIN))}, {},
         "", Unchanged, nothing},
        {"with offsets past the end",
         {data, Index(EntryBytes("START", PastTheEnd) + EntryBytes("NEXT", INT32_MAX))}, {}, "", Unchanged,
         nothing},
        {"with an offset inside a line", {data, Index(EntryBytes("START", StartOffset + 6) + next)}, {},
         StartLine.substr(6), Unchanged, nextShown},
        // The index is complete in memory when the rename onto the directory fails: START shows, and
        // every page loads.
        {"a directory", {data, Directory("text.idx")}, {"File access denied."}, StartLine, Unchanged,
         {{"START", StartLine}, {"NEXT", "next page"}}},
        // Not a regular file, so no index: one is built in its place.
        {"a FIFO", {data, Fifo("text.idx")}, {}, StartLine, Rebuilt, nextShown},
        {"a link to /dev/full", {data, Link("/dev/full", "text.idx")}, {}, StartLine, Rebuilt, nextShown},
        // More entries than "text.dta" has bytes: damaged, and never read into memory.
        {"a sparse file of 64 GiB with the right size field",
         {data, Index(start + next), Resize("text.idx", off_t{64} << 30)}, {}, StartLine, Rebuilt, nextShown},
    };
    // clang-format on
    for (const TDamagedCase& c : cases) Run(c);
}

// On a full disk the index is not written: START shows with the error, every page loads, and nothing is
// left beside the document.
TEST_F(DamagedInput, IndexOnAFullDisk) {
    Data(Document)(dir.Path());
    {
        TFileSizeLimit full(0);
        Start();
    }
    EXPECT_EQ(host.Errors, std::vector<std::string>{"Disk full."});
    EXPECT_EQ(FirstLine(*form), StartLine);
    form->LoadPage("NEXT");
    EXPECT_EQ(FirstLine(*form), "next page");
    EXPECT_EQ(FilesStartingWith(dir.Path(), "text.idx"), std::vector<std::string>{});
}

// The page store keeps 255 characters of a line and reads past the rest, so a line of 100 MiB needs no
// memory that grows with it, also when every stored byte decodes to three characters. Where the memory
// cannot be measured the line is still read, and the test then says why its bound was not checked.
class HugeLine : public DamagedInput, public testing::WithParamInterface<bool> {};

TEST_P(HugeLine, NeedsASmallMultipleOfItsSize) {
    constexpr std::size_t Size = std::size_t{100} << 20;
    bool encoded = GetParam();
    std::string head = encoded ? EncodeLine("#START") + "\n" : "#START\n";
    std::string tail = "\n" + (encoded ? EncodeDocument("#NEXT\nafter\n") : "#NEXT\nafter\n");
    WriteRepeated(DocumentPath(), head, std::string(1 << 20, encoded ? '\0' : 'x'), Size >> 20, tail);
    TFileStamp data = Stamp(DocumentPath());
#ifdef FOLIANTA_ADDRESS_SANITIZER
    const bool measurable = false;
#else
    const bool measurable = PeakMemoryResets();
#endif

    RunBounded("reading a line of 100 MiB", Generous, [&] {
        if (measurable) {
            std::int64_t growth = PeakMemoryGrowth([&] { Start(); });
            ASSERT_GE(growth, 0) << "the memory's peak could not be read";
            EXPECT_LT(growth, std::int64_t{16} << 20);
        } else {
            Start();
        }
        EXPECT_TRUE(host.Errors.empty());
        EXPECT_EQ(form->Encoded, encoded);
        ASSERT_EQ(form->PageLines.size(), 1u);
        EXPECT_EQ(std::string(form->PageLines[0]), std::string(255, encoded ? ' ' : 'x'));
        form->LoadPage("NEXT");
        EXPECT_EQ(FirstLine(*form), "after");
        ExpectResponsive();
    });
    EXPECT_EQ(Stamp(DocumentPath()), data);
    if (measurable || HasFailure()) return;
#ifdef FOLIANTA_ADDRESS_SANITIZER
    // Not a failure in CI either: the sanitizer's allocator keeps freed memory on purpose, and the plain
    // build of the same run checks the bound.
    GTEST_SKIP() << "the memory bound is not checked: AddressSanitizer's allocator keeps freed memory";
#else
    FOLIANTA_MISSING("the memory bound is not checked: /proc/self/clear_refs cannot be written");
#endif
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncoded, HugeLine, testing::Bool());

TEST_F(DamagedInput, PageOfHalfAMillionLines) {
    constexpr int Lines = 500000;
    {
        std::ofstream out(DocumentPath(), std::ios::binary);
        out << "#START\n";
        for (int i = 0; i < Lines; ++i) out << "line " << i << " {link\\NEXT} and text\n";
        out << "#NEXT\nnext page\n";
    }
    TFileStamp data = Stamp(DocumentPath());
    auto started = std::chrono::steady_clock::now();
    Start();
    EXPECT_TRUE(host.Errors.empty());
    EXPECT_EQ(form->PageLines.size(), static_cast<std::size_t>(Lines));
    EXPECT_EQ(form->Links.size(), static_cast<std::size_t>(Lines));
    for (int i = 0; i < 100; ++i) form->KeyDown(VK_NEXT, 0);
    EXPECT_EQ(form->TopLine, 100 * form->RowCount);
    for (int i = 0; i < 100; ++i) form->KeyDown(VK_DOWN, 0);
    form->KeyDown(VK_RETURN, 0);
    EXPECT_EQ(FirstLine(*form), "next page");
    form->KeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(form->TopLine, 100 * form->RowCount + 100);
    EXPECT_EQ(form->SelectedLink, form->TopLine + form->RowCount - 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, Generous);
    ExpectResponsive();
    EXPECT_EQ(Stamp(DocumentPath()), data);
}

TEST_F(DamagedInput, HundredThousandPagesOfOneName) {
    constexpr int Pages = 100000;
    {
        std::ofstream out(DocumentPath(), std::ios::binary);
        out << "#START\nto {the first\\SAME} of them\n";
        for (int i = 0; i < Pages; ++i) out << "#SAME\nbody " << i << "\n";
    }
    TFileStamp data = Stamp(DocumentPath());
    for (int run = 0; run < 2; ++run) {  // building the index, then loading it
        Start();
        EXPECT_TRUE(host.Errors.empty());
        EXPECT_EQ(form->PageIndex.size(), static_cast<std::size_t>(Pages + 1));
        form->KeyDown(VK_RETURN, 0);
        EXPECT_EQ(FirstLine(*form), "body 0");
        ExpectResponsive();
    }
    EXPECT_EQ(Stamp(DocumentPath()), data);
}

}  // namespace
