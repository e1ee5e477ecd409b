#!/usr/bin/env bash
# Makes (or removes) the locales whose code pages the code page tests run
# under, in a folder of their own (LOCPATH), changing nothing of the machine's:
# Japanese (932) and Russian (1251); 1252 comes with C.UTF-8.
# locales.sh make|remove <folder>
set -eu
folder=$2
case $1 in
  make)
    mkdir -p "$folder"
    for locale in ja_JP ru_RU; do
      [ -d "$folder/$locale.UTF-8" ] || localedef -i "$locale" -f UTF-8 "$folder/$locale.UTF-8"
    done
    ;;
  remove)
    rm -rf "$folder"
    ;;
esac
