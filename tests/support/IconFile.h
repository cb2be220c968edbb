// The bytes of an icon file: one 16 x 16 32-bit image of one colour, for tests that give the
// framework an icon to load.
#pragma once

#include <string>

namespace mt_test {

inline std::string IconFileBytes()
{
    const int side = 16;
    std::string bytes;
    auto put16 = [&bytes](unsigned v) {
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const unsigned imageSize = 40 + side * side * 4 + side * 4;
    put16(0);
    put16(1);
    put16(1);  // icon file, one image
    bytes.push_back(char(side));
    bytes.push_back(char(side));
    bytes.push_back(0);
    bytes.push_back(0);
    put16(1);
    put16(32);
    put32(imageSize);
    put32(6 + 16);
    put32(40);
    put32(side);
    put32(side * 2);
    put16(1);
    put16(32);
    put32(0);
    put32(side * side * 4);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    for (int i = 0; i < side * side; ++i)
        put32(0xFF3050A0);
    for (int i = 0; i < side; ++i)
        put32(0);  // AND mask: all shown
    return bytes;
}

}  // namespace mt_test
