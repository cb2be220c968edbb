// A whole result held in memory, one selected row at a time. Move-only: the result is freed once.
#pragma once

class CppSQLite3Table
{
public:
    CppSQLite3Table() = default;
    CppSQLite3Table(char** results, int rows, int columns);
    CppSQLite3Table(CppSQLite3Table&& other) noexcept;
    CppSQLite3Table& operator=(CppSQLite3Table&& other) noexcept;
    CppSQLite3Table(const CppSQLite3Table&) = delete;
    CppSQLite3Table& operator=(const CppSQLite3Table&) = delete;
    virtual ~CppSQLite3Table();

    int NumFields() const;
    int NumRows() const;
    void SetRow(int row);
    const char* FieldName(int field) const;
    // Text of a field in the selected row; null for NULL.
    const char* FieldValue(int field) const;
    const char* FieldValue(const char* name) const;
    int GetIntField(int field, int nullValue = 0) const;
    int GetIntField(const char* name, int nullValue = 0) const;
    double GetFloatField(int field, double nullValue = 0.0) const;
    double GetFloatField(const char* name, double nullValue = 0.0) const;
    const char* GetStringField(int field, const char* nullValue = "") const;
    const char* GetStringField(const char* name, const char* nullValue = "") const;
    bool FieldIsNull(int field) const;
    bool FieldIsNull(const char* name) const;
    void Finalize();

private:
    void CheckResults() const;
    int FieldIndex(const char* name) const;

    int m_columns = 0;
    int m_rows = 0;
    int m_currentRow = 0;
    char** m_results = nullptr;
};
