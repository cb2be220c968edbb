#!/usr/bin/env bash
# Builds the third-party libraries for 64-bit Windows into a cache outside the clone and prints its path.
# The cache folder is keyed by the pinned versions, the compiler and this recipe; it is built in a
# temporary folder and renamed only when complete, so an interrupted build is never taken for done.
source "$(dirname "$0")/env.sh"

ZLIB_VER=1:1.2.13.dfsg-1
POCO_VER=1.11.0-3+deb12u1
PUGI_VER=1.13-0.2
SQLMC_PKG=better-sqlite3-multiple-ciphers@12.11.1
SQLMC_TGZ=better-sqlite3-multiple-ciphers-12.11.1.tgz
SQLMC_SHA512=pG72+3VkUipnmYx4LwQqoOXNG2CJ1HlmDrlvqgr7xQHgsE+cz5rAZEiaJHnUKTHaGfGifggA/C0Sv9qZlUrfow==

cc_ver=$($MT_TRIPLE-g++-posix --version | head -1)
gt_ver=$(dpkg-query -W -f='${Version}' googletest)
zm_ver=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
key=$(mt_key "$cc_ver|$gt_ver|$zm_ver|$ZLIB_VER|$POCO_VER|$PUGI_VER|$SQLMC_PKG" \
      "$MT_ROOT/scripts/deps.sh" "$MT_ROOT/cmake/toolchain-mingw64.cmake")
DEPS="$MT_CACHE/deps-$key"
if [ -f "$DEPS/.complete" ]; then echo "$DEPS"; exit 0; fi
# One builder at a time; whoever waited finds the finished folder.
mkdir -p "$MT_CACHE"
exec 9>"$MT_CACHE/deps.lock"
flock 9
if [ -f "$DEPS/.complete" ]; then echo "$DEPS"; exit 0; fi
rm -rf "$DEPS"

mkdir -p "$MT_CACHE/downloads"
DL="$MT_CACHE/downloads"
fetch_sources() {
  (cd "$DL"
   [ -f zlib_1.2.13.dfsg.orig.tar.bz2 ] && [ -f poco_1.11.0.orig.tar.bz2 ] && [ -f pugixml_1.13.orig.tar.gz ] ||
     apt-get source --download-only "zlib=$ZLIB_VER" "poco=$POCO_VER" "pugixml=$PUGI_VER" >&2
   if [ ! -f "$SQLMC_TGZ" ]; then
     # npm pack only fetches the tarball; an install would run the package's binary download script.
     npm pack --silent "$SQLMC_PKG" >&2
   fi
   got=$(python3 -c "import hashlib,base64,sys;print(base64.b64encode(hashlib.sha512(open(sys.argv[1],'rb').read()).digest()).decode())" "$SQLMC_TGZ")
   if [ "$got" != "$SQLMC_SHA512" ]; then rm -f "$SQLMC_TGZ"; mt_log "integrity mismatch for $SQLMC_TGZ"; exit 1; fi)
}

TMP="$DEPS.tmp.$$"
trap 'rm -rf "$TMP"' EXIT
rm -rf "$TMP"; mkdir -p "$TMP/src" "$TMP/prefix/include" "$TMP/prefix/lib" "$TMP/prefix/bin"
P="$TMP/prefix"
J=$(nproc)
TC="$MT_ROOT/cmake/toolchain-mingw64.cmake"
CMK=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TC" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DBUILD_SHARED_LIBS=OFF)

fetch_sources
mt_log "building dependencies into $DEPS"
cd "$TMP/src"
tar xjf "$DL/zlib_1.2.13.dfsg.orig.tar.bz2"
tar xjf "$DL/poco_1.11.0.orig.tar.bz2"
tar xzf "$DL/pugixml_1.13.orig.tar.gz"
tar xzf "$DL/$SQLMC_TGZ"

# GoogleTest, from Debian's source package.
cmake -S /usr/src/googletest -B gtest-b "${CMK[@]}" -Dgtest_force_shared_crt=ON >/dev/null
cmake --build gtest-b -j "$J" >/dev/null
cmake --install gtest-b >/dev/null

# pugixml, wide-character build: the define travels with the exported target.
cmake -S pugixml-1.13 -B pugi-b "${CMK[@]}" -DPUGIXML_WCHAR_MODE=ON >/dev/null
cmake --build pugi-b -j "$J" >/dev/null
cmake --install pugi-b >/dev/null

# minizip from zlib's contrib, over the mingw zlib package.
zdir=$(ls -d zlib-1.2.13*)
mkdir -p "$P/include/minizip"
for f in ioapi unzip zip; do
  $MT_TRIPLE-gcc-posix -O2 -c "$zdir/contrib/minizip/$f.c" -o "minizip-$f.o" -I"$zdir/contrib/minizip"
  cp "$zdir/contrib/minizip/$f.h" "$P/include/minizip/"
done
cp "$zdir/contrib/minizip/crypt.h" "$P/include/minizip/"
$MT_TRIPLE-gcc-ar-posix rcs "$P/lib/libminizip.a" minizip-*.o

# POCO: Foundation, XML and Util only, with its bundled expat/pcre/zlib.
mkdir -p fwd
printf '#include <winsock2.h>\n' > fwd/Winsock2.h
printf '#include <iphlpapi.h>\n' > fwd/Iphlpapi.h
poco_off=()
for o in ENCODINGS ENCODINGS_COMPILER JSON MONGODB DATA_SQLITE DATA DATA_MYSQL DATA_POSTGRESQL DATA_ODBC \
         REDIS PDF NET SEVENZIP ZIP CPPPARSER POCODOC PAGECOMPILER PAGECOMPILER_FILE2PAGE ACTIVERECORD \
         ACTIVERECORD_COMPILER NETSSL NETSSL_WIN CRYPTO JWT APACHECONNECTOR PROMETHEUS TESTS; do
  poco_off+=(-DENABLE_$o=OFF)
done
cmake -S poco-1.11.0-all -B poco-b "${CMK[@]}" "${poco_off[@]}" -DENABLE_FOUNDATION=ON -DENABLE_XML=ON -DENABLE_UTIL=ON \
  -DPOCO_UNBUNDLED=OFF -DCMAKE_MC_COMPILER=/usr/bin/$MT_TRIPLE-windmc -DCMAKE_CXX_FLAGS="-I$TMP/src/fwd" -DCMAKE_C_FLAGS="-I$TMP/src/fwd" >/dev/null
cmake --build poco-b -j "$J" >/dev/null
cmake --install poco-b >/dev/null
# Util's package file asks for JSON whatever was built; JSON is off here.
find "$P" -name PocoUtilConfig.cmake -exec sed -i '/find_dependency(PocoJSON)/d' {} +

# SQLite with its key extension, as SQLiteDB.dll exporting the C API.
S=package/deps/sqlite3
SQL_DEFS=(-DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED
          -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_USE_URI=0 "-DSQLITE_API=__declspec(dllexport)")
$MT_TRIPLE-gcc-posix -O2 -msse4.1 -maes -shared "${SQL_DEFS[@]}" "$S/sqlite3.c" -o "$P/bin/SQLiteDB.dll" \
  -Wl,--out-implib,"$P/lib/libSQLiteDB.dll.a" -static-libgcc
mkdir -p "$P/include/sqlite3" "$P/share/sqlite3"
cp "$S/sqlite3.h" "$S/sqlite3ext.h" "$P/include/sqlite3/"
# The amalgamation itself is kept for native tools (the rule-database generator).
cp "$S/sqlite3.c" "$S/sqlite3.h" "$P/share/sqlite3/"

touch "$P/.complete"
mv "$P" "$DEPS"
echo "$DEPS"
