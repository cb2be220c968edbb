// Unix links the host makes in the test prefix (Wine 8 cannot make links itself). Wine lists a link
// to a file as a plain file with its target's size, and one to a folder as a reparse folder.
#pragma once

#include <windows.h>

#include <string>

#include "HostCommand.h"
#include "HostPath.h"

namespace mt_test {

// A Unix link the host makes at `link` to `target`, removed by the host when the object goes (a
// Windows delete of it would reach its target). Both are seen only while the link leads somewhere.
class HostLink
{
public:
    HostLink(const std::wstring& target, const std::wstring& link) : m_link(link)
    {
        m_made = m_host.Run("/bin/ln", L"-s \"" + WideFromUtf8(UnixPath(target)) + L"\" \"" +
                                           WideFromUtf8(UnixPath(link)) + L"\"") &&
                 Exists(m_link);
    }
    ~HostLink()
    {
        if (m_made)
            m_host.Run("/bin/rm", L"-f \"" + WideFromUtf8(UnixPath(m_link)) + L"\"");
    }
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;
    bool Made() const { return m_made; }

private:
    static bool Exists(const std::wstring& path)
    {
        const std::wstring prefixed = path.compare(0, 4, L"\\\\?\\") == 0 ? path : L"\\\\?\\" + path;
        return ::GetFileAttributesW(prefixed.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    HostCommand m_host;
    std::wstring m_link;
    bool m_made = false;
};

}  // namespace mt_test
