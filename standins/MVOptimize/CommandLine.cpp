#include "standins/MVOptimize/CommandLine.h"

#include <windows.h>

#include <vector>

namespace mvopt {

CString ExpandVariables(const CString& text)
{
    if (text.Find(L'%') < 0) return text;
    DWORD n = ExpandEnvironmentStringsW(text, nullptr, 0);
    if (n == 0) return text;
    std::vector<wchar_t> buf(n + 1);
    if (ExpandEnvironmentStringsW(text, buf.data(), n + 1) == 0) return text;
    return CString(buf.data());
}

bool FileExists(const CString& path)
{
    if (path.IsEmpty()) return false;
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsUnderFolder(const CString& path, const CString& folder)
{
    if (folder.IsEmpty() || path.GetLength() <= folder.GetLength()) return false;
    CString head = path.Left(folder.GetLength());
    if (head.CompareNoCase(folder) != 0) return false;
    return folder[folder.GetLength() - 1] == L'\\' || path[folder.GetLength()] == L'\\';
}

namespace {

CString Searched(const CString& name)
{
    if (name.IsEmpty()) return name;
    if (name.Find(L'\\') >= 0)
    {
        if (!FileExists(name) && name.ReverseFind(L'.') <= name.ReverseFind(L'\\') && FileExists(name + L".exe"))
            return name + L".exe";
        return name;
    }
    std::vector<wchar_t> buf(MAX_PATH);
    for (int tries = 0; tries < 2; ++tries)
    {
        DWORD n = SearchPathW(nullptr, name, L".exe", (DWORD)buf.size(), buf.data(), nullptr);
        if (n == 0) return name;
        if (n < buf.size()) return CString(buf.data());
        buf.resize(n + 1);
    }
    return name;
}

bool HasProgramExtension(const CString& path)
{
    int dot = path.ReverseFind(L'.');
    if (dot <= path.ReverseFind(L'\\')) return false;
    CString ext = path.Mid(dot);
    for (const wchar_t* known : {L".exe", L".com", L".bat", L".cmd"})
        if (ext.CompareNoCase(known) == 0) return true;
    return false;
}

bool ProgramExists(const CString& candidate)
{
    if (FileExists(candidate)) return true;
    return candidate.ReverseFind(L'.') <= candidate.ReverseFind(L'\\') && FileExists(candidate + L".exe");
}

}  // namespace

CString ProgramFromCommand(const CString& rawCommand)
{
    CString command = ExpandVariables(rawCommand);
    command.Replace(L'/', L'\\');
    command.Trim();
    if (command.IsEmpty()) return CString();
    CString program;
    if (command[0] == L'"')
    {
        int close = command.Find(L'"', 1);
        program = close > 0 ? command.Mid(1, close - 1) : command.Mid(1);  // unterminated: the rest
    }
    else
    {
        // Unquoted with blanks: the shortest prefix ending at a blank that names a file, as the
        // system's own start does; otherwise the first word.
        int space = command.Find(L' ');
        program = space < 0 ? command : command.Left(space);
        for (int at = space; at >= 0; at = command.Find(L' ', at + 1))
        {
            CString candidate = command.Left(at);
            if (ProgramExists(candidate))
            {
                program = candidate;
                break;
            }
        }
        if (!ProgramExists(program) && ProgramExists(command)) program = command;
        // A program that is gone is still named whole: the shortest prefix ending in a program's
        // extension, rather than the first word ("C:\Program").
        if (!ProgramExists(program) && !ProgramExists(command))
        {
            for (int at = command.Find(L' ');; at = command.Find(L' ', at + 1))
            {
                CString candidate = at < 0 ? command : command.Left(at);
                if (HasProgramExtension(candidate))
                {
                    program = candidate;
                    break;
                }
                if (at < 0) break;
            }
        }
    }
    program.Trim();
    return Searched(program);
}

}  // namespace mvopt
