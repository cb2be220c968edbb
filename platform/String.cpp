/*
 * Implements the character traits that CStringT uses for both widths. Formatting goes through
 * printf functions looked up by name in msvcrt.dll, so that "%s" and "%S" keep the C runtime's
 * meaning. Case mapping for wide text uses CharLowerW/CharUpperW. Comparisons are folded to -1, 0
 * or 1. Conversions between widths use the thread's ANSI code page.
 */
#include "platform/String.h"

#include <cwchar>
#include <cstring>

namespace platform {
namespace {

// The C runtime's own printf family: in wide formats "%s" takes a wide string and "%S" a narrow one.
// The toolchain's ISO stdio (forced by the C++ library) reads them the other way round, so the
// DLL's functions are looked up directly.
using WideFormatFn = int(__cdecl*)(wchar_t*, size_t, const wchar_t*, va_list);
using WideCountFn = int(__cdecl*)(const wchar_t*, va_list);
using NarrowFormatFn = int(__cdecl*)(char*, size_t, const char*, va_list);
using NarrowCountFn = int(__cdecl*)(const char*, va_list);

// An msvcrt.dll already loaded is used first; otherwise it is loaded. Null when the library or the
// export cannot be found, which the callers turn into -1.
template <typename Fn>
Fn RuntimeFunction(const char* name)
{
    HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
    if (!crt) crt = LoadLibraryW(L"msvcrt.dll");
    return crt ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(crt, name))) : nullptr;
}

}  // namespace

int StringTraits<wchar_t>::FormatLength(const wchar_t* fmt, va_list args)
{
    // Looked up once on first use and kept in a function-local static for later calls.
    static const WideCountFn count = RuntimeFunction<WideCountFn>("_vscwprintf");
    return count ? count(fmt, args) : -1;
}

int StringTraits<wchar_t>::FormatInto(wchar_t* buf, int cap, const wchar_t* fmt, va_list args)
{
    static const WideFormatFn format = RuntimeFunction<WideFormatFn>("_vsnwprintf");
    // A missing function, a null buffer or no room all give -1. FormatV treats -1 as a failure and
    // leaves an empty string.
    if (!format || !buf || cap <= 0) return -1;
    int n = format(buf, size_t(cap), fmt, args);
    // _vsnwprintf does not terminate the buffer when the text exactly fills or overflows it, so
    // the last slot is always forced to zero.
    buf[cap - 1] = 0;
    return n;
}

wchar_t StringTraits<wchar_t>::Lower(wchar_t c)
{
    // CharLowerW treats a pointer argument whose high word is zero as a single character and
    // returns the mapped character the same way. That lets one character be mapped without a
    // buffer.
    return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}

wchar_t StringTraits<wchar_t>::Upper(wchar_t c)
{
    return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}

int StringTraits<wchar_t>::Compare(const wchar_t* a, const wchar_t* b)
{
    int r = wcscmp(a, b);
    // Folds strcmp-style results to exactly -1, 0 or 1, so callers can compare against those
    // values.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int StringTraits<wchar_t>::CompareNoCase(const wchar_t* a, const wchar_t* b)
{
    // Stops at the first differing lowered character, or at a shared terminator. A shorter string
    // sorts first because its zero is lower than any character.
    for (;; ++a, ++b)
    {
        wchar_t x = Lower(*a), y = Lower(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

int StringTraits<wchar_t>::ConvertedLength(const char* s, int len)
{
    // The count is in wide units for `len` input bytes. A negative len would include the
    // terminator in the count.
    return MultiByteToWideChar(CP_THREAD_ACP, 0, s, len, nullptr, 0);
}

void StringTraits<wchar_t>::Convert(const char* s, int len, wchar_t* out, int outLen)
{
    MultiByteToWideChar(CP_THREAD_ACP, 0, s, len, out, outLen);
}

int StringTraits<char>::FormatLength(const char* fmt, va_list args)
{
    static const NarrowCountFn count = RuntimeFunction<NarrowCountFn>("_vscprintf");
    return count ? count(fmt, args) : -1;
}

int StringTraits<char>::FormatInto(char* buf, int cap, const char* fmt, va_list args)
{
    static const NarrowFormatFn format = RuntimeFunction<NarrowFormatFn>("_vsnprintf");
    if (!format || !buf || cap <= 0) return -1;
    int n = format(buf, size_t(cap), fmt, args);
    buf[cap - 1] = 0;
    return n;
}

int StringTraits<char>::Compare(const char* a, const char* b)
{
    int r = strcmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int StringTraits<char>::CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Lowered bytes are compared as unsigned, so bytes above 127 sort after ASCII rather than
        // before it.
        unsigned char x = static_cast<unsigned char>(Lower(*a)), y = static_cast<unsigned char>(Lower(*b));
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

int StringTraits<char>::ConvertedLength(const wchar_t* s, int len)
{
    // CP_THREAD_ACP follows the calling thread's ANSI code page, so the same wide text can convert
    // differently on threads with different locales.
    return WideCharToMultiByte(CP_THREAD_ACP, 0, s, len, nullptr, 0, nullptr, nullptr);
}

void StringTraits<char>::Convert(const wchar_t* s, int len, char* out, int outLen)
{
    WideCharToMultiByte(CP_THREAD_ACP, 0, s, len, out, outLen, nullptr, nullptr);
}

}  // namespace platform
