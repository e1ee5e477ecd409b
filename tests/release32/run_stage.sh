#!/usr/bin/env bash
# Runs the 32-bit release's driver in a 32-bit Wine prefix of its own, on a
# display of its own, with i386 emulation made available for this run only.
# The programs must be built (build_release32_tests of scripts/lib.sh).
# Arguments go to the driver (e.g. --gtest_filter=*Relaunched*).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

enable_i386_emulation
start_virtual_display
wine=$(wine32_loader)
tests="$root/build/i686-tests/tests/release32"
export WINEPREFIX="$release32_prefix" WINEARCH=win32
# No debugger for a program that crashes: the test sees the crash, and nothing waits for it.
export WINEDLLOVERRIDES="winedbg.exe,winemenubuilder.exe=d"
started=$(date +%s)
prepare_wine_prefix "$wine"
start_wine_session "$tests/desktop_keeper.exe" "$wine"
echo "The 32-bit prefix and its session were up after $(($(date +%s) - started)) s"
# Every step of a program takes several times longer under emulation.
export KELVARA_WAIT_SCALE=${KELVARA_WAIT_SCALE:-5}
export KELVARA_SCREENSHOTS="$root/build/i686-tests/screenshots"
status=0
WINEDEBUG=-all "$wine" "$tests/release32_test.exe" "$@" || status=$?
for bmp in "$KELVARA_SCREENSHOTS"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"
done
echo "The 32-bit stage took $(($(date +%s) - started)) s"
exit $status
