// Reads the targets of shell links with one link object, created once and reused for every link a
// scan reads. Lives on one thread.
#pragma once

#include <windows.h>
#include <shobjidl.h>
#include <cstddef>

#include "sysrepair/ComInit.h"

class ShortcutReader
{
public:
    ShortcutReader();
    ~ShortcutReader();
    ShortcutReader(const ShortcutReader&) = delete;
    ShortcutReader& operator=(const ShortcutReader&) = delete;

    bool IsReady() const { return m_file != nullptr; }
    // Loads the link for reading and copies its target path (cut to the buffer); TRUE when every
    // step succeeded. A link to a shell item without a path succeeds with "".
    BOOL ReadTarget(const wchar_t* linkPath, wchar_t* target, std::size_t targetChars);

private:
    // A thread without COM gets the multithreaded model for the reader's lifetime: the link object
    // serves both models in process, and a single-threaded apartment costs a hidden window made and
    // destroyed again for every scan (under Wine some fifty server requests). A thread that has
    // COM keeps its own model.
    ComInit m_com{COINIT_MULTITHREADED};
    IShellLinkW* m_link = nullptr;
    IPersistFile* m_file = nullptr;
};

// One link, read with a reader of its own.
BOOL GetShortcutTarget(const wchar_t* linkPath, wchar_t* target, std::size_t targetChars);
