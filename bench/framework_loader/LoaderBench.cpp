// Loads a generated skin (index with two includes, 40 dialogs) through DuiSystem and, side by side
// in the same run, parses the same files bare; prints the medians of 20 warm rounds and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "bench/BenchResult.h"
#include "framework/DuiSystem.h"
#include "pugixml.hpp"
#include "unzip.h"
#include "zip.h"

namespace {

constexpr int kRounds = 20;
constexpr int kWarmRounds = 3;
constexpr double kLimit = 1.5;
constexpr int kDialogs = 40;

// The length is passed explicitly, so the output has no terminating NUL: the first call measures
// the byte count and the second fills a string of exactly that size.
std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// Passing -1 as the length makes both calls count the terminator, so the resize drops that last
// byte; a failed conversion (n of 0) gives an empty string.
std::string Ansi(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    s.resize(n > 0 ? n - 1 : 0);
    return s;
}

// Creates each parent folder in turn, starting past the first three characters (a drive prefix
// such as "C:\"); folders that already exist are passed over silently.
void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// The skin as relative path -> UTF-8 text; the first three are the index and its two includes.
struct Skin
{
    // Order matters: the first three entries are the index and its two includes, and the bare
    // parse walks this whole list.
    std::vector<std::pair<std::wstring, std::string>> files;
    // The dialog names that the DuiSystem side passes to LoadXmlFile, one per dialog file.
    std::vector<std::wstring> dialogNames;
};

std::wstring Res(const std::wstring& type, const std::wstring& attrs)
{
    // The attributes are inserted verbatim, so callers supply their own quoting.
    return L"<res type=\"" + type + L"\" " + attrs + L"/>\n";
}

Skin MakeSkin()
{
    Skin skin;
    std::wstring index = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n", incA = L"<root>\n", incB = L"<root>\n";
    index += Res(L"cfg", L"name=\"defaultStyle\" value=\"default\"");
    index += Res(L"res", L"file=\"DARuvuRA\\xml\\res_a.xml\"");
    index += Res(L"res", L"lang=\"zh-cn\" file=\"DARuvuRA\\xml\\res_b.xml\"");
    for (int i = 0; i < 400; ++i)
    {
        // The 400 images go round-robin over the three files by i % 3: img_0 goes to the index,
        // img_1 to res_a and img_2 to res_b.
        std::wstring& target = i % 3 == 0 ? index : (i % 3 == 1 ? incA : incB);
        target += Res(L"img", L"name=\"img_" + std::to_wstring(i) + L"\" file=\"skins\\image_" + std::to_wstring(i) + L".png\"");
    }
    for (int i = 0; i < 300; ++i)
    {
        // The 300 strings alternate: odd i goes to res_a and even i to res_b. Each value refers to
        // the next string by its [str_n] form.
        std::wstring& target = i % 2 ? incA : incB;
        target += Res(L"str", L"name=\"str_" + std::to_wstring(i) + L"\" value=\"文字 [str_" + std::to_wstring(i + 1) +
                                  L"] number " + std::to_wstring(i) + L"\"");
    }
    for (int i = 0; i < kDialogs; ++i)
    {
        std::wstring name = L"dlg_" + std::to_wstring(i);
        skin.dialogNames.push_back(name);
        // Each dialog is declared in the index as an xml resource named dlg_i, pointing to
        // dlg_i.xml.
        index += Res(L"xml", L"name=\"" + name + L"\" file=\"" + name + L".xml\"");
    }
    for (int i = 0; i < 20; ++i)
        incA += Res(L"font", L"name=\"font_" + std::to_wstring(i) + L"\" font=\"" + (i % 2 ? L"" : L"宋体") +
                                 L"\" size=\"" + std::to_wstring(9 + i) + L"\" bold=\"true\"");
    index += L"</root>\n";
    incA += L"</root>\n";
    incB += L"</root>\n";
    // These paths match the relative file names written into the index, so the loader resolves the
    // includes beside it.
    skin.files.push_back({L"DARuvuRA\\xml\\resource.xml", Utf8(index)});
    skin.files.push_back({L"DARuvuRA\\xml\\res_a.xml", Utf8(incA)});
    skin.files.push_back({L"DARuvuRA\\xml\\res_b.xml", Utf8(incB)});
    for (int i = 0; i < kDialogs; ++i)
    {
        // Dialogs grow with their index: dlg_0 has 100 buttons and dlg_39 has 490.
        int elements = 100 + i * 10;
        std::wstring dlg = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"dlg_" + std::to_wstring(i) +
                           L"\" title=\"[str_1]\" width=\"800\" height=\"600\" bkimg=\"skin:img_1\">\n<base>\n";
        for (int e = 0; e < elements; ++e)
        {
            // At the halfway point the base section closes and a body with one panel opens, so
            // half the buttons sit in each.
            if (e == elements / 2) dlg += L"</base>\n<body>\n<div name=\"panel\" pos=\"0,0,-0,-0\">\n";
            // The modulo keeps every reference inside a declared range: str_0 to str_299, img_0 to
            // img_399, dlg_0 to dlg_39. The tip carries an entity to exercise unescaping.
            dlg += L"<button name=\"btn_" + std::to_wstring(e) + L"\" pos=\"" + std::to_wstring(e % 700) + L",10,-10,-" +
                   std::to_wstring(e % 50) + L"\" title=\"按钮 [str_" + std::to_wstring(e % 300) +
                   L"]\" img-back=\"skin:img_" + std::to_wstring(e % 400) + L"\" action=\"dlg:dlg_" +
                   std::to_wstring(e % kDialogs) + L"\" tip=\"提示 &amp; tip\" show=\"true\"/>\n";
        }
        dlg += L"</div>\n</body>\n</dlg>\n";
        skin.files.push_back({L"DARuvuRA\\xml\\dlg_" + std::to_wstring(i) + L".xml", Utf8(dlg)});
    }
    return skin;
}

void WriteArchive(const std::wstring& path, const Skin& skin)
{
    // The archive path goes to minizip's char API as ANSI, while entry names below go in as UTF-8
    // with forward slashes.
    zipFile zip = zipOpen64(Ansi(path).c_str(), APPEND_STATUS_CREATE);
    for (const auto& f : skin.files)
    {
        std::wstring name = f.first;
        std::replace(name.begin(), name.end(), L'\\', L'/');
        // A zeroed file info leaves the entry's time fields at zero.
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, Utf8(name).c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, f.second.data(), static_cast<unsigned>(f.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

double Milliseconds(const std::function<void()>& work)
{
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&a);
    work();
    QueryPerformanceCounter(&b);
    // The performance counter's frequency is queried on every call, and the tick difference is
    // scaled to milliseconds.
    return double(b.QuadPart - a.QuadPart) * 1000.0 / double(freq.QuadPart);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Averages the two middle values when the count is even (for 20 values, indices 9 and 10) and
    // takes the single middle value when it is odd.
    return (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

// The skin's index name is relative, and a relative name is tried in the working folder first: the
// benchmark works in the folder of the skin it loads, wherever it was started (the program folder
// holds a shipped skin of the same name).
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::wstring& folder)
    {
        // The first call returns the size needed including the terminator. The second returns the
        // length without it, and the resize trims to that length.
        DWORD n = GetCurrentDirectoryW(0, nullptr);
        m_previous.resize(n);
        m_previous.resize(GetCurrentDirectoryW(n, &m_previous[0]));
        SetCurrentDirectoryW(folder.c_str());
    }
    // Restores the previous folder, so the next case and the end of the program start from where
    // they began.
    ~WorkingFolder() { SetCurrentDirectoryW(m_previous.c_str()); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::wstring m_previous;
};

// Runs both sides interleaved, round by round, and prints one row; false when a load failed.
bool Row(const char* name, const std::function<bool()>& ours, const std::function<bool()>& bare)
{
    std::vector<double> a, b;
    bool ok = true;
    for (int r = 0; r < kWarmRounds + kRounds; ++r)
    {
        // The call comes before "&& ok" so that a failure in an earlier round never short-circuits
        // away the work being timed.
        double ta = Milliseconds([&] { ok = ours() && ok; });
        double tb = Milliseconds([&] { ok = bare() && ok; });
        // The first kWarmRounds rounds are run but not recorded.
        if (r >= kWarmRounds) a.push_back(ta), b.push_back(tb);
    }
    double ma = Median(a), mb = Median(b), ratio = ma / mb;
    std::printf("%-28s DuiSystem %8.2f ms   bare %8.2f ms   ratio %5.2f (limit %.1f) %s\n", name, ma, mb, ratio, kLimit,
                !ok ? "LOAD FAILED" : (ratio <= kLimit ? "ok" : "OVER"));
    // A failed load is reported as -1 instead of a ratio.
    bench::ResultAtMost("framework_loader_bench", (std::string(name) + ": DuiSystem / bare parse").c_str(),
                        ok ? ratio : -1, kLimit);
    return ok;
}

}  // namespace

int wmain()
{
    mt_test::TempDir looseDir, archiveDir;
    const Skin skin = MakeSkin();
    // Writes each skin file under the loose folder at its relative path, creating the folders as
    // needed.
    for (const auto& f : skin.files) WriteFileBytes(looseDir.File(f.first.c_str()), f.second);
    const std::wstring uiPath = archiveDir.File(L"skin.ui");
    WriteArchive(uiPath, skin);

    bool ok = true;
    {
        WorkingFolder here(looseDir.Path());
        DuiSystem::SetExePath(looseDir.Path().c_str());
        DuiSystem* sys = new DuiSystem(GetModuleHandleW(nullptr), 2052, L"DARuvuRA\\xml\\resource.xml", 0, 0, L"");
        auto ours = [&] {
            // Resources are reloaded in every round, then each dialog is loaded by its resource
            // name.
            bool loaded = sys->LoadResources() != FALSE;
            for (const std::wstring& name : skin.dialogNames)
            {
                pugi::xml_document doc;
                loaded = sys->LoadXmlFile(doc, name.c_str()) && loaded;
            }
            return loaded;
        };
        auto bare = [&] {
            bool loaded = true;
            for (const auto& f : skin.files)
            {
                pugi::xml_document doc;
                // The same files are parsed directly from disk, with no resource lookup.
                loaded = doc.load_file(looseDir.File(f.first.c_str()).c_str(), 116) && loaded;
            }
            return loaded;
        };
        // Row runs first, so a failure in either case still lets the other case run.
        ok = Row("loose files (index + 40 dlg)", ours, bare) && ok;
        DuiSystem::ReleaseInstance();
    }
    {
        WorkingFolder here(archiveDir.Path());
        DuiSystem::SetExePath(archiveDir.Path().c_str());
        // Only the index name differs from the loose case: the same skin is loaded from the
        // archive file instead.
        DuiSystem* sys = new DuiSystem(GetModuleHandleW(nullptr), 2052, L"skin.ui", 0, 0, L"");
        auto ours = [&] {
            bool loaded = sys->LoadResources() != FALSE;
            for (const std::wstring& name : skin.dialogNames)
            {
                pugi::xml_document doc;
                loaded = sys->LoadXmlFile(doc, name.c_str()) && loaded;
            }
            return loaded;
        };
        auto bare = [&] {
            // The archive is opened inside each timed call, matching the DuiSystem side, which
            // also starts from the file.
            unzFile unz = unzOpen64(Ansi(uiPath).c_str());
            bool loaded = unz != nullptr;
            for (const auto& f : skin.files)
            {
                std::wstring name = f.first;
                std::replace(name.begin(), name.end(), L'\\', L'/');
                unz_file_info64 info{};
                // Any entry that cannot be located, inspected or opened marks the run as failed
                // and is skipped; the remaining entries are still read.
                if (!unz || unzLocateFile(unz, Utf8(name).c_str(), 2) != UNZ_OK ||
                    unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
                    unzOpenCurrentFile(unz) != UNZ_OK)
                {
                    loaded = false;
                    continue;
                }
                // The buffer is sized from the uncompressed size recorded in the entry's header.
                std::vector<char> bytes(static_cast<size_t>(info.uncompressed_size));
                int got = unzReadCurrentFile(unz, bytes.data(), static_cast<unsigned>(bytes.size()));
                // Loading succeeds only when the whole entry was read and closing it reports
                // UNZ_OK, which includes minizip's CRC check after a full read.
                loaded = unzCloseCurrentFile(unz) == UNZ_OK && got == static_cast<int>(bytes.size()) && loaded;
                pugi::xml_document doc;
                // The encoding is given as UTF-8, since MakeSkin writes every file as UTF-8.
                loaded = doc.load_buffer(bytes.data(), bytes.size(), 0, pugi::encoding_utf8) && loaded;
            }
            if (unz) unzClose(unz);
            return loaded;
        };
        ok = Row("\".ui\" archive (same skin)", ours, bare) && ok;
        DuiSystem::ReleaseInstance();
    }
    // Clears the program path set for the two cases.
    DuiSystem::SetExePath(CString());
    // The exit code is 1 when any load failed, whatever the ratios.
    return ok ? 0 : 1;
}
