// A forward-only cursor over one statement's rows. Move-only: exactly one owner finalises the
// statement it owns.
#pragma once

#include "sqlite3.h"

class CppSQLite3Query
{
public:
    CppSQLite3Query() = default;
    // eof tells whether the statement has already stepped past its last row; ownsStatement tells
    // whether this cursor is the one owner that finalises it. CppSQLite3Statement::ExecQuery
    // passes false after its first step, so the statement stays with that object, which must
    // outlive the cursor.
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool eof, bool ownsStatement);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    int NumFields() const;
    int FieldIndex(const char* name) const;
    const char* FieldName(int field) const;
    const char* FieldDeclType(int field) const;
    int FieldDataType(int field) const;

    // Text of a field; null for NULL.
    const char* FieldValue(int field) const;
    const char* FieldValue(const char* name) const;
    // nullValue is what a NULL field gives in place of a number.
    int GetIntField(int field, int nullValue = 0) const;
    int GetIntField(const char* name, int nullValue = 0) const;
    double GetFloatField(int field, double nullValue = 0.0) const;
    double GetFloatField(const char* name, double nullValue = 0.0) const;
    const char* GetStringField(int field, const char* nullValue = "") const;
    const char* GetStringField(const char* name, const char* nullValue = "") const;
    const unsigned char* GetBlobField(int field, int& length) const;
    const unsigned char* GetBlobField(const char* name, int& length) const;
    bool FieldIsNull(int field) const;
    bool FieldIsNull(const char* name) const;

    bool Eof() const;
    void NextRow();
    void Finalize();

private:
    void CheckStatement() const;
    void CheckField(int field) const;
    void Release();

    // With these defaults, a default-constructed cursor holds no statement and is marked as being
    // at its end.
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_eof = true;
    int m_columns = 0;
    // False when the statement belongs to a CppSQLite3Statement that finalises it itself.
    bool m_ownsStatement = false;
};
