#pragma once
// Builds GDI+'s list of the installed font families on a thread of its own. The first font a
// process asks GDI+ for makes it enumerate every installed family, which takes longer than drawing
// the whole main window's text; started while the window thread loads libraries and starts the
// companion programs, the list is ready by the time the first window draws. Some GDI+ builds fill
// that list without a lock, so no other thread may ask for a font until Wait has returned true.
#include <windows.h>

#include <string>

#include "platform/WorkerThread.h"

class FontCollectionWarmUp
{
public:
    FontCollectionWarmUp() = default;
    // Waits for the warm-up (bounded).
    ~FontCollectionWarmUp() = default;
    FontCollectionWarmUp(const FontCollectionWarmUp&) = delete;
    FontCollectionWarmUp& operator=(const FontCollectionWarmUp&) = delete;

    // Starts looking up the face (the skin's default face: its font file is loaded on the way);
    // GDI+ must be started. Does nothing when a warm-up has run or is running.
    void Start(const std::wstring& strFace);
    // Waits up to dwMs for the warm-up; true when it has ended (or none was started).
    bool Wait(DWORD dwMs);
    bool IsStarted() const { return m_bStarted; }

private:
    CWorkerThread m_thread;
    bool m_bStarted = false;
};
