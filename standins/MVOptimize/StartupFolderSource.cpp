/*
 * Lists the files in the user and common Startup folders and in this engine's disabled folders
 * under the application data folders. A shortcut is read for its target and arguments; any other
 * file is itself the program. Each record names the enabled folder as its place, so its check
 * survives a move. Disabling or enabling moves the file between the paired folders without
 * overwriting. Delete removes the file from either folder. Every folder path that Folder returns
 * ends in a backslash.
 */
#include "standins/MVOptimize/StartupFolderSource.h"

#include <shlobj.h>
#include <wrl/client.h>

#include "standins/MVOptimize/ChangeWatch.h"
#include "standins/MVOptimize/CommandLine.h"

using Microsoft::WRL::ComPtr;

namespace mvopt {

namespace {

CString SpecialFolder(int csidl)
{
    wchar_t buf[MAX_PATH] = {0};
    // An empty result means the folder is unknown. Listing then skips it, and SetState and Delete
    // refuse it.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) return CString();
    return CString(buf);
}

bool EndsWithNoCase(const CString& text, const wchar_t* tail)
{
    int n = lstrlenW(tail);
    // Case-insensitive suffix test. A text shorter than the tail gives false.
    return text.GetLength() >= n && text.Right(n).CompareNoCase(tail) == 0;
}

// Target and arguments of a shortcut, read without resolving (a dangling one keeps its target).
bool ReadShortcut(ComPtr<IShellLinkW>& link, const CString& path, CString& target, CString& arguments)
{
    // The shell link object is created on the first shortcut and reused for the rest. If it cannot
    // be made, the shortcut is listed with no command or program.
    if (!link && FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file)) || FAILED(file->Load(path, STGM_READ))) return false;
    wchar_t buf[MAX_PATH * 4] = {0};
    // SLGP_RAWPATH gives the stored path without resolving it. A failed read leaves the field
    // empty.
    if (FAILED(link->GetPath(buf, MAX_PATH * 4, nullptr, SLGP_RAWPATH))) buf[0] = 0;
    target = buf;
    // Cleared so that a failed GetArguments cannot hand back the target text.
    buf[0] = 0;
    if (FAILED(link->GetArguments(buf, MAX_PATH * 4))) buf[0] = 0;
    arguments = buf;
    return true;
}

bool ValidCode(int code)
{
    return code == StartupFolderSource::kUserFolder || code == StartupFolderSource::kCommonFolder;
}

// A file name as the record carries it: one plain name, nothing that climbs out of the folder.
bool PlainFileName(const CString& name)
{
    // Backslash, slash and colon are rejected, so "..\x" or "C:x" cannot point outside the folder.
    return !name.IsEmpty() && name.FindOneOf(L"\\/:") < 0 && name != L"." && name != L"..";
}

bool MakeFolder(const CString& folder)
{
    // The search starts at index 3, past "C:\". For "C:\A\B\" this creates "C:\A", then "C:\A\B".
    // Errors for folders that already exist are ignored, and the attributes decide the result.
    for (int i = folder.Find(L'\\', 3); i >= 0; i = folder.Find(L'\\', i + 1)) CreateDirectoryW(folder.Left(i), nullptr);
    DWORD a = GetFileAttributesW(folder);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);  // folder ends in a backslash
}

bool ListFolder(int code, bool enabled, bool details, const Emit& emit)
{
    CString folder = StartupFolderSource::Folder(code, enabled);
    if (folder.IsEmpty()) return true;
    WIN32_FIND_DATAW fd;
    // The pattern matches every entry. Directories, including "." and "..", are skipped below, and
    // so is desktop.ini.
    HANDLE find = FindFirstFileW(folder + L"*", &fd);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool go = true;
    ComPtr<IShellLinkW> link;  // one object reads every shortcut of the folder
    do {
        CString name(fd.cFileName);
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.CompareNoCase(L"desktop.ini") == 0) continue;
        RunItemRecord item;
        item.n[RunItemRecord::kKind] = kRunKindStartup;
        item.n[RunItemRecord::kAdvice] = 0;
        item.n[RunItemRecord::kState] = enabled ? 1 : 0;
        item.n[kRecSource] = kSourceStartupFile;
        item.n[kRecRoot] = code;
        item.n[kRecView] = 0;
        // The enabled folder even for a disabled file, matching what SetState and Delete rebuild.
        item.s[kRecPlace] = StartupFolderSource::Folder(code, true);
        item.s[kRecEntry] = name;
        if (details)
        {
            CString path = folder + name, command, program;
            if (EndsWithNoCase(name, L".lnk"))
            {
                CString target, arguments;
                if (ReadShortcut(link, path, target, arguments))
                {
                    // The target is passed in quotes, as one quoted command.
                    program = ProgramFromCommand(CString(L"\"") + target + L"\"");
                    command = arguments.IsEmpty() ? target : target + L" " + arguments;
                }
            }
            else
            {
                program = path;
                command = path;
            }
            // The name without its extension, so "App.lnk" becomes "App". The dot > 0 test keeps a
            // name like ".cfg" whole.
            int dot = name.ReverseFind(L'.');
            item.s[RunItemRecord::kName] = dot > 0 ? name.Left(dot) : name;
            item.s[kRecCommand] = command;
            item.s[RunItemRecord::kDescription] = command;
            SetProgram(item, program);
        }
        SealRecord(item);
        go = emit(item);
    } while (go && FindNextFileW(find, &fd));
    FindClose(find);
    return go;
}

}  // namespace

CString StartupFolderSource::Folder(int code, bool enabled)
{
    CString base;
    if (enabled)
    {
        // Any code other than the user code is treated as the common folder. ValidCode guards the
        // changing calls.
        base = SpecialFolder(code == kUserFolder ? CSIDL_STARTUP : CSIDL_COMMON_STARTUP);
    }
    else
    {
        base = SpecialFolder(code == kUserFolder ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA);
        if (!base.IsEmpty()) base += L"\\MVSoft\\MVOptimize\\DisabledStartup";
    }
    return base.IsEmpty() ? base : base + L"\\";
}

bool StartupFolderSource::List(bool details, const Emit& emit)
{
    for (int code : {kUserFolder, kCommonFolder})
    {
        if (!ListFolder(code, true, details, emit)) return false;
        if (!ListFolder(code, false, details, emit)) return false;
    }
    return true;
}

void StartupFolderSource::Watch(ChangeWatch& watch) const
{
    for (int code : {kUserFolder, kCommonFolder})
        for (bool enabled : {true, false}) watch.AddFolder(Folder(code, enabled));
}

int StartupFolderSource::SetState(int enable, const RunItemRecord& item)
{
    if (!IsSealed(item, kSourceStartupFile) || !ValidCode(item.n[kRecRoot]) || !PlainFileName(item.s[kRecEntry]))
        return 0;
    // When enabling, the file comes from the disabled folder and goes to the Startup folder; when
    // disabling, the reverse.
    CString fromFolder = Folder(item.n[kRecRoot], enable == 0), toFolder = Folder(item.n[kRecRoot], enable != 0);
    CString from = fromFolder + item.s[kRecEntry], to = toFolder + item.s[kRecEntry];
    // Refuses if the file is not where the state says or if the target name is taken, so nothing
    // is overwritten.
    if (fromFolder.IsEmpty() || toFolder.IsEmpty() || !FileExists(from) || FileExists(to)) return 0;
    if (!MakeFolder(toFolder)) return 0;
    // MOVEFILE_COPY_ALLOWED lets the move cross volumes by copying and then deleting.
    if (!MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED)) return 0;
    return FileExists(to) && !FileExists(from) ? 1 : 0;
}

int StartupFolderSource::Delete(const RunItemRecord& item)
{
    if (!IsSealed(item, kSourceStartupFile) || !ValidCode(item.n[kRecRoot]) || !PlainFileName(item.s[kRecEntry]))
        return 0;
    int deleted = 0;
    // Both folders are tried, since the record's state may be stale. The result is 1 if any file
    // was removed and is gone.
    for (bool enabled : {true, false})
    {
        CString folder = Folder(item.n[kRecRoot], enabled);
        if (folder.IsEmpty()) continue;
        CString path = folder + item.s[kRecEntry];
        if (FileExists(path) && DeleteFileW(path) && !FileExists(path)) deleted = 1;
    }
    return deleted;
}

}  // namespace mvopt
