/*
 * Writes a patch list of the test's own. For each patch it builds a package from the stub with a
 * trailer naming a registry value under the test key, pads the package to the requested size and
 * may corrupt it. It presets that value for patches not marked missing, and records the package's
 * size, hash and value rule. The Impl holds the key and the run-count guard for the list's
 * lifetime, and Installed reads the same value back.
 */
#include "LeakPageList.h"

#include "LeakFixture.h"
#include "TempDir.h"

namespace leakpage {

namespace {

std::wstring IdText(INT32 nId) { return std::to_wstring(nId); }
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// One byte in the middle of the package changed on disk, as a damaged copy would have it.
void Corrupt(const std::wstring& path, std::string bytes)
{
    // bytes is a by-value copy, so the caller keeps the unchanged bytes; a 1000-byte package has
    // byte 500 flipped.
    bytes[bytes.size() / 2] ^= 0x5A;
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file.IsValid())
        WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

struct FixtureList::Impl
{
    leaktest::TestKey key;
    leaktest::RunCountGuard runCount;
};

FixtureList::FixtureList() : m_pImpl(new Impl()) {}

FixtureList::~FixtureList() = default;

void FixtureList::Write(const std::wstring& strFolder, const std::vector<FixturePatch>& patches)
{
    const leaktest::TestKey& key = m_pImpl->key;
    // strFolder must end in a backslash, because the package folder is appended directly.
    const std::wstring packages = strFolder + L"pkg\\";
    ::CreateDirectoryW(packages.c_str(), nullptr);
    const size_t nStub = mt_test::ReadFileBytes(leaktest::ProgramFolder() + L"patchstub.exe").size();
    std::vector<leaktest::ListEntry> entries;
    for (const FixturePatch& patch : patches)
    {
        PatchTrailer trailer;
        trailer.key = key.Full();
        trailer.value = L"KB" + IdText(patch.nId);
        trailer.data = L"1";
        trailer.exitCode = patch.nExitCode;
        trailer.delayMs = patch.dwDelayMs;
        size_t nNatural = nStub + trailer.Serialize().size();
        // Padding makes up the requested size: say nFileSize 1048576 and stub plus trailer 40000
        // give 1008576 bytes; a size not above the natural size gives no padding.
        size_t nPadding = patch.nFileSize > nNatural ? patch.nFileSize - nNatural : 0;
        const std::wstring package = packages + IdText(patch.nId) + L".exe";
        std::string bytes = leaktest::WritePackage(package, trailer, nPadding);
        if (patch.bCorrupt && !bytes.empty())
            Corrupt(package, bytes);
        // A preset value makes the scan find the patch already installed.
        if (!patch.bMissing)
            key.SetDword(L"", trailer.value, 1);

        leaktest::ListEntry entry;
        entry.id = patch.nId;
        std::wstring kb = patch.strKb.empty() ? IdText(patch.nId) : patch.strKb;
        std::wstring title = patch.strTitle.empty() ? L"补丁" + IdText(patch.nId) : patch.strTitle;
        std::wstring summary = patch.strSummary.empty() ? L"摘要" + IdText(patch.nId) : patch.strSummary;
        // The hash and size come from the uncorrupted bytes, so a corrupted package fails the
        // list's check.
        std::string hash = leaktest::Sha256Hex(bytes);
        entry.attrs = L"id=" + Quoted(IdText(patch.nId)) + L" kb=" + Quoted(kb) + L" title=" + Quoted(title) +
                      L" summary=" + Quoted(summary) + L" severity=" +
                      Quoted(std::to_wstring(patch.nSeverity)) + L" size=" + Quoted(std::to_wstring(bytes.size())) +
                      L" sha256=" + Quoted(std::wstring(hash.begin(), hash.end())) + L" source=" +
                      Quoted(IdText(patch.nId) + L".exe");
        entry.rule = leaktest::ValueRule(key, trailer.value);
        entries.push_back(entry);
    }
    leaktest::WriteList(strFolder + L"REVizi_X64.xml", entries, L"pkg\\");
}

bool FixtureList::Installed(INT32 nId) const
{
    DWORD dwValue = 0;
    // Installed only when the value exists and equals exactly 1.
    return m_pImpl->key.ReadDword(L"", L"KB" + IdText(nId), &dwValue) && dwValue == 1;
}

}  // namespace leakpage
