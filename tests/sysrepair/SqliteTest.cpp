// The SQLite wrapper and the rule database over SQLiteDB.dll.
#include <gtest/gtest.h>

#include <functional>

#include "RepairTestSupport.h"
#include "sysrepair/CppSQLite3DB.h"
#include "sysrepair/CppSQLite3Exception.h"
#include "sysrepair/DataBase.h"
#include "sysrepair/RepairText.h"
#include "sysrepair/RuleDbKey.h"
#include "sysrepair/SqlBlobCodec.h"
#include "sysrepair/SqlFormatBuffer.h"

namespace {

int OpenStatements(const CppSQLite3DB& db)
{
    int count = 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db.Handle(), nullptr); statement;
         statement = sqlite3_next_stmt(db.Handle(), statement))
        ++count;
    return count;
}

class WrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.Open(AnsiToUtf8(ToAnsi(folder.File(L"wrapper.db"))).c_str());
        db.ExecUpdate("create table t(a integer, b text)");
    }

    TempFolder folder;
    CppSQLite3DB db;
};

#define EXPECT_WRAPPER_ERROR(statement, code, message)    \
    try                                                   \
    {                                                     \
        statement;                                        \
        ADD_FAILURE() << "no exception from " #statement; \
    }                                                     \
    catch (const CppSQLite3Exception& error)              \
    {                                                     \
        EXPECT_EQ(error.ErrorCode(), code);               \
        EXPECT_STREQ(error.ErrorMessage(), message);      \
    }

TEST_F(WrapperTest, EmptyTableQueryStartsAtTheEnd)
{
    CppSQLite3Query query = db.ExecQuery("select * from t");
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.NumFields(), 2);
    EXPECT_WRAPPER_ERROR(db.ExecScalar("select a from t"), 1000, "CPPSQLITE_ERROR[1000]: Invalid scalar query");
}

TEST_F(WrapperTest, NullFieldsGiveTheirDefaults)
{
    db.ExecUpdate("insert into t values(NULL, NULL)");
    CppSQLite3Query query = db.ExecQuery("select a, b from t");
    ASSERT_FALSE(query.Eof());
    EXPECT_TRUE(query.FieldIsNull(0));
    EXPECT_EQ(query.GetIntField(0, 42), 42);
    EXPECT_EQ(query.GetFloatField("a", 2.5), 2.5);
    EXPECT_STREQ(query.GetStringField("b", "none"), "none");
    EXPECT_EQ(query.FieldValue(1), nullptr);
    EXPECT_WRAPPER_ERROR(query.FieldValue(2), 1000, "CPPSQLITE_ERROR[1000]: Invalid field index requested");
    EXPECT_WRAPPER_ERROR(query.FieldValue("c"), 1000, "CPPSQLITE_ERROR[1000]: Invalid field name requested");
    query.NextRow();
    EXPECT_TRUE(query.Eof());
}

TEST_F(WrapperTest, TableRowsAreChecked)
{
    db.ExecUpdate("insert into t values(7, 'seven'); insert into t values(NULL, 'none')");
    CppSQLite3Table table = db.LoadTable("select a, b from t order by rowid");
    ASSERT_EQ(table.NumRows(), 2);
    EXPECT_STREQ(table.FieldName(1), "b");
    table.SetRow(1);
    EXPECT_TRUE(table.FieldIsNull("a"));
    EXPECT_EQ(table.GetIntField(0, -5), -5);
    table.SetRow(0);
    EXPECT_EQ(table.GetIntField("a"), 7);
    EXPECT_WRAPPER_ERROR(table.SetRow(-1), 1000, "CPPSQLITE_ERROR[1000]: Invalid row index requested");
    EXPECT_WRAPPER_ERROR(table.SetRow(2), 1000, "CPPSQLITE_ERROR[1000]: Invalid row index requested");
    CppSQLite3Table moved(std::move(table));
    EXPECT_WRAPPER_ERROR(table.NumRows(), 1000, "CPPSQLITE_ERROR[1000]: Null Results pointer");
    EXPECT_EQ(moved.NumRows(), 2);
}

TEST(WrapperClosedTest, EveryOperationButCloseAndKeysRaises)
{
    CppSQLite3DB db;
    db.SetKey("k", 1);
    db.ChangeKey("k", 1);
    db.Close();
    std::vector<std::function<void()>> operations = {
        [&] { db.ExecUpdate("select 1"); },
        [&] { db.ExecQuery("select 1"); },
        [&] { db.ExecScalar("select 1"); },
        [&] { db.LoadTable("select 1"); },
        [&] { db.TableExists("t"); },
        [&] { db.Prepare("select 1"); },
        [&] { db.LastRowId(); },
        [&] { db.SetBusyTimeout(10); },
    };
    for (auto& operation : operations)
        EXPECT_WRAPPER_ERROR(operation(), 1000, "CPPSQLITE_ERROR[1000]: Database not open");
}

TEST(WrapperCodeNameTest, NamesOfCodes)
{
    const std::pair<int, const char*> names[] = {
        {0, "SQLITE_OK"},
        {14, "SQLITE_CANTOPEN"},
        {25, "SQLITE_RANGE"},
        {26, "UNKNOWN_ERROR"},
        {100, "SQLITE_ROW"},
        {101, "SQLITE_DONE"},
        {1000, "CPPSQLITE_ERROR"},
        {-1, "UNKNOWN_ERROR"},
    };
    for (const auto& [code, name] : names)
        EXPECT_STREQ(CppSQLite3Exception::CodeName(code), name) << code;
    CppSQLite3Exception original(26, "file is not a database");
    CppSQLite3Exception copy(original);
    EXPECT_STREQ(copy.ErrorMessage(), "UNKNOWN_ERROR[26]: file is not a database");
}

TEST_F(WrapperTest, TableExistsBindsTheName)
{
    db.ExecUpdate("create table \"it's\"(x); create table \"a\"\"b\"(x)");
    const std::pair<const char*, bool> names[] = {
        {"t", true},
        {"it's", true},
        {"a\"b", true},
        {"x' or '1'='1", false},
        {"T2", false},
    };
    for (const auto& [name, exists] : names)
        EXPECT_EQ(db.TableExists(name), exists) << name;
}

TEST_F(WrapperTest, MovedQueryIsFinalisedOnce)
{
    db.ExecUpdate("insert into t values(1, 'x'); insert into t values(2, 'y')");
    {
        CppSQLite3Query second;
        {
            CppSQLite3Query first = db.ExecQuery("select a from t order by a");
            second = std::move(first);
        }
        EXPECT_EQ(OpenStatements(db), 1);
        EXPECT_EQ(second.GetIntField(0), 1);
        second.NextRow();
        EXPECT_EQ(second.GetIntField(0), 2);
        CppSQLite3Query third = db.ExecQuery("select b from t");
        third = std::move(second);  // third's own statement goes now
        EXPECT_EQ(OpenStatements(db), 1);
    }
    EXPECT_EQ(OpenStatements(db), 0);
}

TEST_F(WrapperTest, StatementBindsAndReports)
{
    CppSQLite3Statement insert = db.Prepare("insert into t values(?, ?)");
    insert.Bind(1, 5);
    insert.Bind(2, "five");
    EXPECT_EQ(insert.ExecUpdate(), 1);
    insert.BindNull(1);
    insert.Bind(2, 1.5);
    EXPECT_EQ(insert.ExecUpdate(), 1);
    EXPECT_WRAPPER_ERROR(insert.Bind(3, 1), 25, "SQLITE_RANGE[25]: Error binding int param");
    EXPECT_EQ(db.ExecScalar("select count(*) from t"), 2);
    EXPECT_EQ(db.LastRowId(), 2);
    insert.Finalize();
    EXPECT_WRAPPER_ERROR(insert.ExecUpdate(), 1000, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST(BlobCodecTest, RoundTripWithoutNulOrQuote)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    bytes += std::string(40, '\0');
    SqlBlobCodec encoder;
    encoder.SetBinary(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    std::string encoded = encoder.GetEncoded();
    EXPECT_EQ(encoded.find('\''), std::string::npos);
    SqlBlobCodec decoder;
    decoder.SetEncoded(encoded.c_str());
    int length = 0;
    const unsigned char* decoded = decoder.GetBinary(length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded), static_cast<std::size_t>(length)), bytes);

    SqlBlobCodec empty;
    empty.SetBinary(nullptr, 0);
    EXPECT_STREQ(empty.GetEncoded(), "x");
    SqlBlobCodec broken;
    broken.SetEncoded("\x05"
                      "ab\x01\x09");
    EXPECT_WRAPPER_ERROR(broken.GetBinary(length), 1000, "CPPSQLITE_ERROR[1000]: Cannot decode binary");
}

TEST(FormatBufferTest, QuotesThroughTheFormatter)
{
    SqlFormatBuffer sql;
    EXPECT_STREQ(sql.Format("select '%q'", "it's"), "select 'it''s'");
    EXPECT_STREQ(sql.Format("%d", 7), "7");
}

// ---- The rule database ----

class RuleDbTest : public ::testing::Test
{
protected:
    std::string DbPath() const { return ToAnsi(folder.File(L"rules.db")); }
    TempFolder folder;
};

TEST_F(RuleDbTest, ListsInRowOrderConvertedAndWithoutEmptyRules)
{
    MakeRuleDb(folder.File(L"rules.db"), kDefaultRuleDbKey,
               {{2, "http://bad.example.com/"}, {1, "http://a.example.org/"}, {1, nullptr}, {1, ""}, {1, "http://\xE4\xB8\xBB\xE9\xA1\xB5.cn/"}, {1, "http://\xE0\xB8\x81.th/"}, {2, "bad2.example.net"}});
    DataBase database(kDefaultRuleDbKey, DbPath());
    EXPECT_EQ(database.LoadType1Rules(),
              (RuleList{"http://a.example.org/", WideToAnsi(L"http://主页.cn/"), "http://?.th/"}));
    EXPECT_EQ(database.LoadType2Rules(), (RuleList{"http://bad.example.com/", "bad2.example.net"}));
    EXPECT_EQ(database.LastErrorCode(), 0);
}

TEST_F(RuleDbTest, NoTypeTwoRows)
{
    MakeRuleDb(folder.File(L"rules.db"), kDefaultRuleDbKey, {{1, "a.com"}, {1, "b.com"}});
    DataBase database(kDefaultRuleDbKey, DbPath());
    RuleList type1, type2;
    EXPECT_TRUE(database.LoadRules(type1, type2));
    EXPECT_EQ(type1, (RuleList{"a.com", "b.com"}));
    EXPECT_TRUE(type2.empty());
}

struct BadDbCase
{
    const char* name;
    std::function<void(const std::wstring& path)> make;
    int code;  // expected failure code; 0: no failure, -1: any failure
};

class BadRuleDbTest : public ::testing::TestWithParam<BadDbCase>
{};

TEST_P(BadRuleDbTest, EmptyListsAndFileUnchanged)
{
    TempFolder folder;
    std::wstring path = folder.File(L"rpr.bin");
    GetParam().make(path);
    const bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::string before = ReadFileBytes(path);

    DataBase database(kDefaultRuleDbKey, ToAnsi(path));
    RuleList type1{"stale"}, type2{"stale"};
    database.LoadRules(type1, type2);
    EXPECT_TRUE(type1.empty());
    EXPECT_TRUE(type2.empty());
    if (GetParam().code > 0)
    {
        EXPECT_EQ(database.LastErrorCode(), GetParam().code);
    }
    else if (GetParam().code < 0)
    {
        EXPECT_NE(database.LastErrorCode(), 0);
    }
    EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, existed);
    EXPECT_EQ(ReadFileBytes(path), before);
}

std::string GoodDbBytes(const std::wstring& path, const std::string& key, int rows)
{
    std::vector<RuleRow> many;
    for (int i = 0; i < rows; ++i)
        many.push_back({1 + i % 2, "http://www.a-long-enough-rule-to-fill-pages.example.com/"});
    MakeRuleDb(path, key, many);
    return ReadFileBytes(path);
}

INSTANTIATE_TEST_SUITE_P(Files, BadRuleDbTest, ::testing::Values(BadDbCase{"Missing", [](const std::wstring&) {}, SQLITE_CANTOPEN}, BadDbCase{"Empty", [](const std::wstring& path) { WriteFileBytes(path, ""); }, 0}, BadDbCase{"Random", [](const std::wstring& path) {
                                                                                                                                                                                                                                     std::string noise;
                                                                                                                                                                                                                                     for (int i = 0; i < 8192; ++i)
                                                                                                                                                                                                                                         noise += static_cast<char>((i * 7919 + 13) & 0xFF);
                                                                                                                                                                                                                                     WriteFileBytes(path, noise);
                                                                                                                                                                                                                                 },
                                                                                                                                                                                                                                 SQLITE_NOTADB},
                                                                 BadDbCase{"Truncated", [](const std::wstring& path) {
                                                                               std::string bytes = GoodDbBytes(path, kDefaultRuleDbKey, 400);
                                                                               WriteFileBytes(path, bytes.substr(0, bytes.size() / 2 + 100));
                                                                           },
                                                                           -1},
                                                                 BadDbCase{"Plaintext", [](const std::wstring& path) { MakeRuleDb(path, "", {{2, "bad.com"}}); }, SQLITE_NOTADB}, BadDbCase{"AnotherKey", [](const std::wstring& path) { MakeRuleDb(path, "another key", {{2, "bad.com"}}); }, SQLITE_NOTADB}, BadDbCase{"NoRuleColumn", [](const std::wstring& path) {
                                                                                                                                                                                                                                                                                                                             MakeRuleDb(path, kDefaultRuleDbKey, {}, "CREATE TABLE rules(type INTEGER, rule2 TEXT)");
                                                                                                                                                                                                                                                                                                                         },
                                                                                                                                                                                                                                                                                                                         SQLITE_ERROR}),
                         [](const ::testing::TestParamInfo<BadDbCase>& info) { return std::string(info.param.name); });

TEST(ShippedRuleDbTest, OpensWithTheKeyOnly)
{
    DataBase database;  // the program folder's rpr.bin and the built-in key
    RuleList type1, type2;
    EXPECT_TRUE(database.LoadRules(type1, type2)) << database.LastErrorMessage();
    EXPECT_GT(type1.size(), 0u);
    EXPECT_GT(type2.size(), 0u);

    CppSQLite3DB unkeyed;
    unkeyed.Open(AnsiToUtf8(DataBase::DefaultPath()).c_str(), SQLITE_OPEN_READONLY);
    EXPECT_WRAPPER_ERROR(unkeyed.TableExists("rules"), 26, "UNKNOWN_ERROR[26]: file is not a database");
}

}  // namespace
