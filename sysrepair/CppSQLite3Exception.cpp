/*
 * Formats the message once into SQLite-allocated memory as "NAME[code]: message" and frees it on
 * destruction; copies format their own, so each object frees only its own text. Code 19 with
 * "UNIQUE failed" gives "SQLITE_CONSTRAINT[19]: UNIQUE failed".
 */
#include "sysrepair/CppSQLite3Exception.h"

#include "sqlite3.h"

CppSQLite3Exception::CppSQLite3Exception(int code, const char* message, bool freeMessage)
    : m_code(code),
      m_message(sqlite3_mprintf("%s[%d]: %s", CodeName(code), code, message ? message : ""))
{
    // The caller's text is freed only after it has been formatted into m_message.
    if (freeMessage && message)
        sqlite3_free(const_cast<char*>(message));
}

CppSQLite3Exception::CppSQLite3Exception(const CppSQLite3Exception& other)
    : m_code(other.m_code),
      m_message(other.m_message ? sqlite3_mprintf("%s", other.m_message) : nullptr)
{
}

CppSQLite3Exception& CppSQLite3Exception::operator=(const CppSQLite3Exception& other)
{
    if (this != &other)
    {
        // The copy is made before the old text is freed.
        char* copy = other.m_message ? sqlite3_mprintf("%s", other.m_message) : nullptr;
        sqlite3_free(m_message);
        m_code = other.m_code;
        m_message = copy;
    }
    return *this;
}

CppSQLite3Exception::~CppSQLite3Exception()
{
    sqlite3_free(m_message);
}

const char* CppSQLite3Exception::CodeName(int code)
{
    static const char* const kNames[] = {
        "SQLITE_OK",
        "SQLITE_ERROR",
        "SQLITE_INTERNAL",
        "SQLITE_PERM",
        "SQLITE_ABORT",
        "SQLITE_BUSY",
        "SQLITE_LOCKED",
        "SQLITE_NOMEM",
        "SQLITE_READONLY",
        "SQLITE_INTERRUPT",
        "SQLITE_IOERR",
        "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND",
        "SQLITE_FULL",
        "SQLITE_CANTOPEN",
        "SQLITE_PROTOCOL",
        "SQLITE_EMPTY",
        "SQLITE_SCHEMA",
        "SQLITE_TOOBIG",
        "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH",
        "SQLITE_MISUSE",
        "SQLITE_NOLFS",
        "SQLITE_AUTH",
        "SQLITE_FORMAT",
        "SQLITE_RANGE",
    };
    // Codes 0 to 25 index the table directly; 100, 101 and 1000 are named by the switch, and any
    // other code, an extended one such as 2067 included, is UNKNOWN_ERROR.
    if (code >= 0 && code < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return kNames[code];
    switch (code)
    {
    case SQLITE_ROW:
        return "SQLITE_ROW";
    case SQLITE_DONE:
        return "SQLITE_DONE";
    case kCppSQLiteError:
        return "CPPSQLITE_ERROR";
    default:
        return "UNKNOWN_ERROR";
    }
}
