/*
 * Each Format replaces the held text with a new sqlite3_vmprintf result, freed by sqlite3_free on
 * the next Format or destruction.
 */
#include "sysrepair/SqlFormatBuffer.h"

#include <cstdarg>

#include "sqlite3.h"

SqlFormatBuffer::~SqlFormatBuffer()
{
    Clear();
}

const char* SqlFormatBuffer::Format(const char* format, ...)
{
    Clear();
    va_list args;
    va_start(args, format);
    m_text = sqlite3_vmprintf(format, args);
    va_end(args);
    return m_text;
}

void SqlFormatBuffer::Clear()
{
    if (m_text)
    {
        sqlite3_free(m_text);
        m_text = nullptr;
    }
}
