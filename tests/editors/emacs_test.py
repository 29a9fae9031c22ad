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
import sys
import tempfile

from nvim_test import HERE, SKIP, isolated_env, run_editor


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
        return 0 if run_editor("Emacs", command, isolated_env(work, args.tool), work) else 1
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
