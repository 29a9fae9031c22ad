#!/usr/bin/env bash
# Configures and builds into build/ (optimised, with debug information and assertions kept on:
# cmake/Assertions.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
