// Each page's binding against its skin: every control name the page routes (its On rows) or looks up
// by a literal or a named constant (FindDlgControl, FindControl, WorkerTarget, SendPageRequest) is a
// control of the skin files the page is shown in, or a control the code creates at a place listed
// here, or a routed name listed here as having no control in this program. Names that reach a lookup
// through a variable or a table field are not followed; the page's own tests cover those.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "platform/WholeFile.h"
#include "pugixml.hpp"

namespace {

// A control the code creates: its name and the source file that names it when creating it.
struct MadeByCode
{
    const char* pszName;
    const char* pszFile;
};

struct PageBinding
{
    const char* pszPage;             // the handler's files, face/source/DuiHandler<page>.h/.cpp
    std::vector<const char*> skins;  // under DARuvuRA\xml\ of the program folder
    std::vector<MadeByCode> made;
    std::vector<const char*> unbound;  // routed, but no skin or code of this program makes it
    std::vector<const char*> shared;   // further sources whose rows the page takes, under face/source/
};

const std::vector<PageBinding>& Bindings()
{
    static const std::vector<PageBinding> kBindings = {
        {"Lijitijian", {"tab_lijitijian.xml", "dlg_main.xml"}, {}, {"gridctrl_result"}, {"CheckupScoreView"}},
        {"Loudongxiufu", {"tab_loudongxiufu.xml", "dlg_main.xml"}, {}, {}},
        {"Xitongxiufu",
         {"tab_xitongxiufu.xml", "dlg_main.xml"},
         {{"zhijieshanchu", "face/source/SysRepairRowModel.cpp"},
          {"xinren", "face/source/SysRepairRowModel.cpp"},
          {"quxiaoxinren", "face/source/SysRepairRowModel.cpp"},
          {"zhuyefanghu", "face/source/SysRepairRowModel.cpp"}},
         {}},
        {"Youhuajiashu", {"tab_youhuajiashu.xml", "dlg_main.xml"}, {}, {}},
        {"Youhuajiashuyijianshaomiao",
         {"tab_youhuajiashuyijianshaomiao.xml", "dlg_main.xml"},
         {{"hulve", "face/source/DuiHandlerYouhuajiashuyijianshaomiao.cpp"}},
         {}},
        {"Diannaoqingli", {"tab_diannaoqingli.xml", "dlg_main.xml"}, {}, {}},
        {"Diannaoqingliyijianshaomiao",
         {"tab_diannaoqingliyijianshaomiao.xml", "dlg_main.xml"},
         {{"qingli", "face/source/DuiHandlerDiannaoqingliyijianshaomiao.cpp"}},
         {}},
        {"Kaijijiashu",
         {"tab_kaijijiashu.xml", "dlg_main.xml", "menu_qidongxiang.xml"},
         {{"jinzhiqidong", "face/source/DuiHandlerKaijijiashu.cpp"},
          {"kaijijiashushezhi", "face/source/DuiHandlerKaijijiashu.cpp"}},
         {"huifuqidong"}},
        {"Shouye", {"dlg_main.xml"}, {}, {}},
        {"Menu", {"menu_main.xml", "dlg_main.xml"}, {}, {}},
        {"Zhuyefanghu", {"dlg_zhuyefanghu.xml"}, {}, {}},
        {"ZhuyefanghuGuanbiliulanqi", {"dlg_shouyefanghuguanbiliulanqi.xml"}, {}, {}, {"ConfirmPopupHandler"}},
        {"ZhuyefanghuGuanbishouye", {"dlg_shouyefanghuguanbishouye.xml"}, {}, {}, {"ConfirmPopupHandler"}},
        {"Quxiaoloudongxiufu", {"tishi_quxiaoloudongxiufu.xml"}, {}, {}},
        {"Fankui", {"dlg_fankui.xml"}, {}, {}},
        {"Guanyu", {"dlg_guanyu.xml"}, {}, {"tijiao"}},
    };
    return kBindings;
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The whole file as bytes; empty when it cannot be read.
std::string FileText(const std::wstring& strPath)
{
    std::optional<WholeFile> file = ReadWholeFile(strPath.c_str());
    return file ? std::string(reinterpret_cast<const char*>(file->data.get()), file->size) : std::string();
}

std::string SourceText(const std::string& strRelative)
{
    return FileText(L"Z:" + Wide(MT_SOURCE_DIR) + L"/" + Wide(strRelative));
}

// Every "name" attribute of the skin file, at any depth.
std::set<std::string> SkinNames(const char* pszSkin)
{
    std::set<std::string> names;
    pugi::xml_document doc;
    const std::wstring strPath = std::wstring(ProgramFolder().GetString()) + L"DARuvuRA\\xml\\" + Wide(pszSkin);
    EXPECT_TRUE(doc.load_file(strPath.c_str())) << pszSkin;
    for (pugi::xpath_node node : doc.select_nodes(L"//*[@name]"))
    {
        std::wstring strName = node.node().attribute(L"name").value();
        int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strName.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(nBytes > 0 ? nBytes - 1 : 0), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, strName.c_str(), -1, &utf8[0], nBytes, nullptr, nullptr);
        names.insert(utf8);
    }
    return names;
}

std::vector<std::string> Matches(const std::string& strText, const char* pszPattern)
{
    std::vector<std::string> found;
    const std::regex pattern(pszPattern);
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

struct PageNames
{
    std::set<std::string> routed;
    std::set<std::string> lookedUp;
};

PageNames NamesOfPage(const PageBinding& page)
{
    const char* pszPage = page.pszPage;
    std::string strSource;
    std::vector<std::string> files = {std::string("DuiHandler") + pszPage};
    files.insert(files.end(), page.shared.begin(), page.shared.end());
    for (const std::string& file : files)
        strSource += SourceText("face/source/" + file + ".h") + SourceText("face/source/" + file + ".cpp");
    PageNames names;
    for (const std::string& name : Matches(strSource, R"(\bOn\(\s*L"([^"]*)\")"))
        names.routed.insert(name);

    const char* const kLiteralLookups[] = {
        R"(\b(?:FindDlgControl|FindControl|WorkerTarget)\(\s*L"([^"]*)\")",
        R"(\bSendPageRequest\(\s*\w+\s*,\s*L"([^"]*)\")",
    };
    for (const char* pszPattern : kLiteralLookups)
        for (const std::string& name : Matches(strSource, pszPattern))
            names.lookedUp.insert(name);

    const char* const kConstantLookups[] = {
        R"(\b(?:FindDlgControl|FindControl|WorkerTarget)\(\s*(k\w+)\s*\))",
        R"(\bSendPageRequest\(\s*\w+\s*,\s*(k\w+))",
    };
    for (const char* pszPattern : kConstantLookups)
    {
        for (const std::string& constant : Matches(strSource, pszPattern))
        {
            std::vector<std::string> values =
                Matches(strSource, (R"(\b)" + constant + R"((?:\[\])?\s*=\s*L"([^"]*)\")").c_str());
            EXPECT_EQ(1u, values.size()) << pszPage << ": the value of " << constant;
            names.lookedUp.insert(values.begin(), values.end());
        }
    }
    return names;
}

class PageBindingTest : public ::testing::TestWithParam<PageBinding>
{
};

TEST_P(PageBindingTest, EveryRoutedOrLookedUpNameIsAControlOfItsSkinOrMadeByCode)
{
    const PageBinding& page = GetParam();
    std::set<std::string> skinNames;
    for (const char* pszSkin : page.skins)
    {
        std::set<std::string> names = SkinNames(pszSkin);
        skinNames.insert(names.begin(), names.end());
    }
    std::set<std::string> known = skinNames;
    for (const MadeByCode& made : page.made)
    {
        EXPECT_NE(std::string::npos, SourceText(made.pszFile).find(std::string("L\"") + made.pszName + "\""))
            << made.pszName << " is not named in " << made.pszFile;
        known.insert(made.pszName);
    }
    for (const char* pszName : page.unbound)
    {
        EXPECT_EQ(0u, skinNames.count(pszName)) << pszName << " is in the skin now: it is bound";
        known.insert(pszName);
    }

    const PageNames names = NamesOfPage(page);
    EXPECT_FALSE(names.routed.empty()) << "no routes read for " << page.pszPage;
    for (const std::string& name : names.routed)
        EXPECT_EQ(1u, known.count(name)) << page.pszPage << " routes \"" << name << "\", which nothing makes";
    for (const std::string& name : names.lookedUp)
        EXPECT_EQ(1u, known.count(name)) << page.pszPage << " looks up \"" << name << "\", which nothing makes";
}

INSTANTIATE_TEST_SUITE_P(Pages, PageBindingTest, ::testing::ValuesIn(Bindings()),
                         [](const ::testing::TestParamInfo<PageBinding>& info) { return info.param.pszPage; });

}  // namespace
