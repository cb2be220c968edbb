// Reference-counted strings in the manner the window layer expects: CString (wide) and CStringA
// (narrow, ANSI code page). An object is one pointer to its characters, with a header in front that
// holds the reference count and lengths, so records holding strings stay pointer-sized per field and
// can be handed between our DLLs and threads: every module allocates with the shared C runtime and
// the count is interlocked. The empty string owns no block at all (a null pointer), so no string ever
// points into the static data of the module that made it, which may be unloaded first.
#pragma once

#include <windows.h>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace platform {

// Header in front of the characters of every string that is not the shared empty one.
struct StringData
{
    // Shared by every copy of the string; interlocked so copies on different threads can come and
    // go. The block is freed when it reaches zero.
    volatile LONG refs;
    int length;    // characters, without the terminator
    // Always at least `length`. The block holds one more character for the terminator.
    int capacity;  // characters the buffer holds, without the terminator
};

// Character traits: conversions, formatting and case rules for each width.
template <typename T>
struct StringTraits;

// The wide traits. Only Length is inline; everything else is in String.cpp.
template <>
struct StringTraits<wchar_t>
{
    static int Length(const wchar_t* s) { return s ? lstrlenW(s) : 0; }
    static int FormatLength(const wchar_t* fmt, va_list args);
    static int FormatInto(wchar_t* buf, int cap, const wchar_t* fmt, va_list args);
    static wchar_t Lower(wchar_t c);
    static wchar_t Upper(wchar_t c);
    static int Compare(const wchar_t* a, const wchar_t* b);
    static int CompareNoCase(const wchar_t* a, const wchar_t* b);
    static int ConvertedLength(const char* s, int len);
    static void Convert(const char* s, int len, wchar_t* out, int outLen);
};

template <>
struct StringTraits<char>
{
    static int Length(const char* s) { return s ? lstrlenA(s) : 0; }
    static int FormatLength(const char* fmt, va_list args);
    static int FormatInto(char* buf, int cap, const char* fmt, va_list args);
    // Only ASCII letters change case; every other byte, including those of the ANSI code page
    // above 127, is left as is.
    static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
    static char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
    static int Compare(const char* a, const char* b);
    static int CompareNoCase(const char* a, const char* b);
    static int ConvertedLength(const wchar_t* s, int len);
    static void Convert(const wchar_t* s, int len, char* out, int outLen);
};

// m_p points at the first character, just past a StringData header in the same malloc block; null
// means the empty string. Copies share the block, and every write goes through PrepareWrite, which
// gives the writer its own copy when the block is shared.
template <typename T>
class CStringT
{
public:
    using XCHAR = T;
    using YCHAR = typename std::conditional<sizeof(T) == 2, char, wchar_t>::type;
    using PCXSTR = const T*;

    CStringT() : m_p(nullptr) {}
    // A copy shares the block and only bumps its count; no characters are copied.
    CStringT(const CStringT& o) : m_p(o.m_p) { AddRef(); }
    CStringT(CStringT&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    CStringT(const T* s) : m_p(nullptr) { Assign(s, StringTraits<T>::Length(s)); }
    CStringT(const T* s, int len) : m_p(nullptr) { Assign(s, len); }
    // A repeat of 0 or less leaves the empty string with no block.
    CStringT(T c, int repeat = 1) : m_p(nullptr)
    {
        if (repeat > 0)
        {
            T* b = PrepareWrite(repeat);
            for (int i = 0; i < repeat; ++i) b[i] = c;
            SetLength(repeat);
        }
    }
    // Converts from the other width through the thread's ANSI code page; a null pointer gives the
    // empty string.
    CStringT(const YCHAR* s) : m_p(nullptr) { AssignOther(s, s ? StringTraits<YCHAR>::Length(s) : 0); }
    CStringT(const YCHAR* s, int len) : m_p(nullptr) { AssignOther(s, len); }
    CStringT(const CStringT<YCHAR>& o) : m_p(nullptr) { AssignOther(o.GetString(), o.GetLength()); }
    ~CStringT() { Release(); }

    CStringT& operator=(const CStringT& o)
    {
        // Assigning a string that shares this block is a no-op. Without the check, Release could
        // free the block before AddRef touched it.
        if (o.m_p != m_p)
        {
            Release();
            m_p = o.m_p;
            AddRef();
        }
        return *this;
    }
    CStringT& operator=(CStringT&& o) noexcept
    {
        if (this != &o)
        {
            Release();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    CStringT& operator=(const T* s)
    {
        Assign(s, StringTraits<T>::Length(s));
        return *this;
    }
    CStringT& operator=(const YCHAR* s)
    {
        AssignOther(s, s ? StringTraits<YCHAR>::Length(s) : 0);
        return *this;
    }
    CStringT& operator=(const CStringT<YCHAR>& o)
    {
        AssignOther(o.GetString(), o.GetLength());
        return *this;
    }
    CStringT& operator=(T c)
    {
        Assign(&c, 1);
        return *this;
    }

    int GetLength() const { return m_p ? Data()->length : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    // Drops this object's reference; the block is freed only if no other string shares it.
    void Empty() { Release(); }
    // Never null: an empty string yields a pointer to a static zero character.
    const T* GetString() const { return m_p ? m_p : Nil(); }
    operator const T*() const { return GetString(); }
    // An index outside the string yields 0 instead of reading past it.
    T GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_p[i] : T(0); }
    T operator[](int i) const { return GetAt(i); }
    void SetAt(int i, T c)
    {
        // PrepareWrite unshares first, so other copies keep the old character; an out-of-range
        // index changes nothing.
        if (i >= 0 && i < GetLength()) { PrepareWrite(GetLength())[i] = c; }
    }

    CStringT& operator+=(const CStringT& o)
    {
        Append(o.GetString(), o.GetLength());
        return *this;
    }
    CStringT& operator+=(const T* s)
    {
        Append(s, StringTraits<T>::Length(s));
        return *this;
    }
    CStringT& operator+=(T c)
    {
        Append(&c, 1);
        return *this;
    }
    CStringT& operator+=(const YCHAR* s) { return *this += CStringT(s); }
    // A null source or a length of 0 or less appends nothing.
    void Append(const T* s, int len)
    {
        if (!s || len <= 0) return;
        // A source inside this string's own buffer (s.Append(s, n)) could be freed or moved when
        // PrepareWrite grows the buffer, so it is copied first.
        if (Overlaps(s))
        {
            CStringT copy(s, len);
            Append(copy.GetString(), len);
            return;
        }
        int old = GetLength();
        T* b = PrepareWrite(old + len);
        for (int i = 0; i < len; ++i) b[old + i] = s[i];
        SetLength(old + len);
    }
    void AppendChar(T c) { Append(&c, 1); }

    // A null argument compares as the empty string.
    int Compare(const T* s) const { return StringTraits<T>::Compare(GetString(), s ? s : Nil()); }
    int CompareNoCase(const T* s) const { return StringTraits<T>::CompareNoCase(GetString(), s ? s : Nil()); }

    int Find(T c, int start = 0) const
    {
        for (int i = start < 0 ? 0 : start; i < GetLength(); ++i)
            if (m_p[i] == c) return i;
        return -1;
    }
    // A null pattern is never found. An empty pattern matches at `start` when start is within the
    // string.
    int Find(const T* sub, int start = 0) const
    {
        int n = StringTraits<T>::Length(sub), len = GetLength();
        if (start < 0) start = 0;
        if (!sub || start > len) return -1;
        // The last try is at len - n, so a pattern longer than the text never matches.
        for (int i = start; i + n <= len; ++i)
        {
            int k = 0;
            while (k < n && m_p[i + k] == sub[k]) ++k;
            if (k == n) return i;
        }
        return -1;
    }
    int ReverseFind(T c) const
    {
        for (int i = GetLength() - 1; i >= 0; --i)
            if (m_p[i] == c) return i;
        return -1;
    }
    int FindOneOf(const T* set) const
    {
        for (int i = 0; i < GetLength(); ++i)
            for (const T* p = set; p && *p; ++p)
                if (*p == m_p[i]) return i;
        return -1;
    }

    // A first position past the end gives a negative count, which Mid clamps to an empty result.
    CStringT Mid(int first) const { return Mid(first, GetLength() - first); }
    CStringT Mid(int first, int count) const
    {
        int len = GetLength();
        if (first < 0) first = 0;
        if (first > len) first = len;
        if (count < 0) count = 0;
        if (count > len - first) count = len - first;
        // Out-of-range arguments are clamped; an empty result owns no block.
        return count > 0 ? CStringT(m_p + first, count) : CStringT();
    }
    CStringT Left(int count) const { return Mid(0, count); }
    // Right(3) of "abcdef" gives "def"; a count past the length gives the whole string.
    CStringT Right(int count) const
    {
        int len = GetLength();
        if (count < 0) count = 0;
        if (count > len) count = len;
        return count > 0 ? CStringT(m_p + len - count, count) : CStringT();
    }

    // The wide version uses the system's case rules; the narrow one changes only ASCII letters.
    CStringT& MakeLower() { return Map(&StringTraits<T>::Lower); }
    CStringT& MakeUpper() { return Map(&StringTraits<T>::Upper); }
    CStringT& MakeReverse()
    {
        int len = GetLength();
        T* b = PrepareWrite(len);
        for (int i = 0, j = len - 1; i < j; ++i, --j)
        {
            T t = b[i];
            b[i] = b[j];
            b[j] = t;
        }
        return *this;
    }

    CStringT& TrimLeft(const T* set = nullptr)
    {
        int len = GetLength(), i = 0;
        while (i < len && IsTrimmed(m_p[i], set)) ++i;
        // Only reassigns when something was trimmed, so an untrimmed string keeps sharing its
        // block.
        if (i) *this = Mid(i);
        return *this;
    }
    CStringT& TrimRight(const T* set = nullptr)
    {
        int len = GetLength();
        while (len > 0 && IsTrimmed(m_p[len - 1], set)) --len;
        if (len != GetLength()) *this = Left(len);
        return *this;
    }
    CStringT& Trim(const T* set = nullptr)
    {
        // The right side goes first, so the left trim copies no trailing whitespace.
        TrimRight(set);
        return TrimLeft(set);
    }
    CStringT& TrimLeft(T c)
    {
        T s[2] = {c, 0};
        return TrimLeft(s);
    }
    CStringT& TrimRight(T c)
    {
        T s[2] = {c, 0};
        return TrimRight(s);
    }
    CStringT& Trim(T c)
    {
        T s[2] = {c, 0};
        return Trim(s);
    }

    // Replaces every occurrence; returns how many were replaced. An empty pattern replaces nothing.
    int Replace(const T* from, const T* to)
    {
        int nFrom = StringTraits<T>::Length(from), nTo = StringTraits<T>::Length(to);
        if (nFrom == 0) return 0;
        CStringT out;
        int count = 0, pos = 0, hit;
        // Each search restarts after the last match, so replacement text is never searched again.
        // For example, "a.b.c" with "." to "--" gives "a--b--c" and returns 2, and "aaa" with "aa"
        // matches only once.
        while ((hit = Find(from, pos)) >= 0)
        {
            out.Append(GetString() + pos, hit - pos);
            out.Append(to, nTo);
            pos = hit + nFrom;
            ++count;
        }
        // With no match the string is left as it was and keeps sharing its block.
        if (count)
        {
            out.Append(GetString() + pos, GetLength() - pos);
            *this = out;
        }
        return count;
    }
    int Replace(T from, T to)
    {
        int count = 0;
        for (int i = 0; i < GetLength(); ++i)
            if (m_p[i] == from) ++count;
        // Occurrences are counted even when from equals to, but the buffer is then left shared and
        // untouched.
        if (count && from != to)
        {
            T* b = PrepareWrite(GetLength());
            for (int i = 0; i < GetLength(); ++i)
                if (b[i] == from) b[i] = to;
        }
        return count;
    }
    int Remove(T c)
    {
        int len = GetLength(), w = 0;
        if (!len) return 0;
        // Compacts in place after unsharing: "a-b-" with '-' gives "ab" and returns 2.
        T* b = PrepareWrite(len);
        for (int r = 0; r < len; ++r)
            if (b[r] != c) b[w++] = b[r];
        SetLength(w);
        return len - w;
    }
    int Insert(int index, const T* s)
    {
        // An index past either end is clamped, so Insert appends or prepends instead of failing.
        if (index < 0) index = 0;
        if (index > GetLength()) index = GetLength();
        CStringT out = Left(index);
        out += s;
        out += Mid(index);
        *this = out;
        return GetLength();
    }
    int Insert(int index, T c)
    {
        T s[2] = {c, 0};
        return Insert(index, s);
    }
    int Delete(int index, int count = 1)
    {
        int len = GetLength();
        if (index < 0) index = 0;
        // A count running past the end deletes to the end. An index at or beyond the length, or a
        // count of 0 or less, leaves the string unchanged.
        if (count > 0 && index < len)
        {
            if (count > len - index) count = len - index;
            *this = Left(index) + Mid(index + count);
        }
        return GetLength();
    }

    // Next token after position pos; pos becomes -1 when no token is left.
    CStringT Tokenize(const T* delims, int& pos) const
    {
        int len = GetLength();
        if (pos < 0)
        {
            pos = -1;
            return CStringT();
        }
        while (pos < len && IsIn(m_p[pos], delims)) ++pos;
        if (pos >= len)
        {
            pos = -1;
            return CStringT();
        }
        int start = pos;
        while (pos < len && !IsIn(m_p[pos], delims)) ++pos;
        CStringT tok = Mid(start, pos - start);
        if (pos < len) ++pos;
        return tok;
    }
    // The longest prefix made only of characters in `set`; SpanExcluding gives the longest prefix
    // with none of them.
    CStringT SpanIncluding(const T* set) const
    {
        int i = 0;
        while (i < GetLength() && IsIn(m_p[i], set)) ++i;
        return Left(i);
    }
    CStringT SpanExcluding(const T* set) const
    {
        int i = 0;
        while (i < GetLength() && !IsIn(m_p[i], set)) ++i;
        return Left(i);
    }

    // printf-style formatting with the C runtime's own rule: in a wide format "%s" is wide and "%S" narrow.
    void Format(const T* fmt, ...)
    {
        va_list a;
        va_start(a, fmt);
        FormatV(fmt, a);
        va_end(a);
    }
    void AppendFormat(const T* fmt, ...)
    {
        va_list a;
        va_start(a, fmt);
        CStringT more;
        more.FormatV(fmt, a);
        va_end(a);
        *this += more;
    }
    void FormatV(const T* fmt, va_list args)
    {
        if (!fmt)
        {
            Empty();
            return;
        }
        // Counting consumes the argument list, so the count runs on a copy and the original list
        // is left for the actual write.
        va_list probe;
        va_copy(probe, args);
        int n = StringTraits<T>::FormatLength(fmt, probe);
        va_end(probe);
        // Both an empty result and a formatting error leave the string empty.
        if (n <= 0)
        {
            Empty();
            return;
        }
        CStringT out;
        T* b = out.PrepareWrite(n);
        // The buffer passed has room for the terminator: n characters plus one.
        int w = StringTraits<T>::FormatInto(b, n + 1, fmt, args);
        // A negative return (error or cut text) gives an empty string, and a count above n is
        // clamped to n.
        out.SetLength(w < 0 ? 0 : (w > n ? n : w));
        *this = out;
    }

    // Direct access to a buffer of at least minLength characters; ReleaseBuffer fixes the length.
    T* GetBuffer(int minLength = 0)
    {
        // The length stays at its old value until ReleaseBuffer. The buffer is unshared and holds
        // at least max(minLength, current length) characters plus a terminator slot.
        int len = GetLength();
        T* b = PrepareWrite(minLength > len ? minLength : len);
        return b;
    }
    // Unlike GetBuffer, the length is set right away, so the caller is expected to fill all
    // `length` characters.
    T* GetBufferSetLength(int length)
    {
        T* b = PrepareWrite(length < 0 ? 0 : length);
        SetLength(length < 0 ? 0 : length);
        return b;
    }
    // With -1 the length becomes the position of the first zero, looking no further than the
    // capacity. A longer explicit length is cut to the capacity.
    void ReleaseBuffer(int newLength = -1)
    {
        if (!m_p) return;
        if (newLength < 0)
        {
            newLength = 0;
            while (newLength < Data()->capacity && m_p[newLength]) ++newLength;
        }
        if (newLength > Data()->capacity) newLength = Data()->capacity;
        SetLength(newLength);
    }
    // Reserves room without changing the text; the buffer stays unshared afterwards.
    void Preallocate(int length)
    {
        int len = GetLength();
        PrepareWrite(length > len ? length : len);
    }

    friend CStringT operator+(const CStringT& a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, const T* b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const T* a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, T b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(T a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    // Lengths are compared first because SameChars walks only the first string's length.
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.GetLength() == b.GetLength() && SameChars(a, b); }
    friend bool operator==(const CStringT& a, const T* b) { return a == CStringT(b); }
    friend bool operator==(const T* a, const CStringT& b) { return CStringT(a) == b; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const T* b) { return !(a == CStringT(b)); }
    friend bool operator!=(const T* a, const CStringT& b) { return !(CStringT(a) == b); }
    // Ordering is ordinal on unsigned character codes, not case-insensitive and not locale-aware.
    friend bool operator<(const CStringT& a, const CStringT& b) { return Ordinal(a, b) < 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return Ordinal(a, b) > 0; }

private:
    T* m_p;

    // A shared zero character for empty strings; m_p never points at it, so it is never counted or
    // freed.
    static const T* Nil()
    {
        static const T zero = 0;
        return &zero;
    }
    // The header sits just before the characters in the same block, so stepping back one
    // StringData reaches it.
    StringData* Data() const { return reinterpret_cast<StringData*>(m_p) - 1; }
    // The terminator position counts as inside, so a pointer just past the text is also treated as
    // overlapping.
    bool Overlaps(const T* s) const { return m_p && s >= m_p && s <= m_p + GetLength(); }
    void AddRef()
    {
        if (m_p) InterlockedIncrement(&Data()->refs);
    }
    void Release()
    {
        // The block is freed only by the release that drops the count to zero. This object is left
        // empty either way.
        if (m_p && InterlockedDecrement(&Data()->refs) == 0) free(Data());
        m_p = nullptr;
    }
    // Makes the buffer unshared and able to hold `length` characters, keeping the current text.
    T* PrepareWrite(int length)
    {
        // Fast path: an unshared block with enough room is written in place.
        StringData* d = m_p ? Data() : nullptr;
        if (d && d->refs == 1 && d->capacity >= length) return m_p;
        // The kept text is cut to the requested length when that is shorter.
        int keep = d ? (d->length < length ? d->length : length) : 0;
        int cap = length;
        // Only a string growing its own block gets 50% headroom, so repeated appends do not
        // reallocate each time. For example, length 10 needing 11 gets capacity 16. A shared copy
        // gets exactly what was asked, with at least 8.
        if (d && d->refs == 1) cap = length + length / 2;
        if (cap < 8) cap = 8;
        StringData* n = static_cast<StringData*>(malloc(sizeof(StringData) + (size_t(cap) + 1) * sizeof(T)));
        // On allocation failure this returns null and the string keeps its old block and text.
        if (!n) return nullptr;
        n->refs = 1;
        n->length = keep;
        n->capacity = cap;
        T* chars = reinterpret_cast<T*>(n + 1);
        // The old text is copied before Release, because Release may free the block it is read
        // from.
        for (int i = 0; i < keep; ++i) chars[i] = m_p[i];
        chars[keep] = 0;
        Release();
        m_p = chars;
        return m_p;
    }
    // Writes the terminator at `len`, so len must not exceed the capacity; an empty holder is left
    // alone.
    void SetLength(int len)
    {
        if (!m_p) return;
        Data()->length = len;
        m_p[len] = 0;
    }
    void Assign(const T* s, int len)
    {
        if (!s || len <= 0)
        {
            Empty();
            return;
        }
        // A source inside this string's own buffer is copied first, for the same reason as in
        // Append.
        if (Overlaps(s))
        {
            CStringT copy(s, len);
            *this = copy;
            return;
        }
        // A shared block is dropped first, so PrepareWrite allocates fresh space without copying
        // text that is about to be overwritten.
        if (m_p && Data()->refs != 1) Release();
        T* b = PrepareWrite(len);
        for (int i = 0; i < len; ++i) b[i] = s[i];
        SetLength(len);
    }
    void AssignOther(const YCHAR* s, int len)
    {
        if (!s || len <= 0)
        {
            Empty();
            return;
        }
        // n is the converted length in this string's character units; 0 means the conversion
        // failed, which leaves the string empty.
        int n = StringTraits<T>::ConvertedLength(s, len);
        if (n <= 0)
        {
            Empty();
            return;
        }
        Release();
        T* b = PrepareWrite(n);
        StringTraits<T>::Convert(s, len, b, n);
        SetLength(n);
    }
    // Maps each character in place after unsharing; the length never changes.
    CStringT& Map(T (*fn)(T))
    {
        int len = GetLength();
        if (!len) return *this;
        T* b = PrepareWrite(len);
        for (int i = 0; i < len; ++i) b[i] = fn(b[i]);
        return *this;
    }
    static bool IsIn(T c, const T* set)
    {
        for (const T* p = set; p && *p; ++p)
            if (*p == c) return true;
        return false;
    }
    static bool IsTrimmed(T c, const T* set)
    {
        if (set) return IsIn(c, set);
        // Without a set, spaces, tabs, carriage returns, line feeds, vertical tabs and form feeds
        // are trimmed.
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }
    static bool SameChars(const CStringT& a, const CStringT& b)
    {
        for (int i = 0; i < a.GetLength(); ++i)
            if (a.m_p[i] != b.m_p[i]) return false;
        return true;
    }
    static int Ordinal(const CStringT& a, const CStringT& b)
    {
        int n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
        for (int i = 0; i < n; ++i)
            if (a.m_p[i] != b.m_p[i]) return (typename std::make_unsigned<T>::type)a.m_p[i] < (typename std::make_unsigned<T>::type)b.m_p[i] ? -1 : 1;
        // When one string is a prefix of the other, the result is the length difference, so the
        // shorter one sorts first.
        return a.GetLength() - b.GetLength();
    }

    template <typename U>
    friend class CStringT;
};

}  // namespace platform

using CStringW = platform::CStringT<wchar_t>;
using CStringA = platform::CStringT<char>;
using CString = CStringW;

// Each string must stay one pointer wide, as records holding strings count on that.
static_assert(sizeof(CString) == sizeof(void*), "a string is one pointer");
static_assert(sizeof(CStringA) == sizeof(void*), "a string is one pointer");
