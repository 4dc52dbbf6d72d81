#!/usr/bin/env bash
# Screenshots of every page of the installer's wizard for the README, taken by
# the wizard test while it drives a real installation. The test runs on an X
# display of its own, so that no other window covers the wizard.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/installer}"
shots="$(mktemp -d)"
display=":$((200 + $$ % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$shots"' EXIT
sleep 1
DISPLAY="$display" KRONEX_SHOT_DIR="Z:${shots//\//\\}" scripts/wine-run.sh build/win64/WizardTest.exe \
  --gtest_filter='WizardTest.InstallsIntoAnElementsHost*:WizardTest.FailedInstallations*' >/dev/null
mkdir -p "$out"
for bmp in "$shots"/*.bmp; do
  convert "$bmp" -strip "$out/$(basename "${bmp%.bmp}").png"
done
ls "$out"
