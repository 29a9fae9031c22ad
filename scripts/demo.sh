#!/usr/bin/env bash
# Installs what is missing, builds, and opens the reader on the demo document.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
cd build/demo
exec ../folianta
