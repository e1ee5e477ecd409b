# Shared steps of the build tests. Source it after setting `root` (the
# sources) and `dumper` (resource_bytes.exe of the 64-bit build).

# Configures and builds the installer of one bitness (i686: the release's
# preset, x86_64: the twin's) from `source` into `out`. Extra arguments go to CMake.
build_setup() {
  local arch=$1 source=$2 out=$3; shift 3
  cmake -S "$source" --preset "$(installer_preset "$arch")" -B "$out" "$@" >/dev/null
  cmake --build "$out" --target KelvaraSetup sample_plugin >/dev/null
}

# The preset of CMakePresets.json that builds the installer of one bitness.
installer_preset() {
  case $1 in
    i686) echo release ;;
    x86_64) echo twin ;;
  esac
}

# Writes the resource FILE1 of the installer `image` to `out`.
dump_file1() {
  local status=0
  "$root/scripts/wine-run" "$dumper" "Z:$1" FILE1 10 "Z:$2" || status=$?
  ((status == 0)) || fail "FILE1 of $1 could not be read (resource_bytes ended with $status)"
}

# Fails the test with a message.
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
