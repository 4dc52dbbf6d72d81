# Environment for every Wine process of the project; sourced by the scripts.
KRONEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="$KRONEX_ROOT/.wine"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# English (United States) names in date and time pictures.
export LANG=en_US.UTF-8
unset LC_ALL LC_TIME
export PATH="/usr/lib/wine:$PATH"
# msvcrt misreads Linux zone names, so a test that wants a zone asks for it with
# KRONEX_TZ: Wine takes it from TZ, and the program clears TZ inside itself.
if [ -n "${KRONEX_TZ:-}" ]; then export TZ="$KRONEX_TZ"; else unset TZ; fi
