// The source form of a document: UTF-8 text that an author edits, one character for every byte of the
// code page 852 document, so that a document and its source turn into each other without loss.
//
// A byte's source character is the one the screen shows for it (store/CodePage852.h), with three
// exceptions: the line structure (LF, CR and Ctrl-Z) stays as itself, and two bytes whose screen glyph is
// also an ordinary character take their C0 control character instead: byte 0 shows as a blank like the
// space and becomes U+0000; byte 21 shows as the section sign like byte 0xF5 and becomes U+0015. Every
// other control byte (1-31, 127) is written as its DOS symbol, as the reader shows it.
//
// Reading a source takes both forms of a control byte: its C0 control character (U+0000-U+001F, U+007F)
// and, where that is no ordinary character, its DOS symbol. The DOS symbols of LF, CR and Ctrl-Z (U+25D9,
// U+266A, U+2192) are not taken, since those bytes are line structure; the blank and the section sign are
// always the space and byte 0xF5.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/CodePage852.h"

namespace source_text_detail {

struct TSourceMapping {
    char32_t Character;
    unsigned char Byte;
};

constexpr bool IsLineStructure(unsigned byte) {
    return byte == '\n' || byte == '\r' || byte == 26;
}

constexpr bool IsControl(unsigned byte) {
    return byte < 0x20 || byte == 0x7F;
}

struct TMappingList {
    std::array<TSourceMapping, 512> Items{};
    std::size_t Size = 0;

    constexpr bool Has(char32_t character) const {
        return std::any_of(Items.begin(), Items.begin() + Size,
                           [character](const TSourceMapping& m) { return m.Character == character; });
    }
    constexpr void Add(char32_t character, unsigned byte) {
        Items[Size++] = {character, static_cast<unsigned char>(byte)};
    }
};

// Every character a source may hold, each with its byte, in order of precedence: the ordinary characters
// first, then the control characters as themselves, then the DOS symbols that are still free.
constexpr TMappingList CollectMappings() {
    TMappingList list;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (!IsControl(byte)) list.Add(kCodePage852[byte], byte);
    }
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (IsControl(byte)) list.Add(byte, byte);
    }
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (IsControl(byte) && !IsLineStructure(byte) && !list.Has(kCodePage852[byte]))
            list.Add(kCodePage852[byte], byte);
    }
    return list;
}

inline constexpr TMappingList kMappingList = CollectMappings();

constexpr auto SortedMappings() {
    std::array<TSourceMapping, kMappingList.Size> table{};
    std::copy_n(kMappingList.Items.begin(), kMappingList.Size, table.begin());
    std::sort(table.begin(), table.end(),
              [](const TSourceMapping& a, const TSourceMapping& b) { return a.Character < b.Character; });
    return table;
}

// The characters a source may hold, sorted, each with the byte it stands for.
inline constexpr auto kSourceMappings = SortedMappings();
static_assert(std::adjacent_find(kSourceMappings.begin(), kSourceMappings.end(),
                                 [](const TSourceMapping& a, const TSourceMapping& b) {
                                     return a.Character == b.Character;
                                 }) == kSourceMappings.end(),
              "every source character stands for one byte");

}  // namespace source_text_detail

// The byte a source character stands for, or -1 when code page 852 has no form for it.
constexpr int SourceByte(char32_t character) {
    using namespace source_text_detail;
    const auto* found =
        std::lower_bound(kSourceMappings.begin(), kSourceMappings.end(), character,
                         [](const TSourceMapping& mapping, char32_t c) { return mapping.Character < c; });
    return found != kSourceMappings.end() && found->Character == character ? found->Byte : -1;
}

namespace source_text_detail {

// A byte's screen character when that reads back as the same byte, its control character otherwise.
constexpr std::array<char32_t, 256> SourceCharacters() {
    std::array<char32_t, 256> characters{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        bool shown = !IsLineStructure(byte) && SourceByte(kCodePage852[byte]) == static_cast<int>(byte);
        characters[byte] = shown ? kCodePage852[byte] : byte;
    }
    return characters;
}

inline constexpr std::array<char32_t, 256> kSourceCharacters = SourceCharacters();

}  // namespace source_text_detail

// The character a document byte has in the source form.
constexpr char32_t SourceCharacter(unsigned char byte) {
    return source_text_detail::kSourceCharacters[byte];
}

// The source form of a document's bytes: every byte its source character, line ends and what follows the
// end of the data included.
std::string ExportSource(std::string_view document);

// A message about a place in a source: a fault, or a character written in its plain form. Line counts the
// source's LF-ended lines from 1; Column counts code points of the line from 1 (after a byte-order mark), an
// invalid byte counting as one. Every character of a grapheme cluster (a letter and its combining accents)
// is placed where the cluster begins.
struct TSourceDiagnostic {
    std::size_t Line;
    std::size_t Column;
    std::string Message;

    friend bool operator==(const TSourceDiagnostic&, const TSourceDiagnostic&) = default;
};

// A byte as a fault's message names it: "byte 0xC3".
std::string ByteName(unsigned char byte);

// The largest source import reads: it holds the source, the document and its encoded form at once.
constexpr std::size_t MaxImportedSource = 256 << 20;

// How many faults an import lists; it counts all of them.
constexpr std::size_t ListedSourceErrors = 20;

struct TSourceOptions {
    // Write the typographic characters of store/Transliteration.h in their plain forms instead of failing
    // on them.
    bool Transliterate = false;
    // Write each fault as a "?" and keep the document all the same, so that the rest of a source can be
    // checked while it is being written; the faults are listed as ever.
    bool Placeholders = false;
};

struct TImportedSource {
    std::string Document;  // the code page 852 bytes; empty when there are faults, unless Placeholders
    std::vector<TSourceDiagnostic> Errors;  // the first ListedSourceErrors faults, in source order
    std::size_t ErrorCount = 0;
    std::vector<TSourceDiagnostic> Replacements;  // every character written in its plain form

    // The source column of the byte at column (from 1) of the document's line: they differ on lines where
    // normalisation composed characters or a character was written in a plain form of another length.
    std::size_t SourceColumn(std::size_t line, std::size_t column) const;

    std::map<std::size_t, std::vector<std::size_t>> ComposedLines;  // line -> source column of each byte
};

// Reads a UTF-8 source into a code page 852 document: a byte-order mark at the start is dropped, the text
// is normalised to NFC, and every character becomes the byte it stands for; LF, CR and Ctrl-Z stay where
// they are, so line ends stay as written. The whole source and document are held in memory.
TImportedSource ImportSource(std::string_view source, TSourceOptions options = {});
