#!/usr/bin/python3
"""The language server driven through the protocol by a client of its own, beside `folianta-tool check` on
the same document and beside VS Code's Markdown language server on a Markdown file of the same size,
headers and links, in one run.

    lsp_bench.py --tool build/folianta-tool [--pages 50000 --hot-links 10000 --mb 10] [--runs 15]
                 [--peer-runs 3] [--npm-dir build/bench/npm] [--no-peer]

The source is generated from a fixed seed: PAGES pages of Hungarian-like prose in about MB MiB, each page
linking to the next and to another, and one page, "CEL", linked HOT_LINKS times. The Markdown file has the
same pages as headers ("# P00001") and the same links as fragment links ("[label](#p00001)"), the
colour codes left out. Each figure is the median over RUNS repetitions (PEER_RUNS for the Markdown
server, whose diagnostics take minutes at full size):

- diagnostics: from a one-character change in the middle of the text (didChange) to the diagnostics of
  that version: published by folianta-tool, pulled (textDocument/diagnostic) from the Markdown server;
- definition on a link to CEL, references to CEL (its HOT_LINKS links), completion of a link's target
  right after its backslash (or "(#"), where every page name is offered, and rename of CEL;
- check: `folianta-tool check` on the imported document, as a whole process.

The Markdown server asks its client to parse (markdown/parse): the client answers with markdown-it's
tokens from bench/markdown_parse.cjs, as VS Code's Markdown extension does, so that part of its work is in
its figures as it is in VS Code. Its npm packages are installed from bench/npm/ (package.json, with its
lock) into NPM_DIR on first use. With --no-peer, or without Node, only folianta-tool is measured (in CI,
a missing Node is a failure). The servers' standard error is dropped unless LSP_BENCH_STDERR is set.
"""

import argparse
import json
import os
import queue
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 120  # seconds for any one answer of folianta-tool; a server that takes longer has failed
HOT = "CEL"
WORDS = ("a az és hogy nem egy is de már csak még meg ki mint ha van volt lesz olvasó kötet oldal "
         "hivatkozás szöveg képernyő betű sor szín keret árnyék súgó kezdőlap fejezet történet "
         "őrző gyűrű tükör ünnep írás öröm szárny hűség kő fű tó").split()


# The generated document, kept as lines of both forms with the places the requests point at.

def page_name(i):
    return f"P{i:05d}"


def generate(pages, hot_links, megabytes, seed=1994):
    """Both sources line by line (line n of one is line n of the other), and the places (line, UTF-16
    column of each) the requests point at."""
    rng = random.Random(seed)
    fol, md = [], []

    def prose(n):
        return " ".join(rng.choice(WORDS) for _ in range(n))

    def header(name, title):
        fol.append(f"#{name} {title}")
        md.append(f"# {name}")

    def link_line(target, colour="^G"):
        before, label, after = prose(rng.randrange(3, 7)), prose(2), prose(2)
        fol.append(f" {colour}{before} {{{label}\\{target}}} {after}")
        md.append(f" {before} [{label}](#{target.lower()}) {after}")

    names = [page_name(i) for i in range(1, pages - 3)]  # with START, HELP, CEL and MARADEK: PAGES pages
    header("START", "Kezdőlap")
    for target in (names[0], "HELP", HOT, "MARADEK"):
        link_line(target, "^N")
    header("HELP", "Súgó")
    link_line("START")
    header(HOT, "A sokszor hivatkozott oldal")
    hot_header = len(fol) - 1
    link_line("START")
    per_page = int(megabytes * 1024 * 1024) // pages
    hot_every = max(1, len(names) // hot_links) if hot_links else 0
    hot_left = hot_links - 1  # the start page links to it too
    for i, name in enumerate(names):
        header(name, prose(2))
        size = len(fol[-1].encode()) + 1
        link_line(names[i + 1] if i + 1 < len(names) else "START")
        size += len(fol[-1].encode()) + 1
        hot = hot_left > 0 and hot_every and i % hot_every == 0  # one link to CEL on every few pages
        while size + 40 < per_page or hot:
            link_line(HOT if hot else names[rng.randrange(len(names))])
            hot_left -= 1 if hot else 0
            hot = False
            size += len(fol[-1].encode()) + 1
    header("MARADEK", "A többi hivatkozás")  # the links to CEL the pages above did not place
    link_line("START")
    for _ in range(hot_left):
        link_line(HOT)
    # A few links to pages that do not exist, so that there are findings to publish.
    for k in range(5):
        n = len(fol) // 5 * k + 9
        while fol[n].startswith("#"):
            n += 1
        fol[n] += f" {{hiány\\NINCS{k}}}"
        md[n] += f" [hiány](#nincs{k})"

    def place(fol_text, md_text, skip=None):
        """The first body line past the middle that holds fol_text, and the column just after it."""
        n = next(n for n in range(len(fol) // 2, len(fol)) if not fol[n].startswith("#") and fol_text in fol[n]
                 and (skip is None or skip not in fol[n]))
        return (n, utf16_length(fol[n][:fol[n].index(fol_text) + len(fol_text)]),
                n, utf16_length(md[n][:md[n].index(md_text) + len(md_text)]))

    marks = {
        "hot_header": (hot_header, 1, hot_header, 2),
        "completion": place("\\", "](#", skip="\\" + HOT),
    }
    # The change is typed into a body line: at the end of a header it would rename a Markdown header.
    edit = next(n for n in range(len(fol) // 2 + 1, len(fol)) if not fol[n].startswith("#"))
    marks["edit"] = (edit, edit)
    hot_link = next(n for n in range(len(fol) // 2, len(fol)) if "\\" + HOT + "}" in fol[n])
    marks["hot_link"] = (hot_link, utf16_length(fol[hot_link][:fol[hot_link].index("\\" + HOT) + 1]),
                         hot_link, utf16_length(md[hot_link][:md[hot_link].index("](#" + HOT.lower()) + 3]))
    return fol, md, marks


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


# A client of the protocol: framing, requests by id, the server's own requests answered by a handler.

class Client:
    def __init__(self, command, name, on_request=None, timeout=TIMEOUT):
        self.name, self.timeout = name, timeout
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=None if os.environ.get("LSP_BENCH_STDERR") else subprocess.DEVNULL)
        self.on_request = on_request or (lambda client, message, raw: client.respond(message["id"], None))
        self.next_id = 0
        self.answers = {}
        self.notifications = queue.Queue()
        self.lock = threading.Lock()
        self.write_lock = threading.Lock()
        self.reader = threading.Thread(target=self.read_loop, daemon=True)
        self.reader.start()

    def write_raw(self, body):
        with self.write_lock:
            self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
            self.process.stdin.flush()

    def send(self, message):
        self.write_raw(json.dumps(message, ensure_ascii=False).encode())

    def respond(self, id, result):
        self.send({"jsonrpc": "2.0", "id": id, "result": result})

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request(self, method, params):
        """The answer's result and the seconds from the request's write to the answer's arrival."""
        with self.lock:
            self.next_id += 1
            id = self.next_id
            waiter = self.answers[id] = queue.Queue()
        began = time.perf_counter()
        self.send({"jsonrpc": "2.0", "id": id, "method": method, "params": params})
        try:
            message, arrived = waiter.get(timeout=self.timeout)
        except queue.Empty:
            raise SystemExit(f"{self.name}: no answer to {method} within {self.timeout} s")
        if "error" in message:
            raise SystemExit(f"{self.name}: {method} answered {message['error']}")
        return message.get("result"), arrived - began

    def read_message(self):
        stream = self.process.stdout
        length = None
        while True:
            line = stream.readline()
            if not line:
                return None, None
            line = line.strip()
            if not line:
                break
            key, _, value = line.partition(b":")
            if key.strip().lower() == b"content-length":
                length = int(value)
        raw = stream.read(length)
        return raw, time.perf_counter()

    def read_loop(self):
        while True:
            raw, arrived = self.read_message()
            if raw is None:
                return
            message = json.loads(raw)
            if "method" in message and "id" in message:
                self.on_request(self, message, raw)
            elif "method" in message:
                self.notifications.put((message, arrived))
            else:
                with self.lock:
                    waiter = self.answers.pop(message["id"], None)
                if waiter:
                    waiter.put((message, arrived))

    def wait_notification(self, method, condition, since):
        deadline = time.perf_counter() + self.timeout
        while True:
            try:
                message, arrived = self.notifications.get(timeout=max(0.0, deadline - time.perf_counter()))
            except queue.Empty:
                raise SystemExit(f"{self.name}: no {method} within {self.timeout} s")
            if message["method"] == method and condition(message["params"]):
                return message["params"], arrived - since

    def start(self, root_uri, initialization_options=None):
        capabilities = {
            "general": {"positionEncodings": ["utf-16"]},
            "textDocument": {
                "synchronization": {"didSave": False},
                "publishDiagnostics": {"versionSupport": True},
                "diagnostic": {"dynamicRegistration": False},
                "completion": {"completionItem": {"snippetSupport": False}},
                "rename": {"prepareSupport": True},
                "definition": {}, "references": {},
            },
            "workspace": {"configuration": False, "workspaceFolders": True},
        }
        params = {"processId": os.getpid(), "rootUri": root_uri, "capabilities": capabilities,
                  "workspaceFolders": [{"uri": root_uri, "name": "bench"}]}
        if initialization_options is not None:
            params["initializationOptions"] = initialization_options
        result, _ = self.request("initialize", params)
        self.notify("initialized", {})
        self.capabilities = result.get("capabilities", {})
        return self.capabilities

    def incremental(self):
        sync = self.capabilities.get("textDocumentSync", 0)
        kind = sync.get("change", 0) if isinstance(sync, dict) else sync
        return kind == 2

    def stop(self):
        try:
            self.request("shutdown", None)
            self.notify("exit", None)
            self.process.wait(timeout=10)
        except (SystemExit, subprocess.TimeoutExpired, BrokenPipeError):
            self.process.kill()
            self.process.wait()


# The measured work, the same for both servers.

class Session:
    """One open document on one server, with its text kept as the server has it."""

    def __init__(self, client, uri, language, lines, diagnostics):
        self.client, self.uri, self.lines, self.version = client, uri, lines, 1
        self.diagnostics = diagnostics  # "push" or "pull"
        self.text_changed = lambda text: None

    def open(self, language, wait=True):
        self.text_changed(self.text())
        self.client.notify("textDocument/didOpen", {"textDocument": {
            "uri": self.uri, "languageId": language, "version": self.version, "text": self.text()}})
        if wait:
            self.wait_diagnostics(time.perf_counter())

    def text(self):
        return "\n".join(self.lines) + "\n"

    def change(self, line, insert):
        """A one-character change: the character typed at the end of the line, or taken away again."""
        old = self.lines[line]
        new = old + "x" if insert else old[:-1]
        self.lines[line] = new
        self.version += 1
        self.text_changed(self.text())
        if self.client.incremental():
            start = utf16_length(old) if insert else utf16_length(new)
            end = start if insert else utf16_length(old)
            change = {"range": {"start": {"line": line, "character": start}, "end": {"line": line, "character": end}},
                      "text": "x" if insert else ""}
        else:
            change = {"text": self.text()}
        began = time.perf_counter()
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": self.uri, "version": self.version},
                                                      "contentChanges": [change]})
        return self.wait_diagnostics(began)

    def wait_diagnostics(self, began):
        if self.diagnostics == "pull":
            result, _ = self.client.request("textDocument/diagnostic", {"textDocument": {"uri": self.uri}})
            return result.get("items", []), time.perf_counter() - began
        version = self.version
        params, seconds = self.client.wait_notification(
            "textDocument/publishDiagnostics",
            lambda p: p["uri"] == self.uri and p.get("version", version) == version, began)
        return params["diagnostics"], seconds

    def at(self, line, column, **extra):
        return dict({"textDocument": {"uri": self.uri}, "position": {"line": line, "character": column}}, **extra)


FIGURES = ("diagnostics", "first request", "definition", "references", "completion", "rename")


def measure(session, marks, runs, edit_line):
    """The median seconds of each figure, and what the last answer of each held. After each change come
    the diagnostics, then a definition, the first request that the change's work may hold up, and then
    each request again on the text as it stands."""
    samples = {name: [] for name in FIGURES}
    held = {}
    hot_line, hot_column = marks["hot_header"]
    link_line, link_column = marks["hot_link"]
    completion_line, completion_column = marks["completion"]
    requests = (
        ("definition", "textDocument/definition", session.at(link_line, link_column)),
        ("references", "textDocument/references",
         session.at(hot_line, hot_column, context={"includeDeclaration": False})),
        ("completion", "textDocument/completion", session.at(completion_line, completion_column)),
        ("rename", "textDocument/rename", session.at(hot_line, hot_column, newName="CELPONT")))
    for run in range(runs):
        diagnostics, seconds = session.change(edit_line, insert=run % 2 == 0)
        samples["diagnostics"].append(seconds)
        held["diagnostics"] = len(diagnostics)
        result, seconds = session.client.request(*requests[0][1:])
        samples["first request"].append(seconds)
        held["first request"] = count("definition", result)
        for name, method, params in requests:
            result, seconds = session.client.request(method, params)
            samples[name].append(seconds)
            held[name] = count(name, result)
    return {name: statistics.median(values) for name, values in samples.items()}, held


def count(name, result):
    if result is None:
        return 0
    if name == "completion":
        return len(result["items"]) if isinstance(result, dict) else len(result)
    if name == "rename":
        edits = sum(len(e) for e in (result.get("changes") or {}).values())
        return edits + sum(len(d.get("edits", [])) for d in result.get("documentChanges") or [])
    return len(result) if isinstance(result, list) else 1


def check_process(tool, document, runs):
    times = []
    for _ in range(runs):
        began = time.perf_counter()
        run = subprocess.run([tool, "check", "-d", document], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             timeout=TIMEOUT)
        times.append(time.perf_counter() - began)
        if run.returncode not in (0, 1):
            raise SystemExit(f"folianta-tool check failed: {run.stderr.decode(errors='replace')}")
    return statistics.median(times)


# The peer: VS Code's Markdown server, with markdown-it answering its parse requests.

MARKDOWN_SETTINGS = {"markdown": {
    "server": {"log": "off"},
    "preferredMdPathExtensionStyle": "auto",
    "suggest": {"paths": {"enabled": True, "includeWorkspaceHeaderCompletions": "onDoubleHash"}},
    "occurrencesHighlight": {"enabled": True},
    "validate": {"enabled": True, "referenceLinks": {"enabled": "warning"},
                 "fragmentLinks": {"enabled": "warning"},
                 "fileLinks": {"enabled": "warning", "markdownFragmentLinks": "inherit"},
                 "ignoredLinks": [], "unusedLinkDefinitions": {"enabled": "hint"},
                 "duplicateLinkDefinitions": {"enabled": "warning"}},
    "updateLinksOnFileMove": {"enabled": "never"},
}}


def install_peer(npm_dir):
    """The peer's npm packages in npm_dir, as pinned by bench/npm's lock; installed when they are not."""
    stamp = os.path.join(npm_dir, "node_modules", ".package-lock.json")
    lock = os.path.join(HERE, "npm", "package-lock.json")
    if os.path.exists(stamp) and open(os.path.join(npm_dir, "package-lock.json")).read() == open(lock).read():
        return
    os.makedirs(npm_dir, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(HERE, "npm", name), npm_dir)
    run = subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=npm_dir,
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        raise SystemExit(f"npm ci in {npm_dir} failed:\n{run.stderr}")


class MarkdownParser:
    """bench/markdown_parse.cjs, to which the server's parse requests are relayed as they came."""

    def __init__(self, npm_dir):
        self.process = subprocess.Popen(["node", os.path.join(HERE, "markdown_parse.cjs"), npm_dir],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.parses = 0  # parse requests answered, and the seconds their answers took
        self.seconds = 0.0

    def exchange(self, body):
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()
        length = None
        while True:
            line = self.process.stdout.readline().strip()
            if not line:
                break
            length = int(line.partition(b":")[2])
        return self.process.stdout.read(length)

    def set_text(self, text):
        self.exchange(json.dumps({"text": text}, ensure_ascii=False).encode())

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


def markdown_requests(uri):
    def on_request(client, message, raw):
        method = message["method"]
        if method == "markdown/parse":
            began = time.perf_counter()
            answer = client.parser.exchange(raw)
            client.parser.parses += 1
            client.parser.seconds += time.perf_counter() - began
            client.write_raw(answer)
        elif method == "markdown/findMarkdownFilesInWorkspace":
            client.respond(message["id"], [uri])
        elif method == "markdown/fs/stat":
            client.respond(message["id"], {"isDirectory": False} if message["params"]["uri"] == uri else None)
        elif method == "markdown/fs/readDirectory":
            client.respond(message["id"], [])
        else:  # client/registerCapability, window/workDoneProgress/create, markdown/fs/watcher/*, ...
            client.respond(message["id"], None)
    return on_request


# The run.

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--pages", type=int, default=50000)
    parser.add_argument("--hot-links", type=int, default=10000)
    parser.add_argument("--mb", type=float, default=10)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--peer-runs", type=int, default=3,
                        help="repetitions of the Markdown server, whose diagnostics take minutes at full size")
    parser.add_argument("--peer-timeout", type=float, default=1800, help="seconds for one of its answers")
    parser.add_argument("--npm-dir", default=os.path.join(os.getcwd(), "bench-npm"))
    parser.add_argument("--no-peer", action="store_true")
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    peer = not args.no_peer
    if peer and not (shutil.which("node") and shutil.which("npm")):
        if os.environ.get("CI"):
            raise SystemExit("node and npm are missing (scripts/deps.sh installs them): the peer cannot run")
        print("node or npm is missing: the Markdown server is not measured", file=sys.stderr)
        peer = False
    fol, md, marks = generate(args.pages, args.hot_links, args.mb)
    work = tempfile.mkdtemp(prefix="folianta-lsp-bench-")
    try:
        source = os.path.join(work, "bench.fol")
        with open(source, "w", encoding="utf-8") as f:
            f.write("\n".join(fol) + "\n")
        document = os.path.join(work, "bench.dta")
        subprocess.run([tool, "import", source, document], check=True, timeout=TIMEOUT)
        hot = "\\" + HOT + "}"
        print(f"source: {os.path.getsize(source) / 1e6:.1f} MB, {len(fol):,} lines, "
              f"{sum(1 for l in fol if l.startswith('#')):,} pages, "
              f"{sum(line.count(hot) for line in fol):,} links to {HOT}")
        results = {}

        client = Client([tool, "lsp"], "folianta-tool lsp")
        client.start("file://" + work)
        session = Session(client, "file://" + source, "folianta", list(fol), "push")
        session.open("folianta")
        edit = marks["edit"][0]
        results["folianta-tool lsp"] = measure(session, {k: v[:2] for k, v in marks.items() if k != "edit"},
                                               args.runs, edit)
        client.stop()
        check = check_process(tool, document, args.runs)
        report({"folianta-tool lsp": results["folianta-tool lsp"]}, check, args.runs, 0)

        if peer:
            npm_dir = os.path.abspath(args.npm_dir)
            install_peer(npm_dir)
            markdown = os.path.join(work, "bench.md")
            with open(markdown, "w", encoding="utf-8") as f:
                f.write("\n".join(md) + "\n")
            uri = "file://" + markdown
            server = os.path.join(npm_dir, "node_modules", "vscode-markdown-languageserver", "dist", "node",
                                  "workerMain.js")
            client = Client(["node", server, "--stdio"], "Markdown server", markdown_requests(uri),
                            args.peer_timeout)
            client.parser = MarkdownParser(npm_dir)
            client.start("file://" + work, {"markdownFileExtensions": ["md"]})
            client.notify("workspace/didChangeConfiguration", {"settings": MARKDOWN_SETTINGS})
            session = Session(client, uri, "markdown", list(md), "pull")
            session.text_changed = client.parser.set_text
            # Its diagnostics are pulled after each change only: the first change pays what opening it took.
            session.open("markdown", wait=False)
            md_marks = {k: v[2:] for k, v in marks.items() if k != "edit"}
            results["Markdown server"] = measure(session, md_marks, args.peer_runs, marks["edit"][1])
            print(f"the Markdown server asked for {client.parser.parses} parses in {args.peer_runs} repetitions, "
                  f"which markdown-it answered in {client.parser.seconds / max(1, client.parser.parses) * 1000:.1f} ms "
                  "each (its tokens made and handed over)")
            client.stop()
            client.parser.stop()
            report(results, check, args.runs, args.peer_runs)
        return same_work(results, args.hot_links)
    finally:
        shutil.rmtree(work)


def same_work(results, hot_links):
    """0 when every server's answers held what the document asks for, else 1 with what differed: a
    figure of other work would compare nothing."""
    expected = {"diagnostics": 5, "first request": 1, "definition": 1, "references": hot_links,
                "rename": hot_links + 1}
    status = 0
    for server, (_, held) in results.items():
        for name, count in expected.items():
            if held[name] != count:
                print(f"FAIL: {server}: {name} held {held[name]:,}, not {count:,}", file=sys.stderr)
                status = 1
        if held["completion"] == 0:
            print(f"FAIL: {server}: completion offered nothing", file=sys.stderr)
            status = 1
    return status


def report(results, check, runs, peer_runs):
    def ms(seconds):
        return f"{seconds * 1000:.1f} ms"

    ours, held = results["folianta-tool lsp"]
    print(f"\nmedians over {runs} repetitions" + (f" ({peer_runs} of the Markdown server)" if peer_runs else "")
          + "; in brackets what the last answer held")
    header = f"{'figure':14s} {'folianta-tool lsp':>26s}"
    peer = results.get("Markdown server")
    if peer:
        header += f" {'Markdown server':>26s} {'MD/ours':>8s}"
    print(header)
    for name in ours:
        row = f"{name:14s} {ms(ours[name]):>16s} [{held[name]:>7,}]"
        if peer:
            row += f" {ms(peer[0][name]):>16s} [{peer[1][name]:>7,}] {peer[0][name] / ours[name]:8.1f}"
        print(row)
    print(f"{'check':14s} {ms(check):>16s} (folianta-tool check, a whole process)")
    print(f"diagnostics / check: {ours['diagnostics'] / check:.2f}")
    worst = max(ours[name] for name in ours if name not in ("diagnostics", "first request"))
    print(f"targets: diagnostics {ms(ours['diagnostics'])} (at most 100 ms and 2 x check: "
          f"{'met' if ours['diagnostics'] <= min(0.1, 2 * check) else 'not met'}); "
          f"slowest request {ms(worst)} (at most 20 ms: {'met' if worst <= 0.02 else 'not met'}), "
          f"the first after a change {ms(ours['first request'])}")


if __name__ == "__main__":
    sys.exit(main())
