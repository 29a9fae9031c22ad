// The base protocol's framing: each message is a block of header lines ("Content-Length: N", optionally
// "Content-Type: ..."), a blank line, and N bytes of JSON. The framer takes the bytes as they arrive and
// hands out whole message bodies, or a fault where the framing is broken. After a fault it goes on with
// the next header line, so that a client's garbage costs only the messages it damaged; a body too large is
// read past without being kept. Header lines and bodies are bounded, so no input makes it hold more than
// one body.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "store/SourceText.h"

constexpr std::size_t MaxHeaderLine = 1024;
constexpr std::size_t MaxHeaderLines = 32;
// A body that holds the largest source import reads, with room for its JSON escapes.
constexpr std::size_t MaxMessageBody = 3 * MaxImportedSource;

struct TFramed {
    enum class TKind { Message, Fault } Kind = TKind::Message;
    std::string Body;  // a message's JSON text, or what is wrong with the framing
};

class TLspFramer {
public:
    // Takes the next bytes of the stream.
    void Feed(std::string_view bytes);
    // Hands out the next message or fault the bytes fed so far hold whole; false when they hold none.
    bool Next(TFramed& framed);

private:
    bool header(TFramed& framed);
    bool body(TFramed& framed);
    bool fault(TFramed& framed, std::string text);
    void compact();

    std::string buffer_;
    std::size_t at_ = 0;  // the first byte of buffer_ not read yet
    bool inBody_ = false;
    bool skipping_ = false;     // a body too large is read past
    bool lineTooLong_ = false;  // the rest of an overlong header line is read past
    bool faulty_ = false;       // this block of header lines had a fault already
    std::size_t length_ = 0;    // the body's length, or what is left of it to read past
    bool hasLength_ = false;
    std::size_t headerLines_ = 0;
    std::string body_;
};

// A message with its header, as it is written.
std::string FrameMessage(const nlohmann::json& message);
std::string FrameBody(std::string_view body);

// Appends text as a JSON string, in quotes; text is UTF-8.
void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonNumber(std::string& out, std::size_t value);

// The text with every byte that begins no UTF-8 sequence replaced by U+FFFD, kept in replaced; the text
// itself when there is none, which is nearly always.
std::string_view ValidUtf8(std::string_view text, std::string& replaced);

// The JSON of a body, or a discarded value when it is no JSON. Invalid UTF-8 inside strings is read as
// U+FFFD, as a client that decodes a file would have sent it; nesting deeper than a message needs is
// refused, so that no body can exhaust the stack.
nlohmann::json ParseMessageBody(std::string_view body);
