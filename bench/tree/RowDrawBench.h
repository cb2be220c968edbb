// What the tree and the product benchmarks share: a millisecond clock, medians of two sides timed
// in turns, solid image strips written as files, and the plain GDI baseline's row cache (a 32-bit
// DIB in a memory DC with the default face at 12 pixels, text drawn transparently).
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchTiming.h"
#include "framework/DuiSystem.h"
#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/MemoryDC.h"
#include "platform/SelectedObject.h"

namespace row_bench {

using bench::NowMs;

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One side of a comparison: what is timed, and what runs untimed before it.
struct Side
{
    std::function<void()> body;
    std::function<void()> prepare;
};

// Median times of the two sides over nRuns runs, taken in turns so that a busy machine slows both.
// GDI batches its calls: each run is flushed inside its own time.
inline std::pair<double, double> MeasurePair(const Side& a, const Side& b, int nRuns)
{
    std::vector<double> timesA, timesB;
    for (int i = 0; i < nRuns; ++i)
    {
        for (auto [pSide, pTimes] : {std::make_pair(&a, &timesA), std::make_pair(&b, &timesB)})
        {
            if (pSide->prepare)
                pSide->prepare();
            double t0 = NowMs();
            pSide->body();
            ::GdiFlush();
            pTimes->push_back(NowMs() - t0);
        }
    }
    return {Median(timesA), Median(timesB)};
}

// A 24-bit BMP of square solid frames side by side.
inline void WriteStrip(const std::wstring& strPath, const std::vector<COLORREF>& frames, int nFrame)
{
    int w = nFrame * static_cast<int>(frames.size()), h = nFrame;
    int nStride = (w * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(nStride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            COLORREF c = frames[static_cast<size_t>(x / nFrame)];
            BYTE* p = &bits[static_cast<size_t>(y) * nStride + x * 3];
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
    info.biSize = sizeof(info);
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD n = 0;
    ::WriteFile(hFile, &file, sizeof(file), &n, nullptr);
    ::WriteFile(hFile, &info, sizeof(info), &n, nullptr);
    ::WriteFile(hFile, bits.data(), static_cast<DWORD>(bits.size()), &n, nullptr);
    ::CloseHandle(hFile);
}

// A bitmap file in a memory DC.
struct LoadedStrip
{
    explicit LoadedStrip(const std::wstring& strPath)
    {
        bitmap.Attach(static_cast<HBITMAP>(::LoadImageW(nullptr, strPath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(bitmap);
    }
    CBitmap bitmap;
    CMemoryDC dc;
};

// The baseline's row cache: rows are drawn into it, then copied to the canvas.
class GdiRowCache
{
public:
    GdiRowCache(int nWidth, int nHeight) : m_font(DefaultFont())
    {
        m_cache.CreateDIBSection32(nWidth, nHeight);
        m_dc.CreateCompatibleDC(nullptr);
        m_dc.SelectObject(m_cache);
        m_pFontIn.reset(new CSelectedObject(m_dc, *m_font));
        ::SetBkMode(m_dc, TRANSPARENT);
    }
    HDC DC() const { return m_dc; }

private:
    static std::unique_ptr<CFont> DefaultFont()
    {
        LOGFONTW lf = {};
        lf.lfHeight = -12;
        lf.lfCharSet = DEFAULT_CHARSET;
        CString strFace = DuiSystem::Instance()->ChooseDefaultFont(CString());
        lstrcpynW(lf.lfFaceName, strFace, LF_FACESIZE);
        auto pFont = std::make_unique<CFont>();
        pFont->CreateFontIndirect(lf);
        return pFont;
    }

    // Declared in this order so that the font leaves the DC before the DC and the font go.
    std::unique_ptr<CFont> m_font;
    CBitmap m_cache;
    CMemoryDC m_dc;
    std::unique_ptr<CSelectedObject> m_pFontIn;
};

}  // namespace row_bench
