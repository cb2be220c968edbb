#pragma once
// What a boot row shows of its run item: the advice and state words, the count texts of the tabs
// and the row's icon file. Pure functions of the record, shared by the boot page, its tests and its
// benchmark.
#include "interfaces/MVOptimize.h"
#include "platform/String.h"

class CRunItemTexts
{
public:
    // Longest name or description a row or a log line carries; the stored record keeps the whole
    // text for the engine.
    static constexpr int kMaxShownChars = 260;

    // "建议删除" for keep flag 0, else by advice level: "可以禁止", "建议启动", "必须启动", "维持现状"
    // or "暂无建议".
    static CString AdviceText(const RunItemRecord& item);
    // "已开启" for a non-zero start state, else "已禁用".
    static CString StateText(const RunItemRecord& item);
    // The row's own icon: a startup item's extracted icon under the program folder; empty for other
    // kinds and for a program path that names no icon (the fallback then shows).
    static CString OwnIconFile(const RunItemRecord& item, const CString& strProgramFolder);
    // The program folder's "DARuvuRA\skins\ExeIcon\dui1.ico".
    static CString FallbackIconFile(const CString& strProgramFolder);
    // The text cut to kMaxShownChars characters.
    static CString Clip(const CString& strText);
};
