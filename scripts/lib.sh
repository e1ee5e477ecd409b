# Shared steps of the project's scripts. Source it; it sets `root`.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(cmake ninja-build g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-posix
          googletest wine64 fonts-wine xvfb imagemagick e2fsprogs procps osslsigncode openssl git)

# Installs what the build and the tests need, when anything is missing.
install_dependencies() {
  install_packages "${packages[@]}"
}

# Installs the Debian packages named that are missing.
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Debian's wine64 puts no command on the PATH; its loader lives here.
wine64_loader() {
  dpkg -L wine64 | grep -E '/wine64$' | head -n 1
}

# Configures and builds with cmake/mingw-<toolchain>.cmake into build/<folder>.
build_tree() {
  local toolchain=$1 folder=$2; shift 2
  cmake -S "$root" -B "$root/build/$folder" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$toolchain.cmake" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$root/build/$folder"
}

# Starts a virtual X display for Wine's windows and exports DISPLAY; it is
# stopped when the calling script exits.
start_virtual_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null' EXIT
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  export DISPLAY=":$n"
}

# A demo host in the prefix at $WINEPREFIX: Brisvale 1.60, installed in
# C:\Program Files\Brisvale, as its registry values tell.
install_demo_host() {
  local wine
  wine=$(wine64_loader)
  "$wine" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brisvale' \
    /v SourceDirectory /t REG_SZ /d 'C:\Program Files\Brisvale' /f >/dev/null
  "$wine" reg add 'HKLM\Software\Quillmere\brsvl\MainProgram' /v VersionHi /t REG_DWORD /d 1 /f >/dev/null
  "$wine" reg add 'HKLM\Software\Quillmere\brsvl\MainProgram' /v VersionLo /t REG_DWORD /d 60 /f >/dev/null
  mkdir -p "$WINEPREFIX/drive_c/Program Files/Brisvale"
}

# One wine server and one desktop for a whole run, their output going
# nowhere, so that Wine never shuts its session down between two programs.
start_wine_session() {
  local wine
  wine=$(wine64_loader)
  # A server still running (for a program that just ended) must end first.
  WINEDEBUG=-all "$(dirname "$wine")/wineserver" -w
  WINEDEBUG=-all "$(dirname "$wine")/wineserver" -p
  WINEDEBUG=-all "$wine" "$1" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 100); do
    pgrep -f 'explorer.exe /desktop' >/dev/null && break
    sleep 0.1
  done
}

# Makes the Wine prefix at $WINEPREFIX once, quietly, without Mono or Gecko.
prepare_wine_prefix() {
  local wine
  wine=$(wine64_loader)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1 || true
  fi
  WINEDEBUG=-all "$(dirname "$wine")/wineserver" -w
}
