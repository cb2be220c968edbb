// The icon library and the client's icon file names: a program's icon becomes a loadable .ico;
// bad programs, paths and folders give nonzero and leave no file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interfaces/icePub.h"
#include "platform/ProgramFolder.h"
#include "youhuajiashu/RunItemIcon.h"

namespace {

// Builds a path in the Windows folder, so the tests can take notepad.exe from there as a program
// with icons.
CString WindowsFile(const wchar_t* name)
{
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    return CString(windows) + L"\\" + name;
}

// GetIconFromFile takes narrow strings; CStringA converts through the ANSI code page, which the
// paths test relies on for its Chinese folder and program names.
CStringA Narrow(const CString& s) { return CStringA(s); }

// A scratch folder under the program folder, removed with what the test left in it.
class Scratch
{
public:
    // Anything an earlier run left is removed before the folder is made, so file counts start from
    // an empty folder.
    explicit Scratch(const wchar_t* name) : dir(ProgramFolder() + name)
    {
        Remove();
        CreateDirectoryW(dir, nullptr);
    }
    ~Scratch() { Remove(); }
    CString Path(const wchar_t* name) const { return dir + L"\\" + name; }
    // Counts plain files in the folder itself, not subfolders or what they hold; "." and ".."
    // carry the directory attribute and so add nothing, and a missing folder counts as zero.
    int FileCount() const
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(dir + L"\\*", &fd);
        int n = 0;
        if (h == INVALID_HANDLE_VALUE) return 0;
        do {
            n += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return n;
    }
    CString dir;

private:
    // Deletes the files, and the files inside each direct subfolder, then the subfolders and the
    // folder itself; that depth covers the long-named folder the paths test makes.
    void Remove()
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(dir + L"\\*", &fd);
        if (h != INVALID_HANDLE_VALUE)
        {
            do {
                CString n(fd.cFileName);
                if (n == L"." || n == L"..") continue;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                {
                    CString sub = dir + L"\\" + n;
                    WIN32_FIND_DATAW f2;
                    HANDLE h2 = FindFirstFileW(sub + L"\\*", &f2);
                    if (h2 != INVALID_HANDLE_VALUE)
                    {
                        do {
                            DeleteFileW(sub + L"\\" + f2.cFileName);
                        } while (FindNextFileW(h2, &f2));
                        FindClose(h2);
                    }
                    RemoveDirectoryW(sub);
                }
                else
                {
                    DeleteFileW(dir + L"\\" + n);
                }
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(dir);
    }
};

// LR_DEFAULTSIZE with zero sizes asks for the system's default icon size; the handle is destroyed
// at once because only whether the file parses as an icon matters.
bool LoadsAsIcon(const CString& path)
{
    HANDLE icon = LoadImageW(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    if (!icon) return false;
    DestroyIcon((HICON)icon);
    return true;
}

// An unopenable file gives an empty vector, which the callers treat as "no data".
std::vector<BYTE> ReadAll(const CString& path)
{
    std::vector<BYTE> data;
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return data;
    data.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    ReadFile(f, data.data(), (DWORD)data.size(), &got, nullptr);
    CloseHandle(f);
    return data;
}

void WriteAll(const CString& path, const std::vector<BYTE>& data)
{
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, data.data(), (DWORD)data.size(), &put, nullptr);
    CloseHandle(f);
}

// Checks the icon file layout: a 6-byte header with type 1 at offset 2 and the image count at
// offset 4, then one 16-byte entry per image holding that image's byte size at +8 and its file
// offset at +12.
TEST(Icons, NotepadGivesALoadableIconOfBitmaps)
{
    Scratch scratch(L"engines_icons_ok");
    CString icon = scratch.Path(L"notepad.ico");
    ASSERT_EQ(GetIconFromFile(Narrow(WindowsFile(L"notepad.exe")), Narrow(icon)), 0);
    EXPECT_TRUE(LoadsAsIcon(icon));
    std::vector<BYTE> file = ReadAll(icon);
    ASSERT_GE(file.size(), 6u + 16u);
    WORD type = 0, count = 0;
    std::memcpy(&type, &file[2], 2);
    std::memcpy(&count, &file[4], 2);
    EXPECT_EQ(type, 1);
    ASSERT_GT(count, 0);
    for (WORD i = 0; i < count; ++i)
    {
        DWORD bytes = 0, offset = 0, header = 0;
        std::memcpy(&bytes, &file[6 + i * 16 + 8], 4);
        std::memcpy(&offset, &file[6 + i * 16 + 12], 4);
        // Each image must lie wholly inside the file before its first bytes are read.
        ASSERT_LE((size_t)offset + bytes, file.size());
        // 40 is the size field that opens a BITMAPINFOHEADER, so each image is stored as a bitmap
        // and not as PNG data.
        std::memcpy(&header, &file[offset], 4);
        EXPECT_EQ(header, 40u) << "image " << i << " is a bitmap";
    }
    // Writing again replaces the file through the temporary one.
    ASSERT_EQ(GetIconFromFile(Narrow(WindowsFile(L"notepad.exe")), Narrow(icon)), 0);
    // After the second write the folder holds the icon alone, so no temporary file is left beside
    // it.
    EXPECT_EQ(scratch.FileCount(), 1);
}

// A copy of notepad whose first icon group claims more entries than its resource holds.
CString TruncatedIconProgram(const Scratch& scratch)
{
    // Works on a copy so the system's notepad is untouched.
    CString copy = scratch.Path(L"truncated.exe");
    CopyFileW(WindowsFile(L"notepad.exe"), copy, FALSE);
    std::vector<BYTE> image = ReadAll(copy);
    // Loaded as a data file, the copy is mapped without being run, only to find where its icon
    // group lies.
    HMODULE data = LoadLibraryExW(copy, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!data) return CString();
    struct Found
    {
        bool any = false;
        ULONG_PTR id = 0;
    } found;
    EnumResourceNamesW(
        data, MAKEINTRESOURCEW(14), [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
            auto* f = reinterpret_cast<Found*>(p);
            f->any = IS_INTRESOURCE(name);
            f->id = (ULONG_PTR)name;
            return FALSE;
        },
        (LONG_PTR)&found);
    CString result;
    if (found.any)
    {
        HRSRC res = FindResourceW(data, MAKEINTRESOURCEW(found.id), MAKEINTRESOURCEW(14));
        const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(data, res)));
        // A data-file module handle carries flags in its two low bits; clearing them gives the
        // start of the mapped file, so the resource's distance from it is taken as its offset in
        // the file.
        const BYTE* base = reinterpret_cast<const BYTE*>((ULONG_PTR)data & ~(ULONG_PTR)3);
        size_t offset = dir - base;
        // The count is patched only when the six header bytes at that offset match the resource;
        // otherwise result stays empty and the test's ASSERT reports the fixture as unbuilt.
        if (offset + 6 <= image.size() && std::memcmp(&image[offset], dir, 6) == 0)
        {
            // The entry count is the word at +4 of the group header; 0x7000 claims far more
            // entries than the resource holds.
            WORD count = 0x7000;
            std::memcpy(&image[offset + 4], &count, 2);
            result = copy;
        }
    }
    // The copy is rewritten only after FreeLibrary, once it is no longer mapped.
    FreeLibrary(data);
    if (!result.IsEmpty()) WriteAll(copy, image);
    return result;
}

TEST(Icons, BadProgramsGiveNonzeroAndNoFile)
{
    Scratch scratch(L"engines_icons_bad");
    CString text = scratch.Path(L"plain.exe");
    // 600 bytes of 'M' under an .exe name: a file that is not a program.
    WriteAll(text, std::vector<BYTE>(600, 'M'));
    CString truncated = TruncatedIconProgram(scratch);
    ASSERT_FALSE(truncated.IsEmpty()) << "could not build the truncated fixture";
    struct Case
    {
        const char* what;
        CString program;
    };
    const Case cases[] = {
        {"missing file", scratch.Path(L"missing.exe")},
        {"directory", scratch.dir},
        {"not a program", text},
        {"program without icon", ProgramFolder() + L"MVOptimize.dll"},
        {"truncated icon table", truncated},
    };
    // The count already includes plain.exe and truncated.exe, so any out.ico or temporary file
    // left by a failing case would raise it.
    int before = scratch.FileCount();
    for (const Case& c : cases)
    {
        CString icon = scratch.Path(L"out.ico");
        EXPECT_NE(GetIconFromFile(Narrow(c.program), Narrow(icon)), 0) << c.what;
        EXPECT_EQ(GetFileAttributesW(icon), INVALID_FILE_ATTRIBUTES) << c.what;
    }
    EXPECT_EQ(scratch.FileCount(), before);
}

TEST(Icons, PathsTable)
{
    Scratch scratch(L"engines_icons_paths");
    // A folder name of 120 Chinese characters: 240 bytes narrow, well under the wide path limit.
    CString longFolder = scratch.dir + L"\\";
    for (int i = 0; i < 120; ++i) longFolder += L"图";
    ASSERT_TRUE(CreateDirectoryW(longFolder, nullptr));
    CString longProgram = longFolder + L"\\记事本.exe";
    ASSERT_TRUE(CopyFileW(WindowsFile(L"notepad.exe"), longProgram, FALSE));
    CStringA narrowLong = Narrow(longProgram);
    // Makes sure the narrow program path really passes 260 bytes, so the first case tests it.
    ASSERT_GT(narrowLong.GetLength(), 260);
    CString notepad = WindowsFile(L"notepad.exe");
    // A 300-character file name, longer than one path component may be, so the write must fail.
    CString overLongIcon = scratch.dir + L"\\" + CString(L'i', 300) + L".ico";
    struct Case
    {
        const char* what;
        CStringA program, icon;
        bool ok;
    };
    const Case cases[] = {
        {"narrow path over 260 bytes", narrowLong, Narrow(longFolder + L"\\长.ico"), true},
        {"missing icon folder", Narrow(notepad), Narrow(scratch.dir + L"\\nofolder\\x.ico"), false},
        {"over-long icon path", Narrow(notepad), Narrow(overLongIcon), false},
        {"invalid code-page-936 bytes", CStringA("C:\\\x81"), Narrow(scratch.Path(L"bad.ico")), false},
        {"empty program", CStringA(""), Narrow(scratch.Path(L"empty.ico")), false},
    };
    for (const Case& c : cases)
    {
        int r = GetIconFromFile(c.program, c.icon);
        // Zero exactly when the case is meant to succeed; any other result is printed.
        EXPECT_EQ(r == 0, c.ok) << c.what << " gave " << r;
        CString icon(c.icon);
        // The icon file exists after the call exactly for the case meant to succeed.
        EXPECT_EQ(GetFileAttributesW(icon) != INVALID_FILE_ATTRIBUTES, c.ok) << c.what;
    }
    // FileCount below counts only the scratch folder's own files; the one good icon lies in the
    // long subfolder, so any top-level file would be one written under a shortened or wrong name.
    EXPECT_TRUE(LoadsAsIcon(longFolder + L"\\长.ico"));
    // Nothing was written under a shortened name.
    EXPECT_EQ(scratch.FileCount(), 0);
}

TEST(Icons, IconFileNames)
{
    struct Case
    {
        const wchar_t* program;
        const wchar_t* icon;
    };
    // An empty icon: the path names no icon file of its own (the page shows the fallback).
    const Case cases[] = {
        {L"C:\\t d\\b.setup.exe", L"b.setup.ico"},
        {L"C:\\中文\\程序.exe", L"程序.ico"},
        {L"\\\\srv\\share\\x.EXE", L"x.ico"},
        {L"C:\\a\\noext", nullptr},
        {L"plain.exe", nullptr},
        {L"", nullptr},
        {L"C:\\a\\.exe", nullptr},
        {L"C:\\a\\...exe", nullptr},
        {L"C:\\a\\b/../../x.exe", nullptr},
        {L"C:\\a\\b:s.exe", nullptr},
        {L"\"C:\\a\\b.exe\" /min", nullptr},
        {L"C:\\a\\b.exe -min", nullptr},
        {L"C:\\a\\b.exe,1", nullptr},
        {L"C:\\a\\b?.exe", nullptr},
    };
    for (const Case& c : cases)
    {
        // Expected result: the base folder, a fixed subpath, then the icon name; an empty CString
        // where the path is refused.
        CString expected = c.icon ? CString(L"X:\\p\\DARuvuRA\\skins\\ExeIcon\\") + c.icon : CString();
        // E.g. "C:\t d\b.setup.exe" keeps "b.setup" and swaps only its last extension; "x.EXE"
        // gives "x.ico", so the extension matches in any case. Paths with arguments, quotes, an
        // icon index, wildcards, a colon, "..", no folder or no real name are refused.
        EXPECT_EQ(RunItemIconFile(c.program, L"X:\\p\\"), expected) << CStringA(c.program).GetString();
    }
    // A 300-character file name is refused as well.
    EXPECT_EQ(RunItemIconFile(L"C:\\a\\" + CString(L'n', 300) + L".exe", L"X:\\p\\"), CString());
    // A path with arguments is refused with -3, apart from the -2 given for paths without an exact
    // ANSI form.
    EXPECT_EQ(ExtractRunItemIcon(L"C:\\a\\b.exe -min"), -3);
}

TEST(Icons, WithoutTheLibraryMinusOne)
{
    // -1 both when the library cannot be loaded and when it lacks the function.
    EXPECT_EQ(GetIconFromFileWith(L"engines_no_such_icon_library.dll", "C:\\a.exe", "C:\\a.ico"), -1);
    // A library without the function counts the same.
    EXPECT_EQ(GetIconFromFileWith(L"OxLog.dll", "C:\\a.exe", "C:\\a.ico"), -1);
}

TEST(Icons, PathsWithoutAnExactAnsiFormAreRefused)
{
    EXPECT_EQ(ExtractRunItemIcon(L"C:\\\u0e01\\a.exe"), -2);
}

}  // namespace
