#!/usr/bin/env bash
# Sets up the machine, builds the main job and runs it (headless). Extra arguments
# go to the program, e.g. tools/run-main.sh --frames 600 --seed 7
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target brimrock
exec build/release/app/brimrock/brimrock --content-dir "$PWD/content" "$@"
