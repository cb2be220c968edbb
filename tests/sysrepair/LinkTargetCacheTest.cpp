// The process's cache of link targets: a target is given back only for the stamp it was kept with,
// and only stamps old enough to be trusted are kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sysrepair/LinkTargetCache.h"

namespace {

constexpr long long kSettle = LinkTargetCache::kDefaultSettleTime;

FileStamp Stamp()
{
    FileStamp stamp;
    stamp.fileId = 7;
    stamp.lastWrite = 1000;
    stamp.lastChange = 2000;
    stamp.size = 300;
    stamp.known = true;
    return stamp;
}

struct StampCase
{
    const char* name;
    std::function<void(FileStamp&)> change;
};

}  // namespace

// Kept with a settled stamp, the target comes back for that stamp alone, whatever the path's case.
TEST(LinkTargetCacheTest, TargetComesBackOnlyForTheStampItWasKeptWith)
{
    LinkTargetCache cache;
    const FileStamp kept = Stamp();
    cache.Keep(L"C:\\Menu\\App.lnk", kept, kept.lastChange + kSettle, L"C:\\App\\app.exe");
    std::wstring target;
    ASSERT_TRUE(cache.Find(L"c:\\menu\\APP.LNK", kept, target));
    EXPECT_EQ(target, L"C:\\App\\app.exe");

    const StampCase cases[] = {
        {"other file", [](FileStamp& s) {
             ++s.fileId;
         }},
        {"written", [](FileStamp& s) {
             ++s.lastWrite;
         }},
        {"changed", [](FileStamp& s) {
             ++s.lastChange;
         }},
        {"resized", [](FileStamp& s) {
             ++s.size;
         }},
        {"not listed with a stamp", [](FileStamp& s) {
             s.known = false;
         }},
    };
    for (const StampCase& c : cases)
    {
        FileStamp now = Stamp();
        c.change(now);
        EXPECT_FALSE(cache.Find(L"C:\\Menu\\App.lnk", now, target)) << c.name;
    }
    EXPECT_FALSE(cache.Find(L"C:\\Menu\\Other.lnk", kept, target));
}

// A stamp younger than the settle time at the read, or not known, keeps nothing.
TEST(LinkTargetCacheTest, YoungOrUnknownStampsAreNotKept)
{
    const StampCase cases[] = {
        {"written within the settle time", [](FileStamp& s) {
             s.lastWrite = s.lastChange + 1;
         }},
        {"changed within the settle time", [](FileStamp& s) {
             ++s.lastChange;
         }},
        {"not known", [](FileStamp& s) {
             s.known = false;
         }},
    };
    for (const StampCase& c : cases)
    {
        LinkTargetCache cache;
        FileStamp stamp = Stamp();
        const long long readAt = stamp.lastChange + kSettle;
        c.change(stamp);
        cache.Keep(L"C:\\Menu\\App.lnk", stamp, readAt, L"C:\\App\\app.exe");
        std::wstring target;
        stamp.known = true;
        EXPECT_FALSE(cache.Find(L"C:\\Menu\\App.lnk", stamp, target)) << c.name;
    }
}

// A link read again under a new stamp gives its new target; the old stamp no longer finds one.
TEST(LinkTargetCacheTest, NewReadReplacesTheTarget)
{
    LinkTargetCache cache;
    const FileStamp first = Stamp();
    FileStamp second = Stamp();
    second.lastWrite += 500;
    second.lastChange += 500;
    cache.Keep(L"C:\\Menu\\App.lnk", first, first.lastChange + kSettle, L"C:\\Old\\app.exe");
    cache.Keep(L"C:\\Menu\\App.lnk", second, second.lastChange + kSettle, L"C:\\New\\app.exe");
    std::wstring target;
    ASSERT_TRUE(cache.Find(L"C:\\Menu\\App.lnk", second, target));
    EXPECT_EQ(target, L"C:\\New\\app.exe");
    EXPECT_FALSE(cache.Find(L"C:\\Menu\\App.lnk", first, target));
}
