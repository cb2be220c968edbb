// The third-party libraries as the program uses them, built for this target.
#include <gtest/gtest.h>

#include <windows.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Text.h>
#include <Poco/FileStream.h>
#include <Poco/Util/XMLConfiguration.h>
#include <Poco/XML/XMLWriter.h>
#include <pugixml.hpp>

#include <string>

#include "TempDir.h"
#include "sqlite3.h"
#include "unzip.h"
#include "zip.h"

namespace {

// The static_assert stops the build unless pugixml is the wide-character build. The UTF-8 buffer
// is passed without its terminator, and the Chinese title must come back as the same wide string.
TEST(Dependencies, PugixmlWideBuildReadsChineseAttributes)
{
    static_assert(sizeof(pugi::char_t) == sizeof(wchar_t), "the wide build");
    const char xml[] = u8"<dlg name=\"dlg_main\" title=\"主界面\"><body/></dlg>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml, sizeof xml - 1, pugi::parse_default, pugi::encoding_utf8));
    EXPECT_EQ(std::wstring(doc.child(L"dlg").attribute(L"title").value()), L"主界面");
}

// Writing happens in an inner scope so the file stream is destroyed, and its output finished,
// before XMLConfiguration reads the file.
TEST(Dependencies, PocoReadsDottedKeysOfAWrittenDocument)
{
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"Config.xml"));
    {
        Poco::AutoPtr<Poco::XML::Document> doc = new Poco::XML::Document;
        Poco::AutoPtr<Poco::XML::Element> root = doc->createElement("config");
        Poco::AutoPtr<Poco::XML::Element> result = doc->createElement("result");
        Poco::AutoPtr<Poco::XML::Element> score = doc->createElement("score");
        Poco::AutoPtr<Poco::XML::Text> value = doc->createTextNode("87");
        score->appendChild(value);
        result->appendChild(score);
        root->appendChild(result);
        doc->appendChild(root);
        Poco::XML::DOMWriter writer;
        writer.setOptions(Poco::XML::XMLWriter::WRITE_XML_DECLARATION | Poco::XML::XMLWriter::PRETTY_PRINT);
        Poco::FileOutputStream out(path);
        writer.writeNode(out, doc);
    }
    Poco::AutoPtr<Poco::Util::XMLConfiguration> cfg = new Poco::Util::XMLConfiguration(path);
    // Nested elements are read with a dotted key; a missing key returns the default instead of
    // failing.
    EXPECT_EQ(cfg->getInt("result.score"), 87);
    EXPECT_EQ(cfg->getString("result.missing", "none"), "none");
}

// The entry is stored in mixed case. Looking it up with case ignored succeeds, and a
// case-sensitive lookup of the other spelling fails.
TEST(Dependencies, MinizipWritesAndFindsItemsIgnoringCase)
{
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"skin.ui"));
    const char body[] = "<dlg/>";
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip64(zf, "xml/Dlg_Main.XML", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, body, sizeof body - 1), ZIP_OK);
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);

    unzFile uf = unzOpen64(path.c_str());
    ASSERT_NE(uf, nullptr);
    EXPECT_EQ(unzLocateFile(uf, "XML/dlg_main.xml", 2), UNZ_OK);  // 2: ignore case
    EXPECT_NE(unzLocateFile(uf, "XML/dlg_main.xml", 1), UNZ_OK);
    ASSERT_EQ(unzLocateFile(uf, "xml/dlg_main.xml", 2), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(uf), UNZ_OK);
    // The buffer is zeroed and larger than the 6-byte body, so the data read back ends in a
    // terminator for EXPECT_STREQ.
    char buf[32] = {};
    EXPECT_EQ(unzReadCurrentFile(uf, buf, sizeof buf), int(sizeof body - 1));
    EXPECT_EQ(unzCloseCurrentFile(uf), UNZ_OK);
    EXPECT_STREQ(buf, body);
    unzClose(uf);
}

// Runs SQL with no row callback and no error text, returning only the result code.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// sqlite3_key needs an SQLite built with encryption support. Once keyed, the file must not start
// with the plain 15-byte header, it must read back with the same key, and a wrong key must give
// SQLITE_NOTADB.
TEST(Dependencies, SqliteKeyedDatabaseRoundTrip)
{
    mt_test::TempDir dir;
    std::wstring wpath = dir.File(L"rules.bin");
    std::string path = mt_test::Narrow(wpath);
    const char key[] = "unit-test-key";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_key(db, key, int(sizeof key - 1)), SQLITE_OK);
    ASSERT_EQ(Exec(db, "CREATE TABLE t(v TEXT); INSERT INTO t VALUES('中文');"), SQLITE_OK);
    sqlite3_close(db);

    std::string bytes = mt_test::ReadFileBytes(wpath);
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_NE(bytes.compare(0, 15, "SQLite format 3"), 0) << "the file is enciphered";

    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_key(db, key, int(sizeof key - 1)), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT v FROM t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "中文");
    sqlite3_finalize(st);
    sqlite3_close(db);

    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_key(db, "wrong", 5);
    EXPECT_EQ(Exec(db, "SELECT count(*) FROM sqlite_master"), SQLITE_NOTADB);
    sqlite3_close(db);
}

}  // namespace
