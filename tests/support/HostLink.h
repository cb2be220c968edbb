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
// A test asserts on Made() at once: when ln failed, its failure says what ln said.
class HostLink
{
public:
    HostLink(const std::wstring& target, const std::wstring& link)
        : m_link(link),
          m_made(m_host.Succeeds("/bin/ln", L"-s \"" + WideFromUtf8(UnixPath(target)) + L"\" \"" +
                                                WideFromUtf8(UnixPath(link)) + L"\""))
    {
        if (m_made && !Exists(m_link))
            m_made = ::testing::AssertionFailure() << "the host made the link, but it is not seen here";
    }
    ~HostLink()
    {
        if (m_made)
            EXPECT_TRUE(m_host.Succeeds("/bin/rm", L"-f \"" + WideFromUtf8(UnixPath(m_link)) + L"\""));
    }
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;
    const ::testing::AssertionResult& Made() const { return m_made; }

private:
    static bool Exists(const std::wstring& path)
    {
        const std::wstring prefixed = path.compare(0, 4, L"\\\\?\\") == 0 ? path : L"\\\\?\\" + path;
        return ::GetFileAttributesW(prefixed.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    HostCommand m_host;
    std::wstring m_link;
    ::testing::AssertionResult m_made;
};

}  // namespace mt_test
