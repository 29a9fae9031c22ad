#!/usr/bin/python3
"""Emacs (Debian's 28 with elpa-eglot) with the installed folianta.el on a source with planted faults, in
batch mode: diagnostics, go to definition, completion of a link's target, renaming a page
(emacs_eglot_test.el).

    emacs_test.py --tool build/folianta-tool --lisp share/folianta/emacs/folianta.el

As nvim_test.py: the server found on PATH, no configuration of the user's own, and without Emacs or eglot
a failure in CI and elsewhere a skip (77).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from nvim_test import HERE, SKIP, TIMEOUT, isolated_env


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--lisp", required=True, help="the installed folianta.el")
    args = parser.parse_args()
    missing = [what for what, there in (("emacs", shutil.which("emacs")),
                                        ("elpa-eglot", os.path.isdir("/usr/share/emacs/site-lisp/elpa-src")
                                         and any(n.startswith("eglot-") for n in
                                                 os.listdir("/usr/share/emacs/site-lisp/elpa-src"))))
               if not there]
    if missing:
        print(f"{' and '.join(missing)} missing (scripts/deps.sh installs emacs-nox and elpa-eglot)",
              file=sys.stderr)
        return 1 if os.environ.get("CI") else SKIP
    work = tempfile.mkdtemp(prefix="folianta-emacs-")
    try:
        source = os.path.join(work, "manual.fol")
        shutil.copy(os.path.join(HERE, "planted-faults.fol"), source)
        command = ["emacs", "--batch", "-q", "-l", os.path.abspath(args.lisp), "-l",
                   os.path.join(HERE, "emacs_eglot_test.el"), source]
        try:
            run = subprocess.run(command, env=isolated_env(work, args.tool), cwd=work, capture_output=True,
                                 text=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired as e:
            print(f"FAIL: Emacs did not end within {TIMEOUT} s; it wrote: {e.stderr or ''}{e.stdout or ''}",
                  file=sys.stderr)
            return 1
        sys.stdout.write(run.stdout)
        sys.stderr.write(run.stderr)
        if run.returncode != 0:
            print(f"FAIL: Emacs ended with status {run.returncode}", file=sys.stderr)
            return 1
        return 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
