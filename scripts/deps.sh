#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those that are missing.
set -euo pipefail
packages=(cmake g++ clang libclang-rt-14-dev make pkg-config libsdl2-dev libfreetype-dev fonts-terminus-otb
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev xvfb libx11-dev libxtst-dev xdotool x11-utils x11-xkb-utils
          libpng-dev lintian desktop-file-utils appstream man-db groff-base file dpkg-dev)
packages+=(libutf8proc-dev)  # Unicode normalisation of document sources
packages+=(nlohmann-json3-dev)  # the language server's JSON-RPC
# The document type in an installed prefix: its MIME database, the launcher cache and xdg-mime's lookups.
packages+=(shared-mime-info xdg-utils libfile-mimeinfo-perl)
packages+=(libncurses-dev tmux)  # the reader in a terminal: terminfo, and tmux for its tests
packages+=(libvterm-dev)  # a terminal emulator in the tests, which reads back what the reader wrote
# The editor configurations for document sources, tested on the language server: Neovim headless, Emacs
# with eglot in batch mode (any Emacs of Debian's will do; emacs-nox where there is none).
packages+=(neovim elpa-eglot)
command -v emacs >/dev/null || packages+=(emacs-nox)
# The language server's benchmark runs VS Code's Markdown server beside it (bench/npm). A Node.js that
# brings its own npm (as NodeSource's does) is kept; Debian's has npm apart.
packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
# The HTML export's checks: tidy for HTML5, headless Chromium driven by Selenium, PIL for its screenshots.
packages+=(tidy chromium chromium-driver python3-selenium python3-pil)
# `deps.sh web`: what the browser build (scripts/web.sh) and its test in Chromium need instead.
[ "${1:-}" = web ] && packages=(emscripten chromium chromium-driver python3-selenium)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
