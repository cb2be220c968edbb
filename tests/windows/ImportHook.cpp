/*
 * Patches an import table entry of the main executable for the object's lifetime. The constructor
 * walks its import descriptors to the named DLL (case-insensitive), then to the function imported
 * by name, swaps that slot for the replacement and keeps slot and prior pointer. The destructor
 * writes the prior pointer back. With no match, nothing changes and m_slot stays null.
 */
#include "ImportHook.h"

#include <cstring>

namespace mt_windows {

ImportHook::ImportHook(const char* dll, const char* function, void* replacement)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc)
    {
        if (_stricmp(reinterpret_cast<const char*>(base + desc->Name), dll) != 0)
            continue;
        // OriginalFirstThunk holds the import names, FirstThunk the bound addresses; both are
        // walked in step until a zero entry.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots)
        {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0)
                continue;
            void** slot = reinterpret_cast<void**>(&slots->u1.Function);
            DWORD old = 0;
            // The slot's page may be read-only; if unprotecting fails, the hook stays uninstalled.
            if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old))
                return;
            m_original = *slot;
            *slot = replacement;
            VirtualProtect(slot, sizeof(void*), old, &old);
            m_slot = slot;
            return;
        }
    }
}

ImportHook::~ImportHook()
{
    if (!m_slot)
        return;
    DWORD old = 0;
    VirtualProtect(m_slot, sizeof(void*), PAGE_READWRITE, &old);
    *m_slot = m_original;
    VirtualProtect(m_slot, sizeof(void*), old, &old);
}

}  // namespace mt_windows
