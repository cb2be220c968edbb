# Project-wide helpers: flags for our own targets, the test registration and the runtime DLLs.
include_guard(GLOBAL)

# Our own code: Unicode Win32, UTF-8 sources, narrow literals in the ANSI code page 936.
function(mt_own_flags target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-finput-charset=UTF-8 -fexec-charset=CP936 -Wall -Wno-unknown-pragmas>)
endfunction()

# A static library of ours.
function(mt_add_library name)
  add_library(${name} STATIC ${ARGN})
  mt_own_flags(${name})
endfunction()

# A DLL of ours. A .def file among the sources fixes the undecorated export names.
function(mt_add_dll name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  mt_own_flags(${name})
endfunction()

# A GUI program of ours (wWinMain).
function(mt_add_gui_exe name)
  add_executable(${name} WIN32 ${ARGN})
  mt_own_flags(${name})
  target_link_options(${name} PRIVATE -municode -mwindows)
endfunction()

# A console program of ours (wmain), e.g. tools and test helpers.
function(mt_add_console_exe name)
  add_executable(${name} ${ARGN})
  mt_own_flags(${name})
  target_link_options(${name} PRIVATE -municode)
endfunction()

# A GoogleTest executable, registered with ctest as one test per executable. Each test runs under
# the 64-bit Wine loader (the cross-compiling emulator) with a time limit.
#   mt_add_gtest(NAME name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...] [RESOURCE_LOCK name...] [RC file])
# A limit only catches a hang: the given seconds are an idle machine's margin, and a machine whose
# cores are busy with other work runs a test several times slower, so the limit is scaled.
set(MT_TEST_TIMEOUT_SCALE 3 CACHE STRING "factor applied to every test's time limit")
function(mt_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${MT_TEST_TIMEOUT_SCALE}")
  add_executable(${T_NAME} ${T_SOURCES})
  mt_own_flags(${T_NAME})
  # Test code is compiled for build speed: it is most of the tree and needs no full optimisation.
  target_compile_options(${T_NAME} PRIVATE -O1 -g0)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest mt_test_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # The runner fails a program that exited with 0 without GoogleTest's report: one ended from
  # outside exits with 0 under Wine.
  add_test(NAME ${T_NAME} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/run-gtest.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                                  $<TARGET_FILE_NAME:${T_NAME}> --gtest_color=no)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} WORKING_DIRECTORY ${MT_BIN_DIR})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_RESOURCE_LOCK)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()

# Copies the C++ runtime DLLs beside every program (one shared runtime for the program and its DLLs).
# They are stripped on the way: the packaged libstdc++ carries 20 MB of symbols and debug
# sections, and under Wine mapping them costs every process start about 0.2 s. Their sections are
# page-aligned in the file as well, as our own images are (see the root CMakeLists.txt).
function(mt_copy_runtime_dlls)
  find_program(MT_OBJCOPY ${MT_TRIPLE}-objcopy REQUIRED)
  foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "runtime DLL ${dll} not found (${path})")
    endif()
    set(stripped "${CMAKE_BINARY_DIR}/runtime/${dll}")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/runtime" "${MT_BIN_DIR}")
    execute_process(COMMAND ${MT_OBJCOPY} --strip-all --file-alignment 0x1000 "${path}" "${stripped}"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not strip ${dll}")
    endif()
    file(COPY_FILE "${stripped}" "${MT_BIN_DIR}/${dll}" ONLY_IF_DIFFERENT)
  endforeach()
endfunction()

# Writes a module-definition file <def> naming the DLL an import library loads and every function
# it exports; <dll_var> receives the DLL's name.
function(mt_def_from_import_library implib def dll_var)
  execute_process(COMMAND ${MT_DLLTOOL} --identify ${implib} OUTPUT_VARIABLE dll
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "\n.*" "" dll "${dll}")
  execute_process(COMMAND ${MT_NM} ${implib} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n  " exports)
  file(WRITE ${def} "LIBRARY \"${dll}\"\nEXPORTS\n  ${exports}\n")
  set(${dll_var} ${dll} PARENT_SCOPE)
endfunction()

# The delay-import libraries below are made afresh at each configure: one left from a DLL no longer
# listed would still be found first on the link line.
file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/delayimp)

# Delay-loaded system DLLs: the program loads each on its first call instead of at process start,
# where under Wine every load-time import (and the DLLs it pulls in) is paid before the first
# window. For each system import library named, a delay-import library of the same name is made
# from its export names; a target given to mt_delay_load finds those before the system's, so every
# -l<name> on its link line, its dependencies' included, loads late. Only for DLLs whose exports
# the program calls (never data) and which the first paint does not need.
function(mt_delay_load target)
  find_program(MT_DLLTOOL ${MT_TRIPLE}-dlltool REQUIRED)
  find_program(MT_NM ${MT_TRIPLE}-nm REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delayimp)
  file(MAKE_DIRECTORY ${dir})
  foreach(lib IN LISTS ARGN)
    find_file(implib_${lib} lib${lib}.a PATHS /usr/${MT_TRIPLE}/lib NO_DEFAULT_PATH REQUIRED)
    mt_def_from_import_library(${implib_${lib}} ${dir}/${lib}.def dll)
    execute_process(COMMAND ${MT_DLLTOOL} --input-def ${dir}/${lib}.def --dllname ${dll}
                            --output-delaylib ${dir}/lib${lib}.a
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${dir})
endfunction()

# The same for DLLs that are not the system's (their import libraries come by full path, not by
# -l<name>): each item is an import library or a .def file. The delay-import library is linked
# whole ahead of the target's objects, so its thunks already answer every call when the real
# import library comes up on the link line, and none of the real one's members is taken.
# dlltool names the library's symbols after the output file as given, so it is given without a
# folder: the table the delay-load helper reads for <name>.dll is then always
# __DELAY_IMPORT_DESCRIPTOR_lib<name>_delay_a (the linker fills no directory entry for it, and the
# start-up check finds it by that name).
function(mt_delay_load_own target)
  find_program(MT_DLLTOOL ${MT_TRIPLE}-dlltool REQUIRED)
  find_program(MT_NM ${MT_TRIPLE}-nm REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delayimp/${target})
  file(MAKE_DIRECTORY ${dir})
  foreach(item IN LISTS ARGN)
    get_filename_component(name ${item} NAME_WE)
    string(REGEX REPLACE "^lib" "" name "${name}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${item})
    if(item MATCHES "\\.def$")
      file(STRINGS ${item} library REGEX "^LIBRARY")
      string(REGEX REPLACE "^LIBRARY[ \t]+\"?([^\" \t]+)\"?.*" "\\1" dll "${library}")
      set(def ${item})
    else()
      set(def ${dir}/${name}.def)
      mt_def_from_import_library(${item} ${def} dll)
    endif()
    set(delaylib ${dir}/lib${name}-delay.a)
    execute_process(COMMAND ${MT_DLLTOOL} --input-def ${def} --dllname ${dll} --output-delaylib lib${name}-delay.a
                    WORKING_DIRECTORY ${dir}
                    COMMAND_ERROR_IS_FATAL ANY)
    target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${delaylib} -Wl,--no-whole-archive")
  endforeach()
endfunction()
