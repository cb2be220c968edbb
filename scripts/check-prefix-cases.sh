#!/usr/bin/env bash
# The prefix check on small made-up prefixes: each case is one link, where it leads, and whether the
# check must fail on it. Then the seal on a prefix whose user folders lead to a stand-in home: they
# become folders of the prefix, and the home keeps what it held. Guards the check and the seal
# against a rule that never fires.
#   bash scripts/check-prefix-cases.sh [FOLDER]    (the made-up prefixes live in FOLDER, by default
#                                                   the system's temporary folder, and go at the end)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d -p "${1:-${TMPDIR:-/tmp}}" prefix-cases.XXXXXX)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
build="$work/build"
mkdir -p "$home" "$build"
printf 'kept\n' >"$home/file.txt"

# A prefix as Wine makes it, with only its own links.
new_prefix() {
  local pfx="$1"
  rm -rf "$pfx"
  mkdir -p "$pfx/dosdevices" "$pfx/drive_c/users/u/AppData/Roaming/Microsoft/Windows" "$pfx/drive_c/windows"
  ln -s ../drive_c "$pfx/dosdevices/c:"
  ln -s /dev/ttyS0 "$pfx/dosdevices/com1"
}

# expected | link, relative to the prefix | its target (HOME, BUILD and PFX stand for those folders)
cases=(
  'pass|drive_c/users/u/Desktop|../../windows'
  'pass|drive_c/users/u/Music|PFX/drive_c/windows'
  'pass|dosdevices/z:|BUILD'
  'pass|dosdevices/lpt1|/dev/lp0'
  'fail|drive_c/users/u/Desktop|HOME'
  'fail|drive_c/users/u/AppData/Roaming/Microsoft/Windows/Templates|HOME'
  'fail|drive_c/users/u/Documents|../../../../home'
  'fail|drive_c/users/u/Desktop|../../../dosdevices/z:'
  'fail|drive_c/users/u/Desktop.lnk|HOME/file.txt'
  'fail|dosdevices/z:|/'
  'fail|dosdevices/y:|HOME'
  'fail|dosdevices/com2|HOME'
  'fail|linked|HOME'
)

status=0
pfx="$work/pfx"
for c in "${cases[@]}"; do
  IFS='|' read -r expected link target <<<"$c"
  new_prefix "$pfx"
  # A drive that leads out is wrong only when it is not the build folder; the build folder case
  # needs z: in place for the link through it.
  ln -sfn "$build" "$pfx/dosdevices/z:"
  target="${target/HOME/$home}"
  target="${target/BUILD/$build}"
  target="${target/PFX/$pfx}"
  ln -sfn "$target" "$pfx/$link"
  if bash "$here/check-prefix.sh" -m "$build" "$pfx" >/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "check: expected $expected, got $got: $link -> $target"
    status=1
  fi
done

# A prefix made before the seal: its user folders lead to the home, its z: to the root.
new_prefix "$pfx"
ln -s / "$pfx/dosdevices/z:"
for folder in Desktop Documents Downloads Music Pictures Videos AppData/Roaming/Microsoft/Windows/Templates; do
  ln -s "$home" "$pfx/drive_c/users/u/$folder"
done
if ! bash "$here/seal-prefix.sh" "$pfx" "$build" >/dev/null; then
  echo "seal: the sealed prefix fails the check"
  status=1
fi
for folder in Desktop Documents Downloads Music Pictures Videos AppData/Roaming/Microsoft/Windows/Templates; do
  path="$pfx/drive_c/users/u/$folder"
  if [ -L "$path" ] || [ ! -d "$path" ]; then
    echo "seal: $folder is not a folder of the prefix"
    status=1
  fi
done
[ "$(readlink "$pfx/dosdevices/z:")" = "$(realpath "$build")" ] || { echo "seal: z: does not map the build folder"; status=1; }
[ "$(cat "$home/file.txt" 2>/dev/null)" = kept ] || { echo "seal: the home lost what it held"; status=1; }
# A link the seal cannot stand a folder in for is named, and the seal fails.
ln -s "$home/file.txt" "$pfx/drive_c/home.txt"
if bash "$here/seal-prefix.sh" "$pfx" "$build" >/dev/null; then
  echo "seal: passed a prefix with a file link leading outside"
  status=1
fi
exit $status
