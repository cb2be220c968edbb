#pragma once
// The one visible instance. The instance that owns the mutex "Global\" + "appMutex" is the running
// one. Beside it, the manual-reset event "Global\" + "appMutex" + "_Exiting" tells the other starts
// whether it still takes a hand-over: the exit routine sets it as the exit begins (before the window
// is hidden or anything is waited for), and it stays set from that exit while the next instance
// starts, until that one's main window takes hand-overs.
//
// A start that finds the mutex owned hands its command to the running instance, unless the event
// is set: that instance is going, and whatever it was handed would go with it. The start then waits
// (bounded) for it to end, the mutex released or abandoned, and goes on as the running instance with
// its own command. A hand-over is looked at once more afterwards: an exit that began just then has
// set the event, and has ignored the command or will hide the window it brought back, so that start
// waits too. A start that waits and finds the event reset meanwhile (another start has taken the
// mutex and its window takes hand-overs) hands its command to that one.
#include <windows.h>

#include <functional>

#include "platform/HandleOwners.h"
#include "platform/String.h"

class CSingleInstance
{
public:
    enum Outcome
    {
        kFirst,       // this process owns the mutex: it is the running instance
        kHandedOver,  // the command went to the running instance, which takes it
        kGivenUp,     // the running instance was still exiting when the wait's bound passed
    };

    // What a start does besides taking the mutex, given by the caller.
    struct Steps
    {
        std::function<void()> handOver;       // the command to the running instance
        std::function<void()> beginWait;      // the start is about to wait for the instance's end
        std::function<void()> reportGivenUp;  // tells the user the start could not wait long enough
    };

    // strName: the "appMutex" value (not empty).
    explicit CSingleInstance(const CString& strName);
    // Releases the mutex when this process owns it: a start that waits for it goes on at once.
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the mutex, or hands over, or waits up to dwWaitBoundMs for an exiting instance to end.
    // A mutex that cannot be created for another reason than that it exists (or exists out of this
    // user's reach) counts as no instance running.
    Outcome Take(DWORD dwWaitBoundMs, const Steps& steps);

    // Once the main window takes hand-overs: the event left set by an earlier instance's exit is
    // reset, so that other starts hand over again. Only after Take gave kFirst.
    void TakeHandovers();
    // The event other starts look at, for the exit routine to set; null before Take gave kFirst (or
    // when it could not be made).
    HANDLE ExitingEvent() const { return m_exiting.Get(); }

    static CString MutexName(const CString& strName);
    static CString ExitingEventName(const CString& strName);

private:
    Outcome TakeOrWait(DWORD dwWaitBoundMs, const Steps& steps);
    bool IsRunningInstanceExiting() const;
    // Hands over; false when the running instance began its exit meanwhile.
    bool HandOver(const Steps& steps) const;
    // Waits up to the bound for the mutex; kFirst once it is owned.
    Outcome WaitForTheEnd(DWORD dwWaitBoundMs, const Steps& steps);
    // Waits up to dwMs for the mutex; the wait's result. Owned (m_bOwner) when released or abandoned.
    DWORD Acquire(DWORD dwMs);
    Outcome BecomeFirst();

    CString m_strName;
    CKernelHandle m_mutex;
    CKernelHandle m_exiting;
    bool m_bOwner = false;
};
