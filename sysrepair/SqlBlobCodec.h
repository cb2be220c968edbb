// Bytes as text without NUL bytes or quotes, for columns that hold text: the first character is an
// offset subtracted from every byte, and the three bytes that would remain unsafe are escaped.
// An empty input encodes as "x".
#pragma once

#include <cstddef>

class SqlBlobCodec
{
public:
    SqlBlobCodec() = default;
    ~SqlBlobCodec();
    SqlBlobCodec(const SqlBlobCodec&) = delete;
    SqlBlobCodec& operator=(const SqlBlobCodec&) = delete;

    void SetBinary(const unsigned char* bytes, int length);
    void SetEncoded(const char* text);
    const char* GetEncoded();
    // The decoded bytes and their count; "Cannot decode binary" for text that is no encoding.
    const unsigned char* GetBinary(int& length);
    // A buffer of the given size, owned here; "Cannot allocate memory" when none can be had.
    unsigned char* AllocBuffer(int length);
    void Clear();

private:
    unsigned char* m_buffer = nullptr;
    int m_length = 0;  // bytes held (without the text's terminator)
    bool m_encoded = false;
};
