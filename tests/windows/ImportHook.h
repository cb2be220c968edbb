// Replaces one imported function of this program (its import table entry) for the life of the
// object: a recording seam at the system boundary, for calls the program makes into a system DLL.
#pragma once

#include <windows.h>

namespace mt_windows {

class ImportHook
{
public:
    ImportHook(const char* dll, const char* function, void* replacement);
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool Installed() const { return m_slot != nullptr; }
    // The function the entry pointed to before.
    void* Original() const { return m_original; }

private:
    void** m_slot = nullptr;
    void* m_original = nullptr;
};

}  // namespace mt_windows
