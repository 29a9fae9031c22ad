#include "store/SourceText.h"

#include <utf8proc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "store/SourceEncoding.h"
#include "store/Transliteration.h"
#include "store/Utf8.h"

namespace {

// Control, format and separator characters would disturb the message's line, so they are named by their
// number alone.
bool Printable(char32_t character) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(character))) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return false;
        default:
            return true;
    }
}

// A character as messages name it, shown unless that would disturb the message's line.
std::string NamedCharacter(char32_t character) {
    return CharacterName(character, Printable(character));
}

// A plain form as messages show it: in double quotes when it is ASCII (single ones around the double quote
// itself), else by the numbers of its characters, since a no-break space would look like a blank.
std::string PlainFormName(std::u32string_view plain) {
    if (std::any_of(plain.begin(), plain.end(), [](char32_t c) { return c >= 0x80; })) {
        std::string name;
        for (char32_t c : plain) name += (name.empty() ? "" : " ") + CharacterName(c, false);
        return name;
    }
    char quote = plain.find(U'"') == std::u32string_view::npos ? '"' : '\'';
    std::string name(1, quote);
    for (char32_t c : plain) name += static_cast<char>(c);
    return name + quote;
}

std::string TransliterationText(const TTransliteration& transliteration) {
    return transliteration.Plain.empty() ? "dropped" : "written as " + PlainFormName(transliteration.Plain);
}

// The fault, and for a character the table has a plain form for, the option that writes it.
std::string NoFormMessage(char32_t character) {
    std::string message = NamedCharacter(character) + " has no code page 852 form";
    if (const TTransliteration* transliteration = FindTransliteration(character)) {
        message += " (with --transliterate: " + TransliterationText(*transliteration) + ")";
    }
    return message;
}

constexpr char Placeholder = '?';

// Every ASCII character stands for the byte of its number, so runs of them are copied as they are.
constexpr bool AsciiStandsForItself() {
    for (char32_t c = 0; c < 0x80; ++c)
        if (SourceByte(c) != static_cast<int>(c)) return false;
    return true;
}
static_assert(AsciiStandsForItself());

// The bytes of the characters of two-byte UTF-8 sequences (U+0080 to U+07FF), where most letters of a
// source lie: SourceByte without its search.
constexpr std::array<std::int16_t, 0x800> TwoByteSourceBytes = [] {
    std::array<std::int16_t, 0x800> bytes{};
    for (char32_t c = 0; c < 0x800; ++c) bytes[c] = static_cast<std::int16_t>(SourceByte(c));
    return bytes;
}();

// The length of the run of ASCII bytes at the start of text.
std::size_t AsciiRun(std::string_view text) {
    std::size_t at = 0;
    for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
        std::memcpy(&word, text.data() + at, 8);
        if ((word & 0x8080808080808080) != 0) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

class TImporter {
public:
    TImporter(TImportedSource& result, TSourceOptions options) : result_(result), options_(options) {}

    void Line(std::string_view line, std::size_t number) {
        line_ = number;
        if (!MapDirectly(line)) MapNormalised(line);
    }

private:
    // A fault past those listed is only counted: a source that is no UTF-8 at all has one at nearly every
    // other byte, and their messages would cost more than the import.
    template <class TMessage>
    void Fail(std::size_t column, const TMessage& message, std::vector<std::size_t>& columns) {
        if (result_.Errors.size() < ListedSourceErrors) result_.Errors.push_back({line_, column, message()});
        ++result_.ErrorCount;
        if (!options_.Placeholders) return;
        result_.Document += Placeholder;
        columns.push_back(column);
    }

    // Most lines hold only characters of the table, and those are in NFC already, alone and side by side
    // (a test checks every pair), so their characters map one by one. Leaves nothing behind and returns
    // false on the first character that needs more.
    bool MapDirectly(std::string_view line) {
        std::size_t start = result_.Document.size();
        auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(line.data());
        for (std::size_t at = 0; at < line.size();) {
            if (std::size_t run = AsciiRun(line.substr(at)); run > 0) {
                result_.Document.append(line.substr(at, run));
                at += run;
                continue;
            }
            int byte = -1;
            utf8proc_ssize_t length = 2;
            if (at + 1 < line.size() && bytes[at] >= 0xC2 && bytes[at] < 0xE0 &&
                (bytes[at + 1] & 0xC0) == 0x80) {
                byte = TwoByteSourceBytes[((bytes[at] & 0x1F) << 6) | (bytes[at + 1] & 0x3F)];
            } else {
                utf8proc_int32_t character;
                length = utf8proc_iterate(bytes + at, line.size() - at, &character);
                byte = length > 0 ? SourceByte(character) : -1;
            }
            if (byte < 0) {
                result_.Document.resize(start);
                return false;
            }
            result_.Document += static_cast<char>(byte);
            at += length;
        }
        return true;
    }

    // The line's characters as written, cut into grapheme clusters. NFC never joins two clusters (every
    // character that composes with the one before it extends a cluster), so each is normalised alone and
    // its characters keep the column it begins at; an invalid byte ends a cluster.
    void MapNormalised(std::string_view line) {
        auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(line.data());
        std::vector<std::size_t> columns;
        std::size_t clusterStart = 0, clusterColumn = 1, column = 1;
        utf8proc_int32_t previous = -1, state = 0;
        auto flush = [&](std::size_t end) {
            if (end == clusterStart) return;
            if (column - clusterColumn == 1 && MapAlone(previous, clusterColumn, columns)) return;
            MapCluster(line.substr(clusterStart, end - clusterStart), clusterColumn, columns);
        };
        std::size_t at = 0;
        for (; at < line.size(); ++column) {
            utf8proc_int32_t character;
            utf8proc_ssize_t length = utf8proc_iterate(bytes + at, line.size() - at, &character);
            if (length < 0) {
                flush(at);
                Fail(
                    column, [&] { return ByteName(bytes[at]) + " is not UTF-8"; }, columns);
                previous = -1;
                state = 0;
                clusterStart = ++at;
                continue;
            }
            if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, character, &state)) {
                flush(at);
                clusterStart = at;
            }
            if (clusterStart == at) clusterColumn = column;
            previous = character;
            at += length;
        }
        flush(at);
        // A source with faults gives no document, so nothing needs its columns.
        if (result_.ErrorCount == 0 || options_.Placeholders)
            result_.ComposedLines.emplace(line_, std::move(columns));
    }

    // A cluster of one character of the table is in NFC already and maps as it is, without the
    // normaliser's allocation: most clusters of a line that needs normalising are such.
    bool MapAlone(utf8proc_int32_t character, std::size_t column, std::vector<std::size_t>& columns) {
        int byte = SourceByte(character);
        if (byte < 0) return false;
        result_.Document += static_cast<char>(byte);
        columns.push_back(column);
        return true;
    }

    void MapCluster(std::string_view cluster, std::size_t column, std::vector<std::size_t>& columns) {
        utf8proc_uint8_t* normal = nullptr;
        utf8proc_ssize_t length =
            utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(cluster.data()), cluster.size(), &normal,
                         static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
        // The cluster is valid UTF-8, so the only failure left is memory.
        if (length < 0) throw std::bad_alloc();
        std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(normal, &std::free);
        for (utf8proc_ssize_t at = 0; at < length;) {
            utf8proc_int32_t character;
            at += utf8proc_iterate(normal + at, length - at, &character);
            int byte = SourceByte(character);
            if (byte >= 0) {
                result_.Document += static_cast<char>(byte);
                columns.push_back(column);
            } else if (const TTransliteration* plain = Transliterated(character)) {
                for (char32_t c : plain->Plain) result_.Document += static_cast<char>(SourceByte(c));
                columns.insert(columns.end(), plain->Plain.size(), column);
                result_.Replacements.push_back(
                    {line_, column, NamedCharacter(character) + " " + TransliterationText(*plain)});
            } else {
                Fail(
                    column, [&] { return NoFormMessage(character); }, columns);
            }
        }
    }

    const TTransliteration* Transliterated(char32_t character) const {
        return options_.Transliterate ? FindTransliteration(character) : nullptr;
    }

    TImportedSource& result_;
    TSourceOptions options_;
    std::size_t line_ = 0;
};

}  // namespace

std::string ByteName(unsigned char byte) {
    char name[16];
    std::snprintf(name, sizeof name, "byte 0x%02X", byte);
    return name;
}

std::string ExportSource(std::string_view document) {
    std::string source;
    source.reserve(document.size() + document.size() / 4);
    for (unsigned char byte : document) AppendUtf8(source, SourceCharacter(byte));
    return source;
}

std::size_t TImportedSource::SourceColumn(std::size_t line, std::size_t column) const {
    auto composed = ComposedLines.find(line);
    return composed == ComposedLines.end() ? column : composed->second.at(column - 1);
}

TImportedSource ImportSource(std::string_view source, TSourceOptions options) {
    TImportedSource result;
    if (source.starts_with(Utf8ByteOrderMark)) source.remove_prefix(Utf8ByteOrderMark.size());
    result.Document.reserve(source.size());
    TImporter importer(result, options);
    std::size_t number = 1;
    for (;;) {
        std::size_t end = source.find('\n');
        importer.Line(source.substr(0, end), number);
        if (end == std::string_view::npos) break;
        result.Document += '\n';
        source.remove_prefix(end + 1);
        ++number;
    }
    if (result.ErrorCount > 0 && !options.Placeholders) result.Document.clear();
    return result;
}
