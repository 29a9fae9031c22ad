#!/usr/bin/python3
"""The exported demo in a real browser: headless Chromium, driven through chromedriver by Selenium.

Exports the demo, opens its index page, checks that every link's cells show the reader's link colour
(yellow on black) where the page puts them and that the text around them keeps its own colours, then
follows a link and checks that the target page shows. A second document has pages whose names differ only
in case: every link of every page names a file of the site exactly, no two files differ only in case (so
the site works where case is ignored, as on a USB stick), and each link opens its own page. When Chromium,
its driver, Selenium or PIL is missing it fails in CI (the environment defines CI) and elsewhere exits 77,
a skip for CTest, saying so. --screenshot PATH also keeps the picture of the start page.
"""
import argparse
import importlib.util
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77


def browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    # As root Chromium runs only without its sandbox; sRGB keeps the stylesheet's colours exact.
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--force-color-profile=srgb",
                 "--hide-scrollbars", "--window-size=900,560"):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def screenshot(driver):
    from PIL import Image

    return Image.open(io.BytesIO(driver.get_screenshot_as_png())).convert("RGB")


def box(rect, scale):
    return tuple(round(v * scale) for v in (rect["left"], rect["top"], rect["right"], rect["bottom"]))


def colours_in(image, area):
    """The pixels of an area (its edges left out, where the neighbours' antialiasing may fall)."""
    left, top, right, bottom = area
    return [image.getpixel((x, y)) for y in range(top + 1, bottom - 1) for x in range(left + 1, right - 1)]


def yellow_on_black(pixels):
    """Text pixels are the text colour blended over the background: for yellow on black, red equals
    green and blue stays 0; some pixels are full yellow, most are black."""
    glyph = [p for p in pixels if p != (0, 0, 0)]
    return (all(abs(r - g) <= 8 and b <= 8 for r, g, b in glyph)
            and any(r >= 240 and g >= 240 for r, g, b in glyph)
            and len(glyph) < len(pixels) / 2)


def check(driver, site, failures):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    driver.get((site / "index.html").as_uri())
    scale = driver.execute_script("return window.devicePixelRatio")
    image = screenshot(driver)
    # Each link's first line box, with the colour classes of its cells.
    links = driver.execute_script("""
        return [...document.querySelectorAll('.screen a')].map(a => {
            const r = a.getClientRects()[0];
            return {href: a.getAttribute('href'), missing: a.classList.contains('missing'),
                    text: a.textContent, classes: [...a.querySelectorAll('span')].map(s => s.className),
                    rect: {left: r.left, top: r.top, right: r.right, bottom: r.bottom}};
        });""")
    if len(links) != 8:
        failures.append(f"the start page shows {len(links)} links, the demo has 8")
    for link in links:
        if link["classes"] != ["f14 b0"]:
            failures.append(f"link {link['text']!r} has classes {link['classes']}")
        if not yellow_on_black(colours_in(image, box(link["rect"], scale))):
            failures.append(f"link {link['text']!r} is not yellow on black at {link['rect']}")
    # Plain text keeps the row's own colour: the first cells of the welcome line are light grey.
    plain = driver.execute_script("""
        const s = [...document.querySelectorAll('.screen span.f7')].find(s => s.textContent.trim());
        const r = s.getClientRects()[0];
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};""")
    grey = [p for p in colours_in(image, box(plain, scale)) if p != (0, 0, 0)]
    if not grey or not all(abs(r - g) <= 8 and abs(g - b) <= 8 for r, g, b in grey):
        failures.append("plain text is not grey on black")

    target = next(link for link in links if link["href"] == "help.html")
    driver.find_element(By.CSS_SELECTOR, '.screen a[href="help.html"]').click()
    WebDriverWait(driver, 20).until(lambda d: d.current_url.endswith("/help.html"))
    shown = driver.find_element(By.CSS_SELECTOR, ".screen").text
    if driver.title != "Folianta: HELP" or "S U G O" not in shown:
        failures.append(f"following {target['text']!r} shows {driver.title!r}: {shown[:80]!r}")
    return image


# Pages named alike but for case and accents, in code page 852: "\xb5" is "Á".
CASES_DOCUMENT = (b"#START\n{arch\\arch} {ARCH\\ARCH} {Arch\\Arch} {\xb5RAK\\\xb5RAK} {ARAK\\ARAK}\n"
                  b"#arch\nsmall\n#ARCH\ncapital\n#Arch\nmixed\n#\xb5RAK\naccent\n#ARAK\nplain\n")
CASES_SHOWN = {"arch": "small", "ARCH": "capital", "Arch": "mixed", "\u00c1RAK": "accent", "ARAK": "plain"}


def check_cases(driver, tool, work, failures):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    document = Path(work) / "cases.dta"
    document.write_bytes(CASES_DOCUMENT)
    site = Path(work) / "cases"
    subprocess.run([tool, "export", "html", "-d", str(document), str(site)], check=True)
    files = sorted(p.name for p in site.iterdir())
    if len({name.lower() for name in files}) != len(files):
        failures.append(f"files that differ only in case: {files}")
    for page in site.glob("*.html"):
        for href in re.findall(r'href="([^"]*)"', page.read_text(encoding="utf-8")):
            if href not in files:
                failures.append(f"{page.name} links to {href!r}, no file of the site")
    for index, (name, text) in enumerate(CASES_SHOWN.items()):
        driver.get((site / "index.html").as_uri())
        link = driver.find_elements(By.CSS_SELECTOR, ".screen a")[index]
        href = link.get_attribute("href")
        link.click()
        WebDriverWait(driver, 20).until(lambda d: d.current_url == href)
        shown = driver.find_element(By.CSS_SELECTOR, ".screen").text
        if driver.title != f"Folianta: {name}" or shown.strip() != text:
            failures.append(f"the link to {name!r} ({href}) shows {driver.title!r}: {shown!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True, help="the folianta-tool program")
    parser.add_argument("--document", required=True, help="the demo document")
    parser.add_argument("--screenshot", help="where to keep the picture of the start page")
    args = parser.parse_args()
    modules = all(importlib.util.find_spec(name) for name in ("selenium", "PIL"))
    if not shutil.which("chromium") or not shutil.which("chromedriver") or not modules:
        missing = "chromium, chromedriver, Selenium or PIL is not installed (scripts/deps.sh installs them)"
        if "CI" in os.environ:
            print(f"missing in CI: {missing}")
            return 1
        print(f"missing: {missing} (a failure in CI)")
        return SKIP
    with tempfile.TemporaryDirectory() as work:
        site = Path(work) / "site"
        subprocess.run([args.tool, "export", "html", "-d", args.document, str(site)], check=True)
        driver = browser()
        try:
            failures = []
            image = check(driver, site, failures)
            check_cases(driver, args.tool, work, failures)
        finally:
            driver.quit()
    if args.screenshot:
        image.save(args.screenshot, optimize=True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
