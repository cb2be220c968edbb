#pragma once
// A use of one of the process's four optimiser clients (g_pOptimiseRunopt, g_pCheckupRunopt,
// g_pBootRun, g_pCheckupRun) by a page or a page's thread. The exit routine empties a client's
// slot and then waits, bounded, for the uses in progress before it frees the client, so a use
// either holds the client from its start to its end or finds the slot empty (null): a client is
// never freed under a call into it. Uses are short (a call or two); none may wait for the exit.
// Kept apart from the clients' headers, which cannot meet the framework's.
#include <windows.h>

// Longest wait of the exit for the uses of one client.
constexpr DWORD kOptimiserClientUseBoundMs = 2000;

// The client in *ppSlot, with one more use of it counted; null (nothing counted) when empty.
void* BeginOptimiserClientUse(void* volatile* ppSlot);
void EndOptimiserClientUse(void* volatile* ppSlot);
// Empties the slot: no use begins afterwards. Returns the client it held, or null.
void* TakeOptimiserClient(void* volatile* ppSlot);
// After TakeOptimiserClient: waits up to dwBoundMs for the uses still in progress; TRUE once none is.
BOOL WaitForOptimiserClientUses(void* volatile* ppSlot, DWORD dwBoundMs);

template <class Client>
class COptimiserClientUse
{
public:
    explicit COptimiserClientUse(Client* volatile* ppSlot)
        : m_ppSlot(reinterpret_cast<void* volatile*>(ppSlot)),
          m_pClient(static_cast<Client*>(BeginOptimiserClientUse(m_ppSlot)))
    {
    }
    ~COptimiserClientUse()
    {
        if (m_pClient)
            EndOptimiserClientUse(m_ppSlot);
    }
    COptimiserClientUse(const COptimiserClientUse&) = delete;
    COptimiserClientUse& operator=(const COptimiserClientUse&) = delete;

    Client* Get() const { return m_pClient; }
    Client* operator->() const { return m_pClient; }
    explicit operator bool() const { return m_pClient != nullptr; }

private:
    void* volatile* m_ppSlot;
    Client* m_pClient;
};
