#!/usr/bin/env bash
# Two builds of the same sources, from copies at different paths, give the
# same bytes: both installers and the sample plug-in.
# reproducible_build_test.sh <sources> <work folder>
set -euo pipefail
root=$1 work=$2 dumper=unused
source "$root/tests/release/build_lib.sh"
rm -rf "$work"
clones=("$work/first/src" "$work/a-second-clone-elsewhere/kelvara-setup")
for clone in "${clones[@]}"; do
  mkdir -p "$clone"
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$clone"
  for arch in i686 x86_64; do
    build_setup $arch "$clone" "$clone/build/$arch"
  done
done
for arch in i686 x86_64; do
  for file in KelvaraSetup.exe payload/Kelvmark.plgn; do
    first="${clones[0]}/build/$arch/$file" second="${clones[1]}/build/$arch/$file"
    cmp "$first" "$second" || fail "$arch/$file differs between the two builds"
    echo "$arch/$file: the same in both builds, sha256 $(sha256sum <"$first" | cut -d' ' -f1)"
  done
done
rm -rf "$work"
