// Entry point of every test executable that has none of its own.
#include <gtest/gtest.h>

#include "TestProcessEnd.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return mt_test::EndTestProcess(RUN_ALL_TESTS());
}
