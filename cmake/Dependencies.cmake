# Third-party libraries, built by scripts/deps.sh into MT_DEPS_PREFIX (outside the clone).
include_guard(GLOBAL)
if(NOT MT_DEPS_PREFIX)
  set(MT_DEPS_PREFIX $ENV{MT_DEPS_PREFIX})
endif()
if(NOT EXISTS "${MT_DEPS_PREFIX}/.complete")
  message(FATAL_ERROR "MT_DEPS_PREFIX does not name a finished dependency build: run scripts/deps.sh")
endif()
list(PREPEND CMAKE_PREFIX_PATH ${MT_DEPS_PREFIX})
list(PREPEND CMAKE_FIND_ROOT_PATH ${MT_DEPS_PREFIX})

find_package(GTest CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(Poco CONFIG REQUIRED COMPONENTS Foundation XML Util)
# zlib goes into the programs themselves: the program folder ships no zlib1.dll.
find_library(MT_ZLIB_STATIC NAMES libz.a REQUIRED)

add_library(minizip STATIC IMPORTED GLOBAL)
set_target_properties(minizip PROPERTIES
  IMPORTED_LOCATION ${MT_DEPS_PREFIX}/lib/libminizip.a
  INTERFACE_INCLUDE_DIRECTORIES ${MT_DEPS_PREFIX}/include/minizip
  INTERFACE_LINK_LIBRARIES ${MT_ZLIB_STATIC})

# stb's image reader, header only (Debian's libstb-dev, a host package: it is plain C, the same for
# any target); only its PNG reader is compiled (framework/PlainPngDecoder.cpp).
find_path(MT_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(stb_image INTERFACE IMPORTED GLOBAL)
set_target_properties(stb_image PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${MT_STB_INCLUDE_DIR}
  INTERFACE_INCLUDE_DIRECTORIES ${MT_STB_INCLUDE_DIR})

# SQLite with the key extension, as the DLL the program ships.
add_library(sqlite3_dll SHARED IMPORTED GLOBAL)
set_target_properties(sqlite3_dll PROPERTIES
  IMPORTED_LOCATION ${MT_DEPS_PREFIX}/bin/SQLiteDB.dll
  IMPORTED_IMPLIB ${MT_DEPS_PREFIX}/lib/libSQLiteDB.dll.a
  INTERFACE_INCLUDE_DIRECTORIES ${MT_DEPS_PREFIX}/include/sqlite3)
set(MT_SQLITE_AMALGAMATION ${MT_DEPS_PREFIX}/share/sqlite3)
file(COPY ${MT_DEPS_PREFIX}/bin/SQLiteDB.dll DESTINATION ${MT_BIN_DIR})

# POCO's headers include <Winsock2.h> and <Iphlpapi.h>; the cross headers are lower-case.
set_property(TARGET Poco::Foundation APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/cmake/fwd)
set_property(TARGET Poco::Foundation APPEND PROPERTY INTERFACE_LINK_LIBRARIES iphlpapi ws2_32)
