#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the headless and end-to-end suites, the install,
# package and browser tests, then the same headless suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a bounded time (FUZZ_SECONDS, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/web.sh  # the reader for a browser in build-web/; registers its Chromium test with ctest
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/hardening.sh
