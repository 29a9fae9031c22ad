#!/usr/bin/env bash
# Builds the reader for a browser into build-web/: a static folder (index.html, folianta.js,
# folianta.wasm and the demo document as text.dta) that any static web server serves. The native
# build (build/) renders the screen font and converts the demo; emscripten compiles the rest in
# build-emscripten/. The native build is configured to register the browser test on build-web/
# (ctest -R web_reader, which needs tests/web's folianta_replay built in build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/deps.sh web
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIANTA_WEB_SITE="$PWD/build-web" >/dev/null
cmake --build build -j"$(nproc)" --target terminal_glyphs demo_document folianta_replay
# Debian's emscripten runs its JS tools on the machine's node and needs Debian's node modules beside it.
export NODE_PATH=/usr/share/nodejs
export PATH=/usr/bin:$PATH
emcmake cmake -S web -B build-emscripten -DCMAKE_BUILD_TYPE=Release -DFOLIANTA_GLYPHS_DIR="$PWD/build/generated" >/dev/null
cmake --build build-emscripten -j"$(nproc)" --target folianta
rm -rf build-web
mkdir -p build-web
cp web/index.html build-emscripten/folianta.js build-emscripten/folianta.wasm build-web/
cp build/demo/text.dta build-web/text.dta
echo "build-web/: $(du -cb build-web/folianta.js build-web/folianta.wasm | tail -1 | cut -f1) bytes of JS and WASM"
