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
set -u
folder=$2
[ -f "$folder/watcher.pid" ] && kill "$(cat "$folder/watcher.pid")" 2>/dev/null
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
(
  for _ in $(seq 6000); do
    if [ -e "$folder/swap-request" ]; then
      ln -sfn "$folder/outside-swap/victim.plgn" "$folder/swap-during-copy/Kelvmark.plg~"
      touch "$folder/swap-done"
      exit 0
    fi
    sleep 0.1
  done
) </dev/null >/dev/null 2>&1 &
echo $! >"$folder/watcher.pid"
exit 0
