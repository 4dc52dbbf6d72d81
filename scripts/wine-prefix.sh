#!/usr/bin/env bash
# Makes the Wine prefix that WINEPREFIX names (with the environment of
# wine-env.sh) where it is missing or incomplete, and gives a prefix made before
# a registry value below was added that value. Does nothing that is already done,
# so that every run of the stamping tool can call it.
#   wine-prefix.sh NAME    (NAME starts the lines it prints: "setup", "kronex-stamp")
set -euo pipefail
name="${1:?usage: wine-prefix.sh NAME}"
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
if ! command -v wine64 >/dev/null; then
  echo "$name: Wine is not installed (no wine64 on the PATH); it runs the Windows programs: apt-get install wine wine64" >&2
  exit 1
fi

# Two first runs side by side make the prefix once, one after the other.
exec 9>"/tmp/.kronex-wine-prefix-$(id -u).lock"
flock 9

# The marker is written only once the prefix is complete, so an interrupted
# set-up starts over; a folder that another set-up began is the only one that
# is removed, never a prefix that someone else made. A program that crashes
# prints its backtrace and ends instead of waiting for someone to close the
# crash dialog.
if [ ! -f "$WINEPREFIX/.kronex-ready" ]; then
  if [ -n "$(ls -A "$WINEPREFIX" 2>/dev/null)" ] && [ ! -f "$WINEPREFIX/.kronex-begun" ]; then
    echo "$name: $WINEPREFIX is not a Wine prefix that Kronex made; remove it, or name another in KRONEX_WINEPREFIX" >&2
    exit 1
  fi
  echo "$name: creating the Wine prefix in $WINEPREFIX (once; from seconds to a few minutes)" >&2
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  touch "$WINEPREFIX/.kronex-begun"
  wine64 wineboot --init >/dev/null 2>&1 || true
  wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.kronex-ready"
fi
# A registry value that prefixes made before it was added get once, the marker
# file recording that it is there; the server writes the registry out as it
# ends, so the markers are made once it has ended.
#   add_to_prefix_once MARKER KEY NAME TYPE DATA
added_markers=()
add_to_prefix_once() {
  local marker="$WINEPREFIX/.kronex-$1"
  [ -f "$marker" ] && return 0
  wine64 reg add "$2" /v "$3" /t "$4" /d "$5" /f >/dev/null 2>&1
  added_markers+=("$marker")
}
# Without a window manager on the virtual display, Wine waits two seconds for
# every managed window it hides (each dialog that closes). Unmanaged windows
# close at once.
add_to_prefix_once unmanaged 'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N
# Wine's HID bus driver polls SDL for game controllers, about 3 % of a core for
# as long as the Wine server runs; nothing here uses a controller.
add_to_prefix_once no-sdl 'HKLM\System\CurrentControlSet\Services\winebus' 'Enable SDL' REG_DWORD 0
if [ ${#added_markers[@]} -gt 0 ]; then
  wineserver -w
  touch "${added_markers[@]}"
fi
