// A program that ends while a thread of it is still inside the optimiser library, and writes from
// its last static destructor whether the library was still loaded at that point of its end.
// Arguments: the folder of the library, the file that gets "loaded" or "unloaded".
#include <windows.h>

#include "tests/engines/FixtureOptimiser.h"
#include "youhuajiashu/RunOptLoader.h"

namespace {

class LibraryCheckAtExit
{
public:
    explicit LibraryCheckAtExit(const wchar_t* resultFile) : m_resultFile(resultFile) {}
    ~LibraryCheckAtExit()
    {
        HMODULE module = nullptr;
        bool loaded = m_code && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                   static_cast<LPCWSTR>(m_code), &module);
        const char* text = loaded ? "loaded" : "unloaded";
        HANDLE file = CreateFileW(m_resultFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(file, text, lstrlenA(text), &written, nullptr);
        CloseHandle(file);
    }
    void Watch(const void* code) { m_code = code; }

private:
    const wchar_t* m_resultFile;
    const void* m_code = nullptr;
};

DWORD WINAPI CountThread(LPVOID engine)
{
    static_cast<IRunOptEng*>(engine)->GetCount(kCategorySystem);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 2;
    // Built before the process-wide loader, so destroyed after anything the loader leaves to exit.
    static LibraryCheckAtExit check(argv[2]);
    CRunOptLoader* loader = GetRunOptLoader(argv[1]);
    if (!loader->IsLoaded()) return 3;
    check.Watch(reinterpret_cast<const void*>(loader->DllGetRunOptEng));

    // A thread held inside the library (its count waits for an event nobody sets) when the
    // process ends.
    auto setGates = reinterpret_cast<PFN_FixtureSetGates>(
        reinterpret_cast<void*>(GetProcAddress(loader->m_module.Get(), "FixtureSetGates")));
    if (!setGates) return 4;
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    FixtureGates gates = {entered, never, nullptr};
    setGates(&gates);
    IRunOptEng* engine = loader->GetRunEngine();
    if (!engine || !CreateThread(nullptr, 0, &CountThread, engine, 0, nullptr)) return 5;
    if (WaitForSingleObject(entered, 30000) != WAIT_OBJECT_0) return 6;
    return 0;
}
