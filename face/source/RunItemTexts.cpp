/*
 * Maps a run record's present, advice and state fields to fixed words, builds icon paths under the
 * program folder, and cuts text to the shown length.
 */
#include "face/source/RunItemTexts.h"

#include "youhuajiashu/RunItemIcon.h"

CString CRunItemTexts::AdviceText(const RunItemRecord& item)
{
    // A record with present 0 gets the delete advice whatever its advice level.
    if (item.n[RunItemRecord::kPresent] == 0)
        return L"建议删除";
    switch (item.n[RunItemRecord::kAdvice])
    {
    case 0:
        return L"可以禁止";
    case 1:
    case 3:
        return L"建议启动";
    case 2:
        return L"必须启动";
    case 4:
        return L"维持现状";
    default:
        return L"暂无建议";
    }
}

CString CRunItemTexts::StateText(const RunItemRecord& item)
{
    return item.n[RunItemRecord::kState] != 0 ? L"已开启" : L"已禁用";
}

CString CRunItemTexts::OwnIconFile(const RunItemRecord& item, const CString& strProgramFolder)
{
    // Only the startup kind looks for an extracted icon; other kinds return empty, and the
    // fallback shows.
    if (item.n[RunItemRecord::kKind] != kRunKindStartup)
        return CString();
    return RunItemIconFile(item.s[RunItemRecord::kProgram], strProgramFolder);
}

CString CRunItemTexts::FallbackIconFile(const CString& strProgramFolder)
{
    return strProgramFolder + L"DARuvuRA\\skins\\ExeIcon\\dui1.ico";
}

CString CRunItemTexts::Clip(const CString& strText)
{
    // A 300-character name keeps its first 260 characters.
    return strText.GetLength() > kMaxShownChars ? strText.Left(kMaxShownChars) : strText;
}
