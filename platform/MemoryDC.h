#pragma once
// Owning memory device context. It keeps the bitmap (or other object) selected into it and remembers
// what each first selection replaced, so that DeleteDC (and the destructor) put the original objects
// back before deleting the DC: a bitmap still selected into a DC cannot be deleted.
// Declare the bitmap before the CMemoryDC that selects it, so the DC is destroyed first.
#include <windows.h>

class CMemoryDC
{
public:
    CMemoryDC() = default;
    explicit CMemoryDC(HDC hdcCompatible) { CreateCompatibleDC(hdcCompatible); }
    ~CMemoryDC() { DeleteDC(); }

    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    // A new memory DC compatible with hdc (null: the screen). A DC held before is deleted first.
    BOOL CreateCompatibleDC(HDC hdc);
    // Restores the original objects, then deletes the DC. Safe on an empty holder.
    void DeleteDC();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    bool IsNull() const { return m_hDC == nullptr; }

    // Selects a GDI object and returns the previous one of its kind (null on failure). The object
    // that the first selection of each kind replaced is kept and restored by RestoreObjects.
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    // Puts the remembered originals back (bitmap, font, brush, pen); the DC stays usable.
    void RestoreObjects();

private:
    enum
    {
        kBitmap,
        kFont,
        kBrush,
        kPen,
        kKinds
    };
    HDC m_hDC = nullptr;
    HGDIOBJ m_original[kKinds] = {};
};
