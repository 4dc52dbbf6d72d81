# Environment for every Wine process of the project; sourced by the scripts,
# which sit beside it in the checkout's scripts/ and in an installed tool's
# lib/kronex/.
KRONEX_SCRIPTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
KRONEX_ROOT="$(dirname "$KRONEX_SCRIPTS")"
# A test that must not share the registry with the others names a prefix of its
# own (a copy of this one) in KRONEX_WINEPREFIX, as the installed tool names the
# user's own.
export WINEPREFIX="${KRONEX_WINEPREFIX:-$KRONEX_ROOT/.wine}"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# No locale but the character type: Wine then formats dates and times as English
# (United States) with code page 1252, and passes file names outside ASCII
# through as UTF-8 on the Linux side.
unset LANG LANGUAGE LC_ALL LC_TIME LC_MESSAGES
export LC_CTYPE=C.UTF-8
export PATH="/usr/lib/wine:$PATH"
# Wine asks Xlib for the font smoothing on every GDI+ fill, and while Xlib has
# found no resource file it looks for ~/.Xdefaults and its host's twin again each
# time (16 failed opens a frame); with one found, even one without resources, it
# reads it once per display. A resource file of the user's own serves as well.
export XENVIRONMENT="${XENVIRONMENT:-$KRONEX_SCRIPTS/x-resources}"
# msvcrt misreads Linux zone names, so a test that wants a zone asks for it with
# KRONEX_TZ: Wine takes it from TZ, and the program clears TZ inside itself.
if [ -n "${KRONEX_TZ:-}" ]; then export TZ="$KRONEX_TZ"; else unset TZ; fi
# A test that wants another system locale (the installer's language default)
# asks for it with KRONEX_LOCALE; Wine takes it from LC_ALL.
if [ -n "${KRONEX_LOCALE:-}" ]; then export LC_ALL="$KRONEX_LOCALE"; fi
