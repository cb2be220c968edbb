// The skin background under HKCU: what each stored value reads as, and the three codes of the
// "skin.wnd" exchange.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "shell/RegValueHelper.h"
#include "shell/SkinBackground.h"

namespace {

// The test owns the key: it starts absent and is removed again, whatever the test did.
class ScopedConfigKey
{
public:
    // The key is removed before the test as well as after it, so a value left by an earlier run or
    // a failed test cannot show through as a stored value.
    ScopedConfigKey() { Remove(); }
    ~ScopedConfigKey() { Remove(); }
    ScopedConfigKey(const ScopedConfigKey&) = delete;
    ScopedConfigKey& operator=(const ScopedConfigKey&) = delete;

    // Opens with read access only, so asking never creates the key; the tests use this to check
    // that reading and refused requests leave no key behind.
    static bool Exists()
    {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kSkinBackgroundKey, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
    // The ASSERT inside this helper returns only from the helper, not from the calling test, so a
    // failed create still lets the test go on to its expectations.
    static void Set(const wchar_t* name, DWORD type, const void* data, DWORD size)
    {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSkinBackgroundKey, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        // The size is passed as given, not derived from the type, so a case can store a value
        // whose size does not fit its type, such as a two-byte REG_DWORD.
        RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(h);
    }

private:
    // Deletes the whole tree under the program's key, which also takes away the volatile subkey
    // that StoreIsHandledWhateverTheWrite creates.
    static void Remove() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\MorvelTavrin"); }
};

// One stored value and what both readers must make of it: the DWORD reader accepts only a
// four-byte REG_DWORD, and the string reader accepts only REG_SZ or REG_EXPAND_SZ of an even size
// that fits its buffer; anything else gives the default.
struct StoredCase
{
    const char* name;
    const wchar_t* value;
    DWORD type;
    std::vector<BYTE> data;
    // 77 comes back whenever the value is not a well-formed DWORD, as with the two-byte REG_DWORD,
    // the REG_QWORD and the string "2".
    DWORD dword;          // GetDWORD with default 77
    // REG_EXPAND_SZ is returned as stored, so "%TEMP%\a.png" is not expanded.
    const wchar_t* text;  // GetString with default "dflt"
};

// Yields the raw UTF-16 bytes, two per character: L"2" with its terminator becomes the four bytes
// 0x32, 0, 0, 0, and without it only two.
std::vector<BYTE> Bytes(const std::wstring& text, bool withTerminator)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(p, p + (text.size() + (withTerminator ? 1 : 0)) * sizeof(wchar_t));
}

class StoredValue : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(StoredValue, ReadsAsTypedOrDefault)
{
    ScopedConfigKey key;
    const StoredCase& c = GetParam();
    // The stored size is exactly the data's size, so an unterminated string is stored with no
    // terminator after it.
    ScopedConfigKey::Set(c.value, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    RegValueHelper reg(HKEY_CURRENT_USER);
    EXPECT_EQ(reg.GetDWORD(kSkinBackgroundKey, c.value, 77), c.dword);
    EXPECT_STREQ(reg.GetString(kSkinBackgroundKey, c.value, L"dflt").GetString(), c.text);
}

// With its terminator, k127 is 128 characters, the longest string that reads back; k128 with its
// terminator, or k128 without one, does not fit and gives the default.
const std::wstring k127(127, L'a');
const std::wstring k128(128, L'b');

// Each case's name becomes its test name, so a failure names the case, for example
// Table/StoredValue.too_long.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValue,
    ::testing::Values(
        StoredCase{"dword", L"BkType", REG_DWORD, {2, 0, 0, 0}, 2, L"dflt"},
        StoredCase{"dword_of_two_bytes", L"BkType", REG_DWORD, {2, 0}, 77, L"dflt"},
        StoredCase{"qword", L"BkType", REG_QWORD, {2, 0, 0, 0, 0, 0, 0, 0}, 77, L"dflt"},
        StoredCase{"type_as_string", L"BkType", REG_SZ, Bytes(L"2", true), 77, L"2"},
        StoredCase{"file", L"BkPicFile", REG_SZ, Bytes(L"C:\\背景.png", true), 77, L"C:\\背景.png"},
        StoredCase{"expand_string", L"BkPicFile", REG_EXPAND_SZ, Bytes(L"%TEMP%\\a.png", true), 77, L"%TEMP%\\a.png"},
        StoredCase{"binary", L"BkPicFile", REG_BINARY, Bytes(L"C:\\a.png", true), 77, L"dflt"},
        StoredCase{"odd_size", L"BkPicFile", REG_SZ, {'a', 0, 'b'}, 77, L"dflt"},
        StoredCase{"longest", L"BkPicFile", REG_SZ, Bytes(k127, true), 77, k127.c_str()},
        StoredCase{"too_long", L"BkPicFile", REG_SZ, Bytes(k128, true), 77, L"dflt"},
        // 128 characters without a terminator fill the buffer exactly: taken as nothing, not read on.
        StoredCase{"unterminated_full", L"BkPicFile", REG_SZ, Bytes(k128, false), 77, L"dflt"},
        StoredCase{"unterminated_short", L"BkPicFile", REG_SZ, Bytes(L"C:\\b.png", false), 77, L"C:\\b.png"}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// With no key, code 1 writes kind 0 and code 2 writes 0 or an empty file name, both answered as
// handled, and none of these reads creates the key.
TEST(SkinBackground, ReadingLeavesNoKey)
{
    ScopedConfigKey key;
    INT32 kind = -1;
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 1, reinterpret_cast<WPARAM>(&kind), 0), 1);
    EXPECT_EQ(kind, 0);
    UINT32 id = 99;
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 2, 0, reinterpret_cast<LPARAM>(&id)), 1);
    EXPECT_EQ(id, 0u);
    CString file = L"x";
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 2, 2, reinterpret_cast<LPARAM>(&file)), 1);
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_FALSE(ScopedConfigKey::Exists());
}

// The kind reads as 1, the kind of the last store, while the file stored first is still read back,
// so storing a colour leaves the stored file in place.
TEST(SkinBackground, StoreThenRead)
{
    ScopedConfigKey key;
    CString file = L"C:\\图片\\bk.png";
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 3, 2, reinterpret_cast<LPARAM>(&file)), 1);
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 3, 1, 0x00336699), 1);
    INT32 kind = -1;
    OnSkinBackground(905, L"skin.wnd", 1, reinterpret_cast<WPARAM>(&kind), 0);
    EXPECT_EQ(kind, 1);
    UINT32 colour = 0;
    OnSkinBackground(905, L"skin.wnd", 2, 1, reinterpret_cast<LPARAM>(&colour));
    EXPECT_EQ(colour, 0x00336699u);
    CString back;
    OnSkinBackground(905, L"skin.wnd", 2, 2, reinterpret_cast<LPARAM>(&back));
    EXPECT_STREQ(back.GetString(), file.GetString());
}

// Another kind stores only the kind; asking for its value is not handled and writes nothing.
TEST(SkinBackground, UnknownKind)
{
    ScopedConfigKey key;
    // Kind 5 is answered as handled and is kept as the kind, although it has no value of its own.
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 3, 5, 1234), 1);
    INT32 kind = -1;
    OnSkinBackground(905, L"skin.wnd", 1, reinterpret_cast<WPARAM>(&kind), 0);
    EXPECT_EQ(kind, 5);
    UINT32 untouched = 0xABCD;
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 2, 5, reinterpret_cast<LPARAM>(&untouched)), 0);
    EXPECT_EQ(untouched, 0xABCDu);
    // Code 4 is outside the three codes of the exchange and is not handled.
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 4, 0, 0), 0);
}

// A "skin.wnd" control's own click (code 2 with no target) and other null targets change nothing.
TEST(SkinBackground, NullTargetsAreNotHandled)
{
    ScopedConfigKey key;
    // A null pointer for the kind or the target is refused before anything is written, so the key
    // is still absent afterwards.
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 1, 0, 0), 0);
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 2, 0, 0), 0);
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 2, 2, 0), 0);
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 3, 2, 0), 0);
    EXPECT_FALSE(ScopedConfigKey::Exists());
}

// The store answers handled even when nothing could be written: under a volatile parent the
// lasting key cannot be created.
TEST(SkinBackground, StoreIsHandledWhateverTheWrite)
{
    ScopedConfigKey key;
    HKEY h = nullptr;
    // The key is constructed first, so its destructor also removes this volatile key; Windows does
    // not allow a non-volatile key to be created under a volatile one.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\MorvelTavrin\\ZerIvurid", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    // Storing kind 0 with value 7 is answered as handled even though the key could not be created.
    EXPECT_EQ(OnSkinBackground(905, L"skin.wnd", 3, 0, 7), 1);
    EXPECT_FALSE(ScopedConfigKey::Exists());
}

}  // namespace
