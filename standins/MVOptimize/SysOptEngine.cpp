/*
 * Reads a fixed table of registry settings, grouped into three categories, and compares each one
 * with its optimal value on every scan; Optimise writes that value. Scan and ScanCategory hand a
 * pass to m_passes. RunPass clears the delivered set only for a whole scan. ReportItems then reads
 * each category's settings and emits a level-1 header before the category's level-3 items. Claim
 * lets each id through once per cycle, so a category scan that follows a whole scan sends only ids
 * not yet sent.
 */
#include "standins/MVOptimize/SysOptEngine.h"

#include <cstring>
#include <vector>

#include "standins/MVOptimize/RegKey.h"

namespace mvopt {

// One registry value, the value that counts as optimal and the gain reported while the value
// differs from it.
struct SettingSpec
{
    int id;
    int category;
    HKEY root;
    const wchar_t* key;
    const wchar_t* value;
    DWORD type;  // REG_DWORD or REG_SZ
    // Used only when type is REG_DWORD; optimalText is used otherwise and is null for DWORD
    // entries.
    DWORD optimalNumber;
    const wchar_t* optimalText;
    int gain;
    const wchar_t* name;
    const wchar_t* description;
};

namespace {

struct CategorySpec
{
    int id;
    const wchar_t* name;
    const wchar_t* description;
};

const CategorySpec kCategories[] = {
    {kCategorySystem, L"系统加速", L"优化系统设置，提升系统运行速度"},
    {kCategoryNetwork, L"网络加速", L"优化网络设置，提升上网速度"},
    {kCategoryDisk, L"硬盘加速", L"优化硬盘设置，提升文件读写速度"},
};

const wchar_t kDesktop[] = L"Control Panel\\Desktop";
const wchar_t kControl[] = L"SYSTEM\\CurrentControlSet\\Control";
const wchar_t kTcpip[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
const wchar_t kInternet[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kFileSystem[] = L"SYSTEM\\CurrentControlSet\\Control\\FileSystem";
const wchar_t kMemory[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

// Setting ids share m_delivered with category ids in Claim, so a setting id equal to a category id
// would hide whichever of the two is claimed second.
const SettingSpec kSettings[] = {
    {101, kCategorySystem, HKEY_CURRENT_USER, kDesktop, L"MenuShowDelay", REG_SZ, 0, L"100", 3,
     L"加快菜单显示速度", L"缩短菜单弹出前的等待时间"},
    {102, kCategorySystem, HKEY_CURRENT_USER, kDesktop, L"AutoEndTasks", REG_SZ, 0, L"1", 2,
     L"自动结束无响应程序", L"关机时自动结束没有响应的程序"},
    {103, kCategorySystem, HKEY_CURRENT_USER, kDesktop, L"WaitToKillAppTimeout", REG_SZ, 0, L"5000", 2,
     L"缩短关闭程序的等待时间", L"关机时等待程序结束的时间缩短为5秒"},
    {104, kCategorySystem, HKEY_LOCAL_MACHINE, kControl, L"WaitToKillServiceTimeout", REG_SZ, 0, L"5000", 3,
     L"缩短关闭服务的等待时间", L"关机时等待服务结束的时间缩短为5秒"},
    {105, kCategorySystem, HKEY_LOCAL_MACHINE, kMemory, L"DisablePagingExecutive", REG_DWORD, 1, nullptr, 2,
     L"系统核心常驻内存", L"系统核心程序不换出到页面文件"},
    {201, kCategoryNetwork, HKEY_LOCAL_MACHINE, kTcpip, L"DefaultTTL", REG_DWORD, 64, nullptr, 2,
     L"优化数据包生存时间", L"把网络数据包的默认生存时间设为64"},
    {202, kCategoryNetwork, HKEY_LOCAL_MACHINE, kTcpip, L"Tcp1323Opts", REG_DWORD, 1, nullptr, 2,
     L"启用TCP窗口扩大", L"大窗口传输，提升下载速度"},
    {203, kCategoryNetwork, HKEY_CURRENT_USER, kInternet, L"MaxConnectionsPerServer", REG_DWORD, 10, nullptr, 3,
     L"增加浏览器同时连接数", L"每个服务器允许10个同时连接"},
    {301, kCategoryDisk, HKEY_LOCAL_MACHINE, kFileSystem, L"NtfsDisableLastAccessUpdate", REG_DWORD, 1, nullptr, 3,
     L"关闭最后访问时间记录", L"读文件时不再写回访问时间"},
    {302, kCategoryDisk, HKEY_LOCAL_MACHINE, kFileSystem, L"NtfsDisable8dot3NameCreation", REG_DWORD, 1, nullptr, 2,
     L"关闭短文件名生成", L"新建文件时不再生成8.3短文件名"},
};

// Linear search; an unknown id gives null, which makes Optimise return 0.
const SettingSpec* FindSetting(int id)
{
    for (const SettingSpec& s : kSettings)
        if (s.id == id) return &s;
    return nullptr;
}

// A DWORD is copied as its four native bytes; a string keeps its terminating null, so "5000" gives
// (4 + 1) * 2 = 10 bytes.
std::vector<BYTE> OptimalData(const SettingSpec& spec)
{
    std::vector<BYTE> data;
    if (spec.type == REG_DWORD)
    {
        data.resize(sizeof(DWORD));
        std::memcpy(data.data(), &spec.optimalNumber, sizeof(DWORD));
    }
    else
    {
        size_t bytes = (lstrlenW(spec.optimalText) + 1) * sizeof(wchar_t);
        data.resize(bytes);
        std::memcpy(data.data(), spec.optimalText, bytes);
    }
    return data;
}

// An optimal setting is reported with kOptimisable 0 and gain 0; otherwise with 1 and its table
// gain, e.g. MenuShowDelay not yet "100" reports gain 3.
OptimiseItemRecord ItemRecord(const SettingSpec& spec, bool optimal)
{
    OptimiseItemRecord r;
    r.n[0] = 1;
    r.n[OptimiseItemRecord::kOptimisable] = optimal ? 0 : 1;
    r.n[OptimiseItemRecord::kId] = spec.id;
    r.n[OptimiseItemRecord::kParent] = spec.category;
    r.n[OptimiseItemRecord::kLevel] = 3;
    r.n[OptimiseItemRecord::kGain] = optimal ? 0 : spec.gain;
    r.name = spec.name;
    r.description = spec.description;
    return r;
}

}  // namespace

// A key that cannot be opened or a value that cannot be read counts as not optimal, so the item is
// offered for optimising; KEY_WOW64_64KEY reads the 64-bit view even from a 32-bit process.
bool SysOptEngine::IsOptimal(const SettingSpec& spec)
{
    RegKey key;
    if (!key.Open(spec.root, spec.key, KEY_QUERY_VALUE | KEY_WOW64_64KEY)) return false;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!key.Read(spec.value, type, data)) return false;
    if (spec.type == REG_DWORD)
    {
        DWORD v = 0;
        if (type != REG_DWORD || data.size() != sizeof(DWORD)) return false;
        std::memcpy(&v, data.data(), sizeof(DWORD));
        return v == spec.optimalNumber;
    }
    // String settings also accept REG_EXPAND_SZ data; a DWORD setting stored with another type or
    // size is never optimal.
    return (type == REG_SZ || type == REG_EXPAND_SZ) && RegText(data) == spec.optimalText;
}

// True only the first time an id is seen since the last whole scan cleared the set; the lock
// orders this against that clear.
bool SysOptEngine::Claim(int id)
{
    CriticalSectionLock hold(m_lock);
    return m_delivered.insert(id).second;
}

int SysOptEngine::Scan(ISysOptimizeCallBack* callback)
{
    if (!callback) return 0;
    // Returns 1 only if the runner accepted the pass; a null callback starts nothing.
    return m_passes.Start([this, callback](const PassToken& t) { RunPass(0, true, callback, t); }) ? 1 : 0;
}

int SysOptEngine::ScanCategory(int category, ISysOptimizeCallBack* callback)
{
    // Ids outside kCategorySystem..kCategoryDisk are refused before any pass starts.
    if (!callback || category < kCategorySystem || category > kCategoryDisk) return 0;
    return m_passes.Start([this, category, callback](const PassToken& t) { RunPass(category, false, callback, t); })
               ? 1
               : 0;
}

void SysOptEngine::RunPass(int category, bool newCycle, ISysOptimizeCallBack* callback, const PassToken& token)
{
    if (newCycle)
    {
        CriticalSectionLock hold(m_lock);
        m_delivered.clear();
    }
    // A started pass ends exactly once, a stopped one too (see RunOptEngine::RunEnum).
    if (!token.Cancelled()) ReportItems(category, callback, token);
    callback->OnScanEnd();
}

void SysOptEngine::ReportItems(int category, ISysOptimizeCallBack* callback, const PassToken& token)
{
    callback->OnScanStart();
    for (const CategorySpec& c : kCategories)
    {
        // Category 0 selects every category.
        if (category && c.id != category) continue;
        // Read every setting of the category now, so the header's gain is the sum of its items'.
        std::vector<OptimiseItemRecord> items;
        int gain = 0, optimisable = 0;
        for (const SettingSpec& s : kSettings)
        {
            if (s.category != c.id) continue;
            items.push_back(ItemRecord(s, IsOptimal(s)));
            gain += items.back().n[OptimiseItemRecord::kGain];
            // OR of the children, so the header is optimisable if any one of its settings is.
            optimisable |= items.back().n[OptimiseItemRecord::kOptimisable];
        }
        // The header is claimed apart from its items: after a whole scan,
        // ScanCategory(kCategoryNetwork) finds the header and every item already claimed and emits
        // only OnScanStart and OnScanEnd.
        if (Claim(c.id))
        {
            OptimiseItemRecord header;
            header.n[0] = 1;
            header.n[OptimiseItemRecord::kOptimisable] = optimisable;
            header.n[OptimiseItemRecord::kId] = c.id;
            header.n[OptimiseItemRecord::kParent] = 0;
            header.n[OptimiseItemRecord::kLevel] = 1;
            header.n[OptimiseItemRecord::kGain] = gain;
            header.name = c.name;
            header.description = c.description;
            // Cancellation is checked just before each delivery, so a stop can end the pass in the
            // middle of a category.
            if (token.Cancelled()) return;
            callback->OnSysOptItem(&header);
        }
        for (const OptimiseItemRecord& item : items)
        {
            if (!Claim(item.n[OptimiseItemRecord::kId])) continue;
            if (token.Cancelled()) return;
            callback->OnSysOptItem(&item);
        }
    }
}

int SysOptEngine::Optimise(int itemId)
{
    const SettingSpec* spec = FindSetting(itemId);
    if (!spec) return 0;
    RegKey key;
    // Create opens the key, or makes it if it is missing, with both query and set rights. The
    // query right is needed because the value is read back afterwards.
    if (!key.Create(spec->root, spec->key, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY)) return 0;
    if (!key.Write(spec->value, spec->type, OptimalData(*spec))) return 0;
    // Success is judged by reading the value back, so a write that reports success but does not
    // hold still returns 0.
    return IsOptimal(*spec) ? 1 : 0;
}

}  // namespace mvopt
