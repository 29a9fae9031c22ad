#!/usr/bin/python3
"""Neovim (Debian's 0.7.2) with the installed configuration on a source with planted faults, headless:
diagnostics, go to definition, completion of a link's target, renaming a page (nvim_lsp_test.lua).

    nvim_test.py --tool build/folianta-tool --runtime editors/nvim

The server is the folianta-tool given, found on PATH as a user's would be. Neovim sees none of the user's
own configuration: its XDG folders are empty ones. Without nvim it fails in CI (the environment defines CI)
and elsewhere exits 77, a skip for CTest, saying so. With FOLIANTA_SCREENSHOT_DIR set it also takes
nvim-lsp.png there: Neovim in tmux with the diagnostics shown and the completion menu of page names open.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
TIMEOUT = 60


def isolated_env(work, tool):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "NVIM", "VIM"))}
    for name in ("config", "data", "state", "cache"):
        os.makedirs(os.path.join(work, name), exist_ok=True)
    env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_STATE_HOME=os.path.join(work, "state"), XDG_CACHE_HOME=os.path.join(work, "cache"),
               PATH=os.path.dirname(os.path.abspath(tool)) + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
    return env


def run_editor(name, command, env, work):
    """Runs the editor's test script to its end, within the bound; whether it passed, what it wrote shown."""
    try:
        run = subprocess.run(command, env=env, cwd=work, capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired as e:
        print(f"FAIL: {name} did not end within {TIMEOUT} s; it wrote: {e.stderr or ''}{e.stdout or ''}",
              file=sys.stderr)
        return False
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if run.returncode != 0:
        print(f"FAIL: {name} ended with status {run.returncode}", file=sys.stderr)
        return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--runtime", required=True, help="the Neovim runtime folder of the configuration")
    args = parser.parse_args()
    if not shutil.which("nvim"):
        print("nvim is missing (scripts/deps.sh installs neovim)", file=sys.stderr)
        return 1 if os.environ.get("CI") else SKIP
    work = tempfile.mkdtemp(prefix="folianta-nvim-")
    try:
        source = os.path.join(work, "manual.fol")
        shutil.copy(os.path.join(HERE, "planted-faults.fol"), source)
        env = isolated_env(work, args.tool)
        command = ["nvim", "--headless", "-n", "-i", "NONE", "-u", "NORC", "--cmd",
                   "set runtimepath^=" + os.path.abspath(args.runtime), "-c",
                   "luafile " + os.path.join(HERE, "nvim_lsp_test.lua"), source]
        if not run_editor("Neovim", command, env, work):
            return 1
        if os.environ.get("FOLIANTA_SCREENSHOT_DIR"):
            import nvim_screenshot
            nvim_screenshot.take(args.runtime, env, work, os.path.join(os.environ["FOLIANTA_SCREENSHOT_DIR"],
                                                                       "nvim-lsp.png"))
        return 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
