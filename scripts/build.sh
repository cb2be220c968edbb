#!/usr/bin/env bash
# Sets up everything and builds the program folder (build/bin). Idempotent; prints nothing but progress.
source "$(dirname "$0")/env.sh"
bash "$MT_ROOT/scripts/setup-packages.sh"
DEPS=$(bash "$MT_ROOT/scripts/deps.sh")
export MT_DEPS_PREFIX="$DEPS"
if [ ! -f "$MT_BUILD/build.ninja" ] || ! grep -q "MT_DEPS_PREFIX:PATH=$DEPS\$" "$MT_BUILD/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$MT_ROOT" -B "$MT_BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$MT_ROOT/cmake/toolchain-mingw64.cmake" \
        -DMT_DEPS_PREFIX:PATH="$DEPS" -DCMAKE_BUILD_TYPE="${MT_BUILD_TYPE:-Release}" >/dev/null
fi
cmake --build "$MT_BUILD" -j "$(nproc)"
