#!/usr/bin/env bash
# A failure cannot be dropped: code of the installer that calls a registry
# operation, or anything else that gives a failure, and leaves the result
# unused does not build with the installer's options; the same code that
# looks at it builds.
# unused_result_test.sh <sources> <compiler> <the installer's options>...
set -euo pipefail
root=$1
compiler=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

compile() {
  "$compiler" -std=c++17 -fsyntax-only -Wall -DWIN32_LEAN_AND_MEAN -DNOMINMAX -I"$root" "$@" "$work/case.cpp" 2>&1
}

for call in 'registry.WriteString("pluginName", "Kelvara V1.5")' 'registry.ReadInteger("VersionHi", value)' \
            'list.Get(0, item)' 'RegisterPlugin()'; do
  cat >"$work/case.cpp" <<CASE
#include "framework/registry.h"
#include "framework/string_list.h"
#include "wizard/registration.h"
void Dropped(fw::TRegistry& registry, const fw::TStringList& list) {
  int value = 0;
  fw::String item;
  $call;
}
fw::Failure Passed(fw::TRegistry& registry, const fw::TStringList& list) {
  int value = 0;
  fw::String item;
  if (fw::Failure failure = $call) return failure;
  return fw::Failure();
}
CASE
  if output=$(compile "$@"); then
    fail "the result of $call was left unused, and the code built"
  fi
  grep -q 'unused-result\|nodiscard\|warn_unused_result' <<<"$output" || fail "$call did not build, but not for the unused result: $output"
  # Without the dropping function the same calls build.
  sed -i '/^void Dropped/,/^}/d' "$work/case.cpp"
  compile "$@" >/dev/null || fail "code that looks at the result of $call does not build: $(compile "$@")"
  echo "An unused result of $call fails the build."
done
