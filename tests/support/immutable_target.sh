#!/usr/bin/env bash
# A host folder whose plug-in file even root may not write (chattr +i):
# immutable_target.sh setup|cleanup <folder>.
set -u
folder=$2
case $1 in
  setup)
    mkdir -p "$folder"
    [ -e "$folder/Kelvmark.plgn" ] && chattr -i "$folder/Kelvmark.plgn" 2>/dev/null
    printf 'an earlier plug-in, to be kept' > "$folder/Kelvmark.plgn"
    chattr +i "$folder/Kelvmark.plgn" || echo "chattr +i is not supported here"
    ;;
  cleanup)
    chattr -i "$folder/Kelvmark.plgn" 2>/dev/null
    rm -rf "$folder"
    ;;
esac
exit 0
