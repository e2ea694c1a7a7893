#!/usr/bin/env bash
# One command: install what is missing, build, and start the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x "${BUILD_DIR:-build}/vantelo" ]; then
  echo "run.sh: first build of the editor (about 210 steps, half an hour or more on two cores)." >&2
  echo "run.sh: the precompiled headers come first; little is printed for several minutes." >&2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the editor needs one;" >&2
  echo "run.sh: use a desktop session, ssh -X, or xvfb-run scripts/run.sh." >&2
fi
bash scripts/build.sh --target vantelo
exec "${BUILD_DIR:-build}/vantelo" "$@"
