// One SQL text formatted printf-style by the SQLite formatter ("%q", "%Q" quote their argument).
#pragma once

class SqlFormatBuffer
{
public:
    SqlFormatBuffer() = default;
    ~SqlFormatBuffer();
    SqlFormatBuffer(const SqlFormatBuffer&) = delete;
    SqlFormatBuffer& operator=(const SqlFormatBuffer&) = delete;

    // Formats anew, freeing the previous text; the new text.
    const char* Format(const char* format, ...);
    operator const char*() const { return m_text; }

private:
    void Clear();

    char* m_text = nullptr;
};
