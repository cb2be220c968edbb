/*
 * Copies the fixture images from the executable's resources into a folder as files, and backs
 * ProgramFolder, a temporary directory that the framework is pointed at as its program folder. The
 * constructor first makes sure the framework has the page controls, then writes the images, and
 * only then sets the program path, so controls loaded afterwards find the images there. Text files
 * and the framework log live in the same directory. The log is read back line by line and decoded
 * from code page 936. PixelAt, ShownPages and Narrow turn host pixels, page visibility and wide
 * strings into values that tests compare and print.
 */
#include "TabFixtures.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "PageControlsFramework.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiPanel.h"

namespace tabs_test {

namespace {

// Pairs a resource id and type with the file name it is written under. The name is appended
// straight to the folder, so the folder has to end in a backslash.
struct FixtureFile
{
    int nID;
    const wchar_t* pszType;
    const wchar_t* pszName;
};

// kYellowBmp is not in this table, so no file is written for it.
const FixtureFile kFiles[] = {
    {kTab3, L"PNG", L"tab3.png"},
    {kTab1, L"PNG", L"tab1.png"},
    {kTab2, L"PNG", L"tab2.png"},
    {kHover, L"PNG", L"hover.png"},
    {kTabButton, L"PNG", L"tabbtn.png"},
    {kSeparator, L"PNG", L"sep.png"},
    {kStrip, L"PNG", L"strip.png"},
    {kButton4, L"PNG", L"btn4.png"},
    {kPicture, L"PNG", L"pic.png"},
    {kProgressBack, L"PNG", L"pback.png"},
    {kProgressFore, L"PNG", L"pfore.png"},
    {kProgressStrip, L"PNG", L"prog2.png"},
    {kHalfTab, L"PNG", L"halftab.png"},
    {kHalfHover, L"PNG", L"halfhover.png"},
};

// Creates or truncates the file and writes everything in one call. A file that cannot be opened is
// skipped without a word, and the written count is never checked.
void WriteBytes(const std::wstring& strPath, const void* pData, DWORD dwSize)
{
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD dwWritten = 0;
    ::WriteFile(hFile, pData, dwSize, &dwWritten, nullptr);
    ::CloseHandle(hFile);
}

}  // namespace

// Resources are looked up in the executable's own module. If a resource is missing, its file is
// simply left out, so a test that needs it sees a missing image rather than a failure here.
void WriteFixtureImages(const std::wstring& strFolder)
{
    for (const FixtureFile& file : kFiles)
    {
        HRSRC hRes = ::FindResourceW(nullptr, MAKEINTRESOURCEW(file.nID), file.pszType);
        HGLOBAL hData = hRes ? ::LoadResource(nullptr, hRes) : nullptr;
        if (hData)
            WriteBytes(strFolder + file.pszName, ::LockResource(hData), ::SizeofResource(nullptr, hRes));
    }
}

ProgramFolder::ProgramFolder()
{
    mt_test::EnsureFrameworkWithPageControls();
    WriteFixtureImages(m_dir.Path());
    DuiSystem::SetExePath(m_dir.Path().c_str());
}

// The log is closed while the directory still exists, because m_dir is destroyed only after this
// body runs.
ProgramFolder::~ProgramFolder()
{
    DuiSystem::Instance()->Log().Close();
    DuiSystem::SetExePath(CString());
}

std::wstring ProgramFolder::WriteText(const wchar_t* pszName, const std::wstring& strText) const
{
    std::wstring strPath = m_dir.File(pszName);
    // Two-pass conversion: a first call with no buffer returns the byte count. Because an explicit
    // length is passed, no terminating null is counted or written, and empty text leaves a
    // zero-length file.
    int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0,
                                       nullptr, nullptr);
    std::string utf8(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &utf8[0], nBytes, nullptr,
                          nullptr);
    WriteBytes(strPath, utf8.data(), static_cast<DWORD>(utf8.size()));
    return strPath;
}

void ProgramFolder::OpenLog(int nThreshold) const
{
    DuiSystem::Instance()->Log().Open(m_dir.File(L"framework.log").c_str(), nThreshold);
}

std::vector<std::wstring> ProgramFolder::LogLines(const wchar_t* pszContaining) const
{
    std::vector<std::wstring> lines;
    // Binary mode keeps each CR. getline splits only on LF, and the CR is then stripped by hand.
    std::ifstream in(m_dir.File(L"framework.log").c_str(), std::ios::binary);
    std::string strLine;
    while (std::getline(in, strLine))
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // The same two-pass pattern, this time decoding the log's bytes into a wide string.
        int nChars = ::MultiByteToWideChar(936, 0, strLine.data(), static_cast<int>(strLine.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(nChars), L'\0');
        ::MultiByteToWideChar(936, 0, strLine.data(), static_cast<int>(strLine.size()), &wide[0], nChars);
        // A plain substring test: an empty pszContaining matches every line.
        if (wide.find(pszContaining) != std::wstring::npos)
            lines.push_back(wide);
    }
    return lines;
}

Rgb PixelAt(const mt_test::TestDialogHost& host, int x, int y)
{
    COLORREF clr = host.Pixel(x, y);
    return Rgb{GetRValue(clr), GetGValue(clr), GetBValue(clr)};
}

std::ostream& operator<<(std::ostream& os, const Rgb& rgb)
{
    return os << "RGB(" << rgb.r << "," << rgb.g << "," << rgb.b << ")";
}

std::vector<int> ShownPages(CDuiTabCtrlBase& tabs)
{
    std::vector<int> shown;
    // Counts visible pages, not visible tabs; a tab without a page is skipped. After SelectTab(5)
    // on a bar that shows one page at a time, the result is {5}.
    for (int i = 0; i < tabs.GetTabCount(); ++i)
    {
        TabItemRecord* pItem = tabs.GetTabItem(i);
        if (pItem->page && pItem->page->GetVisible())
            shown.push_back(i);
    }
    return shown;
}

// Every code unit of 128 or more becomes '?', so a Chinese caption prints as a row of question
// marks.
std::string Narrow(const std::wstring& s)
{
    std::string out;
    for (wchar_t c : s)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace tabs_test
