// A prepared statement with bound parameters. Move-only: the statement is finalised once.
#pragma once

#include "sqlite3.h"
#include "sysrepair/CppSQLite3Query.h"

class CppSQLite3Statement
{
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* statement);
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;
    virtual ~CppSQLite3Statement();

    // Steps to the end; the changed rows. The statement is reset either way.
    int ExecUpdate();
    // A cursor over this statement's rows; the statement stays ours.
    CppSQLite3Query ExecQuery();

    void Bind(int parameter, const char* value);
    void Bind(int parameter, int value);
    void Bind(int parameter, double value);
    void Bind(int parameter, const unsigned char* blob, int length);
    void BindNull(int parameter);
    void Reset();
    void Finalize();

private:
    void CheckStatement() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
