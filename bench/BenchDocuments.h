// The documents the benchmarks run on, generated once into a data directory and reused by later runs.
//
//   FOLIANTA_BENCH_MB     size of the large plain and encoded documents in MiB (default 512, at most 2047)
//   FOLIANTA_BENCH_PAGES  pages of the many-page document (default 1000000)
//   FOLIANTA_BENCH_SOURCE_PAGES  pages of the document the language server edits (default 50000)
//   FOLIANTA_BENCH_DIR    where the documents are kept (default: bench-data in the build directory)
#pragma once

#include <cstdint>
#include <filesystem>

#include "store/PageIndex.h"

struct TBenchDocuments {
    std::int64_t Bytes = 0;
    std::int64_t Pages = 0;
    std::filesystem::path Plain;      // Bytes of plain text
    std::filesystem::path Encoded;    // Bytes of encoded text
    std::filesystem::path ManyPages;  // Pages short pages
    std::filesystem::path TenPages;   // ten short pages
    std::filesystem::path Screen;     // a start page that fills the screen with colours and links
    std::filesystem::path Source;  // SourcePages short pages, about 10 MB as a source: what an author edits
};

// Generates what is missing; the benchmarks read the result through Documents().
void PrepareDocuments();
const TBenchDocuments& Documents();

// The files of the document "text.dta" in a document directory.
TDocumentFiles FilesIn(const std::filesystem::path& directory);
