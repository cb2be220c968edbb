/*
 * Reads a result table laid out as one flat array of (rows + 1) * columns strings, whose first
 * columns entries are the column names and the rest the rows in order. SetRow picks the row that
 * the field getters read, FieldIndex maps a name to its column by exact match, and the typed
 * getters convert the text, substituting the caller's value for NULL. The object frees the array
 * once, through Finalize; with no array, every call throws.
 */
#include "sysrepair/CppSQLite3Table.h"

#include <cstdlib>
#include <cstring>

#include "sqlite3.h"
#include "sysrepair/CppSQLite3Exception.h"

CppSQLite3Table::CppSQLite3Table(char** results, int rows, int columns)
    : m_columns(columns),
      m_rows(rows),
      m_results(results)
{
}

CppSQLite3Table::CppSQLite3Table(CppSQLite3Table&& other) noexcept
    : m_columns(other.m_columns),
      m_rows(other.m_rows),
      m_currentRow(other.m_currentRow),
      m_results(other.m_results)
{
    // Only the array pointer is cleared, so the moved-from object frees nothing and throws on use.
    other.m_results = nullptr;
}

CppSQLite3Table& CppSQLite3Table::operator=(CppSQLite3Table&& other) noexcept
{
    if (this != &other)
    {
        Finalize();
        m_columns = other.m_columns;
        m_rows = other.m_rows;
        m_currentRow = other.m_currentRow;
        m_results = other.m_results;
        other.m_results = nullptr;
    }
    return *this;
}

CppSQLite3Table::~CppSQLite3Table()
{
    Finalize();
}

int CppSQLite3Table::NumFields() const
{
    CheckResults();
    return m_columns;
}

int CppSQLite3Table::NumRows() const
{
    CheckResults();
    return m_rows;
}

void CppSQLite3Table::SetRow(int row)
{
    CheckResults();
    // Valid rows run from 0 to m_rows - 1; the column-name row is not counted among them.
    if (row < 0 || row >= m_rows)
        throw CppSQLite3Exception(kCppSQLiteError, "Invalid row index requested");
    m_currentRow = row;
}

const char* CppSQLite3Table::FieldName(int field) const
{
    CheckResults();
    if (field < 0 || field >= m_columns)
        throw CppSQLite3Exception(kCppSQLiteError, "Invalid field index requested");
    return m_results[field];
}

// With 3 columns, field 2 of row 1 sits at (1 + 1) * 3 + 2 = 8, past the three names and the three
// entries of row 0.
const char* CppSQLite3Table::FieldValue(int field) const
{
    CheckResults();
    if (field < 0 || field >= m_columns)
        throw CppSQLite3Exception(kCppSQLiteError, "Invalid field index requested");
    // The first row of the result holds the column names.
    return m_results[(m_currentRow + 1) * m_columns + field];
}

const char* CppSQLite3Table::FieldValue(const char* name) const
{
    return FieldValue(FieldIndex(name));
}

int CppSQLite3Table::GetIntField(int field, int nullValue) const
{
    const char* value = FieldValue(field);
    // atoi gives 0 for text that is not a number, so such text and a real 0 look the same; only a
    // NULL field gives nullValue.
    return value ? std::atoi(value) : nullValue;
}

int CppSQLite3Table::GetIntField(const char* name, int nullValue) const
{
    return GetIntField(FieldIndex(name), nullValue);
}

double CppSQLite3Table::GetFloatField(int field, double nullValue) const
{
    const char* value = FieldValue(field);
    return value ? std::atof(value) : nullValue;
}

double CppSQLite3Table::GetFloatField(const char* name, double nullValue) const
{
    return GetFloatField(FieldIndex(name), nullValue);
}

const char* CppSQLite3Table::GetStringField(int field, const char* nullValue) const
{
    const char* value = FieldValue(field);
    return value ? value : nullValue;
}

const char* CppSQLite3Table::GetStringField(const char* name, const char* nullValue) const
{
    return GetStringField(FieldIndex(name), nullValue);
}

bool CppSQLite3Table::FieldIsNull(int field) const
{
    // A NULL field is a null pointer in the array, distinct from empty text.
    return FieldValue(field) == nullptr;
}

bool CppSQLite3Table::FieldIsNull(const char* name) const
{
    return FieldIsNull(FieldIndex(name));
}

void CppSQLite3Table::Finalize()
{
    if (m_results)
    {
        // The array must go back through sqlite3_free_table, not free or delete.
        sqlite3_free_table(m_results);
        m_results = nullptr;
    }
}

void CppSQLite3Table::CheckResults() const
{
    if (!m_results)
        throw CppSQLite3Exception(kCppSQLiteError, "Null Results pointer");
}

int CppSQLite3Table::FieldIndex(const char* name) const
{
    CheckResults();
    // A null name, an unknown name, or a name that differs only in letter case all throw; with
    // duplicate column names, the first match wins.
    if (name)
    {
        for (int field = 0; field < m_columns; ++field)
        {
            // Name entries can be null, so each is tested before strcmp.
            if (m_results[field] && std::strcmp(name, m_results[field]) == 0)
                return field;
        }
    }
    throw CppSQLite3Exception(kCppSQLiteError, "Invalid field name requested");
}
