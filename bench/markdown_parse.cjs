// The parser of VS Code's Markdown language server, answered as VS Code's Markdown extension answers it:
// markdown-it's tokens of the document, for the server's "markdown/parse" request. lsp_bench.py runs it
// beside the server and relays the requests; messages both ways are framed with Content-Length, as the
// protocol's are.
//   {"text": TEXT}                          the open document's text from now on; answered {"ok": true}
//   {"id": ID, "method": "markdown/parse"}  answered with the JSON-RPC response the server expects
//   node markdown_parse.cjs NPM_DIR
"use strict";
const path = require("path");
const MarkdownIt = require(path.join(process.argv[2], "node_modules", "markdown-it"));

const md = MarkdownIt({ html: true, linkify: true });
let text = "";
let pending = Buffer.alloc(0);

function send(message) {
    const body = Buffer.from(JSON.stringify(message), "utf8");
    process.stdout.write(`Content-Length: ${body.length}\r\n\r\n`);
    process.stdout.write(body);
}

function handle(message) {
    if (message.text !== undefined && message.id === undefined) {
        text = message.text;
        send({ ok: true });
        return;
    }
    const source = message.params && typeof message.params.text === "string" ? message.params.text : text;
    send({ jsonrpc: "2.0", id: message.id, result: md.parse(source, {}) });
}

// Chunks are kept apart until a whole message has come, so that a large text is copied once.
let chunks = [];
let buffered = 0;
let needed = 0; // bytes of header and body of the message under way, once its header has come

process.stdin.on("data", (chunk) => {
    chunks.push(chunk);
    buffered += chunk.length;
    for (;;) {
        if (needed === 0 || buffered >= needed) {
            pending = Buffer.concat([pending, ...chunks]);
            chunks = [];
            buffered = pending.length;
        }
        const end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        const header = pending.subarray(0, end).toString("ascii");
        needed = end + 4 + Number(/Content-Length: *(\d+)/i.exec(header)[1]);
        if (buffered < needed) return;
        const body = pending.subarray(end + 4, needed).toString("utf8");
        pending = pending.subarray(needed);
        buffered = pending.length;
        needed = 0;
        handle(JSON.parse(body));
    }
});
