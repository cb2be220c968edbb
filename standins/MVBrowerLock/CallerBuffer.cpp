#include "standins/MVBrowerLock/CallerBuffer.h"

#include <cstring>

bool CallerBuffer::Write(const std::wstring& text) const
{
    if (!Fits(text)) return false;
    std::memcpy(m_buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return true;
}

void CallerBuffer::Clear() const
{
    if (m_chars) m_buffer[0] = L'\0';
}

int CallerBuffer::WriteList(const std::vector<std::wstring>& names) const
{
    if (m_chars == 0) return 0;
    size_t used = 0;
    int count = 0;
    for (const std::wstring& name : names)
    {
        if (name.empty()) continue;  // an empty name would end the list early
        if (used + name.size() + 1 + 1 > m_chars) break;
        std::memcpy(m_buffer + used, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        used += name.size() + 1;
        ++count;
    }
    m_buffer[used] = L'\0';
    return count;
}
