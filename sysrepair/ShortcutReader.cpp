/*
 * Creates one shell-link object and its file interface at construction and reuses them for each
 * link. ReadTarget loads a link through the file interface, then reads its path from the link
 * interface. GetShortcutTarget builds a reader for a single call.
 */
#include "sysrepair/ShortcutReader.h"

#include <shlguid.h>
#include <string>

#include "sysrepair/RepairText.h"

ShortcutReader::ShortcutReader()
{
    if (!m_com.IsUsable())
        return;
    // When COM or either interface is unavailable, m_file stays null, IsReady is false and every
    // ReadTarget returns FALSE.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&m_link))))
        return;
    if (FAILED(m_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&m_file))))
        m_file = nullptr;
}

ShortcutReader::~ShortcutReader()
{
    if (m_file)
        m_file->Release();
    if (m_link)
        m_link->Release();
}

BOOL ShortcutReader::ReadTarget(const wchar_t* linkPath, wchar_t* target, std::size_t targetChars)
{
    if (!target || targetChars == 0)
        return FALSE;
    // Emptied first, so each failure below leaves "".
    target[0] = L'\0';
    if (!IsReady() || !linkPath)
        return FALSE;
    if (FAILED(m_file->Load(linkPath, STGM_READ)))
        return FALSE;
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(m_link->GetPath(path, MAX_PATH, nullptr, 0)))
        return FALSE;
    // CopyToField's result is ignored: a target cut to fit still returns TRUE.
    CopyToField(target, targetChars, path);
    return TRUE;
}

BOOL GetShortcutTarget(const wchar_t* linkPath, wchar_t* target, std::size_t targetChars)
{
    ShortcutReader reader;
    return reader.ReadTarget(linkPath, target, targetChars);
}
