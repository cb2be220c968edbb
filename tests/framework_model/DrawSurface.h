// A 32-bit top-down DIB section selected into its own memory DC, and a GDI+ session for the tests.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"
#include "GdiplusSession.h"

namespace fwmodel {

using GdiplusSession = mt_test::GdiplusSession;

// The fixture of a test suite that draws with GDI+: one session from its first test to its last.
class GdiplusSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { session_ = std::make_unique<GdiplusSession>(); }
    static void TearDownTestSuite() { session_.reset(); }

private:
    static inline std::unique_ptr<GdiplusSession> session_;
};

class Surface
{
public:
    Surface(int w, int h) : w_(w),
                            h_(h)
    {
        void* bits = nullptr;
        if (bitmap_.CreateDIBSection32(w, h, &bits) && dc_.CreateCompatibleDC(nullptr))
        {
            bits_ = static_cast<DWORD*>(bits);
            dc_.SelectObject(bitmap_);
        }
    }
    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Fills with an RGB colour (0x00RRGGBB in memory order BGRA).
    void Fill(BYTE r, BYTE g, BYTE b)
    {
        GdiFlush();
        DWORD v = (DWORD(r) << 16) | (DWORD(g) << 8) | b;
        for (int i = 0; i < w_ * h_; ++i)
            bits_[i] = v;
    }
    DWORD Raw(int x, int y) const
    {
        GdiFlush();
        return bits_[y * w_ + x] & 0x00FFFFFF;
    }
    BYTE Red(int x, int y) const { return BYTE(Raw(x, y) >> 16); }
    BYTE Green(int x, int y) const { return BYTE(Raw(x, y) >> 8); }
    BYTE Blue(int x, int y) const { return BYTE(Raw(x, y)); }

private:
    int w_, h_;
    CBitmap bitmap_;  // declared before the DC: the DC lets go of it first
    CMemoryDC dc_;
    DWORD* bits_ = nullptr;
};

}  // namespace fwmodel
