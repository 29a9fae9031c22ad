// A source as the language server imports it after every change: the code page 852 document check reads,
// and for each line the columns import composed and the faults it found. Only the lines a change touched
// are imported again (the text is compared with the last one imported, so any kind of change will do);
// faults are written as "?" (TSourceOptions::Placeholders), so the rest of the document is checked while a
// fault is being fixed.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/SourceText.h"

struct TLineFaults {
    std::vector<TSourceDiagnostic> Listed;  // Line is the line's own number; the first ListedSourceErrors
    std::size_t Count = 0;
};

class TSourceImport {
public:
    // Imports the text: again where it differs from the text imported last, all of it the first time.
    void Update(std::string_view text);

    const std::string& Source() const { return source_; }
    const std::string& Document() const { return document_; }
    // The byte offset of each LF-ended line's first byte, line 1 first; in the source, after a byte-order
    // mark.
    const std::vector<std::size_t>& SourceLines() const { return sourceLines_; }
    const std::vector<std::size_t>& DocumentLines() const { return documentLines_; }
    // The source column (from 1) of each document byte of a line (from 1) that normalisation or a fault
    // changed; nullptr where each byte is the next code point.
    const std::vector<std::size_t>* ComposedColumns(std::size_t line) const;
    // The lines (from 1) with faults.
    const std::map<std::size_t, TLineFaults>& Faults() const { return faults_; }

private:
    void replaceLines(std::size_t first, std::size_t oldCount, std::string_view newText,
                      std::size_t textStart);

    std::string source_;
    std::string document_;
    std::vector<std::size_t> sourceLines_;
    std::vector<std::size_t> documentLines_;
    std::map<std::size_t, std::vector<std::size_t>> composed_;
    std::map<std::size_t, TLineFaults> faults_;
    bool imported_ = false;
};
