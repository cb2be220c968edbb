/*
 * Seals each listed record with the engine mark and a check over the fields that name its place.
 * SetState and Delete of a source can then refuse a record that no listing of that source
 * produced, or whose place fields were changed after listing. It also fills the program fields.
 */
#include "standins/MVOptimize/RunSource.h"

#include "standins/MVOptimize/CommandLine.h"

namespace mvopt {

namespace {

const wchar_t kMark[] = L"MVOptimize:1";

// 32-bit FNV-1a: each byte is xored in, then the hash is multiplied by the prime.
UINT32 Fnv(UINT32 h, const void* data, size_t n)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    for (size_t i = 0; i < n; ++i)
    {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

INT32 PlaceCheck(const RunItemRecord& item)
{
    UINT32 h = 2166136261u;
    const int ints[] = {kRecSource, kRecRoot, kRecView};
    for (int i : ints) h = Fnv(h, &item.n[i], sizeof(INT32));
    // Place and entry are lowered first, so names that differ only in case get one check. The "|"
    // after each keeps "ab" + "c" apart from "a" + "bc".
    for (int s : {kRecPlace, kRecEntry})
    {
        CString lower = item.s[s];
        lower.MakeLower();
        h = Fnv(h, lower.GetString(), sizeof(wchar_t) * lower.GetLength());
        h = Fnv(h, L"|", sizeof(wchar_t));
    }
    // The top bit is cleared, so the check is never negative.
    return (INT32)(h & 0x7FFFFFFF);
}

}  // namespace

void SealRecord(RunItemRecord& item)
{
    item.s[kRecMark] = kMark;
    item.n[kRecCheck] = PlaceCheck(item);
    // Ids above the system engine's and above the boot header's 65535.
    item.n[RunItemRecord::kId] = 0x10000 + (INT32)((UINT32)item.n[kRecCheck] % 0x3FFF0000u);
}

bool IsSealed(const RunItemRecord& item, int code)
{
    return item.s[kRecMark] == kMark && item.n[kRecSource] == code && item.n[kRecCheck] == PlaceCheck(item) &&
           !item.s[kRecEntry].IsEmpty();
}

void SetProgram(RunItemRecord& item, const CString& program)
{
    item.s[RunItemRecord::kProgram] = program;
    item.s[RunItemRecord::kFolderPath] = program;
    item.n[RunItemRecord::kPresent] = FileExists(program) ? 1 : 0;
}

}  // namespace mvopt
