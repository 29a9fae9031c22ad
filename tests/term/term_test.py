#!/usr/bin/python3
"""The reader in a terminal, in tmux: keys and mouse sent as a terminal sends them, and every step's
cells (character, text colour, background) compared with the cells of the headless form for the same
input (folianta_replay), its rows fitted to the terminal's as the terminal backend fits them; colours in
a 24-bit and in a 16-colour terminal; the rows following the terminal's size as it is resized; a
terminal too small; and the terminal as found after every way out. The colours expected for each
palette entry are those the terminal backend writes (folianta_term_color_table). Without tmux it fails
in CI (the environment defines CI) and elsewhere exits 77, a skip for CTest, saying so.

    term_test.py --reader build/folianta --replay build/tests/web/folianta_replay \
        --colors build/tests/term/folianta_term_color_table --demo build/demo
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TIMEOUT = 10  # seconds for any condition the test waits for
SKIP = 77
ARGS = None
COLORS = None  # per palette colour 0xRRGGBB: its text colour and background as tmux shows them, at each depth

VK_RETURN, VK_ESCAPE, VK_NEXT = 13, 27, 34
VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN = 37, 38, 39, 40
VK_ADD, VK_SUBTRACT, VK_F1 = 107, 109, 112
SS_ALT, SS_CTRL = 2, 4
CELL_WIDTH, CELL_HEIGHT, MARGIN = 10, 18, 12  # the cell at the reader's starting font size


def read(path):
    with open(path) as f:
        return f.read()


def bytes_read(pid):
    """What the process has read so far, from its standard input among the rest."""
    with open(f"/proc/{pid}/io") as f:
        return int(next(line for line in f if line.startswith("rchar:")).split()[1])


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


def parse_capture(text):
    """capture-pane -p -e output as rows of (character, text colour, background); a colour is
    ('rgb', 0xRRGGBB), ('ansi', N) or None for the terminal's default."""
    rows, row = [], []
    fg = bg = None
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\x1b" and text[i + 1:i + 2] == "[":
            end = i + 2
            while not ("@" <= text[end] <= "~"):
                end += 1
            if text[end] == "m":
                params = [int(p) if p else 0 for p in text[i + 2:end].split(";")]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        fg = bg = None
                    elif p in (38, 48) and params[k + 1] == 2:
                        colour = ("rgb", (params[k + 2] << 16) | (params[k + 3] << 8) | params[k + 4])
                        fg, bg = (colour, bg) if p == 38 else (fg, colour)
                        k += 4
                    elif p in (38, 48) and params[k + 1] == 5:
                        colour = ("ansi", params[k + 2])
                        fg, bg = (colour, bg) if p == 38 else (fg, colour)
                        k += 2
                    elif 30 <= p <= 37:
                        fg = ("ansi", p - 30)
                    elif 90 <= p <= 97:
                        fg = ("ansi", p - 90 + 8)
                    elif 40 <= p <= 47:
                        bg = ("ansi", p - 40)
                    elif 100 <= p <= 107:
                        bg = ("ansi", p - 100 + 8)
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    k += 1
            i = end + 1
        elif c == "\n":
            rows.append(row)
            row = []
            i += 1
        else:
            row.append((c, fg, bg))
            i += 1
    if row:
        rows.append(row)
    return rows


class Tmux:
    """A private tmux server with one pane running a command under a shell that records, around it,
    the terminal's settings and the command's exit status."""

    def __init__(self, work, terminal="tmux-256color", colorterm="truecolor", size=(80, 26)):
        self.work = work
        self.socket = f"folianta-term-test-{os.getpid()}-{id(self)}"
        conf = os.path.join(work, "tmux.conf")
        with open(conf, "w") as f:
            f.write(f'set -g default-terminal "{terminal}"\nset -s escape-time 0\nset -g remain-on-exit on\n'
                    "set -g status off\n")
        self.conf = conf
        self.terminal = terminal
        self.colorterm = colorterm
        self.size = size

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", self.conf] + list(args), capture_output=True,
                              text=True, check=check, timeout=TIMEOUT).stdout

    def start(self, reader_args, document_dir, display=False, stopped=False):
        """With stopped, the shell has job control: once the reader stops, it records the terminal's
        settings and flags, then continues the reader."""
        script = os.path.join(self.work, "run.sh")
        after_stop = (f"stty -a > '{self.work}/stopped'\n"
                      f"tmux display -p '#{{alternate_on}} #{{cursor_flag}} #{{mouse_any_flag}}' > '{self.work}/flags'\n"
                      "fg\n") if stopped else ""
        with open(script, "w") as f:
            # The traps keep the shell alive to record what follows; the reader gets the default actions.
            f.write("#!/bin/sh\ntrap true INT HUP TERM QUIT\nulimit -c 0\n"
                    + ("set -m\n" if stopped else "") +
                    f"cd '{document_dir}'\n"
                    f"stty -a > '{self.work}/before'\n"
                    f"'{ARGS.reader}' {reader_args}\n"
                    + after_stop +
                    f"echo $? > '{self.work}/status.tmp'\n"
                    f"stty -a > '{self.work}/after'\n"
                    f"mv '{self.work}/status.tmp' '{self.work}/status'\n"
                    "exec sleep 600\n")
        env = ["-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8"]
        if self.colorterm:
            env += ["-e", f"COLORTERM={self.colorterm}"]
        # The session's environment: no display unless asked for.
        command = f"env -u DISPLAY -u WAYLAND_DISPLAY {'DISPLAY=:0 ' if display else ''}" \
                  f"{'' if self.colorterm else '-u COLORTERM '}sh '{script}'"
        self.tmux("new-session", "-d", "-x", str(self.size[0]), "-y", str(self.size[1]), *env, command)

    def kill(self):
        self.tmux("kill-server", check=False)

    def resize(self, columns, rows):
        self.tmux("resize-window", "-x", str(columns), "-y", str(rows))
        self.size = (columns, rows)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def bytes(self, data):
        self.tmux("send-keys", "-H", *[f"{b:02x}" for b in data])

    def capture(self):
        return parse_capture(self.tmux("capture-pane", "-p", "-e", "-N"))

    def text(self):
        return self.tmux("capture-pane", "-p")

    def flag(self, name):
        return self.tmux("display", "-p", "#{" + name + "}").strip()

    def reader_pid(self):
        shell = int(self.flag("pane_pid"))
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else None

    def status(self):
        path = os.path.join(self.work, "status")
        return wait_for(lambda: os.path.exists(path) and read(path).strip(), "the reader to end")

    def settings(self, when):
        """stty -a before or after the reader, without the size a resize changes."""
        return re.sub(r"rows \d+; columns \d+;", "", read(os.path.join(self.work, when)))


class Replay:
    """The headless form's cells for the same input, on a terminal of the given rows."""

    def __init__(self, document_dir, rows):
        self.document_dir = document_dir
        self.steps = [f"fit {rows}"]
        self.grids = 0

    def add(self, *steps):
        self.steps.extend(steps)

    def cells(self):
        self.steps.append("cells")
        self.grids += 1

    def run(self):
        work = tempfile.mkdtemp(prefix="folianta-term-replay-")
        try:
            document = os.path.join(self.document_dir, "text.dta")
            if os.path.exists(document):
                shutil.copy(document, work)
            out = subprocess.run([ARGS.replay], input="\n".join(self.steps) + "\n", cwd=work, capture_output=True,
                                 text=True, check=True, timeout=60).stdout.split("\n")
        finally:
            shutil.rmtree(work)
        grids, at = [], 0
        for _ in range(self.grids):
            columns, rows, closed, errors = (int(v) for v in out[at].split())
            grid = []
            for line in out[at + 1:at + 1 + rows]:
                grid.append([(chr(int(u[2:], 16)), int(fg, 16), int(bg, 16))
                             for u, fg, bg in (cell.split("/") for cell in line.split())])
            grids.append(grid)
            at += 1 + rows
        return grids


def colour_table(program):
    """The colours the terminal backend sets for each palette entry, read back as a terminal keeps them:
    {0xRRGGBB: {"ansi16": (text, background), "direct": (text, background)}}."""
    table = {}
    lines = subprocess.run([program], capture_output=True, text=True, check=True, timeout=TIMEOUT).stdout
    for line in lines.splitlines():
        rgb, ansi16, direct = line.split("\t")
        table[int(rgb, 16)] = {depth: parse_capture(sequence + "x")[0][0][1:]
                               for depth, sequence in (("ansi16", ansi16), ("direct", direct))}
    if len(table) != 16:
        raise SystemExit(f"{program} gives {len(table)} palette colours, not 16")
    return table


def expected_colours(fg, bg, direct):
    depth = "direct" if direct else "ansi16"
    return COLORS[fg][depth][0], COLORS[bg][depth][1]


def difference(shown, grid, direct):
    """The first cell where the terminal differs from the headless form's grid, or None. A blank shows
    only its background, so its text colour is not compared."""
    for r, row in enumerate(grid):
        for c, (ch, fg, bg) in enumerate(row):
            got = shown[r][c] if r < len(shown) and c < len(shown[r]) else None
            want = (ch, *expected_colours(fg, bg, direct))
            if got is None or got[0] != want[0] or got[2] != want[2] or (ch != " " and got[1] != want[1]):
                return f"cell ({c}, {r}): shown {got}, expected {want}"
    return None


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="folianta-term-")
        self.sessions = []

    def tearDown(self):
        for session in self.sessions:
            session.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def session(self, **options):
        work = tempfile.mkdtemp(dir=self.work)
        session = Tmux(work, **options)
        self.sessions.append(session)
        return session

    def run_steps(self, session, steps, direct=True, document_dir=None):
        """Sends each step's input to the terminal and waits until the terminal shows the headless
        form's cells for the same input."""
        replay = Replay(document_dir or ARGS.demo, session.size[1])
        for _, _, replay_steps in steps:
            replay.add(*replay_steps)
            replay.cells()
        grids = replay.run()
        for (name, send, _), grid in zip(steps, grids):
            with self.subTest(step=name):
                if send:
                    send()
                try:
                    wait_for(lambda: difference(session.capture(), grid, direct) is None, name)
                except AssertionError:
                    self.fail(f"{name}: {difference(session.capture(), grid, direct)}")
        return grids

    def wait_shown(self, session, text):
        wait_for(lambda: text in session.text(), f'"{text}" in the terminal')

    def assert_left_as_found(self, session, status):
        self.assertEqual(session.status(), str(status), "exit status")
        self.assertEqual(session.settings("after"), session.settings("before"), "stty -a after the reader")
        for flag, value in (("alternate_on", "0"), ("cursor_flag", "1"), ("keypad_flag", "0"),
                            ("keypad_cursor_flag", "0"), ("mouse_any_flag", "0"), ("mouse_sgr_flag", "0")):
            self.assertEqual(session.flag(flag), value, flag)

    def test_keys_and_mouse_show_the_headless_forms_cells(self):
        tmux = self.session(size=(80, 27))  # room for a row more
        tmux.start("--terminal", ARGS.demo)

        def key(name, tmux_key, vk, shift=0):
            return (name, lambda: tmux.keys(tmux_key), [f"key {vk} {shift}"])

        def raw(name, data, vk, shift=0):
            return (name, lambda: tmux.bytes(data), [f"key {vk} {shift}"])

        def centre(column, row):
            return MARGIN + column * CELL_WIDTH + CELL_WIDTH // 2, MARGIN + row * CELL_HEIGHT + CELL_HEIGHT // 2

        def mouse(code, column, row, final="M"):
            return f"\x1b[<{code};{column + 1};{row + 1}{final}".encode()

        rx, ry = centre(9, 5)
        dx, dy = centre(44, 8)  # the label of the long page's link
        steps = [
            ("start", None, []),
            key("Down", "Down", VK_DOWN),
            key("Up", "Up", VK_UP),
            key("Right", "Right", VK_RIGHT),
            key("Left", "Left", VK_LEFT),
            key("Enter", "Enter", VK_RETURN),
            key("Escape", "Escape", VK_ESCAPE),
            key("F1", "F1", VK_F1),
            ("right click", lambda: tmux.bytes(mouse(2, 9, 5) + mouse(2, 9, 5, "m")),
             [f"move {rx} {ry}", f"down 2 {rx} {ry}", f"up 2 {rx} {ry}"]),
            ("double-click", lambda: tmux.bytes(mouse(0, 44, 8) + mouse(0, 44, 8, "m") * 1 + mouse(0, 44, 8) +
                                                mouse(0, 44, 8, "m")),
             [f"move {dx} {dy}", f"down 0 {dx} {dy}", f"up 0 {dx} {dy}", "dblclick", f"down 0 {dx} {dy}",
              f"up 0 {dx} {dy}"]),
            key("Page Down", "NPage", VK_NEXT),
            key("Down: a scroll", "Down", VK_DOWN),
            key("Down: another", "Down", VK_DOWN),
            key("Up: back", "Up", VK_UP),
            ("wheel up", lambda: tmux.bytes(mouse(64, 9, 5)), ["wheel 120"]),
            ("wheel down", lambda: tmux.bytes(mouse(65, 9, 5)), ["wheel -120"]),
            key("Backspace", "BSpace", 8),
            key("keypad +", "KP+", VK_ADD),
            key("keypad -", "KP-", VK_SUBTRACT),
            # tmux passes no Ctrl with the keypad's keys: these are xterm's bytes for them.
            raw("Ctrl+keypad +", b"\x1bO5k", VK_ADD, SS_CTRL),
            raw("Ctrl+keypad -", b"\x1bO5m", VK_SUBTRACT, SS_CTRL),
            raw("Linux console F1", b"\x1b[[A", VK_F1),
            key("Escape again", "Escape", VK_ESCAPE),
            raw("Ctrl+keypad - at 24 rows", b"\x1bO5m", VK_SUBTRACT, SS_CTRL),
        ]
        grids = self.run_steps(tmux, steps)
        changed = [name for (name, _, _), before, after in zip(steps[1:], grids, grids[1:]) if before == after]
        self.assertEqual(changed, ["keypad +", "keypad -"], "the steps that change nothing the terminal shows")
        tmux.keys("M-x")
        self.assert_left_as_found(tmux, 0)

    def test_sixteen_colours_without_a_24_bit_announcement(self):
        tmux = self.session(terminal="screen", colorterm=None)
        tmux.start("--terminal", ARGS.demo)
        self.run_steps(tmux, [("start", None, []), ("Down", lambda: tmux.keys("Down"), [f"key {VK_DOWN} 0"]),
                              ("Enter", lambda: tmux.keys("Enter"), [f"key {VK_RETURN} 0"])], direct=False)
        tmux.keys("M-x")
        self.assert_left_as_found(tmux, 0)

    def resize_step(self, session, columns, rows):
        return (f"resized to {columns} x {rows}", lambda: session.resize(columns, rows), [f"fit {rows}"])

    def test_the_rows_fit_the_terminal(self):
        """At start the rows are the terminal's less the status line, at most 25; a resize takes them
        down, to no fewer than 20, and back up to what the row keys chose last, the view kept."""
        for rows in (24, 25, 26):
            with self.subTest(rows=rows):
                tmux = self.session(size=(80, rows))
                tmux.start("--terminal", ARGS.demo)
                grids = self.run_steps(tmux, [("start", None, [])])
                self.assertEqual(len(grids[0]), rows, "the screen's rows, the status line the last")
                tmux.keys("M-x")
                self.assert_left_as_found(tmux, 0)
                tmux.kill()

        tmux = self.session(size=(80, 24))
        tmux.start("--terminal", ARGS.demo)
        key = lambda name, tmux_key, vk, shift=0: (name, lambda: tmux.keys(tmux_key), [f"key {vk} {shift}"])
        grids = self.run_steps(tmux, [
            ("start", None, []),
            key("Down", "Down", VK_DOWN),
            key("Enter", "Enter", VK_RETURN),
            key("Page Down", "NPage", VK_NEXT),
            key("Down", "Down", VK_DOWN),
            self.resize_step(tmux, 80, 40),
            self.resize_step(tmux, 80, 25),
            self.resize_step(tmux, 80, 26),
            self.resize_step(tmux, 80, 21),
            self.resize_step(tmux, 80, 40),
            # Ctrl+keypad - (xterm's bytes: tmux passes no Ctrl with the keypad): the rows the user chose.
            ("Ctrl+keypad -", lambda: tmux.bytes(b"\x1bO5m"), [f"key {VK_SUBTRACT} {SS_CTRL}"]),
            self.resize_step(tmux, 80, 24),
            self.resize_step(tmux, 80, 40),
            key("Escape", "Escape", VK_ESCAPE),
        ])
        self.assertEqual([len(grid) for grid in grids], [24, 24, 24, 24, 24, 26, 25, 26, 21, 26, 25, 24, 25, 25])
        tmux.keys("M-x")
        self.assert_left_as_found(tmux, 0)

    def wait_too_small(self, session):
        """The message, in whole words and wholly in the terminal: the text it shows, on one line."""
        columns, rows = session.size
        expected = (f"The terminal is {columns} \u00d7 {rows}; Folianta needs 80 \u00d7 21. "
                    "Make the terminal larger; Alt+X quits.")
        wait_for(lambda: " ".join(session.text().split()) == expected,
                 f"the message for {columns} x {rows}: {expected}")
        for size in (f"{columns} \u00d7 {rows}", "80 \u00d7 21"):
            self.assertTrue(any(size in line for line in session.text().splitlines()), f"{size} on one line")

    def test_a_terminal_too_small_then_resized(self):
        tmux = self.session(size=(79, 24))
        tmux.start("", ARGS.demo)  # no display: the terminal without asking
        self.wait_too_small(tmux)
        for columns, rows in ((80, 20), (20, 5)):
            tmux.resize(columns, rows)
            self.wait_too_small(tmux)
        # Each replay starts at the size the terminal has, too small, and is resized with it.
        self.run_steps(tmux, [self.resize_step(tmux, 100, 30)])
        tmux.resize(79, 30)
        self.wait_too_small(tmux)
        # A key pressed under the message moves nothing on the screen out of sight, nor does a click:
        # once the reader has read them, the screen the resize shows is the one before them.
        typed = b"\x1b[B\r\x1b[<0;5;7M\x1b[<0;5;7m"
        before = bytes_read(tmux.reader_pid())
        tmux.bytes(typed)
        wait_for(lambda: bytes_read(tmux.reader_pid()) - before >= len(typed), "the reader to read the keys")
        self.run_steps(tmux, [self.resize_step(tmux, 80, 21),
                              ("Down", lambda: tmux.keys("Down"), [f"key {VK_DOWN} 0"])])
        tmux.keys("M-x")
        self.assert_left_as_found(tmux, 0)

    def test_a_triple_click_follows_one_link(self):
        """Clicks pair up: the third is the first of a new pair, so on the page the double-click opened
        the link at the same cell is not followed; a fourth follows it."""
        document = tempfile.mkdtemp(dir=self.work)
        with open(os.path.join(document, "text.dta"), "w") as f:
            f.write("#START\n" + "{Second page\\SECOND}\n" * 2 + "#SECOND\n" + "{Third page\\THIRD}\n" * 2 +
                    "#THIRD\nthird\n")
        tmux = self.session()
        tmux.start("--terminal", document)

        def clicks(count, row):
            """count clicks on the link in that row, and what the form is given for them."""
            x, y = MARGIN + 2 * CELL_WIDTH + CELL_WIDTH // 2, MARGIN + row * CELL_HEIGHT + CELL_HEIGHT // 2
            press = f"\x1b[<0;3;{row + 1}M\x1b[<0;3;{row + 1}m".encode()
            replay = [f"move {x} {y}"]
            for n in range(count):
                replay += (["dblclick"] if n % 2 else []) + [f"down 0 {x} {y}", f"up 0 {x} {y}"]
            return lambda: tmux.bytes(press * count), replay

        # The four clicks on another cell than the three: no pair begins before them.
        grids = self.run_steps(tmux, [("start", None, []), ("triple-click", *clicks(3, 0)),
                                      ("Escape", lambda: tmux.keys("Escape"), [f"key {VK_ESCAPE} 0"]),
                                      ("quadruple click", *clicks(4, 1))], document_dir=document)
        shown = ["".join(ch for ch, _, _ in grid[0]).strip() for grid in grids]
        self.assertEqual(shown, ["Second page", "Third page", "Second page", "third"])
        tmux.keys("M-x")
        self.assert_left_as_found(tmux, 0)

    def test_the_error_box_is_a_message_a_key_dismisses(self):
        """A document that goes missing while the reader runs: the next page to load cannot be read. Under
        the box the screen keeps 25 rows or the rows that fit, the status line under them. (One that cannot
        be read at the start ends the reader before its screen: startup_test.py.)"""
        for size in ((90, 34), (80, 24)):
            with self.subTest(size=size):
                folder = tempfile.mkdtemp(dir=self.work)
                shutil.copy(os.path.join(ARGS.demo, "text.dta"), folder)
                tmux = self.session(size=size)
                tmux.start("--terminal", folder)
                self.wait_shown(tmux, "Folianta by Tamrisk")
                os.remove(os.path.join(folder, "text.dta"))
                tmux.keys("Enter")
                self.wait_shown(tmux, "File not found.")
                tmux.keys("Enter")
                wait_for(lambda: "File not found." not in tmux.text(), "the message to go")
                rows = tmux.text().split("\n")
                status_row = next(i for i, row in enumerate(rows) if "Folianta by Tamrisk" in row)
                self.assertEqual(status_row, min(size[1], 26) - 1, "the status line's row")
                tmux.keys("M-x")
                self.assert_left_as_found(tmux, 0)
                tmux.kill()

    def test_ctrl_z_stops_with_the_terminal_restored_and_goes_on(self):
        tmux = self.session()
        tmux.start("--terminal", ARGS.demo, stopped=True)
        self.run_steps(tmux, [("start", None, []), ("Down", lambda: tmux.keys("Down"), [f"key {VK_DOWN} 0"])])
        tmux.keys("C-z")
        flags = os.path.join(tmux.work, "flags")
        self.assertEqual(wait_for(lambda: os.path.exists(flags) and read(flags).strip(), "the reader to stop"),
                         "0 1 0", "alternate screen, cursor and mouse while stopped")
        self.assertEqual(tmux.settings("stopped"), tmux.settings("before"), "stty -a while stopped")
        # The shell continues it: the same screen again, and the keys work.
        self.run_steps(tmux, [("continued", None, [f"key {VK_DOWN} 0"]),
                              ("Enter", lambda: tmux.keys("Enter"), [f"key {VK_RETURN} 0"])])
        tmux.keys("M-x")
        self.assert_left_as_found(tmux, 0)

    def test_the_terminal_asked_for_where_there_is_none(self):
        result = subprocess.run([ARGS.reader, "--terminal"], stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=TIMEOUT, cwd=ARGS.demo)
        self.assertEqual(result.returncode, 1)
        self.assertIn("folianta: cannot show the reader in the terminal", result.stderr)

    def test_every_way_out_leaves_the_terminal_as_found(self):
        ways = [
            ("Alt+X", lambda t: t.keys("M-x"), 0),
            ("Escape on the start page", lambda t: t.keys("Escape"), 0),
            ("Ctrl+C", lambda t: t.keys("C-c"), 128 + signal.SIGINT),
            ("SIGTERM", lambda t: os.kill(t.reader_pid(), signal.SIGTERM), 128 + signal.SIGTERM),
            ("SIGHUP", lambda t: os.kill(t.reader_pid(), signal.SIGHUP), 128 + signal.SIGHUP),
            ("SIGQUIT", lambda t: os.kill(t.reader_pid(), signal.SIGQUIT), 128 + signal.SIGQUIT),
            ("SIGABRT, as a failed assertion ends it", lambda t: os.kill(t.reader_pid(), signal.SIGABRT),
             128 + signal.SIGABRT),
        ]
        for name, leave, status in ways:
            with self.subTest(way=name):
                tmux = self.session()
                tmux.start("--terminal", ARGS.demo)
                self.wait_shown(tmux, "Folianta by Tamrisk")
                leave(tmux)
                self.assert_left_as_found(tmux, status)
                tmux.kill()


def main():
    global ARGS, COLORS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reader", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--colors", required=True, help="the folianta_term_color_table program")
    parser.add_argument("--demo", required=True, help="a folder with the demo's text.dta")
    ARGS, rest = parser.parse_known_args()
    for name in ("reader", "replay", "colors", "demo"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    if not shutil.which("tmux"):
        missing = "tmux is not installed (Debian package tmux, scripts/deps.sh installs it)"
        if "CI" in os.environ:
            print(f"missing in CI: {missing}")
            sys.exit(1)
        print(f"missing: {missing} (a failure in CI)")
        sys.exit(SKIP)
    COLORS = colour_table(ARGS.colors)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
