#!/usr/bin/env bash
# One command: install what is missing, build, and start the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target vantelo
exec "${BUILD_DIR:-build}/vantelo" "$@"
