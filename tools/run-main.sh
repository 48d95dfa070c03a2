#!/usr/bin/env bash
# Sets up the machine, builds the main job and runs it (headless). Extra arguments
# go to the program, e.g. tools/run-main.sh --frames 600 --seed 7
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target brimrock
# The checkout's content, unless the caller names a folder of its own.
content=(--content-dir "$PWD/content")
for arg in "$@"; do
  case "$arg" in --content-dir|--content-dir=*) content=() ;; esac
done
exec build/release/app/brimrock/brimrock "${content[@]}" "$@"
