// wndshot <title|class> <out.png>: copies a top-level window's pixels from the screen into a PNG.
// The copy comes from the screen DC, not PrintWindow, so layered popups are captured as shown.
#include <windows.h>
#include <gdiplus.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/HandleOwners.h"

namespace {

// Holds the GDI+ startup token; GdiplusShutdown runs only when startup succeeded, so a failed
// start is never undone.
class GdiplusSession
{
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput in;
        ok_ = Gdiplus::GdiplusStartup(&token_, &in, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        if (ok_) Gdiplus::GdiplusShutdown(token_);
    }
    bool Ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Owns a memory DC with a screen-compatible bitmap selected into it; BitBlt draws into that
// bitmap.
class MemoryCapture
{
public:
    MemoryCapture(HDC screen, int w, int h)
        : dc_(CreateCompatibleDC(screen)),
          bmp_(CreateCompatibleBitmap(screen, w, h))
    {
        // The bitmap is selected only when both handles exist, and old_ is set only then, so Ok()
        // covers both creations and the selection.
        if (dc_ && bmp_) old_ = SelectObject(dc_, bmp_);
    }
    ~MemoryCapture()
    {
        // The previous object is selected back before the bitmap is deleted, so the bitmap is no
        // longer selected into the DC when DeleteObject runs.
        if (old_) SelectObject(dc_, old_);
        if (bmp_) DeleteObject(bmp_);
        if (dc_) DeleteDC(dc_);
    }
    bool Ok() const { return old_ != nullptr; }
    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bmp_; }

private:
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_ = nullptr;
};

bool PngEncoder(CLSID* clsid)
{
    UINT count = 0, size = 0;
    // A zero size means no encoder is installed; returning there avoids an empty buffer.
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buf(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (lstrcmpiW(codecs[i].MimeType, L"image/png") == 0)
        {
            *clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

HWND FindTarget(const wchar_t* name)
{
    // A title match wins: a name that is both some window's title and another's class picks the
    // titled window.
    HWND w = FindWindowW(nullptr, name);
    return w ? w : FindWindowW(name, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
    {
        fwprintf(stderr, L"usage: wndshot <title|class> <out.png>\n");
        return 2;
    }
    HWND target = FindTarget(argv[1]);
    if (!target)
    {
        fwprintf(stderr, L"wndshot: no window\n");
        return 3;
    }
    RECT r;
    GetWindowRect(target, &r);
    // GetWindowRect gives screen coordinates, which BitBlt then uses as the source origin: a
    // window at (100,50)-(740,530) becomes a 640x480 copy starting at screen point 100,50.
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
    {
        fwprintf(stderr, L"wndshot: empty window\n");
        return 3;
    }
    // Declared before image, so it is destroyed after the Bitmap and GDI+ stays started while the
    // Bitmap is alive.
    GdiplusSession gdiplus;
    CWindowDCHandle screen(nullptr);
    MemoryCapture capture(screen.Get(), w, h);
    // Exit code 4 stands for both a failed GDI+ start and a failed memory bitmap.
    if (!gdiplus.Ok() || !capture.Ok()) return 4;
    BitBlt(capture.Dc(), 0, 0, w, h, screen.Get(), r.left, r.top, SRCCOPY);
    CLSID png;
    if (!PngEncoder(&png)) return 4;
    Gdiplus::Bitmap image(capture.Bitmap(), nullptr);
    // 0 on success, 5 when the PNG cannot be written.
    return image.Save(argv[2], &png, nullptr) == Gdiplus::Ok ? 0 : 5;
}
