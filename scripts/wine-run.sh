#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine with the project's prefix, locale and
# a headless X display (for tests that open windows).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

display_number=99
lock="/tmp/.X$display_number-lock"
socket="/tmp/.X11-unix/X$display_number"

start_display() {
  # A lock whose server has gone is left behind by a killed Xvfb.
  if [ -e "$lock" ] && ! kill -0 "$(tr -dc 0-9 < "$lock")" 2>/dev/null; then
    rm -f "$lock" "$socket"
  fi
  if [ ! -e "$socket" ]; then
    (setsid Xvfb ":$display_number" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &)
    for _ in $(seq 50); do [ -e "$socket" ] && break; sleep 0.1; done
  fi
}

# A wine server that outlives each program saves seconds per test program; a
# second one started while one runs exits at once, with status 2. Wine's own
# background processes start with the first program of a new server and would
# keep its output open (ctest waits for that), so a silent program starts them
# first; with the server already running they are there.
start_server() {
  if setsid -w wineserver -p60 </dev/null >/dev/null 2>&1; then
    wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  fi
}

# Test programs start side by side: one at a time checks and starts the display
# and the server, so that none takes another's fresh display for a dead one's or
# runs before the server's background processes are up. The servers and Wine's
# processes do not inherit the lock.
own_display=false
if [ -z "${DISPLAY:-}" ]; then
  own_display=true
  export DISPLAY=":$display_number"
fi
(
  flock 9
  if $own_display; then start_display 9>&-; fi
  start_server 9>&-
) 9>"/tmp/.kronex-wine-run-$(id -u).lock"
exec wine64 "$@"
