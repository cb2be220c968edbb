#pragma once
// The product's own delay-loaded libraries: the tables the delay-load helper reads for them,
// named after their delay-import libraries (mt_delay_load_own in cmake/Project.cmake). Only a
// program linked with those libraries can use this header.
#include <vector>

// delayimp.h has no include guard: it comes in once, through the check.
#include "app/DelayLoadCheck.h"

extern "C" const ImgDelayDescr __DELAY_IMPORT_DESCRIPTOR_libSQLiteDB_delay_a;
extern "C" const ImgDelayDescr __DELAY_IMPORT_DESCRIPTOR_libMVBrowerLock_delay_a;

inline std::vector<const ImgDelayDescr*> DelayLoadedLibraries()
{
    return {&__DELAY_IMPORT_DESCRIPTOR_libSQLiteDB_delay_a, &__DELAY_IMPORT_DESCRIPTOR_libMVBrowerLock_delay_a};
}
