// Large documents for the benchmarks: Hungarian-like prose in code page 852 with colour codes, links,
// frames and page headers, plain (CR LF line ends, as DOS editors wrote them) or encoded by the project's
// encoder. The same shape always gives the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>

struct TDocumentShape {
    bool Encoded = false;
    // The document ends with the first page that brings the file to this many bytes...
    std::int64_t Bytes = 0;
    // ...or, when set, after this many pages of one to three body lines each.
    std::int64_t Pages = 0;
    std::uint64_t Seed = 1;
};

// Writes the document to file (through a temporary file renamed into place).
void WriteDocument(const TDocumentShape& shape, const std::filesystem::path& file);

// The directory below root that holds "text.dta" of this shape; the document is written on first use and
// found again by later runs.
std::filesystem::path PreparedDocument(const std::filesystem::path& root, const TDocumentShape& shape);
