#pragma once
// Loading GDI+ images, GDI bitmaps and icons from the program's resources, from memory (skin
// archive items) and from files. Failures are reported only through the result; nothing is logged.
//
// An image built from a stream keeps that stream (and the memory block the stream owns) alive for
// the image's whole life, whatever the GDI+ implementation does with it; deleting the image frees
// both. A failed decode gives FALSE and a null image. Callers own and delete the images.
#include <windows.h>
#include <gdiplus.h>
#include "platform/Bitmap.h"
#include "platform/Geometry.h"

// hModule null: the program's own module (the executable).
BOOL LoadImageFromResource(UINT nID, LPCWSTR lpszType, BOOL bUseECM, Gdiplus::Image*& pImage,
                           HMODULE hModule = nullptr);
BOOL LoadImageFromMemory(const void* pData, DWORD dwSize, BOOL bUseECM, Gdiplus::Image*& pImage);
BOOL LoadImageFromFile(LPCWSTR lpszPath, BOOL bUseECM, Gdiplus::Image*& pImage);

// Decode with GDI+ and convert to a bitmap handle on opaque black. The handle replaces (and deletes)
// the one the holder had; size receives the new bitmap's width and height. On failure the holder and
// the size are left as they were.
BOOL LoadBitmapFromResource(UINT nID, LPCWSTR lpszType, CBitmap& bitmap, SIZE& size,
                            HMODULE hModule = nullptr);
BOOL LoadBitmapFromMemory(const void* pData, DWORD dwSize, CBitmap& bitmap, SIZE& size);
BOOL LoadBitmapFromFile(LPCWSTR lpszPath, CBitmap& bitmap, SIZE& size);

// Icons: the caller destroys the handle (DestroyIcon).
BOOL LoadIconFromMemory(const void* pData, DWORD dwSize, HICON& hIcon);
// The icon associated with a file (index 0); paths of MAX_PATH characters or more are refused.
BOOL LoadFileIcon(LPCWSTR lpszPath, HICON& hIcon);
BOOL LoadIconResource(UINT nID, HICON& hIcon);
HICON LoadIconResource(UINT nID);

// Width and height of the held bitmap; FALSE when the holder is empty.
BOOL GetBitmapSize(const CBitmap& bitmap, SIZE& size);
