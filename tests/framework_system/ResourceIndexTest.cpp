// The resource index read from loose files: grammar, styles, languages, fonts, includes, strings
// and the search order of XML files.
#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "framework/OsVersion.h"

namespace {

using fwsys::SingletonGuard;
using fwsys::SkinFolder;
using fwsys::StartSystem;
using fwsys::W;

// Builds the index that SetUp writes, with the running system's name put into two font entries.
// f_here lists it in upper case after a comma, which matches because list items ignore case;
// f_blank lists it after a comma and a space, which fails because items are not trimmed.
std::wstring IndexText()
{
    std::wstring os = W(GetOsName());
    CString upper = GetOsName();
    upper.MakeUpper();
    return LR"(<?xml version="1.0" encoding="utf-8"?>
<root>
<res type="cfg" name="origin" value="loose"/>
<res type="cfg" name="dup" value="first"/>
<res type="cfg" name="dup" value="second"/>
<res type="img" style="blue" name="early_blue" file="eb.png"/>
<res type="img" style="red" name="early_red" file="er.png"/>
<res type="img" name="early_plain" file="ep.png"/>
<res type="cfg" name="defaultStyle" value="red"/>
<res type="img" style="blue" name="late_blue" file="lb.png"/>
<res type="img" style="red" name="late_red" file="lr.png"/>
<res type="img" name="late_plain" file="lp.png"/>
<res type="img" name="btn" file="skins\btn.png"/>
<res type="xml" name="Dlg.XML" file="dlg_real.xml"/>
<res type="xml" name="dlg_main" file="main.xml"/>
<res type="res" lang="zh-cn" file="DARuvuRA\xml\lang_cn.xml"/>
<res type="res" lang="en-us" file="DARuvuRA\xml\lang_en.xml"/>
<res type="res" file="only_in_xml_folder.xml"/>
<res type="str" name="amp" value="a&amp;b"/>
<res type="str" lang="en-us" name="only_en" value="e"/>
<res type="str" style="blue" name="blue_str" value="b"/>
<res type="font" name="f_plain" font="" size="12" bold="true" italic="True" underline="1" strikeout="true"/>
<res type="font" name="f_face" font="宋体" size="abc" italic="true"/>
<res type="font" name="f_here" font="Arial" size="9" os="nosuch,)" +
           std::wstring(upper.GetString()) + LR"("/>
<res type="font" name="f_blank" font="Arial" os="nosuch, )" +
           os + LR"("/>
<res type="font" name="f_other" font="Arial" os="win95"/>
<res type="font" name="f_lang" lang="en-us" font="Arial" size="-3"/>
<res type="unknown" name="u" value="y"/>
<res type="CFG" name="upper_type" value="y"/>
<res name="notype" value="y"/>
<other type="cfg" name="ignored" value="1"/>
</root>
)";
}

class ResourceIndex : public ::testing::Test
{
protected:
    // Only the index write is asserted; the include files serve the language tests, and
    // only_in_xml_folder.xml is written where a bare include name is not looked for without an
    // archive.
    void SetUp() override
    {
        ASSERT_TRUE(skin.WriteText(L"DARuvuRA\\xml\\resource.xml", IndexText()));
        skin.WriteText(L"DARuvuRA\\xml\\lang_cn.xml",
                       L"<root><res type=\"cfg\" name=\"lang\" value=\"cn\"/>"
                       L"<res type=\"str\" name=\"greet\" value=\"你好\"/></root>");
        skin.WriteText(L"DARuvuRA\\xml\\lang_en.xml",
                       L"<root><res type=\"cfg\" name=\"lang\" value=\"en\"/>"
                       L"<res type=\"str\" name=\"greet\" value=\"hello\"/></root>");
        skin.WriteText(L"DARuvuRA\\xml\\only_in_xml_folder.xml",
                       L"<root><res type=\"cfg\" name=\"from_xml_folder\" value=\"1\"/></root>");
    }
    SkinFolder skin;
    SingletonGuard guard;
};

// With no style given, entries tagged with a style are dropped until the defaultStyle setting is
// read. From there on only red ones are kept, while untagged entries are kept throughout, so
// early_red is lost and late_red found. A repeated cfg name keeps the later value.
TEST_F(ResourceIndex, EmptyStyleTakesDefaultStyleFromItsPositionOn)
{
    DuiSystem* sys = StartSystem(L"");
    EXPECT_EQ(L"DARuvuRA\\xml\\resource.xml", W(sys->GetResourceFile()));
    EXPECT_EQ(L"loose", W(sys->GetConfigValue(L"origin")));
    EXPECT_EQ(L"second", W(sys->GetConfigValue(L"dup")));
    EXPECT_EQ(L"red", W(sys->GetStyle()));
    const std::pair<const wchar_t*, const wchar_t*> images[] = {
        {L"early_blue", L""},
        {L"early_red", L""},
        {L"early_plain", L"ep.png"},
        {L"late_blue", L""},
        {L"late_red", L"lr.png"},
        {L"late_plain", L"lp.png"},
    };
    for (const auto& c : images) EXPECT_EQ(std::wstring(c.second), W(sys->ResolveSkin(c.first))) << c.first;
}

// A style passed to StartSystem overrides defaultStyle for early and late entries alike and
// applies to strings too; the defaultStyle setting itself is still stored as a plain cfg value.
TEST_F(ResourceIndex, ConstructorStyleWins)
{
    DuiSystem* sys = StartSystem(L"", 2052, L"blue");
    EXPECT_EQ(L"blue", W(sys->GetStyle()));
    EXPECT_EQ(L"eb.png", W(sys->ResolveSkin(L"early_blue")));
    EXPECT_EQ(L"lb.png", W(sys->ResolveSkin(L"late_blue")));
    EXPECT_EQ(L"", W(sys->ResolveSkin(L"late_red")));
    EXPECT_EQ(L"b", W(sys->LookupString(L"blue_str")));
    EXPECT_EQ(L"red", W(sys->GetConfigValue(L"defaultStyle")));
}

TEST_F(ResourceIndex, LanguageSelectsIncludesAndStrings)
{
    struct Case
    {
        LANGID lang;
        const wchar_t* cfg;
        const wchar_t* greet;
        const wchar_t* onlyEn;
    };
    // 3076 is taken to zh-tw, which no include names, so cfg lang, greet and the en-us string all
    // stay empty. 2052 and 1033 each load only their own file, and only 1033 sees the string
    // tagged en-us.
    for (const Case& c : {Case{2052, L"cn", L"你好", L""}, Case{1033, L"en", L"hello", L"e"},
                          Case{3076, L"", L"", L""}})
    {
        DuiSystem* sys = StartSystem(L"", c.lang);
        EXPECT_EQ(std::wstring(c.cfg), W(sys->GetConfigValue(L"lang"))) << c.lang;
        EXPECT_EQ(std::wstring(c.greet), W(sys->LookupString(L"greet"))) << c.lang;
        EXPECT_EQ(std::wstring(c.onlyEn), W(sys->LookupString(L"only_en"))) << c.lang;
        // Without an archive an include is looked for in the program folder only.
        EXPECT_EQ(L"", W(sys->GetConfigValue(L"from_xml_folder")));
    }
}

// Type names are compared exactly, so CFG is skipped like an unknown type, as are entries with no
// type and elements other than res.
TEST_F(ResourceIndex, UnknownTypesAndElementsAreSkipped)
{
    DuiSystem* sys = StartSystem(L"");
    for (const wchar_t* name : {L"u", L"upper_type", L"notype", L"ignored"})
        EXPECT_EQ(L"", W(sys->GetConfigValue(name))) << name;
}

TEST_F(ResourceIndex, FontEntries)
{
    DuiSystem* sys = StartSystem(L"");
    struct Case
    {
        const wchar_t* name;
        BOOL stored;
        std::wstring face;
        int size, style;
    };
    // Style flags count only for the lower-case word true, so italic True and underline 1 are
    // dropped, and a size that is not a number reads as 0. An empty face is replaced by
    // ChooseDefaultFont's pick. f_here is kept because the system list matches while f_blank and
    // f_other are not, and f_lang keeps its negative size as written.
    const Case cases[] = {
        {L"f_plain", TRUE, W(sys->ChooseDefaultFont(L"")), 12, DUI_FONT_BOLD | DUI_FONT_STRIKEOUT},
        {L"f_face", TRUE, W(sys->ChooseDefaultFont(L"宋体")), 0, DUI_FONT_ITALIC},
        {L"f_here", TRUE, L"Arial", 9, 0},
        {L"f_blank", FALSE, L"", 0, 0},
        {L"f_other", FALSE, L"", 0, 0},
        {L"f_lang", TRUE, L"Arial", -3, 0},
        {L"missing", FALSE, L"", 0, 0},
    };
    for (const Case& c : cases)
    {
        DuiFontInfo info;
        // A size no entry uses, so a failed lookup is seen to leave the info unchanged.
        info.nFontSize = 777;
        EXPECT_EQ(c.stored, sys->LookupFont(c.name, info)) << c.name;
        if (!c.stored)
        {
            EXPECT_EQ(777, info.nFontSize) << c.name;
            continue;
        }
        EXPECT_EQ(std::wstring(c.name), W(info.strName));
        EXPECT_EQ(c.face, W(info.strFont)) << c.name;
        EXPECT_EQ(c.size, info.nFontSize) << c.name;
        EXPECT_EQ(c.style, info.nFontStyle) << c.name;
    }
    // The face of an empty entry is chosen for this system and language at load time.
    EXPECT_EQ(W(FontFaceForSystem(L"", GetOsMajorVersion(), L"zh-cn")), W(sys->ChooseDefaultFont(L"")));
}

TEST_F(ResourceIndex, SkinValuesResolve)
{
    DuiSystem* sys = StartSystem(L"");
    // Only an exact lower-case skin: at the very start is stripped, and only once; a bare name
    // resolves too, but a leading space, another case, an empty name or a doubled prefix find
    // nothing.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"skin:btn", L"skins\\btn.png"},
        {L"btn", L"skins\\btn.png"},
        {L"xskin:btn", L""},
        {L" skin:btn", L""},
        {L"skin:", L""},
        {L"SKIN:btn", L""},
        {L"skin:skin:btn", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.second), W(sys->ResolveSkin(c.first))) << c.first;
    EXPECT_EQ(L"", W(sys->GetConfigValue(L"not-defined")));
    EXPECT_EQ(L"main.xml", W(sys->GetXmlFile(L"dlg_main")));
    // Index names of XML files are matched with exact case.
    EXPECT_EQ(L"", W(sys->GetXmlFile(L"DLG_MAIN")));
}

TEST_F(ResourceIndex, LooseFilesDecodeEntities)
{
    DuiSystem* sys = StartSystem(L"");
    // The &amp; in the loose index reaches the value as a single &, decoded while the file is
    // parsed.
    EXPECT_EQ(L"a&b", W(sys->LookupString(L"amp")));
}

struct ExpandCase
{
    const wchar_t* text;
    std::wstring expected;
};

TEST_F(ResourceIndex, StringReferences)
{
    // This index holds only strings: Nested decodes to <[A]>, Loop refers to itself, D doubles
    // itself, and P and Q refer to each other.
    skin.WriteText(L"DARuvuRA\\xml\\resource.xml",
                   L"<root><res type=\"str\" name=\"A\" value=\"x\"/>"
                   L"<res type=\"str\" name=\"Nested\" value=\"&lt;[A]&gt;\"/>"
                   L"<res type=\"str\" name=\"Loop\" value=\"y[Loop]\"/>"
                   L"<res type=\"str\" name=\"D\" value=\"[D][D]\"/>"
                   L"<res type=\"str\" name=\"P\" value=\"[Q]\"/><res type=\"str\" name=\"Q\" value=\"[P]\"/>"
                   L"</root>");
    DuiSystem* sys = StartSystem(L"");
    std::wstring manyA, manyX;
    // 300 separate references, more than the 256 insertions a self-reference gets, all expand, so
    // that bound does not cut off plain repeated references.
    for (int i = 0; i < 300; ++i) manyA += L"[A]", manyX += L"x";
    // An unknown or differently cased name is left as written and the scan goes on past it, so
    // [B][A] gives [B]x; [] and an unclosed bracket stay as they are, and [[A]] expands only the
    // inner reference.
    const ExpandCase cases[] = {
        {L"[A] and [B]", L"x and [B]"},
        {L"[A][A]", L"xx"},
        {L"]x[A]", L"]xx"},
        {L"[B][A]", L"[B]x"},
        {L"[[A]]", L"[x]"},
        {L"[]", L"[]"},
        {L"[A", L"[A"},
        {L"", L""},
        {L"plain", L"plain"},
        {L"[a]", L"[a]"},
        // The search resumes inside an inserted value, so references in it expand too.
        {L"[Nested]", L"<x>"},
        {manyA.c_str(), manyX},
        // Self-references end at the bound with the rest as written.
        {L"[Loop]", std::wstring(256, L'y') + L"[Loop]"},
    };
    for (const ExpandCase& c : cases)
    {
        CString text = c.text;
        sys->ExpandStringRefs(text);
        EXPECT_EQ(c.expected, W(text)) << c.text;
    }
    EXPECT_EQ(L"<x>", W(sys->LookupString(L"Nested")));
    EXPECT_EQ(L"", W(sys->LookupString(L"B")));
    // These grow without end or cycle; for each, the only requirement is that the result stays
    // within kMaxExpandedLength.
    for (const wchar_t* looping : {L"[D]", L"[P]", L"a[D]b[P]c"})
    {
        CString text = looping;
        sys->ExpandStringRefs(text);
        EXPECT_LE(text.GetLength(), DuiSystem::kMaxExpandedLength) << looping;
    }
}

TEST_F(ResourceIndex, XmlFileSearchOrder)
{
    auto marker = [](const wchar_t* m) {
        return std::wstring(L"<dlg marker=\"") + m + L"\"/>";
    };
    // The marker tells which copy was loaded: first.xml exists both at the top of the skin folder
    // and under DARuvuRA\xml, and the top copy wins with or without the xml: prefix, while
    // second.xml is found under DARuvuRA\xml.
    skin.WriteText(L"first.xml", marker(L"exe"));
    skin.WriteText(L"DARuvuRA\\xml\\first.xml", marker(L"xmlfolder"));
    skin.WriteText(L"DARuvuRA\\xml\\second.xml", marker(L"xmlfolder"));
    skin.WriteText(L"DARuvuRA\\xml\\dlg_real.xml", marker(L"real"));
    // Dlg.XML is both a file here and an index name pointing at dlg_real.xml; the index entry is
    // the one used.
    skin.WriteText(L"DARuvuRA\\xml\\Dlg.XML", marker(L"literal"));
    skin.WriteText(L"DARuvuRA\\xml\\main.xml", marker(L"main"));
    skin.WriteText(L"elsewhere\\abs.xml", marker(L"path"));
    // Fails to parse, so loading it returns FALSE.
    skin.WriteText(L"DARuvuRA\\xml\\broken.xml", L"<dlg marker=\"x\"><unclosed></dlg>");
    DuiSystem* sys = StartSystem(L"");
    const std::wstring abs = skin.File(L"elsewhere\\abs.xml");
    const std::pair<std::wstring, const wchar_t*> cases[] = {
        {L"first.xml", L"exe"},
        {L"xml:first.xml", L"exe"},
        {L"second.xml", L"xmlfolder"},
        {L"dlg_main", L"main"},
        {L"xml:dlg_main", L"main"},
        {L"Dlg.XML", L"real"},
        {L"dlg_real.xml", L"real"},
        {abs, L"path"},
        {L"missing.xml", nullptr},
        {L"broken.xml", nullptr},
        {L"no_entry", nullptr},
    };
    for (const auto& c : cases)
    {
        pugi::xml_document doc;
        BOOL ok = sys->LoadXmlFile(doc, c.first.c_str());
        EXPECT_EQ(c.second != nullptr, ok != FALSE) << c.first;
        if (c.second) EXPECT_EQ(std::wstring(c.second), doc.child(L"dlg").attribute(L"marker").value()) << c.first;
    }
}

TEST_F(ResourceIndex, LooseSkinFilesSearchOrder)
{
    skin.Write(L"root.bin", "root");
    skin.Write(L"DARuvuRA\\skins\\only_in_skins.bin", "skins");
    skin.Write(L"elsewhere\\abs.bin", "path");
    DuiSystem* sys = StartSystem(L"");
    // Names are tried as given, absolute or from the folder, including an explicit DARuvuRA\skins
    // path. A bare name is not probed under skins, and an empty name or a folder name gives 0 and
    // no buffer.
    const std::pair<std::wstring, std::string> cases[] = {
        {L"root.bin", "root"},
        {skin.File(L"elsewhere\\abs.bin"), "path"},
        {L"DARuvuRA\\skins\\only_in_skins.bin", "skins"},
        // Without an archive there is no "skins" probe for a bare name.
        {L"only_in_skins.bin", ""},
        {L"", ""},
        {L"DARuvuRA", ""},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<BYTE[]> data;
        DWORD size = sys->LoadFileData(c.first.c_str(), data);
        EXPECT_EQ(c.second.size(), size) << c.first;
        EXPECT_EQ(c.second, std::string(reinterpret_cast<const char*>(data.get()), size)) << c.first;
        EXPECT_EQ(size == 0, data == nullptr) << c.first;
    }
}

struct BadIndexCase
{
    const char* name;
    std::string text;
    BOOL loads;
    size_t valueLength;  // length of cfg "a" afterwards
};
// Marks a case whose value length goes unchecked: what invalid UTF-8 converts to is left open,
// only that loading does not crash.
constexpr size_t kAnyLength = size_t(-1);

TEST_F(ResourceIndex, BadIndexesNeverCrash)
{
    std::string many = "<root>";
    for (int i = 0; i < 10000; ++i) many += "<res type=\"str\" name=\"s" + std::to_string(i) + "\" value=\"v\"/>";
    many += "<res type=\"cfg\" name=\"a\" value=\"end\"/></root>";
    // Malformed XML and an empty file fail to load. A wrong root element loads but yields no
    // entry, a 1 MiB value is kept whole, and all 10000 entries are read, including the cfg after
    // them.
    const BadIndexCase cases[] = {
        {"malformed", "<root><res type=\"cfg\" name=\"a\" value=\"1\"></root>", FALSE, 0},
        {"empty", "", FALSE, 0},
        {"wrong root", "<skin><res type=\"cfg\" name=\"a\" value=\"1\"/></skin>", TRUE, 0},
        {"no type", "<root><res name=\"a\" value=\"1\"/></root>", TRUE, 0},
        {"huge value", "<root><res type=\"cfg\" name=\"a\" value=\"" + std::string(1 << 20, 'v') + "\"/></root>", TRUE,
         1 << 20},
        {"10000 entries", many, TRUE, 3},
        {"invalid utf-8", "<root><res type=\"cfg\" name=\"a\" value=\"\xC3\x28\xFF\"/></root>", TRUE, kAnyLength},
    };
    for (const BadIndexCase& c : cases)
    {
        skin.Write(L"DARuvuRA\\xml\\resource.xml", c.text);
        DuiSystem* sys = StartSystem(L"");
        // The value comes from the load StartSystem did; LoadResources is then run again for its
        // result.
        if (c.valueLength != kAnyLength)
        {
            EXPECT_EQ(c.valueLength, W(sys->GetConfigValue(L"a")).size()) << c.name;
        }
        EXPECT_EQ(c.loads, sys->LoadResources()) << c.name;
    }
    // A fresh start shows the last of the 10000 strings is found by name.
    skin.Write(L"DARuvuRA\\xml\\resource.xml", many);
    EXPECT_EQ(L"v", W(StartSystem(L"")->LookupString(L"s9999")));
}

// Includes that loop back are skipped; a file included twice along different paths loads twice.
TEST_F(ResourceIndex, IncludeLoopsAreSkippedAndDiamondsLoadTwice)
{
    auto inc = [](const wchar_t* file) {
        return std::wstring(L"<res type=\"res\" file=\"") + file + L"\"/>";
    };
    auto cfg = [](const wchar_t* n, const wchar_t* v) {
        return std::wstring(L"<res type=\"cfg\" name=\"") + n + L"\" value=\"" + v + L"\"/>";
    };
    const wchar_t* dir = L"DARuvuRA\\xml\\";
    // logfile names the log that the reload writes. loop_a and loop_b include each other, self.xml
    // includes itself, and top.xml reaches d.xml through both left and right.
    skin.WriteText(L"DARuvuRA\\xml\\resource.xml",
                   L"<root>" + cfg(L"logfile", L"fw.log") + inc(L"DARuvuRA\\xml\\loop_a.xml") +
                       inc(L"DARuvuRA\\xml\\self.xml") + inc(L"DARuvuRA\\xml\\top.xml") + L"</root>");
    skin.WriteText(std::wstring(dir) + L"loop_a.xml",
                   L"<root>" + cfg(L"a", L"1") + inc(L"DARuvuRA\\xml\\loop_b.xml") + L"</root>");
    // The upper-case path still counts as the file already being loaded, so include paths are
    // compared without regard to case.
    skin.WriteText(std::wstring(dir) + L"loop_b.xml",
                   L"<root>" + cfg(L"b", L"1") + inc(L"DARuvuRA\\XML\\LOOP_A.xml") + L"</root>");
    // Entries after the skipped self-include are still read, so self_after is set.
    skin.WriteText(std::wstring(dir) + L"self.xml",
                   L"<root>" + cfg(L"self", L"1") + inc(L"DARuvuRA\\xml\\self.xml") + cfg(L"self_after", L"1") +
                       L"</root>");
    skin.WriteText(std::wstring(dir) + L"top.xml",
                   L"<root>" + inc(L"DARuvuRA\\xml\\left.xml") + inc(L"DARuvuRA\\xml\\right.xml") + L"</root>");
    skin.WriteText(std::wstring(dir) + L"left.xml",
                   L"<root>" + inc(L"DARuvuRA\\xml\\d.xml") + cfg(L"k", L"left") + L"</root>");
    skin.WriteText(std::wstring(dir) + L"right.xml", L"<root>" + inc(L"DARuvuRA\\xml\\d.xml") + L"</root>");
    skin.WriteText(std::wstring(dir) + L"d.xml", L"<root>" + cfg(L"k", L"d") + L"</root>");

    DuiSystem* sys = StartSystem(L"");
    for (const wchar_t* name : {L"a", L"b", L"self", L"self_after"})
        EXPECT_EQ(L"1", W(sys->GetConfigValue(name))) << name;
    // left sets k to left after its copy of d.xml, so a final d can only come from d.xml loading
    // again through right.
    EXPECT_EQ(L"d", W(sys->GetConfigValue(L"k")));

    // The first load runs before the log is open; a reload reports the skipped includes.
    ASSERT_TRUE(sys->LoadResources());
    std::string log = skin.Read(L"fw.log");
    EXPECT_NE(std::string::npos,
              log.find("ERROR "))
        << log;
    // Each skipped include is logged under the path as the including file wrote it.
    EXPECT_NE(std::string::npos,
              log.find(" : DuiSystem::LoadResourceXml DARuvuRA\\XML\\LOOP_A.xml skipped, already being loaded\r\n"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find(" : DuiSystem::LoadResourceXml DARuvuRA\\xml\\self.xml skipped, already being loaded\r\n"))
        << log;
    // d.xml is not reported, as it is no longer being loaded when right reaches it.
    EXPECT_EQ(std::string::npos, log.find("d.xml skipped")) << log;
}

}  // namespace
