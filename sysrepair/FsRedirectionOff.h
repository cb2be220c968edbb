// Turns WOW64 file-system redirection off for one file test and back on at scope end, so a 32-bit
// build sees the 64-bit System32. Does nothing when not asked to or when not under WOW64.
#pragma once

#include <windows.h>

class FsRedirectionOff
{
public:
    explicit FsRedirectionOff(bool active);
    ~FsRedirectionOff();
    FsRedirectionOff(const FsRedirectionOff&) = delete;
    FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

private:
    void* m_oldValue = nullptr;
    bool m_disabled = false;
};
