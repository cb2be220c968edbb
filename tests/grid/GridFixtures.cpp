/*
 * Builds the fixtures shared by the grid and list tests. SkinFolder turns a temporary folder into
 * the program folder, writes generated PNGs through GDI+ from per-pixel colour functions, writes a
 * UTF-8 res.xml naming them, and loads it into DuiSystem; its destructor clears the program path
 * again. CountedProbe tallies deletions per address in one static map. FindMessage, MessagesFrom
 * and CountPixels scan the host's recorded messages or its canvas.
 */
#include "GridFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace grid_test {

namespace {

// GDI+ is queried twice: once for the count and total byte size, then to fill one buffer that
// holds the ImageCodecInfo array followed by the strings it points into. Returns false when no
// encoder has the PNG MIME type.
bool FindPngEncoder(CLSID& clsid)
{
    UINT nCount = 0, nSize = 0;
    if (Gdiplus::GetImageEncodersSize(&nCount, &nSize) != Gdiplus::Ok || nSize == 0)
        return false;
    std::vector<BYTE> buffer(nSize);
    auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(nCount, nSize, pCodecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < nCount; ++i)
    {
        if (wcscmp(pCodecs[i].MimeType, L"image/png") == 0)
        {
            clsid = pCodecs[i].Clsid;
            return true;
        }
    }
    return false;
}

COLORREF CheckPixel(int x, int, int w)
{
    return kCheckColors[std::min(5, x / std::max(1, w / 6))];
}

// Frames are 16 pixels wide, so the 64-wide strip gets four frames and the cap at 3 never cuts in
// for it.
COLORREF StripPixel(int x, int, int)
{
    return kStripColors[std::min(3, x / 16)];
}

COLORREF IconPixel(int, int, int)
{
    return kIconColor;
}

// The first conversion measures the UTF-8 bytes and the second fills them. Passing an explicit
// length means no terminating NUL is written. CREATE_ALWAYS replaces an existing file, and empty
// text writes an empty one.
bool WriteText(const std::wstring& path, const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    bool bOk = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) && nWritten == bytes.size();
    CloseHandle(h);
    return bOk;
}

}  // namespace

SkinFolder::SkinFolder()
{
    // The framework is set up before any DuiSystem call below.
    mt_test::TestDialogHost::EnsureFramework();
    // Resource names such as res.xml and check.png resolve against this folder while the fixture
    // lives.
    DuiSystem::SetExePath(CString(m_dir.Path().c_str()));
    WritePng(L"check.png", 84, 14, CheckPixel);
    WritePng(L"check5.png", 5, 14, CheckPixel);
    WritePng(L"strip.png", 64, 16, StripPixel);
    WritePng(L"icon.png", 20, 20, IconPixel);
    // Written as UTF-8 to match the declared encoding, so the non-ASCII font and string values
    // load intact.
    WriteText(File(L"res.xml"),
              L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
              L"<res type=\"img\" name=\"chk\" file=\"check.png\"/>\n"
              L"<res type=\"img\" name=\"ico\" file=\"icon.png\"/>\n"
              L"<res type=\"font\" name=\"bigtitle\" font=\"宋体\" size=\"20\" bold=\"true\"/>\n"
              L"<res type=\"str\" name=\"colname\" value=\"名称\"/>\n"
              L"</root>\n");
    DuiSystem::Instance()->LoadResourceXml(L"res.xml", CString());
}

SkinFolder::~SkinFolder()
{
    // Runs before m_dir is destroyed, so the program path is cleared before its folder goes away.
    DuiSystem::SetExePath(CString());
}

bool SkinFolder::WritePng(const wchar_t* pszName, int w, int h, COLORREF (*colour)(int, int, int)) const
{
    CLSID clsid;
    if (!FindPngEncoder(clsid))
        return false;
    // Every pixel gets alpha 255, so each image is fully opaque and its colours are exact.
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            COLORREF c = colour(x, y, w);
            bitmap.SetPixel(x, y, Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    return bitmap.Save(File(pszName).c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

CountedProbe::CountedProbe(HWND hWnd, CDuiObject* pParent, UINT uID, const CRect& rc, COLORREF clr)
    : ProbeControl(hWnd, pParent, uID, rc, clr)
{
    // An address may come back for a later probe: its count starts again.
    Deletions()[this] = 0;
}

CountedProbe::~CountedProbe()
{
    // Each destruction increments the count for this address, so a count of 1 means deleted
    // exactly once.
    ++Deletions()[this];
}

std::map<const void*, int>& CountedProbe::Deletions()
{
    // A function-local static shared by every CountedProbe, so counts survive between tests until
    // a new probe at the same address resets its entry.
    static std::map<const void*, int> deletions;
    return deletions;
}

const mt_test::TestDialogHost::ControlMessage* FindMessage(const mt_test::TestDialogHost& host, UINT uID, UINT uMsg)
{
    // The scan runs in recording order, so the earliest matching message wins.
    for (const auto& message : host.messages)
    {
        if (message.uID == uID && message.uMsg == uMsg)
            return &message;
    }
    return nullptr;
}

std::vector<mt_test::TestDialogHost::ControlMessage> MessagesFrom(const mt_test::TestDialogHost& host, UINT uID)
{
    std::vector<mt_test::TestDialogHost::ControlMessage> found;
    for (const auto& message : host.messages)
    {
        if (message.uID == uID)
            found.push_back(message);
    }
    return found;
}

// The rectangle is half-open (right and bottom excluded) and the tolerance is inclusive per
// channel. Every pixel is read, so the cost grows with the area.
int CountPixels(const mt_test::TestDialogHost& host, const CRect& rc, COLORREF clr, int nTolerance)
{
    int nCount = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        for (int x = rc.left; x < rc.right; ++x)
        {
            if (ColorDistance(host.Pixel(x, y), clr) <= nTolerance)
                ++nCount;
        }
    }
    return nCount;
}

}  // namespace grid_test
