/*
 * Loads cleaning rules from an XML file whose root is <mvclean> into a list of categories and a
 * list of items. A bad category or item is dropped with a warning while the rest are kept.
 * Categories are read first so that the items, read in a second pass, can refer to them, and both
 * kinds share one space of ids. Each item's folders and excludes are checked one by one, and a bad
 * one is dropped without dropping the item. Load clears both lists first, so a failed Load leaves
 * them empty.
 */
#include "standins/ZIRoravUdere/CleanRules.h"

#include <pugixml.hpp>

#include <climits>
#include <cwchar>
#include <set>

#include "standins/ZIRoravUdere/EngineLogWriter.h"

namespace {

// A minage above this bound is rejected, not clamped.
const int kMaxAgeDays = 36500;

// Null text becomes empty text.
std::string A(const wchar_t* text) { return CEngineLogWriter::Ansi(text ? text : L""); }

bool ParseNonNegative(const wchar_t* text, int limit, int& value)
{
    if (!text || !*text) return false;
    long long v = 0;
    for (const wchar_t* p = text; *p; ++p)
    {
        if (*p < L'0' || *p > L'9') return false;
        v = v * 10 + (*p - L'0');
        // Checking each digit against limit keeps v well inside long long, even with INT_MAX as
        // the limit.
        if (v > limit) return false;
    }
    value = int(v);
    return true;
}

// "1"/"true" or "0"/"false"; absent means `fallback`.
bool ParseFlag(const pugi::xml_attribute& attr, bool fallback, bool& value)
{
    // Only an absent attribute takes the fallback. A present but empty value is invalid.
    if (!attr)
    {
        value = fallback;
        return true;
    }
    std::wstring v = attr.value();
    // Only these exact lower-case forms are accepted, so "True" fails.
    if (v == L"1" || v == L"true") value = true;
    else if (v == L"0" || v == L"false") value = false;
    else return false;
    return true;
}

// One <folder>: false (logged) when the entry must be dropped.
bool ParseFolder(const pugi::xml_node& node, int itemId, FolderRule& rule, CEngineLogWriter& log)
{
    rule.pathText = node.attribute(L"path").value();
    if (rule.pathText.empty())
    {
        log.Warn("清理规则：项目 %d 的目录没有路径，已忽略", itemId);
        return false;
    }
    pugi::xml_attribute masks = node.attribute(L"masks");
    // Without a masks attribute, "*" is used. A masks text that CWildcardMask rejects drops the
    // folder.
    if (!rule.masks.Parse(masks ? std::wstring(masks.value()) : std::wstring(L"*")))
    {
        log.Warn("清理规则：项目 %d 的目录 %s 含空的文件掩码“%s”，已忽略", itemId, A(rule.pathText.c_str()).c_str(),
                 A(masks.value()).c_str());
        return false;
    }
    pugi::xml_attribute age = node.attribute(L"minage");
    // Without minage, minAgeDays keeps the value FolderRule starts with.
    if (age && !ParseNonNegative(age.value(), kMaxAgeDays, rule.minAgeDays))
    {
        log.Warn("清理规则：项目 %d 的目录 %s 的最短天数“%s”无效，已忽略", itemId, A(rule.pathText.c_str()).c_str(),
                 A(age.value()).c_str());
        return false;
    }
    // recursive is true unless stated otherwise.
    if (!ParseFlag(node.attribute(L"recursive"), true, rule.recursive))
    {
        log.Warn("清理规则：项目 %d 的目录 %s 的 recursive 值无效，已忽略", itemId, A(rule.pathText.c_str()).c_str());
        return false;
    }
    return true;
}

}  // namespace

bool CCleanRules::ParseId(const wchar_t* text, int& id)
{
    int v = 0;
    // Zero is rejected, so ids run from 1 to INT_MAX.
    if (!ParseNonNegative(text, INT_MAX, v) || v == 0) return false;
    id = v;
    return true;
}

const CleanItemRule* CCleanRules::FindItem(int id) const
{
    // The search is linear and returns the first item with that id.
    for (const CleanItemRule& item : m_items)
        if (item.id == id) return &item;
    return nullptr;
}

bool CCleanRules::Load(const wchar_t* path, CEngineLogWriter& log)
{
    m_categories.clear();
    m_items.clear();
    // The ANSI form of the path is made before the null check; A turns null into empty text.
    std::string shownPath = A(path);
    if (!path || !*path)
    {
        log.Error("清理规则：没有给出规则文件");
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path, pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
    {
        log.Error("清理规则：无法读取 %s（%s，位置 %lld）", shownPath.c_str(), parsed.description(),
                  (long long)parsed.offset);
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (std::wcscmp(root.name(), L"mvclean") != 0)
    {
        log.Error("清理规则：%s 的根元素不是 mvclean", shownPath.c_str());
        return false;
    }

    std::set<int> ids;
    for (pugi::xml_node node : root.children(L"category"))
    {
        CleanCategoryRule category;
        category.title = node.attribute(L"title").value();
        // A category is checked for its id, then its title, then a repeated id. One that fails an
        // earlier check does not claim its id.
        if (!ParseId(node.attribute(L"id").value(), category.id))
        {
            log.Warn("清理规则：类别编号“%s”无效，已忽略", A(node.attribute(L"id").value()).c_str());
            continue;
        }
        if (category.title.empty())
        {
            log.Warn("清理规则：类别 %d 没有标题，已忽略", category.id);
            continue;
        }
        if (!ids.insert(category.id).second)
        {
            log.Warn("清理规则：类别编号 %d 重复，已忽略", category.id);
            continue;
        }
        m_categories.push_back(category);
    }
    // This is a copy of the category ids only, taken before any item ids go into ids. Item
    // category lookups therefore see categories alone.
    std::set<int> categoryIds(ids);

    for (pugi::xml_node node : root.children(L"item"))
    {
        CleanItemRule item;
        item.name = node.attribute(L"name").value();
        if (!ParseId(node.attribute(L"id").value(), item.id))
        {
            log.Warn("清理规则：项目编号“%s”无效，已忽略", A(node.attribute(L"id").value()).c_str());
            continue;
        }
        // An item id that equals a category id gets its own warning before the general duplicate
        // check.
        if (categoryIds.count(item.id))
        {
            log.Warn("清理规则：项目编号 %d 与类别编号相同，已忽略", item.id);
            continue;
        }
        // The id is claimed here, before the category and name checks. So an item that fails those
        // checks still makes a later item with the same id count as a duplicate.
        if (!ids.insert(item.id).second)
        {
            log.Warn("清理规则：项目编号 %d 重复，已忽略", item.id);
            continue;
        }
        // The category must be one of the categories loaded in the first pass.
        if (!ParseId(node.attribute(L"category").value(), item.categoryId) || !categoryIds.count(item.categoryId))
        {
            log.Warn("清理规则：项目 %d 的类别“%s”不存在，已忽略", item.id, A(node.attribute(L"category").value()).c_str());
            continue;
        }
        if (item.name.empty())
        {
            log.Warn("清理规则：项目 %d 没有名称，已忽略", item.id);
            continue;
        }
        // An item is kept even when none of its folders are valid.
        for (pugi::xml_node folderNode : node.children(L"folder"))
        {
            FolderRule folder;
            if (ParseFolder(folderNode, item.id, folder, log)) item.folders.push_back(folder);
        }
        for (pugi::xml_node excludeNode : node.children(L"exclude"))
        {
            CWildcardMask mask;
            // An exclude without a name attribute reads as an empty name.
            if (mask.Parse(excludeNode.attribute(L"name").value())) item.excludes.push_back(mask);
            else log.Warn("清理规则：项目 %d 含空的排除名称，已忽略", item.id);
        }
        m_items.push_back(item);
    }
    // The trace line reports how many categories and items were kept.
    log.Trace("清理规则：%s 载入 %d 个类别、%d 个项目", shownPath.c_str(), int(m_categories.size()),
              int(m_items.size()));
    return true;
}
