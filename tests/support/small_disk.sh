#!/usr/bin/env bash
# Mounts (or unmounts) a 300 KiB tmpfs, a disk that fills up during a copy.
# small_disk.sh mount|unmount <folder>. Needs root; without it the folder
# stays an ordinary one and the test that needs it says so.
set -u
folder=$2
case $1 in
  mount)
    mkdir -p "$folder"
    mountpoint -q "$folder" || mount -t tmpfs -o size=300k kelvara-small-disk "$folder" ||
      echo "could not mount a small disk at $folder"
    ;;
  unmount)
    mountpoint -q "$folder" && umount "$folder"
    ;;
esac
exit 0
