#!/usr/bin/env bash
# The setup stands on the C++ runtime's public interface alone, whatever the
# compiler's version: no source of the installer names a private member of the
# runtime (its `_M_` members, its `__throw_` failure reports), and in the links
# this compiler made, the one runtime hook the setup replaces (the verbose
# terminate handler, whose demangler would add some 50 KB) is the setup's own,
# and none of the runtime's string, failure-report or demangler objects is in.
# runtime_members_test.sh <sources> <build folder>...
set -euo pipefail
root=$1
shift
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

installer=("$root/framework" "$root/wizard" "$root/payload" "$root/launch" "$root/resources")
if grep -rnE '\b_M_[A-Za-z]|\b__throw_[a-z]|_GLIBCXX' "${installer[@]}" --include='*.cpp' --include='*.h'; then
  fail "the lines above name the runtime's private members"
fi
echo "No source of the installer names a private member of the runtime."

runtime_objects=(string-inst.o cow-string-inst.o sso_string.o functexcept.o stdexcept.o cow-stdexcept.o
                 vterminate.o cp-demangle.o snprintf_lite.o)
for build in "$@"; do
  map="$build/KelvaraSetup.map"
  [ -s "$map" ] || fail "there is no linker map $map"
  # With one section per function, the handler's section is followed by the
  # file it came from.
  origin=$(awk '/^ \.text\$_ZN9__gnu_cxx27__verbose_terminate_handlerEv/ { getline; print $NF; exit }' "$map")
  [[ "$origin" == */launch/fatal_exit.cpp.obj ]] ||
    fail "$map: the terminate handler comes from '${origin:-nowhere}', not the setup's launch/fatal_exit.cpp"
  for object in "${runtime_objects[@]}"; do
    if grep -qF "libstdc++.a($object)" "$map"; then fail "$map: the runtime's $object is linked"; fi
  done
  echo "$map: the terminate handler is the setup's; none of ${runtime_objects[*]} is linked."
done
