#pragma once
// Owning holder of one GDI bitmap handle. Unlike a plain wrapper that only detaches, replacing the
// handle (Attach, the Create* calls) deletes the one held before, so reloading a background or a
// control cache never orphans the old bitmap.
#include <windows.h>

class CBitmap
{
public:
    CBitmap() = default;
    explicit CBitmap(HBITMAP hBitmap) : m_hBitmap(hBitmap) {}
    ~CBitmap() { DeleteObject(); }

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    CBitmap(CBitmap&& other) noexcept : m_hBitmap(other.Detach()) {}
    CBitmap& operator=(CBitmap&& other) noexcept;

    HBITMAP GetSafeHandle() const { return m_hBitmap; }
    operator HBITMAP() const { return m_hBitmap; }
    bool IsNull() const { return m_hBitmap == nullptr; }

    // Takes ownership of hBitmap; a different handle held before is deleted. Returns FALSE for null.
    BOOL Attach(HBITMAP hBitmap);
    // Gives up ownership without deleting.
    HBITMAP Detach();
    // Deletes the held bitmap (it must not be selected into a DC any more). TRUE when one was held.
    BOOL DeleteObject();

    BOOL CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
    // A 32-bit top-down DIB section; ppBits (optional) receives the pixels.
    BOOL CreateDIBSection32(int nWidth, int nHeight, void** ppBits = nullptr);
    // GetObject of the held bitmap; 0 when empty.
    int GetBitmap(BITMAP* pBitmap) const;

private:
    HBITMAP m_hBitmap = nullptr;
};
