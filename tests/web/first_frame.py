#!/usr/bin/python3
"""Time to first frame of the reader, in a browser and on the desktop, each beside a reference.

In headless Chromium: from navigation start to the reader's first picture on the canvas (index.html of
build-web on the demo), beside a page of the same size that only puts one image on a canvas. On the
desktop, in a private Xvfb: from starting the program on the demo to its window being shown, beside the
bare SDL backend (folianta_probe). Medians of --runs runs; not a test.

    first_frame.py --site build-web --build build
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test  # noqa: E402

REFERENCE_PAGE = b"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>reference</title></head>
<body><canvas id="screen" width="816" height="484"></canvas><script>
const c = document.getElementById('screen');
c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(816 * 484 * 4).fill(255), 816, 484), 0, 0);
window.firstFrameTime = performance.now();
</script></body></html>"""


def browser_times(runs):
    site = browser_test.Site({})
    with open(os.path.join(site.root, "reference.html"), "wb") as f:
        f.write(REFERENCE_PAGE)
    driver = browser_test.start_chromium()
    try:
        results = {}
        for name, page, value in (("reference page", "reference.html", "window.firstFrameTime"),
                                  ("reader", "index.html", "Module.firstFrameTime")):
            times = []
            for _ in range(runs):
                driver.get(site.url.replace("index.html", page))
                times.append(browser_test.wait_for(lambda: driver.execute_script(f"return {value}"), name))
            results[name] = statistics.median(times)
        return results
    finally:
        driver.quit()
        site.close()


def desktop_times(build, runs):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    display = ":" + os.read(read, 16).decode().strip()
    env = dict(os.environ, DISPLAY=display)
    try:
        results = {}
        for name, program in (("bare SDL window", "tests/e2e/folianta_probe"), ("reader", "folianta")):
            times = []
            for _ in range(runs):
                start = time.monotonic()
                process = subprocess.Popen([os.path.join(build, program)], cwd=os.path.join(build, "demo"), env=env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                browser_test.wait_for(lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)], env=env,
                    capture_output=True).returncode == 0, name + " window")
                times.append((time.monotonic() - start) * 1000)
                process.terminate()
                process.wait()
            results[name] = statistics.median(times)
        return results
    finally:
        xvfb.terminate()
        xvfb.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    browser_test.ARGS = argparse.Namespace(site=os.path.abspath(args.site))
    size = sum(os.path.getsize(os.path.join(args.site, f)) for f in ("folianta.js", "folianta.wasm"))
    print(f"built page: {size} bytes of JS and WASM")
    for where, results in (("Chromium", browser_times(args.runs)),
                           ("desktop", desktop_times(os.path.abspath(args.build), args.runs))):
        for name, ms in results.items():
            print(f"{where}, {name}: {ms:.0f} ms")


if __name__ == "__main__":
    main()
