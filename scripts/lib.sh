# Shared steps of the project's scripts. Source it; it sets `root`.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# clang-format-19 for scripts/check-format: one version that both releases package.
packages=(cmake ninja-build g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-posix
          googletest wine64 fonts-wine xvfb imagemagick e2fsprogs procps osslsigncode openssl git python3 locales
          clang-format-19)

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

# Configures and builds the tree of a preset of CMakePresets.json (toolchain,
# build folder and settings are the preset's). Extra arguments go to CMake.
build_tree() {
  local preset=$1; shift
  cmake -S "$root" --preset "$preset" "$@" >/dev/null
  (cd "$root" && cmake --build --preset "$preset")
}

# Starts a virtual X display for Wine's windows and exports DISPLAY; it is
# stopped when the calling script exits. It is large enough for the whole
# wizard at 240 pixels per inch (some 1240 by 900 pixels with its frame).
# KELVARA_DISPLAY names a display to use instead (":7"), one that is already
# running and at least that large; nothing is started then.
start_virtual_display() {
  local n
  if [ -n "${KELVARA_DISPLAY:-}" ]; then
    export DISPLAY=$KELVARA_DISPLAY
    return 0
  fi
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  on_exit "kill $! 2>/dev/null"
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
# Usage: start_wine_session <desktop keeper> [loader, wine64 by default].
start_wine_session() {
  local wine=${2:-$(wine64_loader)}
  launch_wine_session "$@"
  on_exit "WINEDEBUG=-all '$(dirname "$wine")/wineserver' -k 2>/dev/null || true"
}

launch_wine_session() {
  local wine=${2:-$(wine64_loader)}
  # A server still running (for a program that just ended) must end first.
  WINEDEBUG=-all "$(dirname "$wine")/wineserver" -w
  WINEDEBUG=-all "$(dirname "$wine")/wineserver" -p </dev/null >/dev/null 2>&1
  WINEDEBUG=-all "$wine" "$1" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 100); do
    prefix_desktop_running && break
    sleep 0.1
  done
}

# Whether the desktop of the prefix at $WINEPREFIX is up: its explorer.exe,
# told from other prefixes' desktops on the machine by its environment.
prefix_desktop_running() {
  local pid ours theirs
  ours=$(realpath -m "${WINEPREFIX:-$HOME/.wine}")
  for pid in $(pgrep -f 'explorer.exe /desktop'); do
    theirs=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^WINEPREFIX=//p')
    [ "$(realpath -m "${theirs:-$HOME/.wine}")" = "$ours" ] && return 0
  done
  return 1
}

# Ends the wine64 session in $WINEPREFIX and starts another at a screen
# resolution of $2 pixels per inch (the default, 96, when empty). As Windows
# does at a log-on, Wine gives a session's monitor the resolution set when the
# session starts; a program that declares per-monitor awareness, as the setup
# does, follows the monitor's.
# Usage: restart_wine_session <desktop keeper> [pixels per inch].
restart_wine_session() {
  local keeper=$1 ppi=${2:-} wine
  wine=$(wine64_loader)
  if [ -n "$ppi" ]; then
    WINEDEBUG=-all "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$ppi" /f \
      </dev/null >/dev/null 2>&1
  else
    WINEDEBUG=-all "$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
  fi
  # The server writes the registry out as it ends.
  WINEDEBUG=-all "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  launch_wine_session "$keeper" "$wine"
}

# Makes the Wine prefix at $WINEPREFIX once, quietly, without Mono or Gecko.
# Usage: prepare_wine_prefix [loader, wine64 by default].
prepare_wine_prefix() {
  local wine=${1:-$(wine64_loader)}
  : "${WINEPREFIX:?names no prefix}"
  # A prefix whose making was interrupted is made again.
  if [ ! -f "$WINEPREFIX/.made" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}" "$wine" wineboot -i >/dev/null 2>&1 || true
    WINEDEBUG=-all "$(dirname "$wine")/wineserver" -w
    [ -f "$WINEPREFIX/system.reg" ] && touch "$WINEPREFIX/.made"
  fi
  WINEDEBUG=-all "$(dirname "$wine")/wineserver" -w
}

# Steps run when the calling script exits, in the order they were added.
exit_steps=()
on_exit() {
  exit_steps+=("$1")
  trap 'for step in "${exit_steps[@]}"; do eval "$step"; done' EXIT
  # An interrupted run still takes its steps.
  trap 'exit 130' INT HUP
  trap 'exit 143' TERM
}

# The 32-bit stage: 32-bit Wine for the release, which these machines run
# through qemu's user-mode emulation of i386.
release32_packages=(g++-mingw-w64-i686-posix wine32:i386)

# qemu 10: Debian's own from Debian 13 on, its backports' on Debian 12. Under
# bookworm's own qemu 7.2 each start of a 32-bit Wine program takes one to two
# minutes: Wine reserves its address space in 64 KiB steps (some 65,000 mmap
# and munmap calls), each of them slow there. qemu 10 starts one in under a second.
qemu_minimum_version=1:10
install_release32_dependencies() {
  local added=0 codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    added=1
  fi
  if [ "$codename" = bookworm ] &&
     ! grep -rqs bookworm-backports /etc/apt/sources.list /etc/apt/sources.list.d; then
    echo "deb http://deb.debian.org/debian bookworm-backports main" >/etc/apt/sources.list.d/bookworm-backports.list
    added=1
  fi
  ((added)) && apt-get update -q >/dev/null
  install_packages "${release32_packages[@]}"
  if ! qemu_is_recent; then
    if [ "$codename" = bookworm ]; then
      echo "Installing qemu-user from bookworm-backports"
      # Without its recommended binfmt package: the emulation is registered only while the stage runs.
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user >/dev/null
    else
      install_packages qemu-user
    fi
  fi
  qemu_is_recent || { echo "qemu-user $qemu_minimum_version or later is needed; $codename offers none" >&2; return 1; }
}

qemu_is_recent() {
  dpkg --compare-versions "$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null)" ge "$qemu_minimum_version"
}

# Builds what the 32-bit stage runs besides the release: the release's sources
# with the large payload (a copy that can be stopped midway), and the driver
# with its helper programs, 32-bit.
build_release32_tests() {
  build_tree release-large
  build_tree release32-tests
}

# The 32-bit stage's own Wine prefix.
release32_prefix="$root/build/i686-tests/wineprefix"

# The 32-bit loader of wine32:i386.
wine32_loader() {
  dpkg -L wine32:i386 | grep -E '/wine/wine$' | head -n 1
}

# i386 programs are handed to qemu through an entry of the kernel's binfmt_misc.
# The entry is machine-wide: while it is there, a 64-bit prefix made on this
# machine runs its 32-bit parts emulated too. So it is made only around the
# 32-bit stage, and taken away when the script that made it exits. Each run
# names its entry by its process id, so that runs side by side on one machine
# never take away each other's; an entry whose run has ended is a leftover.
binfmt_folder=/proc/sys/fs/binfmt_misc
binfmt_entry=kelvara-i386-$$
enable_i386_emulation() {
  if ! mountpoint -q "$binfmt_folder"; then
    mount -t binfmt_misc binfmt_misc "$binfmt_folder"
  fi
  remove_leftover_i386_emulation
  disable_i386_emulation
  on_exit disable_i386_emulation
  local qemu magic mask
  qemu=$(dpkg -L qemu-user | grep -E '/bin/qemu-i386$' | head -n 1)
  # An ELF file of 32-bit x86, executable or shared object.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  # F: the kernel opens qemu now, so that it is found from any mount namespace.
  printf '%s' ":$binfmt_entry:M::$magic:$mask:$qemu:F" >"$binfmt_folder/register"
}

# Takes this run's entry away.
disable_i386_emulation() {
  if [ -e "$binfmt_folder/$binfmt_entry" ]; then
    echo -1 >"$binfmt_folder/$binfmt_entry"
  fi
}

# Takes away the entries of runs that were killed before they could: those
# whose process has ended, and the one unnamed entry of earlier versions.
remove_leftover_i386_emulation() {
  local entry pid
  for entry in "$binfmt_folder"/kelvara-i386*; do
    [ -e "$entry" ] || continue
    pid=${entry##*/kelvara-i386}
    pid=${pid#-}
    if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo -1 >"$entry"
    fi
  done
}

# The Debian releases the project runs on, by number: this machine's, and the
# other one, whose root scripts/test-other-release makes with debootstrap.
debian_release() {
  (. /etc/os-release && echo "$VERSION_ID")
}

other_debian_release() {
  case $(debian_release) in
    12) echo 13 ;;
    13) echo 12 ;;
    *) echo "This is Debian $(debian_release); the tests know Debian 12 and 13" >&2; return 1 ;;
  esac
}

debian_codename() {
  case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
  esac
}

# Where the root of Debian release $1 is kept between runs.
release_root() {
  echo "/var/tmp/kelvara-roots/debian-$1"
}

# Makes a root of Debian release $1 in $2 with debootstrap, unless one was
# made there whole. A root whose making was interrupted is made again.
make_release_root() {
  local release=$1 target=$2
  [ -f "$target/.made" ] && return 0
  unmount_release_root "$target"
  # Never into a mount that may still be there: never the machine's /dev.
  rm -rf --one-file-system "$target"
  mkdir -p "$(dirname "$target")"
  echo "Making a Debian $release root in $target"
  if ! debootstrap --variant=minbase "$(debian_codename "$release")" "$target" >"$target.log" 2>&1; then
    tail -n 20 "$target.log" >&2
    return 1
  fi
  touch "$target/.made"
}

# What a program run in the root $1 needs of the machine: /proc, /sys, /dev,
# the X displays' sockets (display numbers are machine-wide) and the name servers.
mount_release_root() {
  local target=$1
  unmount_release_root "$target"
  mount -t proc proc "$target/proc"
  mount -t sysfs sysfs "$target/sys"
  mount --rbind /dev "$target/dev"
  mount --make-rslave "$target/dev"
  mkdir -p -m 1777 /tmp/.X11-unix "$target/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$target/tmp/.X11-unix"
  cp /etc/resolv.conf "$target/etc/resolv.conf"
}

# Unmounts everything mounted inside the root $1, the deepest first.
unmount_release_root() {
  local target=$1 mount
  awk -v root="$target/" 'index($5, root) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
    while read -r mount; do
      umount "$mount" 2>/dev/null || umount -l "$mount"
    done
}

# MiB free on the file system that holds the folder $1, or would hold it.
free_mib() {
  local folder=$1
  while [ ! -d "$folder" ]; do folder=$(dirname "$folder"); done
  df -Pm "$folder" | awk 'NR == 2 { print $4 }'
}

# Fails at once, naming the shortage, when the file system of the folder $1
# has less than $2 MiB free for what $3 says. A run on a full disk fails far
# from its cause, in Wine's server, its prefix or a half-written file.
require_free_mib() {
  local folder=$1 needed=$2 what=$3 free
  free=$(free_mib "$folder")
  if ((free < needed)); then
    echo "Only $free MiB are free on the file system of $folder; $what takes some $needed MiB." >&2
    return 1
  fi
}

# Runs one stage of a script: its name, then the command. Prints the stage's
# time and the disk's free space as it ends; its status is the command's.
stage_times=()
run_stage() {
  local name=$1 started status=0 took
  shift
  started=$(date +%s)
  echo "=== $name"
  "$@" || status=$?
  took=$(($(date +%s) - started))
  stage_times+=("$name: $((took / 60)) min $((took % 60)) s, $( ((status)) && echo "FAILED" || echo passed), $(free_mib "$root") MiB free at its end")
  echo "=== ${stage_times[-1]}"
  return $status
}

print_stage_times() {
  local line
  echo "Stages:"
  for line in "${stage_times[@]}"; do echo "  $line"; done
}
