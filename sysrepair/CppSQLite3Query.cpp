/*
 * Reads the rows of one compiled statement: the constructor is told whether the first step already
 * ended it and counts its columns once, NextRow steps on until SQLITE_DONE sets eof, and each
 * accessor first checks that a statement is held and the index is in range. Moves hand the
 * statement over, leaving the source empty with eof set, and only a query that owns its statement
 * finalizes it. Text and blob pointers come from SQLite and stay valid only until the next step.
 */
#include "sysrepair/CppSQLite3Query.h"

#include <cstring>

#include "sysrepair/CppSQLite3Exception.h"

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool eof, bool ownsStatement)
    : m_db(db),
      m_statement(statement),
      m_eof(eof),
      m_columns(statement ? sqlite3_column_count(statement) : 0),
      m_ownsStatement(ownsStatement)
{
}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : m_db(other.m_db),
      m_statement(other.m_statement),
      m_eof(other.m_eof),
      m_columns(other.m_columns),
      m_ownsStatement(other.m_ownsStatement)
{
    // The source keeps no statement, so any later use of it throws and it finalizes nothing.
    other.m_statement = nullptr;
    other.m_ownsStatement = false;
    other.m_eof = true;
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept
{
    if (this != &other)
    {
        // The statement held now is released before the other's is taken.
        Release();
        m_db = other.m_db;
        m_statement = other.m_statement;
        m_eof = other.m_eof;
        m_columns = other.m_columns;
        m_ownsStatement = other.m_ownsStatement;
        other.m_statement = nullptr;
        other.m_ownsStatement = false;
        other.m_eof = true;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    Release();
}

void CppSQLite3Query::Release()
{
    if (m_statement && m_ownsStatement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

int CppSQLite3Query::NumFields() const
{
    CheckStatement();
    return m_columns;
}

// Column names are compared exactly, case included, and the first match wins when two columns
// share a name; a null name or no match throws.
int CppSQLite3Query::FieldIndex(const char* name) const
{
    CheckStatement();
    if (name)
    {
        for (int field = 0; field < m_columns; ++field)
        {
            const char* column = sqlite3_column_name(m_statement, field);
            if (column && std::strcmp(name, column) == 0)
                return field;
        }
    }
    throw CppSQLite3Exception(kCppSQLiteError, "Invalid field name requested");
}

const char* CppSQLite3Query::FieldName(int field) const
{
    CheckField(field);
    return sqlite3_column_name(m_statement, field);
}

const char* CppSQLite3Query::FieldDeclType(int field) const
{
    CheckField(field);
    return sqlite3_column_decltype(m_statement, field);
}

int CppSQLite3Query::FieldDataType(int field) const
{
    CheckField(field);
    return sqlite3_column_type(m_statement, field);
}

const char* CppSQLite3Query::FieldValue(int field) const
{
    CheckField(field);
    return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, field));
}

const char* CppSQLite3Query::FieldValue(const char* name) const
{
    return FieldValue(FieldIndex(name));
}

int CppSQLite3Query::GetIntField(int field, int nullValue) const
{
    // SQL NULL gives nullValue; any other value is converted to an int by SQLite.
    return FieldDataType(field) == SQLITE_NULL ? nullValue : sqlite3_column_int(m_statement, field);
}

int CppSQLite3Query::GetIntField(const char* name, int nullValue) const
{
    return GetIntField(FieldIndex(name), nullValue);
}

double CppSQLite3Query::GetFloatField(int field, double nullValue) const
{
    return FieldDataType(field) == SQLITE_NULL ? nullValue : sqlite3_column_double(m_statement, field);
}

double CppSQLite3Query::GetFloatField(const char* name, double nullValue) const
{
    return GetFloatField(FieldIndex(name), nullValue);
}

const char* CppSQLite3Query::GetStringField(int field, const char* nullValue) const
{
    return FieldDataType(field) == SQLITE_NULL ? nullValue
                                               : reinterpret_cast<const char*>(sqlite3_column_text(m_statement, field));
}

const char* CppSQLite3Query::GetStringField(const char* name, const char* nullValue) const
{
    return GetStringField(FieldIndex(name), nullValue);
}

const unsigned char* CppSQLite3Query::GetBlobField(int field, int& length) const
{
    CheckField(field);
    // The blob is fetched before its length, so the length counts the bytes of that blob form.
    const unsigned char* blob = static_cast<const unsigned char*>(sqlite3_column_blob(m_statement, field));
    length = sqlite3_column_bytes(m_statement, field);
    return blob;
}

const unsigned char* CppSQLite3Query::GetBlobField(const char* name, int& length) const
{
    return GetBlobField(FieldIndex(name), length);
}

bool CppSQLite3Query::FieldIsNull(int field) const
{
    return FieldDataType(field) == SQLITE_NULL;
}

bool CppSQLite3Query::FieldIsNull(const char* name) const
{
    return FieldIsNull(FieldIndex(name));
}

bool CppSQLite3Query::Eof() const
{
    CheckStatement();
    return m_eof;
}

void CppSQLite3Query::NextRow()
{
    CheckStatement();
    int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return;
    if (status == SQLITE_DONE)
    {
        m_eof = true;
        return;
    }
    // The message is copied into the exception before Finalize; an owned statement is then gone,
    // so later calls on this query throw.
    const char* message = sqlite3_errmsg(m_db);
    CppSQLite3Exception error(status, message);
    Finalize();
    throw error;
}

void CppSQLite3Query::Finalize()
{
    // Unlike Release, leaves a statement it does not own in place.
    if (m_statement && m_ownsStatement)
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

void CppSQLite3Query::CheckStatement() const
{
    if (!m_statement)
        throw CppSQLite3Exception(kCppSQLiteError, "Null Virtual Machine pointer");
}

void CppSQLite3Query::CheckField(int field) const
{
    CheckStatement();
    // Valid fields are 0 to m_columns - 1: a two-column result accepts 0 and 1, and 2 throws.
    if (field < 0 || field >= m_columns)
        throw CppSQLite3Exception(kCppSQLiteError, "Invalid field index requested");
}
