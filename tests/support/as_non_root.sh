#!/usr/bin/env bash
# Runs a test program under wine64 as a user who is not root (nobody), in a
# Wine prefix of that user's own, made on the first run: Wine as root may
# write a file without write permission (a read-only file), as root may;
# another user's Wine is refused, as Windows refuses the write.
# as_non_root.sh <prefix folder> <test program> [arguments]
set -u
source "$(dirname "$0")/../../scripts/lib.sh"
folder=$1
shift
user=65534
wine=$(wine64_loader)
as_user() {
  setpriv --reuid=$user --regid=$user --clear-groups \
    env HOME="$folder/home" WINEPREFIX="$folder/prefix" WINEDEBUG=-all "$@"
}
mkdir -p "$folder/home"
chown -R $user:$user "$folder"
if ! as_user test -r "$1"; then
  echo "$1 cannot be read by user $user: its folders must let others in" >&2
  exit 1
fi
[ -f "$folder/prefix/system.reg" ] || as_user "$wine" wineboot -i >/dev/null 2>&1
as_user "$wine" "$@" 2> >(grep -vE '^(wine: |[0-9a-f]{4}:(fixme|err|warn):)' >&2)
status=$?
as_user "$(dirname "$wine")/wineserver" -k 2>/dev/null
exit $status
