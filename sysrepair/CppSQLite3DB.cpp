/*
 * Wraps one sqlite3 connection: each call that needs it first checks it is open, and each failing
 * SQLite call is raised as CppSQLite3Exception. ExecQuery and Prepare both compile through
 * Compile; ExecQuery also takes the first step, so its query already holds the first row or eof.
 */
#include "sysrepair/CppSQLite3DB.h"

#include "sysrepair/CppSQLite3Exception.h"

CppSQLite3DB::~CppSQLite3DB()
{
    Close();
}

void CppSQLite3DB::Open(const char* path, int flags)
{
    // Any earlier connection is closed first; on failure SQLite may still have allocated one, so
    // its message is copied before it is closed.
    Close();
    sqlite3* db = nullptr;
    int status = sqlite3_open_v2(path ? path : "", &db, flags, nullptr);
    if (status != SQLITE_OK)
    {
        CppSQLite3Exception error(status, db ? sqlite3_errmsg(db) : sqlite3_errstr(status));
        sqlite3_close(db);
        throw error;
    }
    m_db = db;
    // The stored timeout, 60000 ms unless set, is applied again to each new connection.
    SetBusyTimeout(m_busyTimeoutMs);
}

void CppSQLite3DB::Close()
{
    if (m_db)
    {
        // A query or statement still alive keeps the connection until it is finalised.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void CppSQLite3DB::SetKey(const void* key, int length)
{
    if (m_db)
        sqlite3_key(m_db, key, length);
}

void CppSQLite3DB::ChangeKey(const void* key, int length)
{
    if (m_db)
        sqlite3_rekey(m_db, key, length);
}

// Throws when closed, so a timeout is stored only while a connection is open.
void CppSQLite3DB::SetBusyTimeout(int milliseconds)
{
    CheckOpen();
    m_busyTimeoutMs = milliseconds;
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

sqlite3_int64 CppSQLite3DB::LastRowId() const
{
    CheckOpen();
    return sqlite3_last_insert_rowid(m_db);
}

int CppSQLite3DB::ExecUpdate(const char* sql)
{
    CheckOpen();
    char* message = nullptr;
    int status = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    // sqlite3_exec allocates the message, so the exception is told to free it; on success the
    // count is the rows changed by the last statement.
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, message, true);
    return sqlite3_changes(m_db);
}

CppSQLite3Query CppSQLite3DB::ExecQuery(const char* sql)
{
    CheckOpen();
    sqlite3_stmt* statement = Compile(sql);
    int status = sqlite3_step(statement);
    // Done on the first step gives an empty query with eof set; a row gives a query positioned on
    // it; anything else finalizes the statement after copying the message.
    if (status == SQLITE_DONE)
        return CppSQLite3Query(m_db, statement, true, true);
    if (status == SQLITE_ROW)
        return CppSQLite3Query(m_db, statement, false, true);
    CppSQLite3Exception error(status, sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    throw error;
}

int CppSQLite3DB::ScalarOf(CppSQLite3Query& query)
{
    // Only the first column of the first row counts; an empty result throws rather than giving a
    // default.
    if (query.Eof() || query.NumFields() < 1)
        throw CppSQLite3Exception(kCppSQLiteError, "Invalid scalar query");
    return query.GetIntField(0);
}

int CppSQLite3DB::ExecScalar(const char* sql)
{
    CppSQLite3Query query = ExecQuery(sql);
    return ScalarOf(query);
}

CppSQLite3Table CppSQLite3DB::LoadTable(const char* sql)
{
    CheckOpen();
    char** results = nullptr;
    int rows = 0;
    int columns = 0;
    char* message = nullptr;
    int status = sqlite3_get_table(m_db, sql, &results, &rows, &columns, &message);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, message, true);
    return CppSQLite3Table(results, rows, columns);
}

bool CppSQLite3DB::TableExists(const char* name)
{
    // The name is bound, never pasted into the SQL.
    CppSQLite3Statement statement = Prepare("select count(*) from sqlite_master where type='table' and name=?");
    statement.Bind(1, name ? name : "");
    CppSQLite3Query query = statement.ExecQuery();
    return ScalarOf(query) > 0;
}

CppSQLite3Statement CppSQLite3DB::Prepare(const char* sql)
{
    CheckOpen();
    return CppSQLite3Statement(m_db, Compile(sql));
}

void CppSQLite3DB::CheckOpen() const
{
    if (!m_db)
        throw CppSQLite3Exception(kCppSQLiteError, "Database not open");
}

sqlite3_stmt* CppSQLite3DB::Compile(const char* sql)
{
    CheckOpen();
    sqlite3_stmt* statement = nullptr;
    int status = sqlite3_prepare_v2(m_db, sql ? sql : "", -1, &statement, nullptr);
    if (status != SQLITE_OK)
        throw CppSQLite3Exception(status, sqlite3_errmsg(m_db));
    if (!statement)  // only blanks or comments
        throw CppSQLite3Exception(kCppSQLiteError, "Null Virtual Machine pointer");
    return statement;
}
