#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine with the project's prefix, locale and
# a headless X display (for tests that open windows).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

display_number=99
if [ -z "${DISPLAY:-}" ]; then
  if [ ! -e "/tmp/.X11-unix/X$display_number" ]; then
    (Xvfb ":$display_number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &)
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done
  fi
  export DISPLAY=":$display_number"
fi
# A wine server that outlives each program saves seconds per test program; a
# second one started while one runs exits at once.
(setsid wineserver -p60 </dev/null >/dev/null 2>&1 &)
exec wine64 "$@"
