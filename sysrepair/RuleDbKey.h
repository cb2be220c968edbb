// The key of the rule database "rpr.bin", shared by the program and the build's generator.
// Plain C++ without Windows headers: the generator is built for the build machine.
#pragma once

#include <cstddef>

// The built-in default; the shipped rpr.bin is enciphered with it.
constexpr char kDefaultRuleDbKey[] = "ZX.MalPor517";
// The key travels in a zeroed buffer of this size: at most 31 bytes and a terminator.
constexpr std::size_t kRuleDbKeyBufferSize = 32;
constexpr std::size_t kRuleDbKeyMaxLength = kRuleDbKeyBufferSize - 1;
// The shipped file's name beside the program.
constexpr char kRuleDbFileName[] = "rpr.bin";
