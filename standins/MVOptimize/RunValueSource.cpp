/*
 * Lists the text values of the Run key, and of this engine's disabled key, for the user and for
 * both registry views of the machine. An enabled entry lives in the Run key and a disabled one in
 * the other key. Every record names the Run key as its place whatever its state, so its check, and
 * with it its id, stays the same when it moves. SetState moves the value, unchanged, from one key
 * to the other and reads it back. Delete removes the value from whichever key holds it.
 */
#include "standins/MVOptimize/RunValueSource.h"

#include <vector>

#include "standins/MVOptimize/ChangeWatch.h"
#include "standins/MVOptimize/CommandLine.h"
#include "standins/MVOptimize/RegKey.h"

namespace mvopt {

const wchar_t RunValueSource::kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t RunValueSource::kDisabledKey[] = L"Software\\MVSoft\\MVOptimize\\DisabledRun";

namespace {

enum RootCode
{
    kRootUser = 1,
    kRootMachine = 2
};

struct Location
{
    int root;
    REGSAM view;
};

// The user root has no view flag. The machine root is read once through each view.
const Location kLocations[] = {
    {kRootUser, 0},
    {kRootMachine, KEY_WOW64_64KEY},
    {kRootMachine, KEY_WOW64_32KEY},
};

// Any code other than the user code means the machine. ValidLocation has already refused anything
// outside kLocations.
HKEY RootKey(int code) { return code == kRootUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Only the three root and view pairs of kLocations pass. A record with any other pair is refused
// before a key is opened.
bool ValidLocation(const RunItemRecord& item)
{
    for (const Location& l : kLocations)
        if (l.root == item.n[kRecRoot] && (int)l.view == item.n[kRecView]) return true;
    return false;
}

// Returns false only when emit asks to stop. A missing key, or one whose sizes cannot be read,
// lists nothing and lets the other keys go on.
bool ListKey(const Location& loc, bool enabled, bool details, const Emit& emit)
{
    RegKey key;
    if (!key.Open(RootKey(loc.root), enabled ? RunValueSource::kRunKey : RunValueSource::kDisabledKey,
                  KEY_QUERY_VALUE | loc.view))
        return true;
    DWORD maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    // The reported longest name leaves out the terminating NUL. The extra room covers it, and the
    // data buffer gets slack as well.
    std::vector<wchar_t> name(maxName + 2);
    std::vector<BYTE> data(maxData + 4);
    for (DWORD i = 0;; ++i)
    {
        DWORD nameLen = (DWORD)name.size(), dataLen = (DWORD)data.size(), type = 0;
        LONG r = RegEnumValueW(key.Get(), i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
        // Both buffers grow, for example a 66-character name buffer to 196. The --i cancels the
        // loop's ++i, so the same index is read again.
        if (r == ERROR_MORE_DATA)
        {  // grew meanwhile
            name.resize(name.size() * 2 + 64);
            data.resize(data.size() * 2 + 256);
            --i;
            continue;
        }
        if (r != ERROR_SUCCESS) break;
        // The default value and non-text data start nothing.
        if (nameLen == 0 || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        RunItemRecord item;
        item.n[RunItemRecord::kKind] = kRunKindStartup;
        item.n[RunItemRecord::kAdvice] = 0;
        item.n[RunItemRecord::kState] = enabled ? 1 : 0;
        item.n[kRecSource] = kSourceRunValue;
        item.n[kRecRoot] = loc.root;
        item.n[kRecView] = (INT32)loc.view;
        item.n[kRecType] = (INT32)type;
        // The Run key even for a disabled value, so the check does not depend on which key holds
        // the value.
        item.s[kRecPlace] = RunValueSource::kRunKey;
        item.s[kRecEntry] = CString(name.data(), (int)nameLen);
        if (details)
        {
            // Only the dataLen bytes just read. RegText stops at the first NUL and also copes with
            // data that has none.
            std::vector<BYTE> bytes(data.begin(), data.begin() + dataLen);
            CString command = RegText(bytes);
            item.s[kRecCommand] = command;
            item.s[RunItemRecord::kDescription] = command;
            item.s[RunItemRecord::kName] = item.s[kRecEntry];
            SetProgram(item, ProgramFromCommand(command));
        }
        // Sealed last, because the check hashes the source, root, view, place and entry set above.
        SealRecord(item);
        if (!emit(item)) return false;
    }
    return true;
}

// Moves one value between the Run key and the disabled key, then reads both back.
int MoveValue(const RunItemRecord& item, bool toRun)
{
    REGSAM view = (REGSAM)item.n[kRecView];
    HKEY root = RootKey(item.n[kRecRoot]);
    const wchar_t* fromPath = toRun ? RunValueSource::kDisabledKey : RunValueSource::kRunKey;
    const wchar_t* toPath = toRun ? RunValueSource::kRunKey : RunValueSource::kDisabledKey;
    const CString& name = item.s[kRecEntry];
    RegKey from, to;
    if (!from.Open(root, fromPath, KEY_QUERY_VALUE | KEY_SET_VALUE | view)) return 0;
    DWORD type = 0;
    std::vector<BYTE> data;
    // A Write before the delete means a failure never loses the value. If the delete fails, the
    // copy just written is removed, so the value stays in one key.
    if (!from.Read(name, type, data)) return 0;  // not where the record says: stale
    // Create makes the target key if it is missing, as it is the first time a value is disabled.
    if (!to.Create(root, toPath, KEY_QUERY_VALUE | KEY_SET_VALUE | view)) return 0;
    if (!to.Write(name, type, data)) return 0;
    if (RegDeleteValueW(from.Get(), name) != ERROR_SUCCESS)
    {
        RegDeleteValueW(to.Get(), name);
        return 0;
    }
    DWORD backType = 0;
    std::vector<BYTE> back;
    // Succeeds only if the moved value reads back with the same type and bytes and is gone from
    // the old key.
    return to.Read(name, backType, back) && backType == type && back == data && !from.Has(name) ? 1 : 0;
}

}  // namespace

bool RunValueSource::List(bool details, const Emit& emit)
{
    // For each location, enabled values come before disabled ones. The user location comes first.
    for (const Location& loc : kLocations)
    {
        if (!ListKey(loc, true, details, emit)) return false;
        if (!ListKey(loc, false, details, emit)) return false;
    }
    return true;
}

// Watches both keys of each location, six in all, so a move either way fires.
void RunValueSource::Watch(ChangeWatch& watch) const
{
    for (const Location& loc : kLocations)
        for (const wchar_t* path : {kRunKey, kDisabledKey}) watch.AddKey(RootKey(loc.root), path, loc.view);
}

int RunValueSource::SetState(int enable, const RunItemRecord& item)
{
    if (!IsSealed(item, kSourceRunValue) || !ValidLocation(item)) return 0;
    // Disabling a value that is already disabled fails, because the read from the Run key finds
    // nothing.
    return MoveValue(item, enable != 0);
}

int RunValueSource::Delete(const RunItemRecord& item)
{
    if (!IsSealed(item, kSourceRunValue) || !ValidLocation(item)) return 0;
    REGSAM view = (REGSAM)item.n[kRecView];
    int deleted = 0;
    // Tries both keys, since the record's state may be stale. Returns 1 if either key held the
    // value and no longer does.
    for (const wchar_t* path : {kRunKey, kDisabledKey})
    {
        RegKey key;
        if (!key.Open(RootKey(item.n[kRecRoot]), path, KEY_QUERY_VALUE | KEY_SET_VALUE | view)) continue;
        if (RegDeleteValueW(key.Get(), item.s[kRecEntry]) == ERROR_SUCCESS && !key.Has(item.s[kRecEntry])) deleted = 1;
    }
    return deleted;
}

}  // namespace mvopt
