// Import of any bytes as a UTF-8 source, with and without plain forms for typographic characters: either
// faults, each inside the source, and no document (unless faults are to be written as placeholders), or a
// document whose export source imports back to it, with the source's line structure; every plain form written
// is placed inside the source. A fault of the encoded form is placed inside the source line it came from. The
// same bytes taken as a document must come back through export source and import.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "store/Encoder.h"
#include "store/SourceText.h"

namespace {

// The bytes of a source line, line counted from 1: at least as many as its code points.
std::size_t LineBytes(std::string_view source, std::size_t line) {
    std::size_t start = 0;
    for (std::size_t n = 1; n < line; ++n) start = source.find('\n', start) + 1;
    return source.substr(start, source.find('\n', start) - start).size();
}

void CheckPlaces(std::string_view source, const std::vector<TSourceDiagnostic>& diagnostics) {
    std::size_t lines = std::count(source.begin(), source.end(), '\n') + 1;
    for (const TSourceDiagnostic& diagnostic : diagnostics) {
        FUZZ_CHECK(diagnostic.Line >= 1 && diagnostic.Line <= lines);
        FUZZ_CHECK(diagnostic.Column >= 1 && diagnostic.Column <= LineBytes(source, diagnostic.Line));
    }
}

void CheckImported(std::string_view source, const TImportedSource& imported) {
    std::size_t lines = std::count(source.begin(), source.end(), '\n') + 1;
    CheckPlaces(source, imported.Replacements);
    if (imported.ErrorCount > 0) {
        FUZZ_CHECK(imported.Document.empty());
        FUZZ_CHECK(imported.Errors.size() == std::min(imported.ErrorCount, ListedSourceErrors));
        CheckPlaces(source, imported.Errors);
        return;
    }
    const std::string& document = imported.Document;
    FUZZ_CHECK(static_cast<std::size_t>(std::count(document.begin(), document.end(), '\n')) == lines - 1);
    TImportedSource again = ImportSource(ExportSource(document));
    FUZZ_CHECK(again.ErrorCount == 0 && again.Document == document);
    try {
        EncodeDocument(document);
    } catch (const TDocumentError& error) {
        std::size_t column = imported.SourceColumn(error.Line, error.Column);
        FUZZ_CHECK(error.Line <= lines && column >= 1 && column <= LineBytes(source, error.Line));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view source = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    TImportedSource strict = ImportSource(bytes);
    CheckImported(source, strict);
    FUZZ_CHECK(strict.Replacements.empty());
    TImportedSource transliterated = ImportSource(bytes, {.Transliterate = true});
    CheckImported(source, transliterated);
    FUZZ_CHECK(transliterated.ErrorCount <= strict.ErrorCount);
    if (strict.ErrorCount == 0) FUZZ_CHECK(transliterated.Document == strict.Document);
    // With placeholders the faults are the same, and the document is kept, line for line with the source,
    // each fault a "?" in it.
    TImportedSource kept = ImportSource(bytes, {.Placeholders = true});
    FUZZ_CHECK(kept.ErrorCount == strict.ErrorCount && kept.Errors == strict.Errors);
    if (strict.ErrorCount == 0) FUZZ_CHECK(kept.Document == strict.Document);
    FUZZ_CHECK(std::count(kept.Document.begin(), kept.Document.end(), '\n') ==
               std::count(source.begin(), source.end(), '\n'));
    FUZZ_CHECK(static_cast<std::size_t>(std::count(kept.Document.begin(), kept.Document.end(), '?')) >=
               kept.ErrorCount);
    TImportedSource document = ImportSource(ExportSource(bytes));
    FUZZ_CHECK(document.ErrorCount == 0 && document.Document == bytes);
    return 0;
}
