#!/usr/bin/env bash
# Creates the 64-bit Chinese Wine prefix the program and the tests use, cached outside the clone,
# and prints its path. Built in a temporary folder and renamed when complete.
source "$(dirname "$0")/env.sh"

wine_ver=$($MT_WINE --version)
key=$(mt_key "$wine_ver|$(dpkg-query -W -f='${Version}' fonts-wqy-microhei)" "$MT_ROOT/scripts/prefix.sh" "$MT_ROOT/scripts/fonts.reg.txt" \
  "$MT_ROOT/scripts/seal-prefix.sh" "$MT_ROOT/scripts/check-prefix.sh")
PFX="$MT_CACHE/wineprefix-$key"
if [ -f "$PFX/.complete" ]; then echo "$PFX"; exit 0; fi
mkdir -p "$MT_CACHE"
exec 9>"$MT_CACHE/prefix.lock"
flock 9
if [ -f "$PFX/.complete" ]; then echo "$PFX"; exit 0; fi

TMP="$PFX.tmp.$$"
rm -rf "$TMP"; mkdir -p "$TMP"
trap 'WINEPREFIX="$TMP" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$TMP"' EXIT
export WINEPREFIX="$TMP"
mt_log "creating the Wine prefix in $PFX"
"$MT_WINE" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# A crash dialog would hang a test; fonts the skin names map to the installed CJK font. The displays
# the scripts start (Xvfb) have no window manager, and the X11 driver is told so: it would otherwise
# wait two seconds for a manager at every hide of a shown window (run-app.sh takes the value out
# again on a display the user already has).
# The .reg file is UTF-16LE with a BOM: an 8-bit .reg is read in the ANSI code page.
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$MT_ROOT/scripts/fonts.reg.txt"; } > "$TMP/mt-settings.reg"
"$MT_WINE" regedit /S 'Z:'"$(echo "$TMP/mt-settings.reg" | tr / '\\')" >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# The prefix must have come up in code page 936.
grep -q '"ACP"="936"' "$TMP/system.reg" || { mt_log "the prefix did not take code page 936 (is the zh_CN.UTF-8 locale there?)"; exit 1; }
grep -q '^"Managed"="N"' "$TMP/user.reg" || { mt_log "the prefix did not take its X11 driver setting"; exit 1; }
# Nothing in it leads to the host's home or root; each run maps z: to its own build folder.
bash "$MT_ROOT/scripts/seal-prefix.sh" "$TMP" || { mt_log "the new prefix still leads outside itself"; exit 1; }
trap - EXIT
touch "$TMP/.complete"
rm -rf "$PFX"; mv "$TMP" "$PFX"
echo "$PFX"
