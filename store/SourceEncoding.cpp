/*
 * Turns source text into UTF-8 through iconv, or reports why it can't. The encoding comes from the
 * caller's name, else from a byte order mark, else from a guess, and only a guess of UTF-8 is
 * accepted; another is handed back as refused, with no text. A conversion stops at the first
 * invalid byte, and the text converted up to there serves to work out the line and column of the
 * fault.
 */
#include "store/SourceEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "store/IoError.h"

namespace {

class TConverter {
public:
    explicit TConverter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {
        if (handle_ != Closed) return;
        // The target is fixed, so EINVAL, an unsupported conversion, is put down to the name in
        // from.
        if (errno == EINVAL) throw EUnknownEncoding(from);
        RaiseOsError(errno);
    }
    ~TConverter() {
        if (handle_ != Closed) iconv_close(handle_);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    // Converts bytes into out (UTF-8). On an invalid byte, out holds what came before it and the byte's
    // offset is returned, with whether the input ended inside a character.
    std::optional<std::pair<std::size_t, bool>> Convert(std::string_view bytes, std::string& out) {
        // A first estimate, 166 bytes for an input of 100; E2BIG below doubles it. The 16 keeps it
        // above zero for empty input, where doubling would otherwise get nowhere.
        out.resize(bytes.size() + bytes.size() / 2 + 16);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size(), written = 0;
        // With the input converted, a last call with no input ends any shift state.
        for (bool flushed = false; !flushed;) {
            // Taken afresh on each pass, since a resize may move the buffer; written keeps the
            // place.
            char* to = out.data() + written;
            std::size_t toLeft = out.size() - written;
            bool flushing = inLeft == 0;
            std::size_t done = flushing ? iconv(handle_, nullptr, nullptr, &to, &toLeft)
                                        : iconv(handle_, &in, &inLeft, &to, &toLeft);
            int error = errno;
            written = static_cast<std::size_t>(to - out.data());
            if (done != static_cast<std::size_t>(-1)) {
                flushed = flushing;
                continue;
            }
            if (error == E2BIG) {
                out.resize(2 * out.size());
                continue;
            }
            out.resize(written);
            // iconv leaves in at the start of the offending sequence. From UTF-8, "ab" and then
            // 0xFF gives offset 2 and false; "ab" and then a lone 0xC3 gives 2 and true.
            if (error == EILSEQ || error == EINVAL)
                return std::pair(static_cast<std::size_t>(in - bytes.data()), error == EINVAL);
            RaiseOsError(error);
        }
        out.resize(written);
        return std::nullopt;
    }

private:
    static inline const iconv_t Closed = reinterpret_cast<iconv_t>(-1);
    iconv_t handle_;
};

// The place of what follows converted text: its lines counted by LF, its column by code points.
std::pair<std::size_t, std::size_t> PlaceAfter(std::string_view converted) {
    std::size_t line = 1 + static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '\n'));
    std::size_t start = converted.rfind('\n');
    std::string_view last = converted.substr(start == std::string_view::npos ? 0 : start + 1);
    std::size_t column = 1 + static_cast<std::size_t>(std::count_if(
                                 last.begin(), last.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return {line, column};
}

// Bytes of the encoding from, named so in a fault's message, as UTF-8.
TSourceAsUtf8 Converted(std::string_view bytes, const std::string& from, std::string_view name) {
    TSourceAsUtf8 result;
    auto invalid = TConverter(from).Convert(bytes, result.Text);
    if (!invalid) return result;
    auto [line, column] = PlaceAfter(result.Text);
    std::string byte = ByteName(static_cast<unsigned char>(bytes[invalid->first]));
    std::string message = invalid->second ? byte + " begins a character the source ends inside"
                                          : byte + " is not " + std::string(name);
    result.Error = TSourceDiagnostic{line, column, message};
    // Cleared only after PlaceAfter has used it, so that an error never comes with half a text.
    result.Text.clear();
    return result;
}

}  // namespace

EUnknownEncoding::EUnknownEncoding(const std::string& name)
    : std::invalid_argument("unknown encoding \"" + name + "\" (\"iconv --list\" lists those known)") {}

bool KnownEncoding(const std::string& name) {
    // Opening a converter is the test. Failures other than an unknown name pass on to the caller.
    try {
        TConverter converter(name);
        return true;
    } catch (const EUnknownEncoding&) {
        return false;
    }
}

TSourceAsUtf8 SourceAsUtf8(std::string bytes, const std::string& from) {
    if (!from.empty()) return Converted(bytes, from, from);
    if (auto mark = FindByteOrderMark(bytes)) {
        // The mark's own bytes are skipped, so they neither reach the text nor count in a fault's
        // column.
        std::string_view text = std::string_view(bytes).substr(mark->second);
        return Converted(text, std::string(EncodingOption(mark->first)), EncodingName(mark->first));
    }
    TSourceAsUtf8 result;
    TEncodingGuess guess = GuessEncoding(bytes);
    if (guess.Encoding == TSourceEncoding::Utf8) {
        result.Text = std::move(bytes);
    } else {
        result.Refused = guess;
    }
    return result;
}
