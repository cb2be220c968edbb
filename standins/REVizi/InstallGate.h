// One installer at a time in the whole process, whichever task runs it: two installers of one
// patch would both see it missing. Waiting for the gate ends when the job is cancelled.
#pragma once

#include <windows.h>

class InstallGate
{
public:
    explicit InstallGate(HANDLE cancel);
    ~InstallGate();
    InstallGate(const InstallGate&) = delete;
    InstallGate& operator=(const InstallGate&) = delete;

    bool Held() const { return m_held; }

private:
    bool m_held = false;
};
