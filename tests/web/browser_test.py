#!/usr/bin/python3
"""The reader built for a browser (scripts/web.sh), in Debian's headless Chromium through WebDriver.

Each step sends real key and pointer input to the page and compares the canvas with the pixels the
headless form shows for the same input (folianta_replay): identical, byte for byte. The browser's key
and pointer events are given here in the browser's terms and the form's input in virtual keys and
client coordinates, so the comparison also checks the backend's translation.

    browser_test.py --site build-web --replay build/tests/web/folianta_replay [unittest options]
"""

import argparse
import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, UnexpectedAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.keys import Keys

TIMEOUT = 20  # seconds for any condition the test waits for

VK_RETURN, VK_ESCAPE, VK_NEXT = 13, 27, 34
VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN = 37, 38, 39, 40
VK_ADD, VK_SUBTRACT, VK_F1 = 107, 109, 112
SS_ALT, SS_CTRL = 2, 4

SMALL_DOCUMENT = (b"#START Other\r\n"
                  b"\x0eA document of its own, given by URL.\r\n"
                  b"  {Next\\NEXT}\r\n"
                  b"#NEXT Next\r\n"
                  b"The second page.\r\n")

ARGS = None


def wait_for(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


class Site:
    """A copy of the built page with extra files under docs/, served on a free local port; bare/ holds the
    page without a document beside it."""

    def __init__(self, documents):
        self.root = tempfile.mkdtemp(prefix="folianta-web-")
        shutil.copytree(ARGS.site, self.root, dirs_exist_ok=True)
        shutil.copytree(ARGS.site, os.path.join(self.root, "bare"), ignore=shutil.ignore_patterns("*.dta"))
        os.makedirs(os.path.join(self.root, "docs"))
        for name, data in documents.items():
            with open(os.path.join(self.root, "docs", name), "wb") as f:
                f.write(data)
        handler = functools.partial(Quiet, directory=self.root)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.url = self.base + "index.html"

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.root)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def start_chromium():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--force-color-profile=srgb",
                 "--force-device-scale-factor=1", "--window-size=1200,900"):
        options.add_argument(flag)
    # An error box stays open until the test reads and closes it.
    options.set_capability("unhandledPromptBehavior", "ignore")
    # Loading is waited for by the reader's own state: an error box can open before the page has loaded.
    options.page_load_strategy = "none"
    options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="folianta-chromium-"))
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


SELECTED_COLORS = ("FFFFFF", "000080")  # the selected link's label: white on blue, and no other text


class Replay:
    """The headless form's side: steps collected as the browser gets its input, run in one go."""

    def __init__(self, document):
        self.document = document
        self.steps = []
        self.frames = 0
        self.texts = []  # after run: per cells step, the screen as text (see screen_text)

    def add(self, *steps):
        self.steps.extend(steps)

    def frame(self):
        self.steps.append(f"frame {self.frames}.rgba")
        self.frames += 1

    def cells(self):
        self.steps.append("cells")

    def run(self):
        """Runs the steps; returns per frame (width, height, closed, errors, rgba bytes)."""
        work = tempfile.mkdtemp(prefix="folianta-replay-")
        try:
            if self.document is not None:
                with open(os.path.join(work, "text.dta"), "wb") as f:
                    f.write(self.document)
            out = iter(subprocess.run([ARGS.replay], input="\n".join(self.steps) + "\n", cwd=work,
                                      capture_output=True, encoding="ascii", check=True, timeout=60).stdout.split("\n"))
            frames = []
            for step in self.steps:
                if step.startswith("frame"):
                    width, height, closed, errors = (int(v) for v in next(out).split())
                    with open(os.path.join(work, f"{len(frames)}.rgba"), "rb") as f:
                        frames.append((width, height, closed, errors, f.read()))
                elif step == "cells":
                    _, rows, _, _ = (int(v) for v in next(out).split())
                    self.texts.append(screen_text([next(out).split() for _ in range(rows)]))
            return frames
        finally:
            shutil.rmtree(work)


def screen_text(grid):
    """The screen as a screen reader should get it, from the replay's cells ("U+XXXX/TEXT/BACK"): each row's
    characters without trailing blanks, the status row apart, and where the selected label stands (row, first
    column, label) or None."""
    rows, selected = [], None
    for number, row in enumerate(grid):
        cells = [(chr(int(cell[2:6], 16)), tuple(cell[7:].split("/"))) for cell in row]
        marked = [column for column, (_, colors) in enumerate(cells) if colors == SELECTED_COLORS]
        text = "".join(char for char, _ in cells).rstrip(" ")
        if marked and selected is None:
            first, last = marked[0], marked[-1]
            assert marked == list(range(first, last + 1)), f"one selected label in row {number}"
            text = text.ljust(last + 1)
            selected = [number, first, text[first:last + 1]]
        rows.append(text)
    return {"rows": rows[:-1], "status": rows[-1], "selected": selected}


class Page:
    """The reader's page in the browser."""

    def __init__(self, driver, url):
        self.driver = driver
        self.driver.get(url)

    def state(self):
        """'running', 'ended', 'alert: TEXT' or None while starting."""
        alert = self.alert()
        if alert:
            return alert
        try:
            state = self.driver.execute_script("return document.body.dataset.reader")
        except UnexpectedAlertPresentException:  # an error box opened since the look above
            return self.alert()
        return state if state in ("running", "ended") else None

    def alert(self):
        try:
            return "alert: " + self.driver.switch_to.alert.text
        except NoAlertPresentException:
            return None

    def wait_started(self):
        return wait_for(self.state, "the reader to start")

    def message(self):
        """The page's own message, or None while it shows none."""
        return self.driver.execute_script(
            "const m = document.getElementById('message'); return m.hidden ? null : m.textContent")

    def opened(self):
        """How many documents were opened on the page."""
        return int(self.driver.execute_script("return document.body.dataset.opened || 0"))

    def viewport(self):
        return self.driver.execute_script(
            "return [document.documentElement.clientWidth, document.documentElement.clientHeight]")

    def work_area(self):
        """The area the window is dragged in: the viewport, widened to the window where it is larger."""
        return self.driver.execute_script("""
            const frame = document.getElementById('window'), page = document.documentElement;
            return [Math.max(page.clientWidth, frame.offsetWidth), Math.max(page.clientHeight, frame.offsetHeight)]""")

    def client_origin(self):
        return self.driver.execute_script(
            "const r = document.getElementById('screen').getBoundingClientRect(); return [r.left, r.top]")

    def canvas(self):
        return self.driver.execute_script("""
            const c = document.getElementById('screen');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(s)];""")

    def actions(self):
        return ActionBuilder(self.driver, duration=0)

    def focused(self):
        """The id of the element with the keyboard focus."""
        return self.driver.execute_script("return document.activeElement && document.activeElement.id")

    def screen_text(self):
        """What the page gives a screen reader: the live region's rows, the status line and the marked label as
        (row, first column, label) or None; the region's politeness."""
        return self.driver.execute_script("""
            const region = document.getElementById('screen-text');
            const rows = Array.from(region.children, row => row.textContent);
            const marks = Array.from(region.querySelectorAll('[aria-current]'), mark => {
                const before = document.createRange();
                before.setStart(mark.parentNode, 0);
                before.setEndBefore(mark);
                return [Array.prototype.indexOf.call(region.children, mark.parentNode), before.toString().length,
                        mark.textContent];
            });
            return [{rows: rows, status: document.getElementById('screen-status').textContent,
                     selected: marks.length ? marks[0] : null}, marks.length, region.getAttribute('aria-live')];""")


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.driver = start_chromium()
        cls.site = Site({"other.dta": SMALL_DOCUMENT, "page.html": b"<!DOCTYPE html><title>Not here</title>"})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.site.close()

    def open(self, query="", document=None, url=None):
        """The page on a query (or at a URL of the site), the headless form on the document the page reads
        (by default the demo beside the page)."""
        self.page = Page(self.driver, url or self.site.url + query)
        self.replay = Replay(document)
        self.shown = []  # per frame: what the browser showed, and the step's name
        self.texts = []  # per read_text: the step's name and what the page gave a screen reader
        return self.page.wait_started()

    def start(self, query="", document=None):
        if not query:
            with open(os.path.join(ARGS.site, "text.dta"), "rb") as f:
                document = f.read()
        self.assertEqual(self.open(query, document), "running")
        width, height = self.page.work_area()
        self.replay.add(f"area {width} {height}")
        self.capture("start")

    def capture(self, name):
        self.replay.frame()
        state = self.page.state()
        shown = self.page.canvas() if state == "running" else None
        self.shown.append((name, state, shown))

    def press(self, key, held=()):
        """A key press with modifiers held, wherever the page has the keyboard focus."""
        chain = self.page.actions()
        for modifier in held:
            chain.key_action.key_down(modifier)
        chain.key_action.key_down(key).key_up(key)
        for modifier in reversed(held):
            chain.key_action.key_up(modifier)
        chain.perform()

    def key(self, name, key, vk, shift=0, held=()):
        """A key press for the reader, then the frame."""
        self.press(key, held)
        self.replay.add(f"key {vk} {shift}")
        self.capture(name)

    def click(self, x, y):
        """A left click at a client point, then the frame."""
        self.pointer_to(x, y)
        chain = self.page.actions()
        chain.pointer_action.pointer_down(MouseButton.LEFT).pointer_up(MouseButton.LEFT)
        chain.perform()
        self.replay.add(f"down 0 {x} {y}", f"up 0 {x} {y}")
        self.capture(f"click at ({x}, {y})")

    def read_text(self, name):
        """What the page gives a screen reader after a step; the headless form's cells for it are compared by
        compare_texts."""
        self.replay.cells()
        text, marks, politeness = self.page.screen_text()
        self.assertEqual(politeness, "polite")
        self.assertLessEqual(marks, 1, "one label marked at most")
        self.texts.append((name, text))

    def compare_texts(self):
        """After compare: the page's text after each read_text against the headless form's cells."""
        self.assertEqual(len(self.texts), len(self.replay.texts))
        for (name, shown), expected in zip(self.texts, self.replay.texts):
            with self.subTest(step=name):
                self.assertEqual(shown, expected)

    def client_point(self, x, y):
        left, top = self.page.client_origin()
        return round(left + x), round(top + y)

    def pointer_to(self, x, y):
        """The pointer to a client point of the window where it is now."""
        chain = self.page.actions()
        chain.pointer_action.move_to_location(*self.client_point(x, y))
        chain.perform()
        self.replay.add(f"move {x} {y}")

    def double_click(self, x, y):
        """Two quick left clicks at a client point: the second is the double-click."""
        self.pointer_to(x, y)
        chain = self.page.actions()
        for _ in range(2):
            chain.pointer_action.pointer_down(MouseButton.LEFT).pointer_up(MouseButton.LEFT)
        chain.perform()
        self.replay.add(f"down 0 {x} {y}", f"up 0 {x} {y}", "dblclick", f"down 0 {x} {y}", f"up 0 {x} {y}")

    def compare(self):
        """Every frame the browser showed against the headless form's."""
        expected = self.replay.run()
        for (name, state, shown), (width, height, closed, errors, rgba) in zip(self.shown, expected):
            with self.subTest(step=name):
                self.assertEqual(state == "ended", bool(closed), "the reader ended in one and not the other")
                if shown is None:
                    continue
                self.assertEqual((shown[0], shown[1]), (width, height), "canvas size")
                got = base64.b64decode(shown[2])
                if got != rgba:
                    first = next(i for i in range(len(rgba)) if got[i] != rgba[i]) // 4
                    self.fail(f"pixels differ, first at ({first % width}, {first // width})")
        return expected

    def assert_each_step_changes_the_screen(self, frames, names):
        screens = [hash(frame[:2] + frame[4:]) for frame in frames]
        unchanged = [name for name, previous, current in zip(names[1:], screens, screens[1:]) if previous == current]
        self.assertEqual(unchanged, [], "steps that changed nothing")

    def test_keys_and_pointer_show_the_same_screen_as_the_headless_form(self):
        self.start()
        # With FOLIANTA_SCREENSHOT_DIR set, also writes the window on the start page as web-screenshot.png.
        if os.environ.get("FOLIANTA_SCREENSHOT_DIR"):
            path = os.path.join(os.environ["FOLIANTA_SCREENSHOT_DIR"], "web-screenshot.png")
            self.assertTrue(self.driver.find_element("id", "window").screenshot(path), path)
        steps = [
            ("Down", Keys.ARROW_DOWN, VK_DOWN),
            ("Up", Keys.ARROW_UP, VK_UP),
            ("Right", Keys.ARROW_RIGHT, VK_RIGHT),
            ("Left", Keys.ARROW_LEFT, VK_LEFT),
            ("Enter", Keys.ENTER, VK_RETURN),
            ("Escape", Keys.ESCAPE, VK_ESCAPE),
            ("F1", Keys.F1, VK_F1),
        ]
        for name, key, vk in steps:
            self.key(name, key, vk)
        # The right button goes back too, and the browser's context menu stays away.
        self.pointer_to(100, 100)
        chain = self.page.actions()
        chain.pointer_action.pointer_down(MouseButton.RIGHT).pointer_up(MouseButton.RIGHT)
        chain.perform()
        self.replay.add("down 2 100 100", "up 2 100 100")
        self.capture("right click")

        # A double-click on the label of the long page's link, row 8 from column 42 (cells of 10 x 18, a
        # 12-pixel margin), then a screenful down and a wheel notch up there.
        x, y = 12 + 44 * 10 + 5, 12 + 8 * 18 + 9
        self.double_click(x, y)
        self.capture("double-click")
        self.key("Page Down", Keys.PAGE_DOWN, VK_NEXT)
        self.pointer_to(100, 100)
        chain = self.page.actions()
        chain.wheel_action.scroll(*self.client_point(100, 100), delta_y=-100)
        chain.perform()
        self.replay.add("wheel 120")
        self.capture("wheel up")
        self.key("Escape after double-click", Keys.ESCAPE, VK_ESCAPE)
        sizes = [
            ("keypad +", Keys.ADD, VK_ADD, 0, ()),
            ("keypad -", Keys.SUBTRACT, VK_SUBTRACT, 0, ()),
            ("keypad - again", Keys.SUBTRACT, VK_SUBTRACT, 0, ()),
            ("Ctrl+keypad +", Keys.ADD, VK_ADD, SS_CTRL, (Keys.CONTROL,)),
            ("Ctrl+keypad -", Keys.SUBTRACT, VK_SUBTRACT, SS_CTRL, (Keys.CONTROL,)),
        ]
        for name, key, vk, shift, held in sizes:
            self.key(name, key, vk, shift, held)

        # A drag by (150, 100), then one past the work area's top-left corner, where the window stops.
        for name, target in (("drag", lambda vx, vy: (vx + 150, vy + 100)), ("drag to the corner", lambda *_: (2, 2))):
            gx, gy = 200, 150
            self.pointer_to(gx, gy)
            vx, vy = self.client_point(gx, gy)
            tx, ty = target(vx, vy)
            chain = self.page.actions()
            chain.pointer_action.pointer_down(MouseButton.LEFT).move_to_location(tx, ty)
            chain.perform()
            self.replay.add(f"down 0 {gx} {gy}", f"move {gx + tx - vx} {gy + ty - vy}")
            left, top = self.page.client_origin()
            ux, uy = round(tx - left), round(ty - top)
            chain = self.page.actions()
            chain.pointer_action.pointer_up(MouseButton.LEFT)
            chain.perform()
            self.replay.add(f"up 0 {ux} {uy}")
            self.capture(name)
            if name == "drag to the corner":
                self.assertEqual(self.page.client_origin(), [4, 27], "the window stops at the viewport's corner")

        self.key("Alt+X", "x", ord("X"), SS_ALT, (Keys.ALT,))
        frames = self.compare()
        # A drag moves the window, not its picture; Alt+X ends the reader.
        kept = [i for i, (name, _, _) in enumerate(self.shown) if not name.startswith("drag") and name != "Alt+X"]
        self.assert_each_step_changes_the_screen([frames[i] for i in kept], [self.shown[i][0] for i in kept])
        self.assertTrue(self.driver.find_element("id", "ended").is_displayed())

    def test_altgr_reaches_the_reader_as_ctrl_alt(self):
        # Chromium on X11 reports AltGr as its own key, without the Ctrl or Alt flags; WebDriver has no
        # such key, so the canvas gets the key event a keyboard with AltGr would send.
        altgr = ("document.getElementById('screen').dispatchEvent("
                 "new KeyboardEvent('%s', {key: 'AltGraph', code: 'AltRight', bubbles: true}))")
        self.start()
        self.driver.execute_script(altgr % "keydown")
        self.replay.add(f"key 18 {SS_CTRL | SS_ALT}")
        self.key("AltGr+X", "x", ord("X"), SS_CTRL | SS_ALT)
        self.key("AltGr+keypad +", Keys.ADD, VK_ADD, SS_CTRL | SS_ALT)
        self.driver.execute_script(altgr % "keyup")
        self.key("keypad +", Keys.ADD, VK_ADD)
        frames = self.compare()
        self.assertEqual([f[2] for f in frames], [0, 0, 0, 0], "neither AltGr+X nor the keypad key with it ends")
        self.assertEqual(frames[0][4], frames[2][4], "Ctrl+Alt with keypad + changes nothing")
        self.assertNotEqual(frames[2][:2], frames[3][:2], "keypad + alone enlarges the font")

    def test_escape_on_the_start_page_ends_the_reader(self):
        self.start()
        self.key("Escape", Keys.ESCAPE, VK_ESCAPE)
        frames = self.compare()
        self.assertEqual(frames[-1][2], 1)
        self.assertEqual(self.page.state(), "ended")

    def test_a_document_given_by_url(self):
        self.start("?document=docs/other.dta", SMALL_DOCUMENT)
        self.key("Enter", Keys.ENTER, VK_RETURN)
        frames = self.compare()
        self.assertEqual([f[3] for f in frames], [0, 0], "no error")

    def test_a_document_that_cannot_be_had_is_reported_as_on_the_desktop_and_the_page_says_why(self):
        # The page's path beside the site's root, the message's beginning, and what it tells to do.
        cases = [
            ("index.html?document=docs/missing.dta",
             f"The server answered 404 File not found for {self.site.base}docs/missing.dta.",
             "Name a document on this site with ?document=URL"),
            ("index.html?document=http://other.invalid/text.dta",
             "The document http://other.invalid/text.dta is on another site (http://other.invalid);",
             "Copy the document beside the page"),
            ("index.html?document=docs/page.html",
             f"The server answered {self.site.base}docs/page.html with a web page, not a document:",
             "Name a document on this site"),
            ("bare/index.html", f"The server answered 404 File not found for {self.site.base}bare/text.dta.",
             "Put text.dta beside index.html"),
        ]
        for path, said, todo in cases:
            with self.subTest(page=path):
                self.assertEqual(self.open(document=None, url=self.site.base + path), "alert: File not found.")
                self.driver.switch_to.alert.accept()
                self.assertEqual(wait_for(self.page.state, "the reader after the error box"), "running")
                message = self.page.message()
                self.assertTrue(message and message.startswith(said), message)
                self.assertIn(todo, message)
                self.capture("after the error")
                self.assertEqual(self.compare()[0][3], 1, "the headless form reports one error")

    def test_a_page_opened_from_a_file_says_to_serve_its_folder(self):
        page = Page(self.driver, "file://" + os.path.join(ARGS.site, "index.html"))
        message = wait_for(page.message, "the page's message")
        self.assertTrue(message.startswith("This page was opened from a file (file://"), message)
        self.assertIn("Serve the folder that holds index.html with a web server", message)
        self.assertIsNone(page.state(), "the reader cannot start")

    def open_on_the_page(self, how, others=(), name="small.dta", data=SMALL_DOCUMENT):
        """Opens a file (SMALL_DOCUMENT by default) with the page's control or by dropping it, as the user
        would, and waits for the reader to start on it; the headless form then starts on it too. others: the
        names of further files dropped with it. Gives the page's message."""
        opened = self.page.opened()
        if how == "input":
            path = os.path.join(tempfile.mkdtemp(prefix="folianta-open-"), name)
            with open(path, "wb") as f:
                f.write(data)
            self.driver.find_element("id", "open").send_keys(path)
        else:
            self.driver.execute_script("""
                const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
                const carried = new DataTransfer();
                carried.items.add(new File([bytes], arguments[2]));
                for (const name of arguments[1]) carried.items.add(new File(['#START\\r\\nAnother.\\r\\n'], name));
                const screen = document.getElementById('screen');
                for (const type of ['dragenter', 'dragover', 'drop'])
                    screen.dispatchEvent(new DragEvent(type, {dataTransfer: carried, bubbles: true, cancelable: true}));
            """, base64.b64encode(data).decode(), list(others), name)
        wait_for(lambda: self.page.opened() > opened, "the reader to start on the opened document")
        self.assertEqual(self.page.state(), "running")
        self.replay = Replay(data)
        self.shown = []
        self.texts = []
        width, height = self.page.work_area()
        self.replay.add(f"area {width} {height}")
        self.capture("opened")
        return self.page.message()

    def test_a_document_opened_with_the_page_control_starts_the_reader_afresh(self):
        # The demo's second page and a larger font first: nothing of them stays.
        self.start()
        for name, key, vk in (("Enter", Keys.ENTER, VK_RETURN), ("keypad +", Keys.ADD, VK_ADD)):
            self.key(name, key, vk)
        self.assertIsNone(self.open_on_the_page("input"))
        self.key("Enter", Keys.ENTER, VK_RETURN)
        self.key("Escape", Keys.ESCAPE, VK_ESCAPE)
        self.key("Escape on the first page", Keys.ESCAPE, VK_ESCAPE)
        frames = self.compare()
        self.assertEqual([f[2:4] for f in frames], [(0, 0), (0, 0), (0, 0), (1, 0)], "an empty history: ended")
        self.assertEqual(self.page.state(), "ended")

    def test_a_document_dropped_on_the_page_starts_the_ended_reader_again(self):
        self.start()
        self.key("Alt+X", "x", ord("X"), SS_ALT, (Keys.ALT,))
        self.assertEqual(self.page.state(), "ended")
        self.assertIsNone(self.open_on_the_page("drop"))
        self.key("Enter", Keys.ENTER, VK_RETURN)
        frames = self.compare()
        self.assertEqual([f[2:4] for f in frames], [(0, 0), (0, 0)])

    def test_of_several_dropped_files_the_reader_opens_one_and_the_page_says_which(self):
        self.start()
        self.assertEqual(self.open_on_the_page("drop", ["second.dta", "third.dta"]),
                         "3 files were dropped, and the reader reads one document at a time: it opened small.dta.")
        self.key("Enter", Keys.ENTER, VK_RETURN)
        self.compare()
        # The next document opened alone takes the note away.
        self.assertIsNone(self.open_on_the_page("drop"))

    def test_what_the_reader_says_of_a_file_that_is_no_document_stands_on_the_page(self):
        # What the reader writes on standard error reaches the console; the page shows the lines it wrote as
        # it started, in order, and the note on several dropped files after them.
        self.start()
        self.driver.execute_script("""
            window.readerSaid = [];
            const warn = console.warn;
            console.warn = function (text) { window.readerSaid.push(text); warn.apply(console, arguments); };""")
        cases = [
            ("notes.txt", "#START Kezdőlap\r\nÁrvíztűrő tükörfúrógép.\r\n".encode()),
            ("picture.png", b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + bytes(range(256))),
            ("empty.dta", b""),
        ]
        for name, data in cases:
            for how, others in (("input", []), ("drop", ["other.dta"])):
                with self.subTest(file=name, how=how):
                    self.driver.execute_script("window.readerSaid = []")
                    message = self.open_on_the_page(how, others, name, data)
                    said = self.driver.execute_script("return window.readerSaid")
                    if others:
                        said.append("2 files were dropped, and the reader reads one document at a time: "
                                    f"it opened {name}.")
                    self.assertEqual(message, "\n".join(said) if said else None)
                    self.compare()

    def test_tab_leaves_the_reader_for_the_page_controls_and_a_click_brings_the_keys_back(self):
        self.start()
        self.assertEqual(self.page.focused(), "screen", "the reader has the keyboard at start")
        note = self.driver.find_element("id", "keyboard-note")
        self.assertTrue(note.is_displayed())
        self.assertEqual(note.text, "Tab leaves the reader for these controls; click the screen to return.")
        # Clicks far apart, so that the browser makes no double-click of them.
        for name, held, click in (("Tab", (), (100, 100)), ("Shift+Tab", (Keys.SHIFT,), (500, 300))):
            self.press(Keys.TAB, held)
            self.assertEqual(self.page.focused(), "open", name)
            self.assertEqual(self.caption_color(), "rgb(128, 128, 128)", "a window without the keyboard: grey caption")
            # The key is the control's: the headless form gets none, and the screens must still agree.
            self.press(Keys.ARROW_DOWN)
            self.capture(f"Down after {name}")
            self.click(*click)
            self.assertEqual(self.page.focused(), "screen", f"a click after {name}")
            self.assertEqual(self.caption_color(), "rgb(0, 0, 128)")
            self.key(f"Down after {name} and a click", Keys.ARROW_DOWN, VK_DOWN)
        frames = self.compare()
        self.assertNotEqual(frames[-1][4], frames[0][4], "the keys after the clicks reached the reader")

    def caption_color(self):
        return self.driver.execute_script(
            "return getComputedStyle(document.getElementById('caption')).backgroundColor")

    def test_the_live_region_holds_the_screens_rows_after_every_step(self):
        self.start()
        self.read_text("start")
        self.assertEqual(self.driver.find_element("id", "screen").get_attribute("aria-describedby"), "screen-status")
        # A link move rewrites only the rows the selection left and reached, which a screen reader then reads.
        self.driver.execute_script("""
            const region = document.getElementById('screen-text');
            window.rewritten = new Set();
            new MutationObserver(changes => changes.forEach(change => {
                for (let node = change.target; node; node = node.parentNode)
                    if (node.parentNode === region)
                        window.rewritten.add(Array.prototype.indexOf.call(region.children, node));
            })).observe(region, {childList: true, subtree: true, characterData: true});""")
        for name, key, vk in (("Down", Keys.ARROW_DOWN, VK_DOWN), ("Right", Keys.ARROW_RIGHT, VK_RIGHT),
                              ("Enter", Keys.ENTER, VK_RETURN)):
            self.key(name, key, vk)
            self.read_text(name)
            if name == "Down":
                rewritten = self.driver.execute_script("return Array.from(window.rewritten).sort((a, b) => a - b)")
                self.assertEqual(rewritten, [7, 8], "the rows of the labels selected before and after Down")
        if os.environ.get("FOLIANTA_SCREENSHOT_DIR"):
            self.screenshot_with_the_live_region(os.path.join(os.environ["FOLIANTA_SCREENSHOT_DIR"],
                                                              "web-live-region.png"))
        self.key("Page Down", Keys.PAGE_DOWN, VK_NEXT)
        self.read_text("Page Down")
        self.pointer_to(100, 100)
        chain = self.page.actions()
        chain.wheel_action.scroll(*self.client_point(100, 100), delta_y=100)
        chain.perform()
        self.replay.add("wheel -120")
        self.capture("wheel down")
        self.read_text("wheel down")
        for name, key, vk in (("Up", Keys.ARROW_UP, VK_UP), ("Escape", Keys.ESCAPE, VK_ESCAPE)):
            self.key(name, key, vk)
            self.read_text(name)
        # A double-click on the start page's link to the long page (row 8 from column 42; cells of 10 x 18).
        x, y = 12 + 44 * 10 + 5, 12 + 8 * 18 + 9
        self.double_click(x, y)
        self.capture("double-click")
        self.read_text("double-click")
        steps = [
            ("F1", Keys.F1, VK_F1, 0, ()),
            ("keypad +", Keys.ADD, VK_ADD, 0, ()),
            ("Ctrl+keypad +", Keys.ADD, VK_ADD, SS_CTRL, (Keys.CONTROL,)),
        ]
        for name, key, vk, shift, held in steps:
            self.key(name, key, vk, shift, held)
            self.read_text(name)
        self.compare()
        self.compare_texts()
        unchanged = [name for (name, text), (_, before) in zip(self.texts[1:], self.texts) if text == before]
        self.assertEqual(unchanged, ["keypad +"], "a larger font shows the same text; every other step changes it")
        self.assertNotIn(None, [text["selected"] for _, text in self.texts], "each screen shows its selected label")

        # A document opened on the page, and the reader's end, which leaves nothing to read.
        self.open_on_the_page("drop")
        self.read_text("opened")
        self.compare()
        self.compare_texts()
        self.press("x", (Keys.ALT,))
        self.assertEqual(wait_for(self.page.state, "the reader to end"), "ended")
        self.assertEqual(self.page.screen_text()[0], {"rows": [], "status": "", "selected": None})

    def screenshot_with_the_live_region(self, path):
        """The page with a visible copy of the live region beside the window: what a screen reader reads."""
        self.driver.set_window_size(1540, 900)
        try:
            self.driver.execute_script("""
                const frame = document.getElementById('window').getBoundingClientRect();
                const copy = document.createElement('div');
                copy.id = 'screen-text-copy';
                copy.style.cssText = `position: absolute; left: ${frame.right + 12}px; top: ${frame.top}px;
                    padding: 6px 8px; background: #fff; color: #000; font: 11px/14px monospace; white-space: pre;`;
                const title = document.createElement('div');
                title.style.cssText = 'font: bold 12px/20px sans-serif';
                title.textContent = 'What a screen reader reads: the live region (selected link marked as current)';
                copy.append(title, document.getElementById('screen-text').cloneNode(true));
                const status = document.createElement('div');
                status.style.cssText = 'font-style: italic; margin-top: 6px; white-space: normal; max-width: 80ch';
                status.textContent = 'Description: ' + document.getElementById('screen-status').textContent;
                copy.append(status);
                copy.children[1].removeAttribute('id');
                copy.children[1].removeAttribute('aria-live');
                copy.children[1].className = '';
                for (const row of copy.children[1].children) row.style.minHeight = '14px';
                for (const mark of copy.querySelectorAll('mark'))
                    mark.style.cssText = 'background: #000080; color: #fff; outline: 1px solid #000080';
                document.body.append(copy);""")
            self.assertTrue(self.driver.save_screenshot(path), path)
        finally:
            self.driver.execute_script("document.getElementById('screen-text-copy').remove()")
            self.driver.set_window_size(1200, 900)

    def test_a_window_larger_than_the_viewport_is_scrolled_to_and_never_cut(self):
        self.driver.set_window_size(500, 360)
        try:
            self.start()
            scroll = "return [window.scrollX, window.scrollY]"
            corner = """
                const r = document.getElementById('screen').getBoundingClientRect();
                const x = arguments[0] ? r.right - 1 : r.left, y = arguments[0] ? r.bottom - 1 : r.top;
                const inside = x >= 0 && y >= 0 && x < document.documentElement.clientWidth &&
                    y < document.documentElement.clientHeight;
                return inside && document.elementFromPoint(x, y) === document.getElementById('screen');"""
            self.assertTrue(self.driver.execute_script(corner, False), "the top-left corner shows")
            self.assertFalse(self.driver.execute_script(corner, True), "the viewport is smaller than the window")
            self.driver.execute_script("window.scrollTo(1e6, 1e6)")
            self.assertTrue(self.driver.execute_script(corner, True),
                            "scrolled to the end, the bottom-right corner shows, not under the page's controls")
            # The reader's keys leave the page where it is scrolled to.
            where = self.driver.execute_script(scroll)
            self.key("Page Down", Keys.PAGE_DOWN, VK_NEXT)
            self.assertEqual(self.driver.execute_script(scroll), where)
            # A drag towards the bottom right: a window larger than the viewport stays where the page
            # scrolls to, at the page's corner, rather than leaving the page.
            self.driver.execute_script("window.scrollTo(0, 0)")
            gx, gy = 100, 60
            self.pointer_to(gx, gy)
            vx, vy = self.client_point(gx, gy)
            chain = self.page.actions()
            chain.pointer_action.pointer_down(MouseButton.LEFT).move_to_location(vx + 60, vy + 40)
            chain.pointer_action.pointer_up(MouseButton.LEFT)
            chain.perform()
            self.replay.add(f"down 0 {gx} {gy}", f"move {gx + 60} {gy + 40}", f"up 0 {gx + 60} {gy + 40}")
            self.capture("drag")
            self.assertEqual(self.page.client_origin(), [4, 27])
            self.assertTrue(self.driver.execute_script(corner, False), "the top-left corner shows")
            self.compare()
        finally:
            self.driver.set_window_size(1200, 900)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the folder scripts/web.sh built (build-web)")
    parser.add_argument("--replay", required=True, help="the folianta_replay program")
    ARGS, rest = parser.parse_known_args()
    ARGS.site = os.path.abspath(ARGS.site)
    ARGS.replay = os.path.abspath(ARGS.replay)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
