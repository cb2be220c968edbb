/*
 * Wraps one prepared sqlite3 statement: parameters are set through the Bind calls, then ExecUpdate
 * runs it to completion, or ExecQuery steps it once and hands back a cursor that borrows it. This
 * object alone finalises the statement, in Finalize, on destruction, or before taking another by
 * move; once it holds null, every other call throws through CheckStatement. After ExecUpdate, and
 * after a failed ExecQuery, the statement is reset so it can be bound and run again.
 */
#include "sysrepair/CppSQLite3Statement.h"

#include "sysrepair/CppSQLite3Exception.h"

CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, sqlite3_stmt* statement)
    : m_db(db),
      m_statement(statement)
{
}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
    : m_db(other.m_db),
      m_statement(other.m_statement)
{
    // Only the statement is cleared; other keeps its m_db, but with no statement no call on other
    // reaches it.
    other.m_statement = nullptr;
}

CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept
{
    if (this != &other)
    {
        // Our own statement is finalised first, or it would be lost when replaced.
        Finalize();
        m_db = other.m_db;
        m_statement = other.m_statement;
        other.m_statement = nullptr;
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement()
{
    Finalize();
}

int CppSQLite3Statement::ExecUpdate()
{
    CheckStatement();
    int status = sqlite3_step(m_statement);
    if (status == SQLITE_DONE)
    {
        int changed = sqlite3_changes(m_db);
        // The change count is read before the reset. sqlite3_reset keeps the bindings, so a second
        // run uses the same values unless they are bound again.
        sqlite3_reset(m_statement);
        return changed;
    }
    // The message is copied before the reset, which could change the connection's error state.
    CppSQLite3Exception error(status, sqlite3_errmsg(m_db));
    sqlite3_reset(m_statement);
    throw error;
}

CppSQLite3Query CppSQLite3Statement::ExecQuery()
{
    CheckStatement();
    int status = sqlite3_step(m_statement);
    if (status == SQLITE_DONE)
        return CppSQLite3Query(m_db, m_statement, true, false);
    if (status == SQLITE_ROW)
        return CppSQLite3Query(m_db, m_statement, false, false);
    CppSQLite3Exception error(status, sqlite3_errmsg(m_db));
    sqlite3_reset(m_statement);
    throw error;
}

void CppSQLite3Statement::Bind(int parameter, const char* value)
{
    CheckStatement();
    // -1 lets SQLite measure the text up to its terminator; SQLITE_TRANSIENT makes SQLite copy the
    // bytes, so value may be freed as soon as the call returns.
    int status = sqlite3_bind_text(m_statement, parameter, value, -1, SQLITE_TRANSIENT);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, "Error binding string param");
}

void CppSQLite3Statement::Bind(int parameter, int value)
{
    CheckStatement();
    int status = sqlite3_bind_int(m_statement, parameter, value);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, "Error binding int param");
}

void CppSQLite3Statement::Bind(int parameter, double value)
{
    CheckStatement();
    int status = sqlite3_bind_double(m_statement, parameter, value);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, "Error binding double param");
}

void CppSQLite3Statement::Bind(int parameter, const unsigned char* blob, int length)
{
    CheckStatement();
    int status = sqlite3_bind_blob(m_statement, parameter, blob, length, SQLITE_TRANSIENT);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, "Error binding blob param");
}

void CppSQLite3Statement::BindNull(int parameter)
{
    CheckStatement();
    int status = sqlite3_bind_null(m_statement, parameter);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, "Error binding NULL param");
}

void CppSQLite3Statement::Reset()
{
    CheckStatement();
    int status = sqlite3_reset(m_statement);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, sqlite3_errmsg(m_db));
}

void CppSQLite3Statement::Finalize()
{
    if (m_statement)
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

void CppSQLite3Statement::CheckStatement() const
{
    if (!m_statement)
        throw CppSQLite3Exception(kCppSQLiteError, "Null Virtual Machine pointer");
}
