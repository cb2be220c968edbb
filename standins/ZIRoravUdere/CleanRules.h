// The rule file "mvclean.xml": clean categories and clean items, each item with the folders it
// walks, the file masks and minimum age per folder, and names it never touches.
//
//   <mvclean>
//     <category id="1" title="系统垃圾"/>
//     <item id="101" category="1" name="用户临时文件">
//       <folder path="%TEMP%" masks="*.tmp;*.log" minage="7" recursive="1"/>
//       <exclude name="desktop.ini"/>
//     </item>
//   </mvclean>
//
// Ids are positive decimals, one name space for categories and items (a page finds its rows by the
// decimal id). A bad entry is dropped and logged; the rest of the file still loads.
#pragma once

#include <string>
#include <vector>

#include "standins/ZIRoravUdere/WildcardMask.h"

class CEngineLogWriter;

struct FolderRule
{
    std::wstring pathText;  // as written, variables unexpanded
    CWildcardMask masks;
    int minAgeDays = 0;
    bool recursive = true;
};

struct CleanItemRule
{
    int id = 0;
    int categoryId = 0;
    std::wstring name;
    std::vector<FolderRule> folders;
    std::vector<CWildcardMask> excludes;  // file and folder names left alone
};

struct CleanCategoryRule
{
    int id = 0;
    std::wstring title;
};

class CCleanRules
{
public:
    // Parses the file; false when it is missing, empty or not a rule file (logged as an error).
    bool Load(const wchar_t* path, CEngineLogWriter& log);

    const std::vector<CleanCategoryRule>& Categories() const { return m_categories; }
    const std::vector<CleanItemRule>& Items() const { return m_items; }
    const CleanItemRule* FindItem(int id) const;

    // Strict positive decimal id ("12"); false for anything else.
    static bool ParseId(const wchar_t* text, int& id);

private:
    std::vector<CleanCategoryRule> m_categories;
    std::vector<CleanItemRule> m_items;
};
