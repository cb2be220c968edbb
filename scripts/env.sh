# Shared environment for the project's scripts. Source it; it changes nothing on disk.
set -euo pipefail
MT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MT_CACHE="${MT_CACHE:-/var/cache/morveltavrin}"
MT_BUILD="${MT_BUILD:-$MT_ROOT/build}"
MT_WINE=/usr/lib/wine/wine64
MT_TRIPLE=x86_64-w64-mingw32
# Compiled objects are kept outside the clone: a fresh clone or a second work tree of the same
# sources compiles only what differs (paths below the clone are hashed relative to it).
export CCACHE_DIR="${CCACHE_DIR:-$MT_CACHE/ccache}"
export CCACHE_BASEDIR="$MT_ROOT"
export CCACHE_NOHASHDIR=1

# Wine takes its code page from the glibc locale: without zh_CN it falls back to en-US/1252.
unset LC_ALL LC_CTYPE LC_MESSAGES LC_COLLATE LC_NUMERIC LC_TIME LC_MONETARY 2>/dev/null || true
export LANG=zh_CN.UTF-8
export WINEARCH=win64
export WINEDEBUG=-all
export WINELOADER="$MT_WINE"
# Wine's menu builder writes menus, desktop entries and file types into the host's home for every
# link saved on the desktop or in the start menu, and at a prefix's start-up.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

mt_log() { printf '[mt] %s\n' "$*" >&2; }

# A hash of the given files' contents plus extra words: cache keys change whenever a recipe does.
mt_key() {
  local extra="$1"; shift
  { printf '%s\n' "$extra"; cat "$@"; } | sha256sum | cut -c1-16
}
