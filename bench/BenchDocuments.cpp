/*
 * Fills one record with the directories of the benchmark documents and hands it out by reference.
 * PrepareDocuments has to run first: it reads the sizes from the environment, has missing
 * documents written, and sees to an index for three of them. Until then Documents() returns empty
 * paths and zero sizes.
 */
#include "bench/BenchDocuments.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "bench/DocumentGenerator.h"
#include "store/FileSystem.h"
#include "store/PageIndex.h"

namespace {

namespace fs = std::filesystem;

TBenchDocuments documents;

// An unset or empty variable gives the fallback, which is not checked against the range.
std::int64_t Setting(const char* name, std::int64_t fallback, std::int64_t low, std::int64_t high) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    // Anything left after the digits is refused, so "512MB" throws. A number too large for strtoll
    // comes back as the largest long long, which the range check then rejects.
    if (*end != '\0' || value < low || value > high)
        throw std::invalid_argument(std::string(name) + " must be a whole number from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    return value;
}

fs::path DataRoot() {
    const char* root = std::getenv("FOLIANTA_BENCH_DIR");
    return root != nullptr && *root != '\0' ? fs::path(root) : fs::path(FOLIANTA_BENCH_DEFAULT_DIR);
}

// Eighty visible columns on every row: colour changes, links and a frame around them.
std::string ScreenRow(int row) {
    static constexpr const char* Codes[] = {"^G", "^K", "^N", "^J", "^L", "^I", "^M", "^O"};
    std::string line = "^I\xB3";
    // Counts visible columns only: the frame character fills the first, while colour codes, braces
    // and link targets add nothing.
    int column = 1;
    for (int segment = row % 4; column < 79; ++segment) {
        if (segment % 4 == 1) {
            // The remainder keeps the number to one digit, so the link text stays 12 columns wide
            // on row 10 and beyond.
            line += "^G{Hivatkoz\xA0s " + std::to_string(row % 10) + "\\START}";  // 12 columns
            column += 12;
        } else {
            line += Codes[(row + segment) % 8];
            line += "sz\x94veg ";
            column += 7;
        }
    }
    return line + "^I\xB3";
}

void WriteScreenDocument(const fs::path& directory) {
    if (fs::exists(directory / DataFileName)) return;
    fs::create_directories(directory);
    std::ofstream file(directory / DataFileName, std::ios::binary);
    file << "#START K\x82perny\x8B\r\n";
    for (int row = 0; row < 60; ++row) file << ScreenRow(row) << "\r\n";
}

// The index a reader would find beside the document, so that start-up takes the load path.
void EnsureIndex(const fs::path& directory) {
    TDocumentFiles files = FilesIn(directory);
    std::vector<TIndexEntry> index;
    if (FileExists(files.Index))
        LoadIndex(index, false, files);
    else
        BuildIndex(index, false, files);
}

}  // namespace

void PrepareDocuments() {
    // The shift turns MiB into bytes: 512 becomes 536,870,912, and the upper limit of 2047 stays
    // just below 2^31.
    documents.Bytes = Setting("FOLIANTA_BENCH_MB", 512, 1, 2047) << 20;
    documents.Pages = Setting("FOLIANTA_BENCH_PAGES", 1000000, 10, 100000000);
    fs::path root = DataRoot();
    std::cerr << "Documents in " << root.string() << " (generated on first use)\n";
    documents.Plain = PreparedDocument(root, {.Encoded = false, .Bytes = documents.Bytes});
    documents.Encoded = PreparedDocument(root, {.Encoded = true, .Bytes = documents.Bytes});
    documents.ManyPages = PreparedDocument(root, {.Pages = documents.Pages});
    documents.TenPages = PreparedDocument(root, {.Pages = 10});
    documents.Source =
        PreparedDocument(root, {.Pages = Setting("FOLIANTA_BENCH_SOURCE_PAGES", 50000, 10, 10000000)});
    // An existing file here is kept as it is, so a change to ScreenRow shows only under a new
    // directory name or after the old file is deleted.
    documents.Screen = root / "screen-v1";
    WriteScreenDocument(documents.Screen);
    for (const fs::path& directory : {documents.ManyPages, documents.TenPages, documents.Screen})
        EnsureIndex(directory);
}

const TBenchDocuments& Documents() {
    return documents;
}

TDocumentFiles FilesIn(const fs::path& directory) {
    return DocumentFilesFor((directory / DataFileName).string());
}
