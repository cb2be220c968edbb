#include "framework/DuiSystem.h"

#include <gdiplus.h>
#include <objbase.h>

#include <cwchar>

#include "framework/OsVersion.h"
#include "framework/controls/TxtWinHost.h"
#include "platform/ProgramFolder.h"

namespace {

// Process-wide values that outlive any one DuiSystem.
CString g_exePathOverride;
int g_defaultTemplateId = 0;
ULONG_PTR g_gdiplusToken = 0;

const wchar_t kDefaultResourceFile[] = L"DARuvuRA\\xml\\resource.xml";
const wchar_t kStartBanner[] = L"------------------ZerIvurid Start-------------------";
const wchar_t kEndBanner[] = L"------------------ZerIvurid End-------------------";

bool StartGdiplus()
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    g_gdiplusToken = token;
    return true;
}

}  // namespace

DuiSystem::DuiSystem(HINSTANCE hInst, LANGID langId, const CString& resourceFile, int appId,
                     int defaultTemplateId, const CString& style)
    : Singleton<DuiSystem>(this),
      m_hInst(hInst),
      m_appId(appId),
      m_langId(langId),
      m_style(style)
{
    SetDefaultTemplateIdOnce(defaultTemplateId);
    m_resourceFile = resourceFile.IsEmpty() ? CString(kDefaultResourceFile) : resourceFile;

    m_gdiplusStarted = StartGdiplus();
    // Logging is still off here, so the loader's failure lines of this first load are not written.
    LoadResources();
    InitLog();
    StartWindowServices();

    // Only a successful CoInitialize is balanced in the teardown: a thread that already lives in
    // another apartment must keep its own initialisation.
    HRESULT hr = CoInitialize(nullptr);
    if (SUCCEEDED(hr))
        m_comInitialised = true;
    else
        m_log.Write(DUILOG_ERROR, L"CoInitialize failed");
    RegisterControlFactories();
}

DuiSystem::~DuiSystem()
{
    WaitFontWarmUp();
    // 9, then 1-2: the task thread stops before any dialog goes, then handlers and dialogs.
    StopWindowServices();
    // 3-4: tables, memory files, skin archive.
    ClearTables();
    m_archive.Close();
    // 5
    RemoveTrayIcon();
    // 6: the dialogs, and with them every rich
    // edit's text host, are gone: the rich-edit library can go.
    FreeTextServicesLibrary();
    // 7
    if (m_comInitialised) CoUninitialize();
    m_comInitialised = false;
    // 8
    ReleaseControlFactories();
    // 10
    m_log.Write(DUILOG_DEBUG, kEndBanner);
    m_log.Close();
    // 11
    m_textFonts.Clear();
    if (m_gdiplusStarted) Gdiplus::GdiplusShutdown(g_gdiplusToken);
    m_gdiplusStarted = false;
    // 12-13: lists go with the members; the singleton pointer is cleared by the base.
}

// ---- singleton ---------------------------------------------------------------------------------

DuiSystem* DuiSystem::Instance()
{
    if (!InstancePointer()) new DuiSystem(nullptr, 0, CString(), 0, 0, CString());
    return InstancePointer();
}

BOOL DuiSystem::HasInstance() { return InstancePointer() != nullptr; }

void DuiSystem::ReleaseInstance()
{
    delete InstancePointer();
    ClearInstancePointer();
}

// ---- program folder ------------------------------------------------------------------------------

CString DuiSystem::GetModuleFolder(HMODULE module) { return ModuleFolder(module); }

CString DuiSystem::GetExePath()
{
    if (!g_exePathOverride.IsEmpty()) return g_exePathOverride;
    // Read once: every file the skin names is looked up here, the folder never changes while the
    // process lives, and reading the image name is a call into the system each time (under Wine a
    // round trip to its server, a fraction of a millisecond). Never destroyed: threads that outlive
    // the statics at exit may still look a file up.
    static const CString* const s_pFolder = new CString(ProgramFolder());
    return *s_pFolder;
}

void DuiSystem::SetExePath(const CString& path) { g_exePathOverride = path; }

CString DuiSystem::GetResourceRoot() { return GetExePath(); }

CString DuiSystem::GetXmlFolder() { return GetExePath() + L"DARuvuRA\\xml\\"; }

int DuiSystem::GetDefaultTemplateId() { return g_defaultTemplateId; }

void DuiSystem::SetDefaultTemplateIdOnce(int templateId)
{
    if (g_defaultTemplateId == 0 && templateId != 0) g_defaultTemplateId = templateId;
}

// ---- language and configuration ------------------------------------------------------------------

CString DuiSystem::GetLanguageName() const
{
    return LanguageNameForId(m_langId != 0 ? m_langId : GetSystemDefaultLangID());
}

CString DuiSystem::GetConfigValue(const CString& name) const
{
    auto it = m_cfg.find(std::wstring(name.GetString(), name.GetLength()));
    return it == m_cfg.end() ? CString() : CString(it->second.c_str(), static_cast<int>(it->second.size()));
}

void DuiSystem::SetConfigValue(const CString& name, const CString& value)
{
    m_cfg[std::wstring(name.GetString(), name.GetLength())] = std::wstring(value.GetString(), value.GetLength());
}

void DuiSystem::Reinitialise()
{
    if (!m_gdiplusStarted) m_gdiplusStarted = StartGdiplus();
    LoadResources();
    InitLog();
    StartTaskThread(THREAD_PRIORITY_NORMAL);
}

// ---- framework log ---------------------------------------------------------------------------------

void DuiSystem::InitLog()
{
    CString file = GetConfigValue(L"logfile");
    if (file.IsEmpty()) return;
    CString level = GetConfigValue(L"loglevel");
    // Read as a decimal number; text that is not one gives 0 (everything is written).
    int threshold = static_cast<int>(std::wcstol(level, nullptr, 10));
    m_log.Open(GetExePath() + file, threshold);
    m_log.Write(DUILOG_DEBUG, kStartBanner);
}

void DuiSystem::WriteLog(int level, const wchar_t* format, ...)
{
    DuiSystem* self = InstancePointer();
    if (!self) return;
    va_list args;
    va_start(args, format);
    self->m_log.WriteV(level, format, args);
    va_end(args);
}
