/*
 * Walks a printf-style format once, copying literal text and handling each conversion in turn from
 * the va_list. ParseConversion splits a conversion into flags, width, precision, length and type.
 * AppendPlain appends the unadorned %s, %d, %i and %u itself; any other conversion is rebuilt by
 * SpecText with a length the runtime's _snprintf understands and formatted by AppendOne. Wide
 * strings and characters become ANSI text first, so the runtime only sees narrow strings.
 * Arguments must be read in exactly the order the format names them, '*' values included, or every
 * later conversion is misread.
 */
#include "standins/OxLog/LogFormat.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace oxlog {
namespace {

using NarrowFormatFn = int(__cdecl*)(char*, size_t, const char*, ...);

// The runtime's own _snprintf, so that "%I64d" and friends keep their platform meaning.
NarrowFormatFn RuntimeSnprintf()
{
    // Looked up once, on first use; it is null when msvcrt.dll is not loaded or lacks the export,
    // and AppendOne then appends nothing for the conversions it handles.
    static const NarrowFormatFn fn = [] {
        HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
        return crt ? reinterpret_cast<NarrowFormatFn>(reinterpret_cast<void*>(GetProcAddress(crt, "_snprintf"))) : nullptr;
    }();
    return fn;
}

// Any ANSI code page needs at most four bytes for one UTF-16 unit: converted in one call.
void AppendAnsi(std::string& out, const wchar_t* text)
{
    if (!text)
    {
        out += "(null)";
        return;
    }
    int len = lstrlenW(text);
    if (len == 0) return;
    size_t at = out.size();
    // Reserves the worst case, then trims to the bytes actually written: for "abc" the string
    // grows by 12 and shrinks back to 3 more bytes, and a failed conversion leaves out as it was.
    out.resize(at + size_t(len) * 4);
    int n = WideCharToMultiByte(CP_ACP, 0, text, len, &out[at], len * 4, nullptr, nullptr);
    out.resize(at + size_t(n > 0 ? n : 0));
}

std::string WideToAnsi(const wchar_t* text)
{
    std::string out;
    AppendAnsi(out, text);
    return out;
}

// Formats one conversion with its argument (and any '*' width and precision); grows until the
// runtime's output fits.
template <typename Arg>
void AppendOne(std::string& out, const std::string& spec, int width, int precision, bool hasWidth, bool hasPrecision, Arg arg)
{
    NarrowFormatFn fmt = RuntimeSnprintf();
    if (!fmt) return;
    // Passes the '*' values before the argument, in the order the rebuilt spec expects them:
    // width, then precision.
    auto attempt = [&](char* buf, size_t size) {
        if (hasWidth && hasPrecision) return fmt(buf, size, spec.c_str(), width, precision, arg);
        if (hasWidth) return fmt(buf, size, spec.c_str(), width, arg);
        if (hasPrecision) return fmt(buf, size, spec.c_str(), precision, arg);
        return fmt(buf, size, spec.c_str(), arg);
    };
    char small[256];
    int n = attempt(small, sizeof small);
    // A negative result, or one not below the buffer size, means the output was cut or left
    // unterminated, so it goes on to a larger buffer.
    if (n >= 0 && size_t(n) < sizeof small)
    {
        out.append(small, size_t(n));
        return;
    }
    // Long output: grow until the runtime's result fits.
    std::string buf(sizeof small * 4, '\0');
    // Buffers of 1024, 4096, 16384 bytes and so on, with 20 tries at most; if none fits, nothing
    // is appended for this conversion.
    for (int tries = 0; tries < 20; ++tries)
    {
        n = attempt(&buf[0], buf.size());
        if (n >= 0 && size_t(n) < buf.size())
        {
            out.append(buf.data(), size_t(n));
            return;
        }
        buf.assign(buf.size() * 4, '\0');
    }
}

enum class Size
{
    Default,
    Char,
    Short,
    Long,
    LongLong,
    Pointer,
    LongDouble,
    Wide
};

// The parts of one conversion as read from the format, kept as text so SpecText can reassemble
// them.
struct Conversion
{
    std::string flags;  // flags, without '*' arguments
    bool starWidth = false, starPrecision = false;
    std::string width, precision;
    bool hasPrecision = false;
    Size size = Size::Default;
    char type = 0;
};

// Reads one conversion after a '%'; returns the position after it, or null for an incomplete one.
const char* ParseConversion(const char* p, Conversion& c)
{
    while (*p && strchr("-+ #0", *p)) c.flags += *p++;
    if (*p == '*')
    {
        c.starWidth = true;
        ++p;
    }
    else
        while (*p >= '0' && *p <= '9') c.width += *p++;
    if (*p == '.')
    {
        c.hasPrecision = true;
        ++p;
        if (*p == '*')
        {
            c.starPrecision = true;
            ++p;
        }
        else
            while (*p >= '0' && *p <= '9') c.precision += *p++;
    }
    // Length prefixes are checked longest first, so "hh" is not read as "h", and "I64" or "I32" is
    // not read as the bare "I" of a pointer-sized argument; "z", "t" and "j" map onto the
    // runtime's own sizes.
    if (p[0] == 'h' && p[1] == 'h')
    {
        c.size = Size::Char;
        p += 2;
    }
    else if (*p == 'h')
    {
        c.size = Size::Short;
        ++p;
    }
    else if (p[0] == 'l' && p[1] == 'l')
    {
        c.size = Size::LongLong;
        p += 2;
    }
    else if (*p == 'l')
    {
        c.size = Size::Long;
        ++p;
    }
    else if (*p == 'w')
    {
        c.size = Size::Wide;
        ++p;
    }
    else if (*p == 'L')
    {
        c.size = Size::LongDouble;
        ++p;
    }
    else if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
    {
        c.size = Size::LongLong;
        p += 3;
    }
    else if (p[0] == 'I' && p[1] == '3' && p[2] == '2')
    {
        c.size = Size::Default;
        p += 3;
    }
    else if (*p == 'I' || *p == 'z' || *p == 't')
    {
        c.size = Size::Pointer;
        ++p;
    }
    else if (*p == 'j')
    {
        c.size = Size::LongLong;
        ++p;
    }
    // The format ended before a type character, as in "%-5", so the caller copies the rest as it
    // stands.
    if (!*p) return nullptr;
    c.type = *p;
    return p + 1;
}

// Rebuilds the conversion with another length and type: flags "-0", width "8", precision "3" and
// "I64x" give "%-08.3I64x". A '*' is kept so the runtime reads the value passed to it.
std::string SpecText(const Conversion& c, const char* lengthAndType)
{
    std::string s = "%" + c.flags;
    s += c.starWidth ? std::string("*") : c.width;
    if (c.hasPrecision) s += "." + (c.starPrecision ? std::string("*") : c.precision);
    s += lengthAndType;
    return s;
}

// The conversions nearly every line uses, without flags, width or precision, need no runtime call.
bool AppendPlain(std::string& out, const Conversion& c, va_list& args)
{
    // Every path that returns false does so before any va_arg, so the general path still finds the
    // argument in place.
    if (!c.flags.empty() || c.starWidth || !c.width.empty() || c.hasPrecision) return false;
    bool wide = (c.type == 'S' && c.size != Size::Short) || (c.type == 's' && (c.size == Size::Long || c.size == Size::Wide));
    bool intSized = c.size == Size::Default || c.size == Size::Long;
    switch (c.type)
    {
    case 's':
    case 'S':
        if (wide)
        {
            AppendAnsi(out, va_arg(args, const wchar_t*));
        }
        else
        {
            const char* s = va_arg(args, const char*);
            out += s ? s : "(null)";
        }
        return true;
    case 'd':
    case 'i':
    {
        if (!intSized) return false;
        int v = va_arg(args, int);
        if (v < 0) out += '-';
        // Negating in unsigned keeps INT_MIN right: -5 appends '-' and then 5, and -2147483648
        // gives 2147483648 without overflow.
        AppendDecimal(out, v < 0 ? 0u - unsigned(v) : unsigned(v));
        return true;
    }
    case 'u':
        if (!intSized) return false;
        AppendDecimal(out, va_arg(args, unsigned));
        return true;
    default:
        return false;
    }
}

}  // namespace

void AppendDecimal(std::string& out, unsigned long long value, int minDigits)
{
    // Twenty digits hold the largest unsigned long long. Digits are gathered least significant
    // first and written back reversed, so 7 with minDigits 3 gives "007".
    char digits[20];
    int n = 0;
    do
    {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    for (int pad = n; pad < minDigits; ++pad) out += '0';
    while (n) out += digits[--n];
}

void AppendMessageText(std::string& out, const char* format, va_list args)
{
    if (!format) return;
    for (const char* p = format; *p;)
    {
        if (*p != '%')
        {
            const char* next = strchr(p, '%');
            size_t n = next ? size_t(next - p) : strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        if (p[1] == '%')
        {
            out += '%';
            p += 2;
            continue;
        }
        Conversion c;
        const char* after = ParseConversion(p + 1, c);
        if (!after)
        {
            // An unfinished conversion and everything after it are copied verbatim, and formatting
            // ends.
            out.append(p);
            break;
        }
        if (AppendPlain(out, c, args))
        {
            p = after;
            continue;
        }
        int width = c.starWidth ? va_arg(args, int) : 0;
        int precision = c.starPrecision ? va_arg(args, int) : 0;
        bool w = c.starWidth, pr = c.starPrecision;
        switch (c.type)
        {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        {
            char t[4] = {c.type, 0, 0, 0};
            // 64-bit values, and pointer-sized ones on a 64-bit build, are read as long long and
            // formatted with "I64"; every other integer arrives promoted to int.
            if (c.size == Size::LongLong || (c.size == Size::Pointer && sizeof(void*) == 8))
            {
                AppendOne(out, SpecText(c, (std::string("I64") + t).c_str()), width, precision, w, pr, va_arg(args, long long));
            }
            else
            {
                int v = va_arg(args, int);
                // Narrows the promoted int back to the named width, so %hd of 65535 shows -1 and
                // %hhu of 300 shows 44.
                if (c.size == Size::Short) v = (c.type == 'd' || c.type == 'i') ? int(static_cast<short>(v)) : int(static_cast<unsigned short>(v));
                if (c.size == Size::Char) v = (c.type == 'd' || c.type == 'i') ? int(static_cast<signed char>(v)) : int(static_cast<unsigned char>(v));
                AppendOne(out, SpecText(c, t), width, precision, w, pr, v);
            }
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
        {
            char t[2] = {c.type, 0};
            AppendOne(out, SpecText(c, t), width, precision, w, pr, va_arg(args, double));
            break;
        }
        case 'c':
        case 'C':
        {
            int v = va_arg(args, int);
            // A wide character becomes a one-character ANSI string formatted as "%s", so width and
            // flags still apply.
            if (c.type == 'C' || c.size == Size::Long || c.size == Size::Wide)
            {
                wchar_t wc[2] = {wchar_t(v), 0};
                AppendOne(out, SpecText(c, "s"), width, precision, w, pr, WideToAnsi(wc).c_str());
            }
            else
            {
                AppendOne(out, SpecText(c, "c"), width, precision, w, pr, v);
            }
            break;
        }
        case 's':
        case 'S':
        {
            bool wide = (c.type == 'S' && c.size != Size::Short) || c.size == Size::Long || c.size == Size::Wide;
            std::string text;
            if (wide)
            {
                text = WideToAnsi(va_arg(args, const wchar_t*));
            }
            else
            {
                const char* s = va_arg(args, const char*);
                text = s ? s : "(null)";
            }
            AppendOne(out, SpecText(c, "s"), width, precision, w, pr, text.c_str());
            break;
        }
        case 'p':
            AppendOne(out, SpecText(c, "p"), width, precision, w, pr, va_arg(args, void*));
            break;
        case 'n':
            // Writing through a caller's pointer has no place in a log line.
            (void)va_arg(args, void*);
            break;
        default:
            // An unknown type is copied as written, from the '%' through the type character, and
            // no argument is taken.
            out.append(p, size_t(after - p));
            break;
        }
        p = after;
    }
}

}  // namespace oxlog
