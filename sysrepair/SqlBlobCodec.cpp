/*
 * Turns bytes into text without NUL bytes or quotes and back. The buffer holds either encoded text
 * or raw bytes, as m_encoded says. SetBinary and SetEncoded fill it with text, GetBinary decodes
 * it in place to bytes, and GetEncoded encodes raw bytes, such as those a caller wrote into
 * AllocBuffer, in place. Each buffer carries one extra terminating zero, so encoded text reads as
 * a C string.
 */
#include "sysrepair/SqlBlobCodec.h"

#include <cstdlib>
#include <cstring>

#include "sysrepair/CppSQLite3Exception.h"

namespace {

constexpr unsigned char kEscape = 0x01;
constexpr unsigned char kQuote = 0x27;

bool NeedsEscape(unsigned char c)
{
    return c == 0x00 || c == kEscape || c == kQuote;
}

// The offset that leaves the fewest bytes to escape; never 0 or a quote, as it leads the text.
unsigned char ChooseOffset(const unsigned char* bytes, int length)
{
    // Counts how often each byte value occurs, so each offset's cost is a sum of three counts.
    int counts[256] = {};
    for (int i = 0; i < length; ++i)
        ++counts[bytes[i]];
    unsigned char best = 1;
    int bestCost = -1;
    for (int offset = 1; offset < 256; ++offset)
    {
        // The loop starts at 1 because an offset of 0 would end the text at once; a quote is
        // skipped for the same reason a quote is escaped.
        if (offset == kQuote)
            continue;
        // A byte b becomes b - offset, which needs an escape when b equals offset, offset + 1 or
        // offset + 0x27. Input of only 0x05 bytes costs 0 at offset 1, which wins because only a
        // strictly lower cost replaces it.
        int cost = counts[offset] + counts[(offset + 1) & 0xFF] + counts[(offset + kQuote) & 0xFF];
        if (bestCost < 0 || cost < bestCost)
        {
            bestCost = cost;
            best = static_cast<unsigned char>(offset);
        }
    }
    return best;
}

}  // namespace

SqlBlobCodec::~SqlBlobCodec()
{
    Clear();
}

void SqlBlobCodec::Clear()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_length = 0;
    m_encoded = false;
}

unsigned char* SqlBlobCodec::AllocBuffer(int length)
{
    Clear();
    if (length < 0)
        throw CppSQLite3Exception(kCppSQLiteError, "Cannot allocate memory");
    m_buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (!m_buffer)
        throw CppSQLite3Exception(kCppSQLiteError, "Cannot allocate memory");
    m_buffer[length] = 0;
    m_length = length;
    return m_buffer;
}

void SqlBlobCodec::SetBinary(const unsigned char* bytes, int length)
{
    if (length < 0 || (length > 0 && !bytes))
        throw CppSQLite3Exception(kCppSQLiteError, "Cannot encode binary");
    if (length == 0)
    {
        // Any text of one character decodes to zero bytes, since decoding starts after the offset.
        unsigned char* out = AllocBuffer(1);
        out[0] = 'x';
        m_encoded = true;
        return;
    }
    unsigned char offset = ChooseOffset(bytes, length);
    // Worst case every byte is escaped: two characters each, plus the offset.
    unsigned char* out = AllocBuffer(2 * length + 1);
    int written = 0;
    out[written++] = offset;
    for (int i = 0; i < length; ++i)
    {
        // Wraps modulo 256: input 0x01 at offset 1 gives 0x00 and is written as 0x01 0x01.
        unsigned char c = static_cast<unsigned char>(bytes[i] - offset);
        if (NeedsEscape(c))
        {
            out[written++] = kEscape;
            // Escape codes: 0x01 for 0x00, 0x02 for the escape byte itself and 0x03 for a quote.
            out[written++] = c == 0x00 ? 0x01 : (c == kEscape ? 0x02 : 0x03);
        }
        else
        {
            out[written++] = c;
        }
    }
    out[written] = 0;
    m_length = written;
    m_encoded = true;
}

void SqlBlobCodec::SetEncoded(const char* text)
{
    // A null text is kept as empty, which GetBinary rejects later.
    int length = text ? static_cast<int>(std::strlen(text)) : 0;
    unsigned char* out = AllocBuffer(length);
    if (length)
        std::memcpy(out, text, static_cast<std::size_t>(length));
    m_encoded = true;
}

const char* SqlBlobCodec::GetEncoded()
{
    if (!m_encoded)
    {
        if (!m_buffer)
            SetBinary(nullptr, 0);
        else
        {
            // The raw bytes are detached first: SetBinary's AllocBuffer calls Clear, which would
            // free them while they are read.
            unsigned char* bytes = m_buffer;
            int length = m_length;
            m_buffer = nullptr;
            SetBinary(bytes, length);
            std::free(bytes);
        }
    }
    return reinterpret_cast<const char*>(m_buffer);
}

const unsigned char* SqlBlobCodec::GetBinary(int& length)
{
    if (m_encoded)
    {
        if (!m_buffer || m_length < 1)
            throw CppSQLite3Exception(kCppSQLiteError, "Cannot decode binary");
        // Decoding never lengthens the data, so m_length bytes are enough.
        unsigned char* decoded = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(m_length)));
        if (!decoded)
            throw CppSQLite3Exception(kCppSQLiteError, "Cannot allocate memory");
        unsigned char offset = m_buffer[0];
        int written = 0;
        for (int i = 1; i < m_length; ++i)
        {
            unsigned char c = m_buffer[i];
            if (c == kEscape)
            {
                // An escape at the very end reads as code 0 and is rejected.
                unsigned char code = i + 1 < m_length ? m_buffer[++i] : 0;
                if (code < 0x01 || code > 0x03)
                {
                    std::free(decoded);
                    throw CppSQLite3Exception(kCppSQLiteError, "Cannot decode binary");
                }
                c = code == 0x01 ? 0x00 : (code == 0x02 ? kEscape : kQuote);
            }
            // Adding the offset back undoes the subtraction modulo 256.
            decoded[written++] = static_cast<unsigned char>(c + offset);
        }
        std::free(m_buffer);
        m_buffer = decoded;
        m_length = written;
        m_encoded = false;
    }
    length = m_length;
    return m_buffer;
}
