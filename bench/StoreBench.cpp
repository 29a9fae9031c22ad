// The page store at document scale: building and loading the index, start-up, page loads, line decoding.
// Every figure has a reference run on the same data, named in BenchMain.cpp's comparisons.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"
#include "shell/Unit1.h"
#include "store/FileSystem.h"
#include "store/Kodol.h"
#include "store/PageIndex.h"
#include "store/TextReader.h"
#include "vcl/HeadlessHost.h"

namespace {

namespace fs = std::filesystem;

class TFile {
public:
    explicit TFile(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + name);
    }
    ~TFile() { ::close(fd_); }
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Sixteen bytes at once (a GCC and Clang vector); a comparison gives -1 in each lane that matches.
typedef char TBytes16 __attribute__((vector_size(16)));

// Line feeds among size bytes, counted as "wc -l" counts them: with vector compares, here summed in byte
// lanes for up to 255 rounds at a time.
std::int64_t CountLineFeeds(const char* bytes, std::size_t size) {
    std::int64_t count = 0;
    std::size_t at = 0;
    while (at + 16 <= size) {
        TBytes16 lanes{};
        for (int round = 0; round < 255 && at + 16 <= size; ++round, at += 16) {
            TBytes16 block;
            std::memcpy(&block, bytes + at, sizeof block);
            lanes -= block == '\n';
        }
        for (int lane = 0; lane < 16; ++lane) count += static_cast<unsigned char>(lanes[lane]);
    }
    for (; at < size; ++at) count += bytes[at] == '\n';
    return count;
}

// The limit of a scan: one pass of reads through a buffer of the reader's size, counting line feeds.
std::int64_t CountLines(const std::string& name) {
    TFile file(name);
    std::vector<char> buffer(1 << 16);
    std::int64_t lines = 0;
    ssize_t n;
    while ((n = ::read(file.Fd(), buffer.data(), buffer.size())) > 0)
        lines += CountLineFeeds(buffer.data(), static_cast<std::size_t>(n));
    return lines;
}

// The reader builds and loads its index once, at start-up, into memory it has not used before. Between
// runs the allocator gives its free memory back, so that each run pays for fresh memory as the reader does.
void GiveBackMemory(benchmark::State& state) {
    state.PauseTiming();
    ::malloc_trim(0);
    state.ResumeTiming();
}

void SetBytes(benchmark::State& state, std::int64_t perIteration) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * perIteration);
}

// Both sides of a comparison read the file from the page cache: one untimed pass brings it there.
void BenchCountLines(benchmark::State& state, fs::path directory) {
    TDocumentFiles files = FilesIn(directory);
    std::int64_t lines = CountLines(files.Data);
    for (auto _ : state) benchmark::DoNotOptimize(lines = CountLines(files.Data));
    state.counters["lines"] = static_cast<double>(lines);
    SetBytes(state, fs::file_size(files.Data));
}

using TIndexOperation = void (*)(std::vector<TIndexEntry>&, bool, const TDocumentFiles&);

// Runs BuildIndex or LoadIndex on the document and counts the pages it gives.
void RunIndexOperation(benchmark::State& state, const TDocumentFiles& files, TIndexOperation operation) {
    bool encoded = DataFileEncoded(files.Data);
    std::size_t pages = 0;
    for (auto _ : state) {
        std::vector<TIndexEntry> index;
        operation(index, encoded, files);
        pages = index.size();
        index = {};
        GiveBackMemory(state);
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BenchBuildIndex(benchmark::State& state, fs::path directory) {
    TDocumentFiles files = FilesIn(directory);
    CountLines(files.Data);
    RunIndexOperation(state, files, BuildIndex);
    SetBytes(state, fs::file_size(files.Data));
}

void BenchLoadIndex(benchmark::State& state, fs::path directory) {
    RunIndexOperation(state, FilesIn(directory), LoadIndex);
}

// The whole start-up of the window: the form, the index and the start page.
void BenchFormCreate(benchmark::State& state, fs::path directory) {
    TDocumentFiles files = FilesIn(directory);
    std::size_t pages = 0;
    for (auto _ : state) {
        {
            THeadlessHost host;
            TForm1 form(host);
            form.Document = files;
            form.Create();
            if (!host.Errors.empty()) state.SkipWithError(host.Errors.front().c_str());
            pages = form.PageIndex.size();
        }
        GiveBackMemory(state);
    }
    state.counters["pages"] = static_cast<double>(pages);
}

enum class TWhich { First, Middle, Last };

// A reader started on a large document, kept for all page-load runs on it.
struct TStartedReader {
    explicit TStartedReader(const fs::path& directory) : Files(FilesIn(directory)) {
        if (!FileExists(Files.Index)) {
            std::vector<TIndexEntry> index;
            BuildIndex(index, DataFileEncoded(Files.Data), Files);
        }
        Form = std::make_unique<TForm1>(Host);
        Form->Document = Files;
        Form->Create();
        if (!Host.Errors.empty()) throw std::runtime_error(Host.Errors.front());
    }
    const TIndexEntry& Page(TWhich which) const {
        std::size_t n = Form->PageIndex.size();
        return Form->PageIndex[which == TWhich::First ? 0 : which == TWhich::Middle ? n / 2 : n - 1];
    }
    // Where the page's body ends: the next header, or the end of the file.
    std::int64_t PageEnd(TWhich which) const {
        const TIndexEntry& page = Page(which);
        for (std::size_t i = &page - Form->PageIndex.data() + 1; i < Form->PageIndex.size(); ++i)
            if (Form->PageIndex[i].Offset > page.Offset) return Form->PageIndex[i].Offset;
        return static_cast<std::int64_t>(fs::file_size(Files.Data));
    }

    TDocumentFiles Files;
    THeadlessHost Host;
    std::unique_ptr<TForm1> Form;
};

TStartedReader& Reader(const fs::path& directory) {
    static std::map<fs::path, std::unique_ptr<TStartedReader>> readers;
    auto& reader = readers[directory];
    if (!reader) reader = std::make_unique<TStartedReader>(directory);
    return *reader;
}

void BenchLoadPage(benchmark::State& state, fs::path directory, TWhich which) {
    TStartedReader& reader = Reader(directory);
    std::string name = reader.Page(which).Name.str();
    for (auto _ : state) reader.Form->LoadPage(name);
    state.counters["lines"] = static_cast<double>(reader.Form->PageLines.size());
    SetBytes(state, reader.PageEnd(which) - reader.Page(which).Offset);
}

// The limit of a page load: reading the page's bytes from a freshly opened file.
void BenchReadPageBytes(benchmark::State& state, fs::path directory, TWhich which) {
    TStartedReader& reader = Reader(directory);
    std::int64_t offset = reader.Page(which).Offset;
    std::vector<char> bytes(static_cast<std::size_t>(reader.PageEnd(which) - offset));
    for (auto _ : state) {
        TFile file(reader.Files.Data);
        if (::pread(file.Fd(), bytes.data(), bytes.size(), offset) < 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    SetBytes(state, static_cast<std::int64_t>(bytes.size()));
}

// Stored lines of the encoded document, as the reader reads them: about 4 MiB from its start.
const std::vector<std::string>& StoredLines() {
    static const std::vector<std::string> lines = [] {
        TTextReader DataFile(FilesIn(Documents().Encoded).Data);
        std::vector<std::string> read;
        std::size_t total = 0;
        std::string line;
        while (total < (4u << 20) && !DataFile.Eof()) {
            DataFile.ReadLine(line);
            total += line.size();
            read.push_back(line);
        }
        return read;
    }();
    return lines;
}

std::int64_t StoredBytes() {
    std::int64_t total = 0;
    for (const std::string& line : StoredLines()) total += static_cast<std::int64_t>(line.size());
    return total;
}

void BenchDecodeLine(benchmark::State& state) {
    const std::vector<std::string>& lines = StoredLines();
    for (auto _ : state)
        for (const std::string& line : lines) benchmark::DoNotOptimize(DecodeLine(line));
    SetBytes(state, StoredBytes());
}

// The same lines decoded into one reused string, as the line reader of the tools decodes them.
void BenchDecodeInto(benchmark::State& state) {
    const std::vector<std::string>& lines = StoredLines();
    std::string text;
    for (auto _ : state)
        for (const std::string& line : lines) {
            DecodeLine(line, text);
            benchmark::DoNotOptimize(text.data());
        }
    SetBytes(state, StoredBytes());
}

void BenchCopyLine(benchmark::State& state) {
    const std::vector<std::string>& lines = StoredLines();
    for (auto _ : state)
        for (const std::string& line : lines) benchmark::DoNotOptimize(std::string(line));
    SetBytes(state, StoredBytes());
}

template <class... Args>
void Register(const std::string& name, benchmark::TimeUnit unit, void (*function)(benchmark::State&, Args...),
              Args... args) {
    benchmark::RegisterBenchmark(name.c_str(), function, args...)->Unit(unit)->UseRealTime();
}

struct TNamedDocument {
    const char* Name;
    fs::path Directory;
};

}  // namespace

void RegisterStoreBenchmarks() {
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    const TBenchDocuments& d = Documents();
    const TNamedDocument large[] = {{"plain", d.Plain}, {"encoded", d.Encoded}};
    for (const TNamedDocument& document : large) {
        Register(std::string("CountLines/") + document.Name, kMillisecond, BenchCountLines,
                 document.Directory);
        Register(std::string("BuildIndex/") + document.Name, kMillisecond, BenchBuildIndex,
                 document.Directory);
    }
    for (const TNamedDocument& document :
         {TNamedDocument{"many", d.ManyPages}, TNamedDocument{"ten", d.TenPages}}) {
        Register(std::string("LoadIndex/") + document.Name, kMicrosecond, BenchLoadIndex, document.Directory);
        Register(std::string("FormCreate/") + document.Name, kMicrosecond, BenchFormCreate,
                 document.Directory);
    }
    const std::pair<const char*, TWhich> places[] = {
        {"first", TWhich::First}, {"middle", TWhich::Middle}, {"last", TWhich::Last}};
    for (const TNamedDocument& document : large)
        for (const auto& place : places) {
            std::string suffix = std::string("/") + document.Name + "/" + place.first;
            Register("LoadPage" + suffix, kMicrosecond, BenchLoadPage, document.Directory, place.second);
            Register("ReadPageBytes" + suffix, kMicrosecond, BenchReadPageBytes, document.Directory,
                     place.second);
        }
    Register("DecodeLine", kMicrosecond, BenchDecodeLine);
    Register("DecodeInto", kMicrosecond, BenchDecodeInto);
    Register("CopyLine", kMicrosecond, BenchCopyLine);
}
