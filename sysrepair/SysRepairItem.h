// Records of the system-repair entry points. The pages keep and hand back SysRepairItem by value,
// so every record is flat: fixed text fields, no pointers. Every record starts with all bytes zero,
// padding included, so two records with the same fields compare equal byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Every text of the repair records lives in a field of this many UTF-16 units, terminator included.
constexpr std::size_t kRepairTextChars = 260;

// One browser add-on, ActiveX component or Explorer handler.
struct RegistryRepairRecord
{
    RegistryRepairRecord() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    wchar_t identifier[kRepairTextChars];  // class identifier in braces, or a key name
    wchar_t reserved[kRepairTextChars];    // always empty
    wchar_t modulePath[kRepairTextChars];  // default value of the class's InprocServer32 key
    wchar_t displayName[kRepairTextChars];
    wchar_t valueName[kRepairTextChars];  // registry value that holds the item (Explorer items)
    wchar_t valueData[kRepairTextChars];
    wchar_t keyPath[kRepairTextChars];  // key that holds the item
    std::int32_t kind;                  // RegistryItemKind
    std::uint8_t is64;                  // found in the 64-bit registry view
    std::uint8_t attention;
    std::uint8_t noSettingsKey;  // no key of its own under Ext\Settings
    std::uint8_t modulePresent;  // module is an existing file, not a folder
};

enum RegistryItemKind : std::int32_t
{
    kKindBrowserAddon = 0,
    kKindToolbarLinks = 1,
    kKindMenuExtension = 2,
    kKindBrowserExtension = 3,
    kKindActiveX = 4,
    kKindExplorerHandler = 5,
};

// One desktop or start-menu shortcut.
struct ShortcutRepairRecord
{
    ShortcutRepairRecord() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    wchar_t linkPath[kRepairTextChars];
    wchar_t targetPath[kRepairTextChars];
    std::uint8_t targetPresent;
    std::int32_t startMenu;  // 1: found in a start menu, 0: on a desktop
};

// The open command of one executable file type.
struct AssociationRepairRecord
{
    AssociationRepairRecord() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    wchar_t currentCommand[kRepairTextChars];
    wchar_t expectedCommand[kRepairTextChars];
    wchar_t keyPath[kRepairTextChars];
    std::uint8_t matches;
    std::int32_t index;  // 0 exe, 1 scr, 2 cmd, 3 com, 4 bat
};

enum SysRepairType : std::int32_t
{
    kRepairHomePage = 0,
    kRepairBrowser = 1,
    kRepairShortcut = 2,
    kRepairAssociation = 3,
    kRepairExplorer = 4,
};

enum SysRepairAdvice : std::int32_t
{
    kAdviceKeep = 0,
    kAdviceDelete = 1,
    kAdviceDisable = 2,
    kAdviceRepair = 3,
    kAdviceProtectHomePage = 4,
    kAdviceKeepSigned = 5,
};

// One item of a system-repair category, as the pages list, repair and trust it.
struct SysRepairItem
{
    SysRepairItem() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    wchar_t name[kRepairTextChars];
    wchar_t category[kRepairTextChars];
    std::int32_t type;                    // SysRepairType
    std::int32_t advice;                  // SysRepairAdvice
    std::int32_t trust;                   // 1 trusted, 0 not, -1 no trust value for the type
    RegistryRepairRecord registry;        // types 1 and 4
    ShortcutRepairRecord shortcut;        // type 2
    AssociationRepairRecord association;  // type 3
};

using SysRepairItemList = std::vector<SysRepairItem>;

// The records hold no pointer-sized member, so the documented 32-bit layout is also the x86_64 one.
#if defined(__i386__) || defined(__x86_64__)
static_assert(sizeof(wchar_t) == 2, "text fields are UTF-16");
static_assert(sizeof(RegistryRepairRecord) == 3648, "RegistryRepairRecord size");
static_assert(offsetof(RegistryRepairRecord, keyPath) == 3120, "RegistryRepairRecord.keyPath");
static_assert(offsetof(RegistryRepairRecord, kind) == 3640, "RegistryRepairRecord.kind");
static_assert(offsetof(RegistryRepairRecord, is64) == 3644, "RegistryRepairRecord.is64");
static_assert(offsetof(RegistryRepairRecord, modulePresent) == 3647, "RegistryRepairRecord.modulePresent");
static_assert(sizeof(ShortcutRepairRecord) == 1048, "ShortcutRepairRecord size");
static_assert(offsetof(ShortcutRepairRecord, targetPresent) == 1040, "ShortcutRepairRecord.targetPresent");
static_assert(offsetof(ShortcutRepairRecord, startMenu) == 1044, "ShortcutRepairRecord.startMenu");
static_assert(sizeof(AssociationRepairRecord) == 1568, "AssociationRepairRecord size");
static_assert(offsetof(AssociationRepairRecord, matches) == 1560, "AssociationRepairRecord.matches");
static_assert(offsetof(AssociationRepairRecord, index) == 1564, "AssociationRepairRecord.index");
static_assert(sizeof(SysRepairItem) == 7316, "SysRepairItem size");
static_assert(offsetof(SysRepairItem, type) == 1040, "SysRepairItem.type");
static_assert(offsetof(SysRepairItem, advice) == 1044, "SysRepairItem.advice");
static_assert(offsetof(SysRepairItem, trust) == 1048, "SysRepairItem.trust");
static_assert(offsetof(SysRepairItem, registry) == 1052, "SysRepairItem.registry");
static_assert(offsetof(SysRepairItem, shortcut) == 4700, "SysRepairItem.shortcut");
static_assert(offsetof(SysRepairItem, association) == 5748, "SysRepairItem.association");
#endif
