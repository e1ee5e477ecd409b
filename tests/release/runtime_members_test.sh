#!/usr/bin/env bash
# The setup stands on the C++ runtime's public interface alone, whatever the
# compiler's version, and carries no exception machinery: no source of the
# installer names a private member of the runtime (its `_M_` members, its
# `__throw_` failure reports); in the links this compiler made, the allocation
# functions are the setup's own (launch/allocation.cpp), and neither an object
# of the unwinder (libgcc_eh, or libgcc's own unwinders), nor the runtime's
# personality routine, throw, catch, terminate or exception objects, nor its
# string, failure-report or demangler objects is in.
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

# The runtime's objects of exception support (eh_*: personality, throw,
# catch, allocation of exceptions, terminate, type information of
# exceptions), the allocation functions that throw (new_op), the terminate
# handler, and those of its strings, failure reports and demangler.
runtime_objects='eh_[a-z_]*|new_op|new_opv|vterminate|pure|string-inst|cow-string-inst|sso_string|functexcept|stdexcept|cow-stdexcept|cp-demangle|snprintf_lite|tinfo|tinfo2'
for build in "$@"; do
  map="$build/KelvaraSetup.map"
  [ -s "$map" ] || fail "there is no linker map $map"
  if grep -oE 'libgcc_eh\.a\([^)]*\)|libgcc\.a\(unwind[^)]*\)' "$map" | sort -u | grep .; then
    fail "$map: the unwinder objects above are linked"
  fi
  if grep -oE "libstdc\+\+\.a\(($runtime_objects)\.o\)|libsupc\+\+\.a\([^)]*\)" "$map" | sort -u | grep .; then
    fail "$map: the runtime objects above are linked"
  fi
  if grep -qE '__gxx_personality|__gcc_personality|_Unwind_(Resume|RaiseException|Find)' "$map"; then
    fail "$map: a personality routine or the unwinder's entry is linked"
  fi
  # With one section per function, the allocation function's section is
  # followed by the file it came from, on its line or the next.
  origin=$(awk '/^ \.text\$_Znw[jmy]( |$)/ { if (NF == 1) getline; print $NF; exit }' "$map")
  [[ "$origin" == */launch/allocation.cpp.obj ]] ||
    fail "$map: operator new comes from '${origin:-nowhere}', not the setup's launch/allocation.cpp"
  echo "$map: operator new is the setup's; no unwinder, personality routine or exception object of the runtime is linked."
done
