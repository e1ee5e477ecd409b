#!/usr/bin/env bash
# Host folders with links planted by someone who may write there, and the
# files outside that the links point at: planted_links.sh setup|cleanup <folder>.
#   outside/victim.plgn                  a file outside every host folder
#   link-at-temporary/Kelvmark.plg~      -> outside/victim.plgn
#   dangling-link-at-target/Kelvmark.plgn -> outside/made-through-link.plgn (absent)
#   directory-at-target/Kelvmark.plgn/   a directory of the plug-in's name
#   links-at-both-temporaries/Kelvmark.plg~ -> outside-both/first.plgn
#   links-at-both-temporaries/Kelvmark.plg_ -> outside-both/second.plgn
#   swap-during-copy/                    an empty host folder, where a watcher
#     started here turns Kelvmark.plg~ into a link to outside-swap/victim.plgn
#     once the test makes swap-request (a Windows program cannot make a link
#     under Wine, nor move one without moving what it points at); it then makes
#     swap-done, and gives up after ten minutes.
#   link-at-host -> linked-host-target/  a host folder that is a link to another folder
#   host-through-link -> through-link-target/  the same, for the copy alone
#   folder-swap-at-start/host/, folder-swap-midway/host/  host folders that a
#     watcher started here for each renames to host-moved beside it and
#     replaces by a link to outside-folder-swap/ (which holds another
#     Kelvmark.plgn) once the test makes request there; it then makes done.
#   missing-at-next/  no host folder in it until a watcher puts host there, a
#     link to outside-folder-swap/, once the test makes request there.
#   held-at-next/host/  a host folder that a watcher renames to host-moved and
#     replaces by a link to outside-folder-swap/ once the test makes request.
set -u
folder=$2
# shellcheck disable=SC2046
[ -f "$folder/watcher.pid" ] && kill $(cat "$folder/watcher.pid") 2>/dev/null
rm -rf "$folder"
[ "$1" = setup ] || exit 0
mkdir -p "$folder/outside" "$folder/link-at-temporary" "$folder/dangling-link-at-target" \
  "$folder/directory-at-target/Kelvmark.plgn" "$folder/outside-both" "$folder/links-at-both-temporaries" \
  "$folder/outside-swap" "$folder/swap-during-copy"
printf 'a file outside the host folder, to be kept' >"$folder/outside/victim.plgn"
ln -s "$folder/outside/victim.plgn" "$folder/link-at-temporary/Kelvmark.plg~"
ln -s "$folder/outside/made-through-link.plgn" "$folder/dangling-link-at-target/Kelvmark.plgn"
printf 'the first file outside, to be kept' >"$folder/outside-both/first.plgn"
printf 'the second file outside, to be kept' >"$folder/outside-both/second.plgn"
ln -s "$folder/outside-both/first.plgn" "$folder/links-at-both-temporaries/Kelvmark.plg~"
ln -s "$folder/outside-both/second.plgn" "$folder/links-at-both-temporaries/Kelvmark.plg_"
printf 'a file outside the host folder, to be kept through a swap' >"$folder/outside-swap/victim.plgn"
# Waits in the background, ten minutes at most, for the test to make the file
# $1, then runs $2 and makes the file $3.
watch_for() {
  (
    for _ in $(seq 6000); do
      if [ -e "$1" ]; then
        eval "$2"
        touch "$3"
        exit 0
      fi
      sleep 0.1
    done
  ) </dev/null >/dev/null 2>&1 &
  echo $! >>"$folder/watcher.pid"
}
watch_for "$folder/swap-request" \
  'ln -sfn "$folder/outside-swap/victim.plgn" "$folder/swap-during-copy/Kelvmark.plg~"' "$folder/swap-done"

mkdir -p "$folder/linked-host-target" "$folder/through-link-target" "$folder/outside-folder-swap"
ln -s "$folder/linked-host-target" "$folder/link-at-host"
ln -s "$folder/through-link-target" "$folder/host-through-link"
printf 'the plug-in of another host, to be kept through a swap of the folder' \
  >"$folder/outside-folder-swap/Kelvmark.plgn"
for swap in "$folder/folder-swap-at-start" "$folder/folder-swap-midway"; do
  mkdir -p "$swap/host"
  watch_for "$swap/request" \
    "mv '$swap/host' '$swap/host-moved' && ln -s '$folder/outside-folder-swap' '$swap/host'" "$swap/done"
done
mkdir -p "$folder/missing-at-next" "$folder/held-at-next/host"
watch_for "$folder/missing-at-next/request" \
  "ln -s '$folder/outside-folder-swap' '$folder/missing-at-next/host'" "$folder/missing-at-next/done"
watch_for "$folder/held-at-next/request" \
  "mv '$folder/held-at-next/host' '$folder/held-at-next/host-moved' && ln -s '$folder/outside-folder-swap' '$folder/held-at-next/host'" \
  "$folder/held-at-next/done"
exit 0
