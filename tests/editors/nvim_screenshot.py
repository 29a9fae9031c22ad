"""Neovim in tmux on the source with planted faults, as a person sees it: the finding beside its line and
the completion menu of page names opened in a link's target (Ctrl-X Ctrl-O), captured with its colours
(capture-pane -e) and drawn cell by cell in the Terminus font into a PNG. nvim_test.py calls take() when
FOLIANTA_SCREENSHOT_DIR is set."""

import os
import re
import subprocess
import time

from PIL import Image, ImageDraw, ImageFont

COLUMNS, ROWS = 120, 14
FONT = "/usr/share/fonts/opentype/terminus/terminus-{}.otb"
CELL_WIDTH, CELL_HEIGHT = 8, 16
WAIT = 15  # seconds for each thing to appear on the screen
DEFAULT_FG, DEFAULT_BG = (192, 192, 192), (0, 0, 0)


def xterm_colour(n):
    """The colour of index n of xterm's 256-colour palette."""
    base = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205), (0, 205, 205),
            (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0), (92, 92, 255),
            (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    if n < 16:
        return base[n]
    if n < 232:
        n -= 16
        level = [0, 95, 135, 175, 215, 255]
        return level[n // 36], level[n // 6 % 6], level[n % 6]
    grey = 8 + (n - 232) * 10
    return grey, grey, grey


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "reverse")


def parse_capture(text):
    """capture-pane -p -e's rows as cells: its SGR sequences set the attributes of what follows, carried
    over line ends."""
    state = {"fg": None, "bg": None, "bold": False, "reverse": False}
    rows = []
    for line in text.split("\n")[:ROWS]:
        row = []
        for piece in re.split(r"(\x1b\[[0-9;:]*m)", line):
            if piece.startswith("\x1b["):
                apply_sgr(state, [int(p) if p else 0 for p in re.split(r"[;:]", piece[2:-1])])
                continue
            for char in piece:
                cell = Cell()
                cell.char, cell.fg, cell.bg = char, state["fg"], state["bg"]
                cell.bold, cell.reverse = state["bold"], state["reverse"]
                row.append(cell)
        rows.append(row)
    return rows


def apply_sgr(state, codes):
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            state.update(fg=None, bg=None, bold=False, reverse=False)
        elif code == 1:
            state["bold"] = True
        elif code == 22:
            state["bold"] = False
        elif code == 7:
            state["reverse"] = True
        elif code == 27:
            state["reverse"] = False
        elif 30 <= code <= 37 or 90 <= code <= 97:
            state["fg"] = xterm_colour(code - 30 if code < 90 else code - 82)
        elif 40 <= code <= 47 or 100 <= code <= 107:
            state["bg"] = xterm_colour(code - 40 if code < 100 else code - 92)
        elif code == 39:
            state["fg"] = None
        elif code == 49:
            state["bg"] = None
        elif code in (38, 48) and i + 1 < len(codes):
            key = "fg" if code == 38 else "bg"
            if codes[i + 1] == 5 and i + 2 < len(codes):
                state[key] = xterm_colour(codes[i + 2])
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                state[key] = tuple(codes[i + 2:i + 5])
                i += 4
        i += 1


def render(rows, path):
    fonts = {bold: ImageFont.truetype(FONT.format("bold" if bold else "normal"), CELL_HEIGHT)
             for bold in (False, True)}
    image = Image.new("RGB", (COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT), DEFAULT_BG)
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(rows):
        for x, cell in enumerate(row[:COLUMNS]):
            fg, bg = cell.fg or DEFAULT_FG, cell.bg or DEFAULT_BG
            if cell.reverse:
                fg, bg = bg, fg
            box = (x * CELL_WIDTH, y * CELL_HEIGHT, (x + 1) * CELL_WIDTH - 1, (y + 1) * CELL_HEIGHT - 1)
            draw.rectangle(box, fill=bg)
            if cell.char != " ":
                draw.text((box[0], box[1]), cell.char, font=fonts[cell.bold], fill=fg)
    partial = path + ".part"
    image.save(partial, "PNG")
    os.replace(partial, path)


def take(runtime, env, work, path):
    socket = f"folianta-nvim-shot-{os.getpid()}"
    conf = os.path.join(work, "tmux.conf")
    with open(conf, "w") as f:
        f.write('set -g default-terminal "tmux-256color"\nset -s escape-time 0\nset -g status off\n')

    def tmux(*args):
        return subprocess.run(["tmux", "-L", socket, "-f", conf] + list(args), env=env, capture_output=True,
                              text=True, check=True, timeout=WAIT).stdout

    def wait_for(what, condition):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            rows = parse_capture(tmux("capture-pane", "-p", "-e", "-t", "shot"))
            if condition(rows):
                return rows
            time.sleep(0.05)
        raise SystemExit(f"FAIL: screenshot: no {what} on the screen within {WAIT} s:\n"
                         + tmux("capture-pane", "-p", "-t", "shot"))

    def text(row):
        return "".join(cell.char for cell in row)

    # Findings stay shown while typing, and the menu inserts nothing until an item is chosen.
    nvim = (f"nvim -n -i NONE -u NORC --cmd 'set runtimepath^={os.path.abspath(runtime)}' "
            "--cmd 'set number completeopt=menuone,noinsert' "
            "--cmd 'lua vim.diagnostic.config({update_in_insert = true})' manual.fol")
    try:
        tmux("new-session", "-d", "-s", "shot", "-x", str(COLUMNS), "-y", str(ROWS), "-c", work, nvim)
        wait_for("finding of the missing page (its sign beside line 2)", lambda rows: any(
            text(row).startswith("E") and "{egy hiányzó" in text(row) for row in rows))
        tmux("send-keys", "-t", "shot", "3G", "o")
        tmux("send-keys", "-t", "shot", "-l", "^GLásd még: {a keretek\\")
        tmux("send-keys", "-t", "shot", "C-x", "C-o")
        rows = wait_for("completion menu with the page KERET", lambda rows: any(
            text(row)[x:x + 5] == "KERET" and row[x].bg is not None
            for row in rows for x in range(len(row))))
        render(rows, path)
        print(f"screenshot: {path}")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], env=env, capture_output=True)
