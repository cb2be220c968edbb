// The one error type of the SQLite wrapper: a result code and "NAME[code]: message".
#pragma once

// The wrapper's own checks use this code.
constexpr int kCppSQLiteError = 1000;

class CppSQLite3Exception
{
public:
    // freeMessage: the message came from the SQLite formatter and is freed here.
    CppSQLite3Exception(int code, const char* message, bool freeMessage = false);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int ErrorCode() const { return m_code; }
    const char* ErrorMessage() const { return m_message ? m_message : ""; }

    // "SQLITE_OK" ... "SQLITE_DONE" for SQLite's primary codes, "CPPSQLITE_ERROR" for 1000,
    // "UNKNOWN_ERROR" for every other code.
    static const char* CodeName(int code);

private:
    int m_code;
    char* m_message;
};
