#!/usr/bin/env bash
# Runs a test program in a Wine session of its own at a screen resolution of
# <pixels per inch>, then gives the run its session at the default resolution
# back. A program that declares per-monitor awareness, as the setup does,
# takes the resolution of its monitor, which a session keeps from its start.
# at_resolution.sh <pixels per inch> <desktop keeper> <program> [arguments...]
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

ppi=$1 keeper=$2
shift 2
restart_wine_session "$keeper" "$ppi"
"$root/scripts/wine-run" "$@"
status=$?
restart_wine_session "$keeper"
exit $status
