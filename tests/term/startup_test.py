#!/usr/bin/python3
"""The reader's start in a terminal, in a pty of the test's own: which screen it chooses, what it maps
(no library of the window system), a document that cannot be read (a message and exit 1, the terminal
untouched), and a file that is no document (read as always, with a line on standard error).

    startup_test.py --reader build/folianta --demo build/demo
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

TIMEOUT = 10  # seconds for any condition the test waits for
ARGS = None
STATUS_LINE = b"Folianta by Tamrisk"
ALT_X = b"\x1bx"
# A display no X server holds: the stale DISPLAY of an SSH session whose forwarded display has gone.
STALE_DISPLAY = ":1999"
WINDOW_SYSTEM = ("libSDL2", "libX11", "libxcb", "libwayland", "libpulse", "libasound")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Reader:
    """The reader on a pty of 80 x 26 as its standard input and output, standard error a pipe."""

    def __init__(self, args, cwd, display=None):
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8"}
        if display:
            env["DISPLAY"] = display
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 26, 80, 0, 0))
        self.settings = termios.tcgetattr(self.slave)
        self.process = subprocess.Popen([ARGS.reader] + args, cwd=cwd, env=env, stdin=self.slave,
                                        stdout=self.slave, stderr=subprocess.PIPE, start_new_session=True)
        self.output = b""

    def read(self, until=None):
        """What the reader writes to the terminal, until it shows `until` or ends."""
        deadline = time.monotonic() + TIMEOUT
        while until is None or until not in self.output:
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {until!r}; the terminal shows {self.output[-300:]!r}")
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                self.output += os.read(self.master, 65536)
            elif self.process.poll() is not None:
                if until is None:
                    return self.output
                raise AssertionError(f"the reader ended ({self.process.returncode}) before showing {until!r}")
        return self.output

    def mapped(self):
        """The file names of the shared objects mapped into the reader."""
        with open(f"/proc/{self.process.pid}/maps") as f:
            paths = {line.split()[-1] for line in f if "/" in line and ".so" in line}
        return sorted({os.path.basename(p) for p in paths})

    def finish(self):
        """Exit status and standard error, the terminal's settings checked to be as they were."""
        try:
            status = self.process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise
        self.read()
        errors = self.process.stderr.read().decode()
        self.process.stderr.close()
        settings = termios.tcgetattr(self.slave)
        os.close(self.master)
        os.close(self.slave)
        return status, errors, settings


class Startup(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="folianta-startup-")
        self.addCleanup(shutil.rmtree, self.work)

    def started(self, args, cwd, display=None):
        reader = Reader(args, cwd, display)
        self.addCleanup(lambda: reader.process.poll() is None and reader.process.kill())
        return reader

    def test_the_terminal_maps_no_window_system(self):
        # Where the window was tried, SDL's module and SDL are unloaded again; libpulse, which SDL links,
        # is marked NODELETE by its build and keeps itself and the X11 libraries it links.
        cases = [
            ("no display", [], None, "", WINDOW_SYSTEM),
            ("--terminal where a display is named", ["--terminal"], STALE_DISPLAY, "", WINDOW_SYSTEM),
            ("a display that cannot be opened", [], STALE_DISPLAY,
             f"folianta: no window: the display {STALE_DISPLAY} (DISPLAY) cannot be opened; reading in this terminal\n",
             ("libSDL2", "folianta-sdl")),
        ]
        for name, args, display, note, absent in cases:
            with self.subTest(name):
                reader = self.started(args, ARGS.demo, display)
                reader.read(STATUS_LINE)
                mapped = reader.mapped()
                print(f"{name}: {len(mapped)} shared objects mapped: {' '.join(mapped)}")
                self.assertEqual([m for m in mapped if m.startswith(absent)], [])
                os.write(reader.master, ALT_X)
                status, errors, _ = reader.finish()
                self.assertEqual((status, errors), (0, note))

    def test_a_document_that_cannot_be_read_ends_the_reader_before_its_screen(self):
        os.mkdir(os.path.join(self.work, "empty folder"))
        os.mkfifo(os.path.join(self.work, "pipe.dta"))
        hint = "folianta: name a document or its folder: folianta [DOCUMENT | FOLDER]\n"
        cases = [
            (["missing.dta"], "missing.dta", "File not found.", ""),
            (["--terminal", "empty folder"], "empty folder/text.dta", "File not found.", ""),
            (["./pipe.dta"], "pipe.dta", "File access denied (a FIFO, not a regular file).", ""),
            ([], "text.dta", "File not found.", hint),
        ]
        for args, named, error, more in cases:
            for display in (None, STALE_DISPLAY):
                with self.subTest(args=args, display=display):
                    reader = self.started(args, self.work, display)
                    status, errors, settings = reader.finish()
                    note = (f"folianta: no window: the display {STALE_DISPLAY} (DISPLAY) cannot be opened; "
                            "reading in this terminal\n") if display and "--terminal" not in args else ""
                    self.assertEqual(status, 1)
                    self.assertEqual(errors, f"{note}folianta: cannot read {self.work}/{named}: {error}\n{more}")
                    self.assertEqual(reader.output, b"", "nothing written to the terminal: no screen, no mode")
                    self.assertEqual(settings, reader.settings, "the terminal's settings")

    def test_a_file_that_is_no_document_is_read_with_a_line_that_says_so(self):
        hungarian = "#START\nÁrvíztűrő tükörfúrógép\n"
        convert = "not a document in code page 852: convert it with folianta-tool import"
        cases = [
            ("notes.txt", hungarian.encode(), f"notes.txt looks like UTF-8 text, {convert} notes.txt notes.dta"),
            ("text.dta", (hungarian + "– egy gondolatjel\n").encode("cp1250"),
             f"text.dta looks like Windows-1250 text, not a document in code page 852: convert it with "
             "mv text.dta text.txt && folianta-tool import --from windows-1250 text.txt text.dta"),
            ("picture.png", b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
             "picture.png looks like a PNG image, not a document: a document is made from a text with "
             "folianta-tool import SOURCE DOCUMENT"),
            ("empty.dta", b"", "empty.dta is empty, not a document: write the document as text and convert it "
                              "with folianta-tool import SOURCE empty.dta"),
            ("demo.dta", read_bytes(os.path.join(ARGS.demo, "text.dta")), None),
        ]
        for name, data, line in cases:
            with self.subTest(name):
                with open(os.path.join(self.work, name), "wb") as f:
                    f.write(data)
                reader = self.started(["--terminal", name], self.work)
                reader.read(STATUS_LINE)
                os.write(reader.master, ALT_X)
                status, errors, _ = reader.finish()
                self.assertEqual((status, errors), (0, f"folianta: {line}\n" if line else ""))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reader", required=True)
    parser.add_argument("--demo", required=True, help="a folder with the demo's text.dta")
    ARGS, rest = parser.parse_known_args()
    ARGS.reader, ARGS.demo = os.path.abspath(ARGS.reader), os.path.abspath(ARGS.demo)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
