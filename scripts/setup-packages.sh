#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need. Idempotent.
source "$(dirname "$0")/env.sh"

PKGS=(wine64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev xvfb
      fonts-wqy-microhei cmake ninja-build googletest dpkg-dev locales gcc g++ python3 xz-utils bzip2 xdotool x11-utils
      ccache openssl osslsigncode clang-format libstb-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if dpkg-query -W -f='${Status}' wine32 2>/dev/null | grep -q 'install ok installed'; then
  mt_log "wine32 is installed: the Debian wrapper would pick the 32-bit loader; we call $MT_WINE directly"
fi
if ((${#missing[@]})); then
  mt_log "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The glibc locale Wine needs to choose code page 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  mt_log "generating the zh_CN.UTF-8 locale"
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# deb-src entries mirroring the enabled deb entries, for the pinned dependency sources.
src=/etc/apt/sources.list.d/morveltavrin-src.sources
if [ ! -s "$src" ]; then
  mt_log "writing $src"
  python3 "$MT_ROOT/scripts/debsrc.py" > "$src.tmp"
  mv "$src.tmp" "$src"
  apt-get update -qq
fi
