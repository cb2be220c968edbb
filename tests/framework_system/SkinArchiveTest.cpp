// Skins packed into a ".ui" archive or a "UI" resource: item reads, their limits and lines, the
// search orders with an archive, and loose files shadowing archive items.
#include "SkinFixture.h"

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/Bitmap.h"

namespace {

using fwsys::Crc;
using fwsys::SingletonGuard;
using fwsys::SkinFolder;
using fwsys::StartSystem;
using fwsys::Utf8;
using fwsys::W;
using fwsys::ZipWriter;

// A 24-bit bitmap file of one colour (blue, green, red bytes), 2 x 2 unless asked otherwise.
std::string BmpFile(unsigned width = 2, unsigned height = 2, const char* bgr = nullptr)
{
    // Builds the file in memory, least significant byte first, as the BMP format requires for
    // every multi-byte field.
    std::string b;
    auto u16 = [&b](unsigned v) {
        b += char(v & 0xFF), b += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF), u16(v >> 16);
    };
    // Each pixel row takes 3 bytes per pixel, rounded up to a multiple of 4. For example, width 2
    // gives (6 + 3) & ~3 = 8, width 3 gives 12 and width 5 gives (15 + 3) & ~3 = 16.
    const unsigned stride = (width * 3 + 3) & ~3u;
    b += "BM";
    // File header: total size, two reserved words, then the pixel data offset, which sits just
    // past the 14-byte file header and the 40-byte info header. For a 2 x 2 file the total is 54 +
    // 8 * 2 = 70.
    u32(14 + 40 + stride * height), u32(0), u32(14 + 40);
    // Info header: its own size, a positive height (so rows are stored bottom-up), one plane, 24
    // bits per pixel, no compression, the pixel data size, the resolution, and no palette entries.
    u32(40), u32(width), u32(height), u16(1), u16(24), u32(0), u32(stride * height), u32(2835), u32(2835), u32(0),
        u32(0);
    if (!bgr && width == 2 && height == 2)
    {
        // The default image writes two 8-byte rows, each holding two 3-byte pixels and 2 padding
        // bytes, which matches the stride of 8.
        for (int row = 0; row < 2; ++row) b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
        return b;
    }
    for (unsigned row = 0; row < height; ++row)
    {
        std::string line;
        // Without a colour, every pixel is three zero bytes. The resize then pads the row with
        // zeros up to the stride.
        for (unsigned x = 0; x < width; ++x) line.append(bgr ? bgr : "\x00\x00\x00", 3);
        line.resize(stride, '\0');
        b += line;
    }
    return b;
}

// The colour of one pixel of an image the framework handed out.
Gdiplus::ARGB PixelOf(Gdiplus::Image* image, int x, int y)
{
    Gdiplus::Color colour;
    // Only valid for images that really are Gdiplus::Bitmap objects. The result packs alpha, red,
    // green and blue into one ARGB value.
    static_cast<Gdiplus::Bitmap*>(image)->GetPixel(x, y, &colour);
    return colour.GetValue();
}

// Index packed into the archive. It holds cfg and str values, a named xml entry that maps to a
// top-level item, and three includes: one inside the archive, one that exists only as a loose
// file, and one whose archive item is empty.
const char kArchiveIndex[] = R"(<root>
<res type="cfg" name="logfile" value="fw.log"/>
<res type="cfg" name="origin" value="archive"/>
<res type="str" name="amp" value="a&amp;b"/>
<res type="xml" name="dlg_named" file="dlg_top.xml"/>
<res type="res" file="DARuvuRA\xml\inc.xml"/>
<res type="res" file="loose_inc.xml"/>
<res type="res" file="DARuvuRA\xml\empty.xml"/>
</root>)";

class SkinArchiveTest : public ::testing::Test
{
protected:
    // Built once for the whole suite. Each test then starts a fresh system over the same folder in
    // SetUp.
    static void SetUpTestSuite()
    {
        skin = new SkinFolder;
        ZipWriter zip(skin->File(L"skin.ui"));
        ASSERT_TRUE(zip.IsOpen());
        // Stored items later hold 100 bytes but claim a wrong CRC, or a size of 200 or 50.
        const std::string tail(100, 't');
        // One item is exactly the size limit and another is one byte over it. That puts the
        // accepted and refused cases right at the boundary.
        const std::string big(SkinArchive::kMaxItemSize, 'z');
        bool ok = zip.Add("DARuvuRA/xml/resource.xml", kArchiveIndex) &&
                  zip.Add("DARuvuRA/xml/inc.xml", "<root><res type=\"cfg\" name=\"inc\" value=\"1\"/></root>") &&
                  zip.Add("DARuvuRA/xml/empty.xml", "") &&
                  zip.Add("DARuvuRA/XML/Dlg_Mixed.xml", "<dlg marker=\"mixed\" text=\"a&amp;b\"/>") &&
                  zip.Add("dlg_top.xml", "<dlg marker=\"top\"/>") &&
                  zip.Add("DARuvuRA/xml/dlg_in_folder.xml", "\xEF\xBB\xBF<dlg marker=\"folder\"/>") &&
                  zip.Add("DARuvuRA/xml/shadow.xml", "<dlg marker=\"archive\"/>") &&
                  zip.Add("DARuvuRA/xml/bad.xml", "<dlg marker=\"x\">") &&
                  zip.Add("DARuvuRA/skins/pic.bin", "pic") && zip.Add("data/raw.bin", "raw") &&
                  zip.Add("DARuvuRA/skins/shadow.bin", "archive") && zip.Add("DARuvuRA/skins/big_ok.bin", big) &&
                  zip.Add("DARuvuRA/skins/big_no.bin", big + "z") && zip.Add("DARuvuRA/skins/empty.bin", "") &&
                  zip.AddStoredClaiming("DARuvuRA/skins/crc.bin", tail, 100, Crc(tail) ^ 1) &&
                  zip.AddStoredClaiming("DARuvuRA/skins/lie_long.bin", tail, 200, Crc(tail)) &&
                  zip.AddStoredClaiming("DARuvuRA/skins/lie_short.bin", tail, 50, Crc(tail)) &&
                  zip.Add("DARuvuRA/skins/secret.bin", "secret", 0, "password") &&
                  zip.Add(Utf8(L"DARuvuRA/skins/图片.bin"), "utf", 0x800) &&
                  zip.Add(fwsys::Ansi(L"DARuvuRA/skins/中文.bin"), "ansi") &&
                  zip.Add("DARuvuRA/skins/img.bmp", BmpFile()) &&
                  zip.Add("DARuvuRA/skins/text.png", "this is not an image") &&
                  zip.Add("DARuvuRA/skins/cut.bmp", BmpFile().substr(0, 30));
        ASSERT_TRUE(ok);
        // The archive must be finished and closed before any system opens it in SetUp.
        zip.Close();
        // These loose files reuse names of archive items so the tests can see which copy wins.
        // loose_inc.xml exists only as a loose file.
        skin->Write(L"DARuvuRA\\xml\\loose_inc.xml", "<root><res type=\"cfg\" name=\"loose_inc\" value=\"1\"/></root>");
        skin->Write(L"DARuvuRA\\xml\\shadow.xml", "<dlg marker=\"loose\"/>");
        skin->Write(L"shadow.bin", "loose");
        skin->Write(L"loose.bmp", BmpFile());
    }
    static void TearDownTestSuite()
    {
        // The singleton is released before the folder is deleted, because the folder's destructor
        // clears the program path the system was built over.
        DuiSystem::ReleaseInstance();
        delete skin;
        skin = nullptr;
    }
    void SetUp() override
    {
        // Removing the log before each start means Log() holds only lines written by this test's
        // system.
        DeleteFileW(skin->File(L"fw.log").c_str());
        sys = StartSystem(L"skin.ui");
    }
    std::string Log() const { return skin->Read(L"fw.log"); }

    static SkinFolder* skin;
    // Releases the singleton after each test. This runs after TearDown, when the fixture object is
    // destroyed.
    SingletonGuard guard;
    DuiSystem* sys = nullptr;
};
SkinFolder* SkinArchiveTest::skin = nullptr;

TEST_F(SkinArchiveTest, IndexComesFromTheArchiveWithMinimalParsing)
{
    ASSERT_TRUE(sys->HasSkinArchive());
    EXPECT_EQ(L"archive", W(sys->GetConfigValue(L"origin")));
    // Archive items are parsed without entity decoding.
    EXPECT_EQ(L"a&amp;b", W(sys->LookupString(L"amp")));
    EXPECT_EQ(L"1", W(sys->GetConfigValue(L"inc")));
    // With an archive, includes are looked for like a top-level index: the XML folder counts.
    EXPECT_EQ(L"1", W(sys->GetConfigValue(L"loose_inc")));
}

TEST_F(SkinArchiveTest, FirstLoadIsSilentAndLaterLoadsReport)
{
    // The empty include is loaded while the system starts and again on every LoadResources call.
    // Only the later call writes the failure line.
    const std::string line = " : Load zip file DARuvuRA/xml/empty.xml failed, file is empty\r\n";
    std::string before = Log();
    // The log's first line starts at offset 0 with "DEBUG ".
    EXPECT_EQ(0u, before.find("DEBUG ")) << before;
    EXPECT_NE(std::string::npos, before.find("------------------ZerIvurid Start-------------------"));
    EXPECT_EQ(std::string::npos, before.find(line)) << before;
    ASSERT_TRUE(sys->LoadResources());
    EXPECT_NE(std::string::npos, Log().find(line)) << Log();
}

struct ItemCase
{
    std::wstring name;
    // Expected size on return. A value of 0 also means the returned pointer must be null.
    DWORD size;
    const char* failure;  // the end of the logged line when the read fails
};

TEST_F(SkinArchiveTest, ItemReadsAndTheirLines)
{
    const ItemCase cases[] = {
        {L"DARuvuRA/skins/big_ok.bin", SkinArchive::kMaxItemSize, nullptr},
        {L"DARuvuRA/skins/pic.bin", 3, nullptr},
        {L"DARuvuRA/skins/图片.bin", 3, nullptr},
        {L"DARuvuRA/skins/中文.bin", 4, nullptr},
        {L"DARuvuRA/skins/big_no.bin", 0, "file too large"},
        {L"DARuvuRA/skins/empty.bin", 0, "file is empty"},
        {L"DARuvuRA/skins/crc.bin", 0, "could not unzip file"},
        {L"DARuvuRA/skins/lie_long.bin", 0, "could not unzip file"},
        {L"DARuvuRA/skins/lie_short.bin", 0, "could not unzip file"},
        {L"DARuvuRA/skins/secret.bin", 0, "could not unzip file"},
        {L"DARuvuRA/skins/nope.bin", 0, "not found file"},
    };
    for (const ItemCase& c : cases)
    {
        // Starting from a non-zero value shows that failed reads really set the size to 0 instead
        // of leaving it untouched.
        DWORD size = 12345;
        const BYTE* bytes = sys->ReadArchiveItem(c.name.c_str(), size);
        EXPECT_EQ(c.size, size) << c.name;
        EXPECT_EQ(c.size != 0, bytes != nullptr) << c.name;
        if (c.failure)
        {
            // The logged name is the item name converted to ANSI, followed by the failure reason.
            std::string line = " : Load zip file " + fwsys::Ansi(c.name) + " failed, " + c.failure + "\r\n";
            EXPECT_NE(std::string::npos, Log().find("ERROR ")) << c.name;
            EXPECT_NE(std::string::npos, Log().find(line)) << line;
        }
    }
}

TEST_F(SkinArchiveTest, ItemsAreCachedByLowerCaseSlashName)
{
    DWORD size = 0, again = 0;
    const BYTE* first = sys->ReadArchiveItem(L"DARuvuRA/skins/pic.bin", size);
    ASSERT_NE(nullptr, first);
    // A different case and backslashes reach the same buffer, so the pointer comparison proves the
    // cache is keyed on a normalised name.
    EXPECT_EQ(first, sys->ReadArchiveItem(L"daruvura\\SKINS\\PIC.BIN", again));
    EXPECT_EQ(size, again);
    MemFileInfo info;
    ASSERT_TRUE(sys->GetMemFile(L"DARUVURA\\skins\\pic.bin", info));
    EXPECT_EQ(first, info.pBuffer);
    EXPECT_EQ(3u, info.dwSize);
    // After the cache is cleared, GetMemFile finds nothing. It only reads the cache and never goes
    // back to the archive.
    sys->ClearMemFiles();
    EXPECT_FALSE(sys->GetMemFile(L"DARuvuRA/skins/pic.bin", info));
}

TEST_F(SkinArchiveTest, XmlSearchOrderWithArchive)
{
    // Cases in order: a full path whose case differs from the archive's "XML/Dlg_Mixed" item, a
    // bare name found through the XML folder, a top-level item, a named "xml:" entry, an item with
    // a UTF-8 byte order mark, a loose file shadowing an archive item, an unclosed tag that fails
    // to parse, and a missing name that logs an error.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"DARuvuRA\\xml\\dlg_mixed.xml", L"mixed"},
        {L"dlg_mixed.xml", L"mixed"},
        {L"dlg_top.xml", L"top"},
        {L"xml:dlg_named", L"top"},
        {L"dlg_in_folder.xml", L"folder"},
        {L"shadow.xml", L"loose"},
        {L"bad.xml", nullptr},
        {L"nothing.xml", nullptr},
    };
    for (const auto& c : cases)
    {
        pugi::xml_document doc;
        EXPECT_EQ(c.second != nullptr, sys->LoadXmlFile(doc, c.first) != FALSE) << c.first;
        if (c.second) EXPECT_EQ(std::wstring(c.second), doc.child(L"dlg").attribute(L"marker").value()) << c.first;
    }
    pugi::xml_document doc;
    ASSERT_TRUE(sys->LoadXmlFile(doc, L"dlg_mixed.xml"));
    // Entities in archive XML stay undecoded, as they do in the index.
    EXPECT_EQ(std::wstring(L"a&amp;b"), doc.child(L"dlg").attribute(L"text").value());
    EXPECT_NE(std::string::npos,
              Log().find(" : DuiSystem::LoadXmlFile nothing.xml failed, not found xml in zip file\r\n"))
        << Log();
}

TEST_F(SkinArchiveTest, FileDataSearchOrderWithArchive)
{
    // A bare name resolves into the skins folder, a relative path reaches an item outside it, and
    // a loose file wins over the archive. An empty item and a missing name both give size 0.
    const std::pair<const wchar_t*, std::string> cases[] = {
        {L"pic.bin", "pic"},
        {L"DARuvuRA\\skins\\pic.bin", "pic"},
        {L"data\\raw.bin", "raw"},
        {L"shadow.bin", "loose"},
        {L"empty.bin", ""},
        {L"nothing.bin", ""},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<BYTE[]> data;
        DWORD size = sys->LoadFileData(c.first, data);
        // The size decides how much is compared, so a null buffer with size 0 compares equal to an
        // empty string.
        EXPECT_EQ(c.second, std::string(reinterpret_cast<const char*>(data.get()), size)) << c.first;
    }
    // The caller gets a copy of its own, not the cached item.
    std::unique_ptr<BYTE[]> copy;
    ASSERT_EQ(3u, sys->LoadFileData(L"pic.bin", copy));
    DWORD size = 0;
    EXPECT_NE(sys->ReadArchiveItem(L"DARuvuRA/skins/pic.bin", size), copy.get());
}

TEST_F(SkinArchiveTest, ImagesBitmapsAndIcons)
{
    struct Case
    {
        const wchar_t* name;
        BOOL loads;
    };
    for (const Case& c : {Case{L"img.bmp", TRUE}, Case{L"loose.bmp", TRUE}, Case{L"text.png", FALSE},
                          Case{L"cut.bmp", FALSE}, Case{L"empty.bin", FALSE}, Case{L"missing.png", FALSE}})
    {
        // The pointer starts as a non-null sentinel, so a failed load must reset it to null for
        // the check below to pass.
        Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
        EXPECT_EQ(c.loads, sys->LoadImageFile(c.name, FALSE, image)) << c.name;
        // Taking ownership right away frees any loaded image when the loop iteration ends.
        std::unique_ptr<Gdiplus::Image> owned(image);
        EXPECT_EQ(c.loads != FALSE, image != nullptr) << c.name;
        if (image)
        {
            EXPECT_EQ(2u, image->GetWidth()) << c.name;
            EXPECT_EQ(2u, image->GetHeight()) << c.name;
        }
    }
    CBitmap bitmap;
    SIZE size{};
    ASSERT_TRUE(sys->LoadBitmapFile(L"img.bmp", bitmap, size));
    EXPECT_FALSE(bitmap.IsNull());
    EXPECT_EQ(2, size.cx);
    EXPECT_EQ(2, size.cy);
    // Reloading into the same holder frees the bitmap it held.
    HBITMAP old = bitmap.GetSafeHandle();
    ASSERT_TRUE(sys->LoadBitmapFile(L"loose.bmp", bitmap, size));
    EXPECT_NE(old, bitmap.GetSafeHandle());
    // An object type of 0 means the old handle no longer names a GDI object.
    EXPECT_EQ(0u, GetObjectType(old));
    EXPECT_FALSE(sys->LoadBitmapFile(L"text.png", bitmap, size));

    HICON icon = nullptr;
    ASSERT_TRUE(sys->LoadIconFile(L"img.bmp", icon));
    EXPECT_NE(nullptr, icon);
    DestroyIcon(icon);
    EXPECT_FALSE(sys->LoadIconFile(L"missing.ico", icon));
    // A failed icon load leaves the output handle null.
    EXPECT_EQ(nullptr, icon);
}

// The "UI" resource of this executable holds an index with cfg "origin" = "resource".
class UiResourceTest : public ::testing::Test
{
protected:
    SkinFolder skin;
    SingletonGuard guard;
};

TEST_F(UiResourceTest, EmbeddedArchiveAndFallbacks)
{
    // "res:" followed by a number selects a resource of this executable.
    DuiSystem* sys = StartSystem(L"res:138");
    EXPECT_TRUE(sys->HasSkinArchive());
    EXPECT_EQ(L"resource", W(sys->GetConfigValue(L"origin")));
    pugi::xml_document doc;
    ASSERT_TRUE(sys->LoadXmlFile(doc, L"dlg_res"));
    EXPECT_EQ(std::wstring(L"from-resource"), doc.child(L"dlg").attribute(L"name").value());

    // Written into the skin folder after the first start. The next start picks it up over the
    // embedded index.
    ASSERT_TRUE(skin.Write(L"DARuvuRA\\xml\\resource.xml", "<root><res type=\"cfg\" name=\"origin\" value=\"loose\"/></root>"));
    // Loose files shadow the archive, the index included.
    EXPECT_EQ(L"loose", W(StartSystem(L"res:138")->GetConfigValue(L"origin")));
    // An id of 0, an id that does not exist, a non-numeric id and a missing archive all fall back
    // to the loose index path.
    for (const wchar_t* name : {L"res:0", L"res:999", L"res:abc", L"missing.ui"})
    {
        DuiSystem* fallback = StartSystem(name);
        EXPECT_FALSE(fallback->HasSkinArchive()) << name;
        EXPECT_EQ(L"DARuvuRA\\xml\\resource.xml", W(fallback->GetResourceFile())) << name;
        EXPECT_EQ(L"loose", W(fallback->GetConfigValue(L"origin"))) << name;
    }
}

TEST_F(UiResourceTest, BrokenArchivesAreRefused)
{
    std::string good;
    {
        // The inner scope lets the writer's destructor close the archive before its bytes are read
        // back.
        ZipWriter zip(skin.File(L"good.ui"));
        ASSERT_TRUE(zip.Add("DARuvuRA/xml/resource.xml", "<root><res type=\"cfg\" name=\"origin\" value=\"zip\"/></root>"));
    }
    good = skin.Read(L"good.ui");
    ASSERT_FALSE(good.empty());
    skin.Write(L"text.ui", "not a zip archive at all");
    // Cutting the last 30 bytes removes the zip end-of-central-directory record, so the archive
    // can't be opened.
    skin.Write(L"cut.ui", good.substr(0, good.size() - 30));
    skin.Write(L"empty.ui", "");
    EXPECT_EQ(L"zip", W(StartSystem(L"good.ui")->GetConfigValue(L"origin")));
    for (const wchar_t* name : {L"text.ui", L"cut.ui", L"empty.ui"})
    {
        DuiSystem* sys = StartSystem(name);
        EXPECT_FALSE(sys->HasSkinArchive()) << name;
        // This folder has no loose index, so after the refusal no configuration is found at all
        // and LoadResources fails.
        EXPECT_EQ(L"", W(sys->GetConfigValue(L"origin"))) << name;
        EXPECT_FALSE(sys->LoadResources()) << name;
    }
}

}  // namespace

// Covers both an archive item and a loose file.
TEST_F(SkinArchiveTest, EveryLoadOfAnImageIsACopyOfItsOwn)
{
    for (const wchar_t* name : {L"img.bmp", L"loose.bmp"})
    {
        Gdiplus::Image* first = nullptr;
        Gdiplus::Image* second = nullptr;
        ASSERT_TRUE(sys->LoadImageFile(name, FALSE, first)) << name;
        ASSERT_TRUE(sys->LoadImageFile(name, FALSE, second)) << name;
        std::unique_ptr<Gdiplus::Image> ownedSecond(second);
        ASSERT_NE(first, second) << name;
        const Gdiplus::ARGB before = PixelOf(second, 0, 0);
        // Deleting the first image must leave the second one's size and pixels unchanged, which
        // shows the two share nothing.
        delete first;
        EXPECT_EQ(2u, second->GetWidth()) << name;
        EXPECT_EQ(before, PixelOf(second, 0, 0)) << name;
    }
}

TEST_F(SkinArchiveTest, AnImageFileRewrittenWhileRunningIsReadAgain)
{
    // The file is written into the loose folder while the system is running.
    ASSERT_TRUE(skin->Write(L"changing.bmp", BmpFile(3, 1, "\xFF\x00\x00")));
    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(sys->LoadImageFile(L"changing.bmp", FALSE, image));
    std::unique_ptr<Gdiplus::Image> blue(image);
    EXPECT_EQ(3u, blue->GetWidth());
    EXPECT_EQ(0xFF0000FFu, PixelOf(blue.get(), 0, 0));

    // The width changes from 3 to 5. Reading back 5 proves the second load read the file again
    // instead of reusing the first image.
    ASSERT_TRUE(skin->Write(L"changing.bmp", BmpFile(5, 1, "\x00\xFF\x00")));
    ASSERT_TRUE(sys->LoadImageFile(L"changing.bmp", FALSE, image));
    std::unique_ptr<Gdiplus::Image> green(image);
    EXPECT_EQ(5u, green->GetWidth());
    EXPECT_EQ(0xFF00FF00u, PixelOf(green.get(), 0, 0));
    // The folder is shared by the whole suite, so the file is removed to keep it out of later
    // tests.
    DeleteFileW(skin->File(L"changing.bmp").c_str());
}
