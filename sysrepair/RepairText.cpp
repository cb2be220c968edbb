#include "sysrepair/RepairText.h"

#include <cctype>
#include <cwctype>
#include <vector>

namespace {

std::wstring ToWide(std::string_view text, UINT codePage)
{
    if (text.empty())
        return {};
    int chars = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (chars <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), chars);
    return wide;
}

std::string FromWide(std::wstring_view text, UINT codePage)
{
    if (text.empty())
        return {};
    int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

constexpr std::size_t kStackChars = 512;

}  // namespace

std::string WideToAnsi(std::wstring_view text) { return FromWide(text, CP_ACP); }
std::wstring AnsiToWide(std::string_view text) { return ToWide(text, CP_ACP); }
std::string AnsiToUtf8(std::string_view text) { return FromWide(ToWide(text, CP_ACP), CP_UTF8); }
std::string Utf8ToAnsi(std::string_view text) { return FromWide(ToWide(text, CP_UTF8), CP_ACP); }
std::string WideToCodePage(std::wstring_view text, UINT codePage) { return FromWide(text, codePage); }

bool WideToAnsiExact(std::wstring_view text, std::string& ansi)
{
    ansi.clear();
    if (text.empty())
        return true;
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault)
        return false;
    ansi.assign(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), ansi.data(), bytes,
                        nullptr, nullptr);
    // A round trip catches what the flags let through on systems without best-fit tables.
    if (AnsiToWide(ansi) != text)
    {
        ansi.clear();
        return false;
    }
    return true;
}

std::string WideToAnsiBuffered(const wchar_t* text)
{
    if (!text)
        return {};
    char stack[kStackChars * 2];
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, stack, sizeof(stack), nullptr, nullptr);
    if (bytes > 0)
        return std::string(stack, static_cast<std::size_t>(bytes - 1));
    bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::vector<char> heap(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_ACP, 0, text, -1, heap.data(), bytes, nullptr, nullptr);
    return std::string(heap.data(), static_cast<std::size_t>(bytes - 1));
}

std::wstring AnsiToWideBuffered(const char* text)
{
    if (!text)
        return {};
    wchar_t stack[kStackChars];
    int chars = MultiByteToWideChar(CP_ACP, 0, text, -1, stack, static_cast<int>(kStackChars));
    if (chars > 0)
        return std::wstring(stack, static_cast<std::size_t>(chars - 1));
    chars = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (chars <= 0)
        return {};
    std::vector<wchar_t> heap(static_cast<std::size_t>(chars));
    MultiByteToWideChar(CP_ACP, 0, text, -1, heap.data(), chars);
    return std::wstring(heap.data(), static_cast<std::size_t>(chars - 1));
}

std::string ToLowerText(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ToUpperText(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::wstring ToLowerText(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring ToUpperText(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::string EscapeUrl(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() * 3);
    for (char c : text)
    {
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
        {
            escaped += c;
        }
        else
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

bool CopyToField(wchar_t* field, std::size_t size, std::wstring_view text)
{
    if (size == 0)
        return text.empty();
    std::size_t count = text.size();
    bool whole = true;
    if (count > size - 1)
    {
        count = size - 1;
        whole = false;
        // A high surrogate whose partner falls outside the field goes with it.
        if (count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF)
            --count;
    }
    text.copy(field, count);
    field[count] = L'\0';
    return whole;
}
