#include "sysrepair/PeExports.h"

#include <algorithm>

#include "sysrepair/PeImageFile.h"

namespace {

// The export section is read whole, in one read; the largest library here exports a few hundred
// names in a few kilobytes.
constexpr DWORD kMaxExportSectionBytes = 16u << 20;

}  // namespace

bool PeExports::HasName(const std::string& name) const { return std::binary_search(names.begin(), names.end(), name); }

bool PeExports::HasOrdinal(DWORD ordinal) const
{
    return ordinal >= ordinalBase && ordinal - ordinalBase < functionCount;
}

bool ReadPeExports(HANDLE file, PeExports& exports)
{
    exports = PeExports();
    PeImageFile pe(file);
    if (!pe.Open(IMAGE_DIRECTORY_ENTRY_EXPORT, kMaxExportSectionBytes))
        return false;
    exports.machine = pe.Machine();
    IMAGE_EXPORT_DIRECTORY directory = {};
    if (!pe.ReadRva(pe.DirectoryRva(), &directory, sizeof(directory)))
        return false;
    exports.ordinalBase = directory.Base;
    exports.functionCount = directory.NumberOfFunctions;
    std::vector<DWORD> nameRvas(directory.NumberOfNames);
    if (!nameRvas.empty() && !pe.ReadRva(directory.AddressOfNames, nameRvas.data(),
                                         static_cast<DWORD>(nameRvas.size() * sizeof(DWORD))))
        return false;
    exports.names.reserve(nameRvas.size());
    for (DWORD rva : nameRvas)
    {
        const char* pszName = pe.TextAt(rva);
        if (!pszName)
            return false;
        exports.names.emplace_back(pszName);
    }
    std::sort(exports.names.begin(), exports.names.end());
    return true;
}
