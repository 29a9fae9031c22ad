#include "store/DocumentLook.h"

#include "store/Kodol.h"

namespace {

// The text of the encoded lines that bytes begin with, as the reader decodes them, up to the end of the
// data (Ctrl-Z at a line's start).
std::string DecodedLines(std::string_view bytes) {
    std::string text, line;
    while (!bytes.empty() && bytes.front() != '\x1A') {
        std::size_t end = bytes.find('\n');
        std::string_view stored = bytes.substr(0, end);
        if (stored.ends_with('\r')) stored.remove_suffix(1);
        DecodeLine(stored, line);
        text.append(line).append("\n");
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return text;
}

// A file's name as a shell word: quoted unless made of letters, digits and "._-/+,@:%" alone. A control
// character, which would break the line, shows as "?".
std::string ShellWord(std::string_view name) {
    bool plain = !name.empty() && name.find_first_not_of(
                                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "0123456789._-/+,@:%") == std::string_view::npos;
    if (plain) return std::string(name);
    std::string word = "'";
    for (char c : name) {
        bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        word += c == '\'' ? std::string("'\\''") : std::string(1, control ? '?' : c);
    }
    return word + "'";
}

// The name without its extension, where the last part of the path has one.
std::string_view Stem(std::string_view name) {
    std::size_t dot = name.rfind('.'), slash = name.rfind('/');
    bool extension =
        dot != std::string_view::npos && dot > 0 && (slash == std::string_view::npos || dot > slash + 1);
    return extension ? name.substr(0, dot) : name;
}

// The command that imports the text of name into a document. A command never writes over its input, so
// a text already named as a document (".dta") is first given a source's name.
std::string ImportCommand(std::string_view name, std::string_view from) {
    std::string options = from.empty() ? "" : "--from " + std::string(from) + " ";
    if (!name.ends_with(".dta"))
        return "folianta-tool import " + options + ShellWord(name) + " " +
               ShellWord(std::string(Stem(name)) + ".dta");
    std::string source = ShellWord(std::string(Stem(name)) + ".txt");
    return "mv " + ShellWord(name) + " " + source + " && folianta-tool import " + options + source + " " +
           ShellWord(name);
}

TDocumentLook TextIn(TSourceEncoding encoding, bool marked = false) {
    return {TDocumentLook::TKind::Text, encoding, {}, marked};
}

TDocumentLook NoTextLike(std::string_view what) {
    return {TDocumentLook::TKind::NoText, TSourceEncoding::Binary, what, false};
}

}  // namespace

std::optional<TDocumentLook> LookOfDocument(std::string_view head) {
    if (head.empty()) return TDocumentLook{};
    if (std::string_view kind = FileKindByMagic(head); !kind.empty()) return NoTextLike(kind);
    if (head.starts_with(Utf8ByteOrderMark)) return TextIn(TSourceEncoding::Utf8, true);
    if (auto mark = FindByteOrderMark(head)) return TextIn(mark->first, true);
    // A source that does not begin with "#" is UTF-8 by its own bytes, which decoding would scramble.
    bool plain = head.front() == '#';
    std::string decoded = plain ? std::string() : DecodedLines(head);
    std::string_view text = plain ? head : std::string_view(decoded);
    if (LooksUtf8(head) || LooksUtf8(text)) return TextIn(TSourceEncoding::Utf8);
    TEncodingGuess raw = GuessEncoding(head);
    if (raw.Encoding == TSourceEncoding::Utf16LE || raw.Encoding == TSourceEncoding::Utf16BE)
        return TextIn(raw.Encoding);
    TEncodingGuess guess = GuessEncoding(text);
    switch (guess.Encoding) {
        case TSourceEncoding::Binary:
            return NoTextLike(guess.Kind);
        case TSourceEncoding::Utf8:
        case TSourceEncoding::CodePage852:
            return std::nullopt;
        default:
            return TextIn(guess.Encoding);
    }
}

std::string NoDocumentNote(std::string_view name, const TDocumentLook& look) {
    std::string shown = ShellWord(name);
    switch (look.Kind) {
        case TDocumentLook::TKind::Empty:
            return shown +
                   " is empty, not a document: write the document as text and convert it with "
                   "folianta-tool import SOURCE " +
                   shown;
        case TDocumentLook::TKind::NoText:
            return shown + " looks like " + std::string(look.What) +
                   ", not a document: a document is made from a text with folianta-tool import SOURCE "
                   "DOCUMENT";
        case TDocumentLook::TKind::Text:
            break;
    }
    std::string_view from =
        look.Marked || look.Encoding == TSourceEncoding::Utf8 ? "" : EncodingOption(look.Encoding);
    return shown + " looks like " + std::string(EncodingName(look.Encoding)) +
           " text, not a document in code page 852: convert it with " + ImportCommand(name, from);
}

std::optional<std::string> NoDocumentNote(std::string_view name, std::string_view head) {
    std::optional<TDocumentLook> look = LookOfDocument(head);
    if (!look) return std::nullopt;
    return NoDocumentNote(name, *look);
}
