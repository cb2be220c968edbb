/*
 * Finds the executable's folder by asking the process for its path and cutting after the last
 * backslash. Converts wide text to the thread's ANSI code page only when every character maps
 * exactly.
 */
#include "loudongxiufu/ProgramFolder.h"

#include <vector>

CString ProgramFolder() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), (DWORD)buf.size());
        if (n == 0) return CString();
        // A count equal to the buffer size means the path was cut, so the buffer doubles and the
        // call repeats.
        if (n < buf.size()) break;
        buf.resize(buf.size() * 2);
    }
    CString path(buf.data());
    int slash = path.ReverseFind(L'\\');
    return slash >= 0 ? path.Left(slash + 1) : CString();
}

bool ToAnsiExact(const wchar_t* text, CStringA& out) {
    out.Empty();
    if (!text) return false;
    int len = lstrlenW(text);
    if (len == 0) return true;
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, len, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    char* b = out.GetBufferSetLength(n);
    if (!b) return false;
    WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, len, b, n, nullptr, &lossy);
    return !lossy;
}
