/*
 * Keeps the import of a changing source current at the cost of the lines that changed. Update
 * finds the bytes that differ from the last text, widens them to whole lines and passes those to
 * replaceLines, which imports them with ImportChunk and splices the result into the document, both
 * tables of line starts and the two maps kept by line. A chunk numbers its lines from 1, so its
 * entries are shifted when they join the whole. Both tables are indexed by the same line numbers
 * and have to be updated together.
 */
#include "tools/lsp/LspImport.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>

#include "store/SourceEncoding.h"

namespace {

// The offset of each LF-ended line's first byte in text after the first, each plus base.
void AppendLineStarts(std::vector<std::size_t>& starts, std::string_view text, std::size_t base) {
    if (text.empty()) return;
    // The start is the byte after the LF, so a text that ends with one gets a last, empty line:
    // "a\nb\n" with base 10 adds 12 and 14.
    for (const char* at = text.data();
         (at = static_cast<const char*>(std::memchr(at, '\n', text.data() + text.size() - at))) != nullptr;)
        starts.push_back(base + static_cast<std::size_t>(++at - text.data()));
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    std::size_t size = std::min(a.size(), b.size());
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + size, b.begin()).first - a.begin());
}

// The limit most keeps the suffix from overlapping the prefix already matched: from "aa" to "aaa"
// the prefix is 2, which leaves 0 for the suffix. Whole blocks are compared first, the remainder
// byte by byte.
std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t most) {
    constexpr std::size_t Block = 256;
    std::size_t n = 0;
    while (n + Block <= most && std::memcmp(a.end() - n - Block, b.end() - n - Block, Block) == 0) n += Block;
    while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

// The lines of a chunk imported: its document, and its composed columns and faults by line (from 1).
struct TChunk {
    std::string Document;
    std::map<std::size_t, std::vector<std::size_t>> Composed;
    std::map<std::size_t, TLineFaults> Faults;
};

void Add(TChunk& chunk, TImportedSource& part, std::size_t lineBefore) {
    // An empty Document may already stand for empty lines, so lineBefore decides as well: for
    // "\nA" the first line adds nothing, and without this test the LF before A would be lost.
    if (!chunk.Document.empty() || lineBefore > 0) chunk.Document += '\n';
    chunk.Document += part.Document;
    for (auto& [line, columns] : part.ComposedLines)
        chunk.Composed.emplace(line + lineBefore, std::move(columns));
    for (TSourceDiagnostic& fault : part.Errors) {
        TLineFaults& faults = chunk.Faults[fault.Line + lineBefore];
        fault.Line += lineBefore;
        faults.Listed.push_back(std::move(fault));
    }
}

// A chunk of whole lines imported line by line, so that every line keeps the faults it lists.
void ImportLineByLine(std::string_view text, TChunk& chunk) {
    std::size_t line = 0;
    for (std::size_t at = 0;; ++line) {
        std::size_t end = text.find('\n', at);
        std::string_view piece =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // A line that begins with U+FEFF keeps it when imported alone: it is no byte-order mark there.
        bool marked = line > 0 && piece.starts_with(Utf8ByteOrderMark);
        TImportedSource part =
            ImportSource(marked ? "\n" + std::string(piece) : std::string(piece), {.Placeholders = true});
        if (marked) {
            part.Document.erase(0, 1);
            std::map<std::size_t, std::vector<std::size_t>> composed;
            for (auto& [l, columns] : part.ComposedLines) composed.emplace(l - 1, std::move(columns));
            part.ComposedLines = std::move(composed);
            for (TSourceDiagnostic& fault : part.Errors) --fault.Line;
        }
        Add(chunk, part, line);
        // The count may exceed the faults listed, and Add fills in only the list.
        if (part.ErrorCount > 0) chunk.Faults[line + 1].Count = part.ErrorCount;
        if (end == std::string_view::npos) return;
        at = end + 1;
    }
}

// A chunk of whole lines imported in parts side by side; where a part has more faults than import lists,
// its lines are imported one by one instead.
TChunk ImportChunk(std::string_view text) {
    constexpr std::size_t PartSize = 1 << 20;
    // One part for each started MiB, but no more than there are hardware threads: 2.5 MiB gives 3
    // parts, or 2 on two threads. hardware_concurrency may return 0, hence the max.
    std::size_t parts =
        std::min<std::size_t>(text.size() / PartSize + 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < text.size() || pieces.empty();) {
        std::size_t end =
            pieces.size() + 1 == parts ? std::string_view::npos : text.find('\n', at + text.size() / parts);
        // No later piece may begin with U+FEFF, which import would take for a byte-order mark; the
        // cut moves on to the next LF that avoids it.
        while (end != std::string_view::npos && text.substr(end + 1).starts_with(Utf8ByteOrderMark))
            end = text.find('\n', end + 1);
        pieces.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    auto import = [](std::string_view piece) {
        TChunk chunk;
        TImportedSource whole = ImportSource(piece, {.Placeholders = true});
        if (whole.ErrorCount > whole.Errors.size()) {
            ImportLineByLine(piece, chunk);
            return chunk;
        }
        // Counted before Add, which moves the faults out of whole.
        for (const TSourceDiagnostic& fault : whole.Errors) ++chunk.Faults[fault.Line].Count;
        Add(chunk, whole, 0);
        return chunk;
    };
    std::vector<std::future<TChunk>> imports;
    // The first piece is imported on this thread. The tasks read views into text; a future from
    // std::async waits for its task when destroyed, so none outlives this call even if an import
    // throws.
    for (std::size_t i = 1; i < pieces.size(); ++i)
        imports.push_back(std::async(std::launch::async, import, pieces[i]));
    TChunk chunk = import(pieces[0]);
    std::vector<TChunk> imported;
    std::size_t size = chunk.Document.size();
    for (std::future<TChunk>& part : imports) {
        imported.push_back(part.get());
        size += 1 + imported.back().Document.size();
    }
    chunk.Document.reserve(size);
    std::size_t lines = static_cast<std::size_t>(std::count(pieces[0].begin(), pieces[0].end(), '\n')) + 1;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        TChunk& part = imported[i - 1];
        chunk.Document.append(1, '\n').append(part.Document);
        part.Document = std::string();
        for (auto& [line, columns] : part.Composed) chunk.Composed.emplace(line + lines, std::move(columns));
        for (auto& [line, faults] : part.Faults) {
            for (TSourceDiagnostic& fault : faults.Listed) fault.Line += lines;
            chunk.Faults.emplace(line + lines, std::move(faults));
        }
        lines += static_cast<std::size_t>(std::count(pieces[i].begin(), pieces[i].end(), '\n')) + 1;
    }
    return chunk;
}

// The entries of lines before first stay, those of the oldCount lines from first go for the chunk's, and
// those after move by the change in the number of lines.
template <class TValue>
void Splice(std::map<std::size_t, TValue>& map, std::size_t first, std::size_t oldCount, std::size_t newCount,
            std::map<std::size_t, TValue>& chunk) {
    std::map<std::size_t, TValue> spliced;
    for (auto& [line, value] : map) {
        if (line < first)
            spliced.emplace_hint(spliced.end(), line, std::move(value));
        else if (line >= first + oldCount)
            spliced.emplace(line - oldCount + newCount, std::move(value));
    }
    for (auto& [line, value] : chunk) spliced.emplace(line + first - 1, std::move(value));
    map = std::move(spliced);
}

void ShiftLines(TLineFaults& faults, std::ptrdiff_t by) {
    for (TSourceDiagnostic& fault : faults.Listed)
        fault.Line = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(fault.Line) + by);
}

}  // namespace

// The pointer is good only until the next Update that changes the text, which rebuilds the map.
const std::vector<std::size_t>* TSourceImport::ComposedColumns(std::size_t line) const {
    auto found = composed_.find(line);
    return found == composed_.end() ? nullptr : &found->second;
}

void TSourceImport::Update(std::string_view text) {
    if (!imported_ || source_.size() < Utf8ByteOrderMark.size() || text.size() < Utf8ByteOrderMark.size()) {
        imported_ = true;
        // Begins again as one empty line, which replaceLines then replaces with the whole text.
        sourceLines_.assign(1, 0);
        documentLines_.assign(1, 0);
        document_.clear();
        composed_.clear();
        faults_.clear();
        source_ = text;
        replaceLines(1, 1, text, 0);
        return;
    }
    std::size_t prefix = CommonPrefix(source_, text);
    if (prefix == source_.size() && prefix == text.size()) return;
    std::size_t suffix = CommonSuffix(source_, text, std::min(source_.size(), text.size()) - prefix);
    // A change within the byte-order mark may make or unmake one: all is imported again.
    if (prefix < Utf8ByteOrderMark.size()) prefix = 0;
    std::size_t first = static_cast<std::size_t>(
        std::upper_bound(sourceLines_.begin(), sourceLines_.end(), prefix) - sourceLines_.begin());
    std::size_t changeEnd = source_.size() - suffix;  // in the old text
    std::size_t regionEnd = source_.find('\n', changeEnd);
    if (regionEnd == std::string::npos) regionEnd = source_.size();
    std::size_t last = static_cast<std::size_t>(
        std::upper_bound(sourceLines_.begin(), sourceLines_.end(), regionEnd) - sourceLines_.begin());
    std::size_t start = sourceLines_[first - 1];
    // The LF at regionEnd lies in the common suffix, so it ends the region in both texts. From
    // "ab\ncd\nef" to "ab\ncXd\nef", prefix and suffix are 4, changeEnd is 4 and regionEnd 5;
    // start is 3 and newEnd 5 - 4 + 5 = 6, which leaves "cXd" to import.
    std::size_t newEnd = regionEnd - changeEnd + (text.size() - suffix);
    std::string_view lines = text.substr(start, newEnd - start);
    if (start > 0 && lines.starts_with(Utf8ByteOrderMark)) {
        // Imported alone, these lines would have their U+FEFF taken for a byte-order mark. With
        // imported_ cleared, the second call imports the whole text and goes no deeper.
        imported_ = false;
        return Update(text);
    }
    source_ = text;
    replaceLines(first, last - first + 1, lines, start);
}

// Lines first to first + oldCount - 1 (from 1) of the last import become the lines of newText, which
// begins at textStart of the source (already in source_).
void TSourceImport::replaceLines(std::size_t first, std::size_t oldCount, std::string_view newText,
                                 std::size_t textStart) {
    TChunk chunk = ImportChunk(newText);
    std::size_t newCount = static_cast<std::size_t>(std::count(newText.begin(), newText.end(), '\n')) + 1;
    std::size_t docStart = documentLines_[first - 1];
    // The LF after the last line replaced stays in the document, hence the 1 taken off the next
    // line's start.
    std::size_t docEnd = first - 1 + oldCount < documentLines_.size()
                             ? documentLines_[first - 1 + oldCount] - 1
                             : document_.size();
    std::size_t chunkSize = chunk.Document.size();
    if (docStart == 0 && docEnd == document_.size())
        document_ = std::move(chunk.Document);
    else
        document_.replace(docStart, docEnd - docStart, chunk.Document);
    std::string_view insertedDocument = std::string_view(document_).substr(docStart, chunkSize);
    // The start of line first stays as it is; starts inside the inserted text follow it, and later
    // ones move by the change in size. With base 3, "cXd" inserted and an old end of 5, the new
    // end is 6, so a next line at 6 moves to 7.
    auto rebuild = [&](std::vector<std::size_t>& starts, std::string_view inserted, std::size_t base,
                       std::size_t oldEnd) {
        std::vector<std::size_t> after(
            starts.begin() + static_cast<std::ptrdiff_t>(std::min(first - 1 + oldCount, starts.size())),
            starts.end());
        starts.resize(first);
        AppendLineStarts(starts, inserted, base);
        std::ptrdiff_t by =
            static_cast<std::ptrdiff_t>(base + inserted.size()) - static_cast<std::ptrdiff_t>(oldEnd);
        for (std::size_t s : after)
            starts.push_back(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + by));
    };
    // Past the last line nothing moves, so the old end matters only before it.
    std::size_t oldSourceEnd =
        first - 1 + oldCount < sourceLines_.size() ? sourceLines_[first - 1 + oldCount] - 1 : 0;
    rebuild(documentLines_, insertedDocument, docStart, docEnd);
    rebuild(sourceLines_, newText, textStart, oldSourceEnd);
    std::ptrdiff_t by = static_cast<std::ptrdiff_t>(newCount) - static_cast<std::ptrdiff_t>(oldCount);
    // Splice renumbers only the keys, so the Line inside each fault is shifted here, while the
    // keys still are the old line numbers that this test needs.
    for (auto& [line, faults] : faults_)
        if (line >= first + oldCount) ShiftLines(faults, by);
    for (auto& [line, faults] : chunk.Faults) ShiftLines(faults, static_cast<std::ptrdiff_t>(first) - 1);
    Splice(composed_, first, oldCount, newCount, chunk.Composed);
    Splice(faults_, first, oldCount, newCount, chunk.Faults);
}
