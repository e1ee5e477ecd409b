#!/usr/bin/env bash
# Host folders with links planted by someone who may write there, and the
# files outside that the links point at: planted_links.sh setup|cleanup <folder>.
#   outside/victim.plgn                  a file outside every host folder
#   link-at-temporary/Kelvmark.plg~      -> outside/victim.plgn
#   dangling-link-at-target/Kelvmark.plgn -> outside/made-through-link.plgn (absent)
#   directory-at-target/Kelvmark.plgn/   a directory of the plug-in's name
set -u
folder=$2
rm -rf "$folder"
[ "$1" = setup ] || exit 0
mkdir -p "$folder/outside" "$folder/link-at-temporary" "$folder/dangling-link-at-target" \
  "$folder/directory-at-target/Kelvmark.plgn"
printf 'a file outside the host folder, to be kept' >"$folder/outside/victim.plgn"
ln -s "$folder/outside/victim.plgn" "$folder/link-at-temporary/Kelvmark.plg~"
ln -s "$folder/outside/made-through-link.plgn" "$folder/dangling-link-at-target/Kelvmark.plgn"
exit 0
