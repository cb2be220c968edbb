/*
 * Owns one icon and destroys it with DestroyIcon when the holder goes or a new icon replaces it;
 * it cannot be copied, so the icon has one owner.
 */
#pragma once
// Owner of one icon handle, destroyed with DestroyIcon.
#include <windows.h>

class CIconHandle
{
public:
    CIconHandle() = default;
    explicit CIconHandle(HICON h) : m_h(h) {}
    ~CIconHandle() { Reset(); }
    CIconHandle(const CIconHandle&) = delete;
    CIconHandle& operator=(const CIconHandle&) = delete;

    HICON Get() const { return m_h; }
    operator HICON() const { return m_h; }
    // Handing back the icon already held leaves it alive; only a different handle (or null)
    // destroys the old one.
    void Reset(HICON h = nullptr)
    {
        if (m_h && m_h != h)
            ::DestroyIcon(m_h);
        m_h = h;
    }

private:
    HICON m_h = nullptr;
};
