#!/usr/bin/env bash
# Runs the real 32-bit deliverables once, under CPU emulation: HostCheck built
# for 32 bits loads build/win32/fl-Kronex.prm under 32-bit Wine (its selectors,
# and the position page of its settings dialog, where x87 arithmetic once showed
# typed pixels one lower), and SetupCheck
# built for 32 bits drives build/win32/KronexSetup.exe through every page into
# a fake host; the same programs built for 64 bits run under 64-bit Wine, and
# each pair of outputs must agree line by line. Not part of `make test`: the kernel here cannot execute 32-bit x86 code,
# so every 32-bit Wine process runs in qemu's user-mode i386 emulator and costs
# about a minute of CPU (the first run also creates the 32-bit prefix).
#
# Installs what is missing, as root, once: the i386 package architecture,
# wine32:i386 and qemu-user-static, and registers qemu-i386-static for 32-bit
# ELF files with binfmt_misc (the registration lasts until the next reboot).
# The 32-bit Wine prefix is /work/main/.wine32 (WINEARCH=win32).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
# Other build folders (absolute paths) may be named for a try-out.
WIN32_DIR="${KRONEX_WIN32_DIR:-$root/build/win32}"
WIN64_DIR="${KRONEX_WIN64_DIR:-$root/build/win64}"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
# The dialogs need a display: the caller's, else the one wine-run.sh starts.
display="${DISPLAY:-:99}"

step() { echo "check-win32-emulated: $*"; }

# qemu's own magic and mask for i386 executables and shared objects; "F" opens
# the emulator now, so the registration works in any mount namespace.
binfmt_dir=/proc/sys/fs/binfmt_misc
binfmt_rule=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F'

install_emulation() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    step "adding the i386 package architecture"
    $SUDO dpkg --add-architecture i386
  fi
  local missing=()
  for p in wine32:i386 qemu-user-static; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    step "installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  if [ ! -e "$binfmt_dir/register" ]; then
    step "mounting binfmt_misc"
    $SUDO mount -t binfmt_misc binfmt_misc "$binfmt_dir"
  fi
  if [ ! -e "$binfmt_dir/qemu-i386" ]; then
    step "registering qemu-i386-static for 32-bit ELF files"
    echo "$binfmt_rule" | $SUDO tee "$binfmt_dir/register" >/dev/null
  elif ! grep -qx enabled "$binfmt_dir/qemu-i386"; then
    step "enabling the qemu-i386 registration"
    echo 1 | $SUDO tee "$binfmt_dir/qemu-i386" >/dev/null
  fi
  if ! /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
    step "a 32-bit program still does not run:"
    /usr/lib/wine/wineserver32 --version || true
    exit 1
  fi
}

# Environment of the 32-bit Wine processes: as scripts/wine-env.sh, another prefix.
wine32_env() {
  export WINEPREFIX="$root/.wine32"
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset LANG LANGUAGE LC_ALL LC_CTYPE LC_TIME LC_MESSAGES TZ DISPLAY
}

# Processes of the 32-bit prefix, found by their environment.
wine32_processes() {
  grep -lsxz "WINEPREFIX=$root/.wine32" /proc/[0-9]*/environ | cut -d/ -f3 || true
}

# Ends the 32-bit prefix's server and its service processes. A service still in
# its emulated start-up connects only later (and would start a new server), so
# this repeats until none is left.
stop_wine32() {
  for _ in $(seq 60); do
    ( wine32_env; wineserver -k 2>/dev/null || true )
    [ -z "$(wine32_processes)" ] && return
    sleep 5
  done
  step "left running: $(wine32_processes | tr '\n' ' ')"
}

# The marker is written only once the prefix is complete, so an interrupted
# set-up starts over; a crash prints its backtrace instead of opening a dialog.
make_wine32_prefix() {
  [ -f "$root/.wine32/.kronex-ready" ] && return
  step "creating the 32-bit Wine prefix in $root/.wine32 (emulated: several minutes, once)"
  ( wine32_env
    rm -rf "$WINEPREFIX"
    # The first process may fail once the prefix is made; wineboot carries on.
    timeout 3600 /usr/lib/wine/wine wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.kronex-ready" )
  stop_wine32
}

configure() {
  local dir="$1" toolchain="$2"
  [ -f "$dir/CMakeCache.txt" ] ||
    cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DKRONEX_PEER_BUILD_DIR="$([ "$dir" = "$WIN32_DIR" ] && echo "$WIN64_DIR" || echo "$WIN32_DIR")" >/dev/null
}

seconds_since() { echo $(( $(date +%s) - $1 )); }

install_emulation
bash scripts/setup.sh
make_wine32_prefix
step "building HostCheck, SetupCheck, fl-Kronex.prm and KronexSetup.exe for 32 and 64 bits"
configure "$WIN32_DIR" toolchain-i686.cmake
configure "$WIN64_DIR" toolchain-x86_64.cmake
# Each installer carries the plug-ins of both trees: the 32-bit ones first.
cmake --build "$WIN32_DIR" -j2 --target fl-Kronex fl-Kronex-ru kronex-lng-409 kronex-lng-419 >/dev/null
cmake --build "$WIN64_DIR" -j2 --target HostCheck SetupCheck >/dev/null
cmake --build "$WIN32_DIR" -j2 --target HostCheck SetupCheck >/dev/null
bash scripts/make-sample-dv.sh "$WIN64_DIR/samples"
sample="Z:${WIN64_DIR//\//\\}\\samples\\pal.avi"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
status=0

winpath() { echo "Z:${1//\//\\}"; }

# compare NAME: the outputs $out/NAME-32.txt and $out/NAME-64.txt must agree.
compare() {
  local name="$1"
  echo "---- $name, 32-bit output ----"
  cat "$out/$name-32.txt"
  for bits in 32 64; do
    if [ -s "$out/$name-$bits.err" ]; then echo "---- $name, $bits-bit messages ----"; cat "$out/$name-$bits.err"; fi
  done
  echo "---- $name, 32-bit versus 64-bit ----"
  if diff "$out/$name-32.txt" "$out/$name-64.txt"; then
    echo "the outputs agree"
  else
    echo "the outputs differ (< 32-bit, > 64-bit)"
    status=1
  fi
}

step "64-bit HostCheck and SetupCheck under 64-bit Wine"
start=$(date +%s)
scripts/wine-run.sh "$WIN64_DIR/HostCheck.exe" "$sample" --dialog >"$out/HostCheck-64.txt" 2>"$out/HostCheck-64.err" || status=1
mkdir -p "$out/host64" "$out/host32"
scripts/wine-run.sh "$WIN64_DIR/SetupCheck.exe" "$(winpath "$WIN64_DIR/KronexSetup.exe")" \
  "$(winpath "$WIN64_DIR/installer/generated/payload-sources.txt")" "$(winpath "$out/host64")" \
  >"$out/SetupCheck-64.txt" 2>"$out/SetupCheck-64.err" || status=1
step "  done in $(seconds_since "$start") s"

step "32-bit HostCheck under 32-bit Wine, emulated"
start=$(date +%s)
( wine32_env
  export DISPLAY="$display"
  exec timeout 3600 /usr/lib/wine/wine "$WIN32_DIR/HostCheck.exe" "$sample" --dialog ) \
  >"$out/HostCheck-32.txt" 2>"$out/HostCheck-32.err" || status=1
step "  done in $(seconds_since "$start") s"

step "32-bit SetupCheck driving the 32-bit KronexSetup under 32-bit Wine, emulated"
start=$(date +%s)
( wine32_env
  export DISPLAY="$display"
  exec timeout 3600 /usr/lib/wine/wine "$WIN32_DIR/SetupCheck.exe" "$(winpath "$WIN32_DIR/KronexSetup.exe")" \
    "$(winpath "$WIN32_DIR/installer/generated/payload-sources.txt")" "$(winpath "$out/host32")" 60 ) \
  >"$out/SetupCheck-32.txt" 2>"$out/SetupCheck-32.err" || status=1
step "  done in $(seconds_since "$start") s"
stop_wine32

compare HostCheck
compare SetupCheck
exit "$status"
