#!/usr/bin/env bash
# Installs what the build and the test bench need from Debian's packages and
# creates the project-local Wine prefix. Does nothing that is already done.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  make cmake python3 python3-pefile locales
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64 libz-mingw-w64-dev googletest
  dpkg-dev
  wine wine64 xvfb xauth fonts-liberation
  ffmpeg mediainfo imagemagick fp-utils chromium
  clang libclang-rt-14-dev
)
# One query for all of them: each query reads dpkg's whole database.
installed=$'\n'"$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)"$'\n'
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *$'\n'"$p install ok installed"$'\n'* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# minizip (zlib's contrib/minizip) has no Windows package: its source comes
# from Debian's zlib source package, fetched through an apt configuration of
# our own under build/ so that the machine's apt sources stay as they are. The
# download waits on the network while the Wine prefix below keeps the
# processor busy, so the two go side by side.
zlib_dir=build/zlib-source
fetch_zlib() {
  echo "setup: fetching Debian's zlib source into $zlib_dir"
  rm -rf "$zlib_dir"
  mkdir -p "$zlib_dir/apt/lists/partial" "$zlib_dir/apt/cache/archives/partial"
  apt_root="$(pwd)/$zlib_dir/apt"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$apt_root/sources.list"
  apt_opts=(-q -o "Dir::Etc::sourcelist=$apt_root/sources.list" -o Dir::Etc::sourceparts=-
            -o "Dir::State::Lists=$apt_root/lists" -o "Dir::Cache=$apt_root/cache"
            -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update >/dev/null
  (cd "$zlib_dir" && apt-get "${apt_opts[@]}" source zlib >/dev/null 2>&1)
  compgen -G "$zlib_dir/zlib-*/contrib/minizip/unzip.c" >/dev/null || { echo "setup: zlib source missing" >&2; exit 1; }
}
zlib_job=""
if ! compgen -G "$zlib_dir/zlib-*/contrib/minizip/unzip.c" >/dev/null; then
  fetch_zlib &
  zlib_job=$!
fi

bash scripts/wine-prefix.sh setup
# A failed download ends the set-up here.
if [ -n "$zlib_job" ]; then wait "$zlib_job"; fi
