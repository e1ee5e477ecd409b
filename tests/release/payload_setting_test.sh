#!/usr/bin/env bash
# The payload setting: a maker's file of any size is carried byte for byte as
# FILE1 by both installers, a changed file is carried after the next build,
# and a missing or empty file stops the configure step with its name.
# payload_setting_test.sh <sources> <work folder> <resource_bytes.exe>
set -euo pipefail
root=$1 work=$2 dumper=$3
source "$root/tests/release/build_lib.sh"
rm -rf "$work"
mkdir -p "$work/payloads"
cd "$work/payloads"
printf 'K' >tiny.plgn
head -c 521728 /dev/urandom >release-size.plgn
head -c $((48 * 1024 * 1024)) /dev/urandom >large.plgn
: >empty.plgn

# Builds with the payload `file` (given relative to the payloads folder, as a
# maker would) and checks FILE1 of the installer against the file's bytes.
check_carried() {
  local arch=$1 file=$2
  build_setup "$arch" "$root" "$work/$arch" -DKELVARA_PAYLOAD="$file"
  dump_file1 "$work/$arch/KelvaraSetup.exe" "$work/file1"
  cmp "$work/file1" "$file" || fail "$arch: FILE1 is not $file"
  echo "$arch: FILE1 is $file, $(stat -c %s "$file") bytes"
}

for arch in i686 x86_64; do
  check_carried $arch tiny.plgn
  # The same file changed: the next build carries the new bytes.
  printf 'Kelvara' >tiny.plgn
  check_carried $arch tiny.plgn
  check_carried $arch release-size.plgn
  check_carried $arch large.plgn
done

# A missing or empty file stops the configure step, naming the file.
for file in missing.plgn empty.plgn; do
  if output=$(cmake -S "$root" --preset release -B "$work/refused" -DKELVARA_PAYLOAD="$file" 2>&1); then
    fail "the configure step accepted $file"
  fi
  # CMake wraps its messages: read them as one line.
  message=$(tr -s ' \n' ' ' <<<"$output" | sed -n 's/.*\(KELVARA_PAYLOAD: .*\) -- Configuring incomplete.*/\1/p')
  grep -q "$work/payloads/$file" <<<"$message" || fail "no message naming $file: $output"
  echo "refused: $message"
  rm -rf "$work/refused"
done
rm -rf "$work"
