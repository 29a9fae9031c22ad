// The guess at a source's encoding and the conversion of a named one, on any bytes. The guess is the same
// whether the text is read whole or line by line, as check reads it; bytes that are UTF-8 are taken for
// UTF-8 unless they look like UTF-16 or begin with a file format's magic number. A source is taken,
// refused or placed at a fault, one of the three; a fault lies inside the converted lines. Every byte has
// a character in code page 852, so any bytes read with --from cp852 import back to themselves.
#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "store/SourceEncoding.h"
#include "store/SourceText.h"

namespace {

bool ValidUtf8(std::string_view bytes) {
    auto data = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size();) {
        utf8proc_int32_t code;
        utf8proc_ssize_t length =
            utf8proc_iterate(data + at, static_cast<utf8proc_ssize_t>(bytes.size() - at), &code);
        if (length < 1) return false;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

void CheckLook(std::string_view bytes) {
    TEncodingLook whole, lines;
    whole.Read(bytes, 1);
    std::size_t line = 1, lineCount = 1;
    for (std::size_t start = 0;; ++line) {
        std::size_t end = bytes.find('\n', start);
        lines.Read(bytes.substr(start, end == std::string_view::npos ? end : end - start), line);
        if (end == std::string_view::npos) break;
        start = end + 1;
        ++lineCount;
    }
    FUZZ_CHECK(whole.Encoding() == lines.Encoding());
    FUZZ_CHECK(whole.LooksUtf8() == lines.LooksUtf8());
    if (lines.Encoding() == TSourceEncoding::Windows1250 || lines.Encoding() == TSourceEncoding::Iso8859_2) {
        auto [at, column] = lines.FirstLatin2();
        FUZZ_CHECK(at >= 1 && at <= lineCount && column >= 1);
    }
}

void CheckGuess(std::string_view bytes) {
    TEncodingGuess guess = GuessEncoding(bytes);
    FUZZ_CHECK((guess.Encoding == TSourceEncoding::Binary) == !guess.Kind.empty());
    if (ValidUtf8(bytes)) {
        FUZZ_CHECK(guess.Encoding == TSourceEncoding::Utf8 || guess.Encoding == TSourceEncoding::Utf16LE ||
                   guess.Encoding == TSourceEncoding::Utf16BE ||
                   (guess.Encoding == TSourceEncoding::Binary && guess.Kind != "binary data"));
    }
}

// One of taken, refused or faulty; a fault lies inside the text converted before it.
void CheckRead(std::string_view bytes, const std::string& from) {
    TSourceAsUtf8 read = SourceAsUtf8(std::string(bytes), from);
    FUZZ_CHECK(!(read.Refused && read.Error));
    if (read.Refused || read.Error) FUZZ_CHECK(read.Text.empty());
    if (read.Refused) FUZZ_CHECK(from.empty() && read.Refused->Encoding != TSourceEncoding::Utf8);
    if (read.Error) {
        FUZZ_CHECK(read.Error->Line >= 1 && read.Error->Column >= 1);
        // Every LF converted came from a byte 0x0A.
        FUZZ_CHECK(read.Error->Line <=
                   static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    } else if (!read.Refused && (!from.empty() || FindByteOrderMark(bytes))) {
        FUZZ_CHECK(ValidUtf8(read.Text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckLook(bytes);
    CheckGuess(bytes);
    CheckRead(bytes, "");
    CheckRead(bytes, "windows-1250");
    CheckRead(bytes, "utf-16");
    TSourceAsUtf8 codePage852 = SourceAsUtf8(std::string(bytes), "cp852");
    FUZZ_CHECK(!codePage852.Error);
    TImportedSource imported = ImportSource(codePage852.Text);
    FUZZ_CHECK(imported.ErrorCount == 0 && imported.Document == bytes);
    return 0;
}
