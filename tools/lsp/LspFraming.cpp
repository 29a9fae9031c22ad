/*
 * Turns a stream of bytes into JSON-RPC message bodies and back. Feed only gathers bytes; Next
 * reads header lines one by one until a blank line switches it to the body, and keeps its place in
 * the members between calls, so input may be cut at any byte. The functions after the framer write
 * outgoing JSON as text, and check a received body's nesting and UTF-8 before it is parsed.
 */
#include "tools/lsp/LspFraming.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view ContentLength = "content-length";
constexpr std::size_t MaxNesting = 256;

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lowered;
}

std::string_view Trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The length of the UTF-8 sequence at the start of bytes, or 0 when it is none (a stray continuation byte,
// an overlong form, a surrogate, a code point past U+10FFFF, a sequence cut short).
std::size_t SequenceLength(std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    // Leads 0x80 to 0xC1 give 0: they are continuation bytes, or could only begin an overlong form
    // of an ASCII character.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((at(i) & 0xC0) != 0x80) return 0;
    // Four leads narrow the range of the second byte: E0 80 80 and F0 80 80 80 would be overlong,
    // ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000.
    if (lead == 0xE0 && at(1) < 0xA0) return 0;
    if (lead == 0xED && at(1) >= 0xA0) return 0;
    if (lead == 0xF0 && at(1) < 0x90) return 0;
    if (lead == 0xF4 && at(1) >= 0x90) return 0;
    return length;
}

// The deepest nesting of arrays and objects outside strings.
std::size_t Nesting(std::string_view body) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t at = 0; at < body.size(); ++at) {
        char c = body[at];
        if (inString) {
            // The escaped character is stepped over, so the quote in \" does not end the string
            // and brackets after it stay uncounted.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::string_view ValidUtf8(std::string_view text, std::string& replaced) {
    std::size_t at = 0;
    bool copying = false;
    while (at < text.size()) {
        // Runs of ASCII, eight bytes at a time.
        std::uint64_t word;
        if (at + 8 <= text.size() &&
            (std::memcpy(&word, text.data() + at, 8), (word & 0x8080808080808080) == 0)) {
            if (copying) replaced.append(text.substr(at, 8));
            at += 8;
            continue;
        }
        std::size_t length = SequenceLength(text.substr(at));
        // Nothing is copied up to the first bad byte; from there on replaced takes everything,
        // beginning with the good text before it.
        if (length == 0 && !copying) {
            replaced.assign(text.substr(0, at));
            copying = true;
        }
        if (copying)
            replaced.append(length == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(at, length));
        // A bad lead costs one byte only and reading resumes at the next: E2 82 at the end of the
        // text gives two U+FFFD.
        at += std::max<std::size_t>(length, 1);
    }
    return copying ? std::string_view(replaced) : text;
}

void TLspFramer::Feed(std::string_view bytes) {
    compact();
    buffer_.append(bytes);
}

void TLspFramer::compact() {
    // Bytes already read are dropped only once they make up half the buffer, so an erase moves no
    // more bytes than it frees: with 600 of 1000 read, 400 move; with 400 read, nothing is done.
    if (at_ > 0 && at_ * 2 >= buffer_.size()) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
}

bool TLspFramer::Next(TFramed& framed) {
    for (;;) {
        if (inBody_) {
            if (!body(framed)) return false;
            if (!skipping_) return true;
            // A body read past gives nothing to hand out: its fault went out when its header block
            // ended.
            skipping_ = false;
            continue;
        }
        // header() returns true only with a fault. After false, a moved at_ means a line was taken
        // and the loop goes on; an unmoved one means more bytes are needed.
        std::size_t before = at_;
        if (header(framed)) return true;
        if (at_ == before) return false;
    }
}

bool TLspFramer::fault(TFramed& framed, std::string text) {
    faulty_ = true;
    framed = {TFramed::TKind::Fault, std::move(text)};
    return true;
}

// Reads one header line, or what arrived of it; true when that gave a fault to hand out.
bool TLspFramer::header(TFramed& framed) {
    std::string_view rest = std::string_view(buffer_).substr(at_);
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
        if (rest.size() <= MaxHeaderLine) return false;
        // What arrived of the line is dropped and its fault given once; lineTooLong_ then has the
        // rest dropped too, up to and including its LF.
        at_ = buffer_.size();
        if (lineTooLong_) return false;
        lineTooLong_ = true;
        return fault(framed, "a header line longer than " + std::to_string(MaxHeaderLine) + " bytes");
    }
    at_ += end + 1;
    if (lineTooLong_) {
        lineTooLong_ = false;
        return false;
    }
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) {
        bool hadLength = hasLength_, hadFault = faulty_;
        hasLength_ = faulty_ = false;
        headerLines_ = 0;
        if (hadLength) {
            inBody_ = true;
            skipping_ = length_ > MaxMessageBody;
            body_.clear();
            if (skipping_)
                return fault(framed, "a message of " + std::to_string(length_) + " bytes, more than " +
                                         std::to_string(MaxMessageBody) + " bytes");
            return false;
        }
        return hadFault ? false : fault(framed, "a message without a Content-Length header");
    }
    if (++headerLines_ > MaxHeaderLines) return fault(framed, "more header lines than a message has");
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fault(framed, "a header line without a ':'");
    if (Lowered(Trimmed(line.substr(0, colon))) != ContentLength) return false;
    std::string_view value = Trimmed(line.substr(colon + 1));
    std::size_t length = 0;
    auto [end_, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // from_chars stops at the first byte that is no digit, so "12x" fails the end_ check; a sign
    // or a value too large for size_t sets error. A later Content-Length in the same block
    // replaces an earlier one.
    if (value.empty() || error != std::errc() || end_ != value.data() + value.size())
        return fault(framed, "Content-Length is no number of bytes");
    length_ = length;
    hasLength_ = true;
    return false;
}

// Reads what arrived of the body; true when it is whole.
bool TLspFramer::body(TFramed& framed) {
    // While a body is kept, length_ stays whole and body_ shows how much has arrived; while one is
    // skipped, length_ itself counts down to 0.
    std::size_t available = std::min(buffer_.size() - at_, length_ - (skipping_ ? 0 : body_.size()));
    if (skipping_) {
        length_ -= available;
        at_ += available;
        if (length_ > 0) return false;
    } else {
        body_.append(buffer_, at_, available);
        at_ += available;
        if (body_.size() < length_) return false;
        framed = {TFramed::TKind::Message, std::move(body_)};
        body_ = std::string();
    }
    inBody_ = false;
    compact();
    return true;
}

std::string FrameMessage(const nlohmann::json& message) {
    return FrameBody(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string FrameBody(std::string_view body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        std::size_t plain = at;
        while (plain < text.size() && text[plain] != '"' && text[plain] != '\\' &&
               static_cast<unsigned char>(text[plain]) >= 0x20)
            ++plain;
        out.append(text.substr(at, plain - at));
        if (plain == text.size()) break;
        char c = text[plain];
        if (c == '"' || c == '\\') {
            out.append(1, '\\').append(1, c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            out.append(escape);
        }
        at = plain + 1;
    }
    out += '"';
}

void AppendJsonNumber(std::string& out, std::size_t value) {
    // A 64-bit value has at most 20 digits, so to_chars has room enough; it writes no terminating
    // null, and ptr marks the end.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

nlohmann::json ParseMessageBody(std::string_view body) {
    // Measured on the raw bytes before parsing starts; a depth of 256 still passes. Too deep a
    // body and a syntax error both give a discarded value, not an exception.
    if (Nesting(body) > MaxNesting) return nlohmann::json(nlohmann::json::value_t::discarded);
    std::string replaced;
    std::string_view valid = ValidUtf8(body, replaced);
    return nlohmann::json::parse(valid.begin(), valid.end(), nullptr, false);
}
