// One SQLite connection. Every failure is raised as CppSQLite3Exception.
#pragma once

#include "sqlite3.h"
#include "sysrepair/CppSQLite3Query.h"
#include "sysrepair/CppSQLite3Statement.h"
#include "sysrepair/CppSQLite3Table.h"

class CppSQLite3DB
{
public:
    CppSQLite3DB() = default;
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    // UTF-8 path; read-only callers pass SQLITE_OPEN_READONLY so that nothing is created.
    void Open(const char* path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // The connection itself, for the C API's own questions (null when closed).
    sqlite3* Handle() const { return m_db; }

    // Hand the key to the open connection; nothing when closed.
    void SetKey(const void* key, int length);
    void ChangeKey(const void* key, int length);

    void SetBusyTimeout(int milliseconds);
    sqlite3_int64 LastRowId() const;
    int ExecUpdate(const char* sql);
    CppSQLite3Query ExecQuery(const char* sql);
    int ExecScalar(const char* sql);
    CppSQLite3Table LoadTable(const char* sql);
    bool TableExists(const char* name);
    CppSQLite3Statement Prepare(const char* sql);

private:
    void CheckOpen() const;
    sqlite3_stmt* Compile(const char* sql);
    int ScalarOf(CppSQLite3Query& query);

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs = 60000;
};
