// The language server as an editor meets it: "folianta-tool lsp" run as a process, spoken to through pipes.
// The floor of the protocol (lifecycle, broken input, cancellation, exit statuses), the diagnostics of a
// small source with one case of each finding behind non-ASCII text in both position encodings and both
// line ends, and the positions and edits of an open document.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/lsp/LspDiagnostics.h"
#include "tools/lsp/LspDocument.h"
#include "tools/lsp/LspFraming.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto Patience = 30s;

// The server in a child process, its standard input and output pipes held by the test.
class TServer {
public:
    explicit TServer(std::vector<std::string> arguments = {"lsp"}) {
        int in[2], out[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(FOLIANTA_TOOL)};
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(FOLIANTA_TOOL, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~TServer() {
        if (input_ >= 0) close(input_);
        close(output_);
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void SendRaw(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            ssize_t wrote = write(input_, bytes.data() + at, bytes.size() - at);
            if (wrote <= 0) return;  // the server has gone: what it said is read next
            at += static_cast<std::size_t>(wrote);
        }
    }
    void Send(const json& message) { SendRaw(FrameMessage(message)); }
    void CloseInput() {
        close(input_);
        input_ = -1;
    }

    // The next message, or nothing when the output ends or none comes in time.
    std::optional<json> Next() {
        auto deadline = std::chrono::steady_clock::now() + Patience;
        TFramed framed;
        while (!framer_.Next(framed)) {
            pollfd ready{output_, POLLIN, 0};
            auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char buffer[1 << 16];
            ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) return std::nullopt;
            framer_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        }
        EXPECT_EQ(framed.Kind, TFramed::TKind::Message) << framed.Body;
        return json::parse(framed.Body);
    }

    // The next message that is no diagnostics, or the next diagnostics.
    std::optional<json> NextAnswer() {
        for (std::optional<json> m; (m = Next());)
            if (!m->contains("method")) return m;
        return std::nullopt;
    }
    json NextDiagnostics() {
        for (std::optional<json> m; (m = Next());)
            if (m->value("method", "") == "textDocument/publishDiagnostics") return (*m)["params"];
        ADD_FAILURE() << "no diagnostics came";
        return json::object();
    }

    // Every message until the output ends, then the exit status.
    std::vector<json> Rest() {
        std::vector<json> messages;
        for (std::optional<json> m; (m = Next());) messages.push_back(*m);
        return messages;
    }
    int Status() {
        auto deadline = std::chrono::steady_clock::now() + Patience;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the server did not end";
                return -1;
            }
            pollfd none{output_, POLLIN, 0};
            poll(&none, 1, 10);  // output has ended: this only paces the wait for the exit
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    TLspFramer framer_;
};

json Request(int id, const std::string& method, json params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
json Notification(const std::string& method, json params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}
json Initialize(int id = 1, bool utf8 = false) {
    json capabilities =
        utf8 ? json{{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}} : json::object();
    return Request(id, "initialize",
                   {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capabilities}});
}
std::string Framed(const json& message) {
    return FrameMessage(message);
}
const std::string Exit = Framed(Notification("exit"));
const std::string Shutdown = Framed(Request(90, "shutdown", nullptr));

// What came back: "result N" for an answer, "error CODE N" for an error.
std::string Summary(const json& message) {
    std::string id = message.contains("id") ? message["id"].dump() : "-";
    if (message.contains("error"))
        return "error " + std::to_string(message["error"]["code"].get<int>()) + " " + id;
    if (message.contains("result")) return "result " + id;
    return message.value("method", "?");
}

struct TFloorCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Answers;
    int Status;
};

TEST(LanguageServer, ProtocolFloor) {
    const std::string init = Framed(Initialize());
    const std::string unknown = Framed(Request(7, "textDocument/nosuch"));
    const TFloorCase cases[] = {
        {"a request before initialize",
         Framed(Request(3, "shutdown", nullptr)) + Exit,
         {"error -32002 3"},
         1},
        {"shutdown, then exit", init + Shutdown + Exit, {"result 1", "result 90"}, 0},
        {"exit without shutdown", init + Exit, {"result 1"}, 1},
        {"input ending without exit", init + Shutdown, {"result 1", "result 90"}, 1},
        {"an unknown method",
         init + unknown + Shutdown + Exit,
         {"result 1", "error -32601 7", "result 90"},
         0},
        {"initialize twice", init + Framed(Initialize(2)) + Exit, {"result 1", "error -32600 2"}, 1},
        {"a request after shutdown",
         init + Shutdown + unknown + Exit,
         {"result 1", "result 90", "error -32600 7"},
         0},
        {"cancelled before its answer",
         init + unknown + Framed(Notification("$/cancelRequest", {{"id", 7}})) + Exit,
         {"result 1", "error -32800 7"},
         1},
        {"bad JSON, then a good message",
         init + "Content-Length: 5\r\n\r\n{bad}" + Shutdown + Exit,
         {"result 1", "error -32700 null", "result 90"},
         0},
        {"JSON that is no message",
         init + Framed(json::array({1, 2})) + Shutdown + Exit,
         {"result 1", "error -32600 null", "result 90"},
         0},
        {"nesting too deep",
         init + FrameBody(std::string(100000, '[')) + Shutdown + Exit,
         {"result 1", "error -32700 null", "result 90"},
         0},
        {"a block without Content-Length, a garbage line, then a good message",
         init + "Content-Type: application/json\r\n\r\n" + "garbage\r\n" + Shutdown + Exit,
         {"result 1", "error -32700 null", "error -32700 null", "result 90"},
         0},
        {"a header line too long",
         init + std::string(5000, 'x') + "\r\n" + Shutdown + Exit,
         {"result 1", "error -32700 null", "result 90"},
         0},
        {"Content-Length no number",
         init + "Content-Length: 12x\r\n\r\n" + Shutdown + Exit,
         {"result 1", "error -32700 null", "result 90"},
         0},
        {"a body larger than any message",
         init + "Content-Length: 99999999999\r\n\r\n" + Shutdown + Exit,
         {"result 1", "error -32700 null"},
         1},
        {"a change to a document not open",
         init +
             Framed(Notification("textDocument/didChange",
                                 {{"textDocument", {{"uri", "file:///x"}, {"version", 2}}},
                                  {"contentChanges", json::array()}})) +
             Shutdown + Exit,
         {"result 1", "result 90"},
         0},
    };
    for (const TFloorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TServer server;
        server.SendRaw(c.Input);
        server.CloseInput();
        std::vector<std::string> answers;
        for (const json& message : server.Rest()) answers.push_back(Summary(message));
        EXPECT_EQ(answers, c.Answers);
        EXPECT_EQ(server.Status(), c.Status);
    }
}

// Capabilities are made from the method table: what no handler serves is not offered.
TEST(LanguageServer, AnnouncesWhatItServes) {
    for (bool utf8 : {false, true}) {
        TServer server;
        server.Send(Initialize(1, utf8));
        std::optional<json> answer = server.NextAnswer();
        ASSERT_TRUE(answer);
        const json& capabilities = (*answer)["result"]["capabilities"];
        EXPECT_EQ(capabilities["positionEncoding"], utf8 ? "utf-8" : "utf-16");
        EXPECT_EQ(capabilities["textDocumentSync"], (json{{"openClose", true}, {"change", 2}}));
        EXPECT_FALSE(capabilities.contains("inlayHintProvider"));
    }
}

// A line of the source and what the diagnostics say of it: code, and the UTF-16 range on that line.
struct TExpected {
    std::size_t Line;
    std::size_t Start;
    std::size_t End;
    std::string Code;
};

// Before every place: an accented letter, box drawing, and a character outside the BMP (U+1F600, which
// the code page lacks, so each line has that fault too).
const std::string P = "\u00E9\u2554\U0001F600 ";

const std::vector<std::string> SourceLines = {
    "#START " + P + "Kezd\u0151lap",
    P + "{S\u00FAg\u00F3\\HELP} {Hi\u00E1ny\\NINCS} {\\START}",
    P + "^Ox ^b x",
    "\\note} " + P + "x",
    P +
        [] {
            std::string e;
            for (int i = 0; i < 90; ++i) e += "\u00E9";
            return e;
        }() +
        "{y\\START}",
    P + std::string(260, 'a'),
    "#HELP " + P,
    "#MAGANY " + P,
    "#START " + P,
    "#HOSSZUNEVU " + P,
    P + "\u201Eid\u00E9z\u0151\u201D",
};

const std::vector<TExpected> Expected = {
    {0, 9, 11, "import"},         {1, 2, 4, "import"},
    {2, 2, 4, "import"},          {3, 9, 11, "import"},
    {4, 2, 4, "import"},          {5, 2, 4, "import"},
    {6, 8, 10, "import"},         {7, 10, 12, "import"},
    {8, 9, 11, "import"},         {9, 14, 16, "import"},
    {10, 2, 4, "import"},         {10, 5, 6, "import"},
    {10, 11, 12, "import"},       {1, 17, 30, "missing-page"},
    {1, 31, 39, "empty-label"},   {2, 5, 7, "undefined-color"},
    {2, 9, 11, "invisible-text"}, {3, 0, 6, "invisible-text"},
    {4, 81, 104, "past-screen"},  {4, 95, 104, "link-past-screen"},
    {5, 256, 265, "long-line"},   {5, 81, 265, "past-screen"},
    {8, 0, 6, "duplicate-page"},  {9, 9, 11, "long-page-name"},
    {7, 0, 7, "unreachable"},     {9, 0, 11, "unreachable"},
};

// The UTF-8 bytes of the first units UTF-16 code units of a line, counted here apart from the server.
std::size_t Utf8Bytes(const std::string& line, std::size_t units) {
    std::size_t at = 0;
    for (std::size_t counted = 0; counted < units && at < line.size();) {
        auto lead = static_cast<unsigned char>(line[at]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        counted += length == 4 ? 2 : 1;
        at += length;
    }
    return at;
}

json Range(const std::string& line, std::size_t lineNumber, std::size_t start, std::size_t end, bool utf8) {
    auto place = [&](std::size_t units) {
        return json{{"line", lineNumber}, {"character", utf8 ? Utf8Bytes(line, units) : units}};
    };
    return {{"start", place(start)}, {"end", place(end)}};
}

json Open(const std::string& uri, const std::string& text, int version = 1) {
    return Notification(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "folianta"}, {"version", version}, {"text", text}}}});
}

json Change(const std::string& uri, int version, json changes) {
    return Notification("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                                   {"contentChanges", std::move(changes)}});
}

TEST(LanguageServer, DiagnosticsOfEveryFinding) {
    for (const char* lineEnd : {"\n", "\r\n"})
        for (bool utf8 : {false, true}) {
            SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "UTF-16") + (lineEnd[0] == '\r' ? ", CR LF" : ", LF"));
            std::string text;
            for (const std::string& line : SourceLines) text += line + lineEnd;
            TServer server;
            server.Send(Initialize(1, utf8));
            server.Send(Open("file:///doc.txt", text));
            json published = server.NextDiagnostics();
            EXPECT_EQ(published["version"], 1);
            const json& diagnostics = published["diagnostics"];
            ASSERT_EQ(diagnostics.size(), Expected.size()) << diagnostics.dump(1);
            for (std::size_t i = 0; i < Expected.size(); ++i) {
                const TExpected& e = Expected[i];
                SCOPED_TRACE(diagnostics[i].dump());
                EXPECT_EQ(diagnostics[i]["code"], e.Code);
                EXPECT_EQ(diagnostics[i]["range"], Range(SourceLines[e.Line], e.Line, e.Start, e.End, utf8));
                EXPECT_EQ(diagnostics[i]["source"], "folianta");
                EXPECT_EQ(diagnostics[i]["severity"], e.Code == "import" || e.Code == "missing-page" ? 1 : 2);
            }
            EXPECT_EQ(diagnostics[11]["message"],
                      "U+201E '\u201E' has no code page 852 form (with --transliterate: written as '\"')");
            EXPECT_EQ(diagnostics[13]["message"], "link target \"NINCS\" names no page");
        }
}

// Edits as a client sends them: a fault fixed loses its diagnostic, a range past the end of the text is
// its end, and the diagnostics published are those of the last version.
TEST(LanguageServer, DiagnosticsFollowEdits) {
    const std::string uri = "file:///edit.txt";
    TServer server;
    server.Send(Initialize());
    server.Send(Open(uri, "#START \u2554\U0001F600\r\n{\u00E9\\HELP} {x\\NINCS}\r\n#HELP\r\n"));
    json first = server.NextDiagnostics();
    ASSERT_EQ(first["diagnostics"].size(), 2u) << first.dump();
    // The emoji goes, and NINCS becomes START: no fault is left.
    // Both in one write, so that they arrive together: only the last version's diagnostics are published.
    server.SendRaw(Framed(Change(uri, 2, {{{"range", Range("", 0, 8, 10, false)}, {"text", ""}}})) +
                   Framed(Change(uri, 3, {{{"range", Range("", 1, 12, 17, false)}, {"text", "START"}}})));
    json fixed = server.NextDiagnostics();
    EXPECT_EQ(fixed["version"], 3);
    EXPECT_EQ(fixed["diagnostics"], json::array()) << fixed.dump();
    // Far past the last line: the text's end.
    server.Send(
        Change(uri, 4,
               {{{"range",
                  {{"start", {{"line", 99}, {"character", 99}}}, {"end", {{"line", 99}, {"character", 99}}}}},
                 {"text", "\u00E9 {y\\NOPE}"}}}));
    json appended = server.NextDiagnostics();
    ASSERT_EQ(appended["diagnostics"].size(), 1u) << appended.dump();
    EXPECT_EQ(appended["diagnostics"][0]["range"], Range("", 3, 2, 10, false));
    // Within a line, past its end: the line's end, before its CR LF.
    server.Send(Change(uri, 5, {{{"range", Range("", 0, 500, 500, false)}, {"text", "\u00A4"}}}));
    EXPECT_EQ(server.NextDiagnostics()["version"], 5);
    server.Send(Notification("textDocument/didClose", {{"textDocument", {{"uri", uri}}}}));
    json closed = server.NextDiagnostics();
    EXPECT_EQ(closed["diagnostics"], json::array());
    server.Send(Request(9, "shutdown", nullptr));
    EXPECT_EQ(Summary(*server.NextAnswer()), "result 9");
    server.SendRaw(Exit);
    EXPECT_EQ(server.Status(), 0);
}

// Bytes that are no UTF-8 in a message are read as U+FFFD, and the place is named.
TEST(LanguageServer, InvalidUtf8IsADiagnostic) {
    TServer server;
    server.Send(Initialize());
    server.SendRaw(FrameBody(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                             R"({"uri":"file:///bad.txt","languageId":"folianta","version":1,"text":"#START )"
                             "\xC3"
                             R"((x\n#HELP\n"}}})"));
    json published = server.NextDiagnostics();
    ASSERT_EQ(published["diagnostics"].size(), 1u) << published.dump();
    const json& fault = published["diagnostics"][0];
    EXPECT_EQ(fault["range"], Range("", 0, 7, 8, false));
    EXPECT_NE(fault["message"].get<std::string>().find("not UTF-8"), std::string::npos) << fault.dump();
}

// --log writes to standard error only; the protocol's output stays clean.
TEST(LanguageServer, LogOnlyWhenAsked) {
    for (bool log : {false, true}) {
        int err[2];
        ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
        int saved = dup(STDERR_FILENO);
        dup2(err[1], STDERR_FILENO);
        std::vector<std::string> arguments{"lsp"};
        if (log) arguments.push_back("--log");
        {
            TServer server(arguments);
            dup2(saved, STDERR_FILENO);
            close(err[1]);
            server.SendRaw(Framed(Initialize()) + Shutdown + Exit);
            server.CloseInput();
            EXPECT_EQ(server.Rest().size(), 2u);
            EXPECT_EQ(server.Status(), 0);
        }
        close(saved);
        std::string logged;
        char buffer[4096];
        for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;) logged.append(buffer, got);
        close(err[0]);
        if (log)
            EXPECT_NE(logged.find("<-- initialize 1"), std::string::npos) << logged;
        else
            EXPECT_EQ(logged, "");
    }
}

}  // namespace

// A source of 100 MB opens and is checked; one larger than import reads is not imported, and says so.
TEST(LanguageServer, LargeSources) {
    std::string line = "\u00E9\u2554 " + std::string(70, 'x') + "\r\n";
    std::string text = "#START\r\n{x\\HELP}\r\n#HELP\r\n";
    while (text.size() < (100u << 20)) text += line;
    TServer server;
    server.Send(Initialize());
    server.Send(Open("file:///large.txt", text));
    EXPECT_EQ(server.NextDiagnostics()["diagnostics"].size(), 0u);
    server.Send(Request(9, "shutdown", nullptr));
    EXPECT_EQ(Summary(*server.NextAnswer()), "result 9");
    server.SendRaw(Exit);
    EXPECT_EQ(server.Status(), 0);

    TLspDocument huge("file:///huge.txt", 1, std::string(MaxImportedSource + 1, 'a'),
                      TPositionEncoding::Utf16);
    json diagnostics = json::parse(TLspDiagnostics().Publish(huge))["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["message"],
              "the source is larger than import reads (256 MiB): it is not checked");
}
