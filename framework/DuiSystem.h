#pragma once
// The framework's process-wide object: resource index and skin tables, skin archive, program
// folder, language, configuration values and the framework log. Everything else of the framework
// reaches shared state through it.
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pugixml.hpp"

#include "framework/DecodedImageCache.h"
#include "framework/DuiFactory.h"
#include "framework/DuiFontInfo.h"
#include "framework/DuiSystemUiServices.h"
#include "framework/DuiSystemWindows.h"
#include "framework/FrameworkLog.h"
#include "framework/MemFileInfo.h"
#include "framework/ScaledLookCache.h"
#include "framework/SkinArchive.h"
#include "framework/FontCollectionWarmUp.h"
#include "framework/SkinImagePrefetch.h"
#include "framework/TextFontCache.h"
#include "framework/Singleton.h"
#include "platform/IconHandle.h"
#include "platform/String.h"

namespace Gdiplus {
class Image;
}
class CBitmap;  // owning bitmap holder of the platform layer

class DuiSystem : public Singleton<DuiSystem>, public DuiFactory, public DuiSystemWindows, public DuiSystemUiServices
{
public:
    // The start-up passes (module, 0, "res:138", 11160, 102, ""); Instance() creates a default one.
    DuiSystem(HINSTANCE hInst, LANGID langId, const CString& resourceFile, int appId,
              int defaultTemplateId, const CString& style);
    virtual ~DuiSystem();

    // ---- singleton -----------------------------------------------------------------------------
    static DuiSystem* Instance();
    static BOOL HasInstance();
    static void ReleaseInstance();

    // ---- program folder (process-wide, usable without an instance) -----------------------------
    // The override when set, else the program folder (ProgramFolder: the drive and directory of the
    // process's image name); always ends in "\" unless the override itself does not.
    static CString GetExePath();
    static void SetExePath(const CString& path);
    static CString GetResourceRoot();
    static CString GetXmlFolder();  // GetExePath() + "DARuvuRA\xml\"
    // Folder of a module, ending in "\"; the module name is read without a length limit.
    static CString GetModuleFolder(HMODULE module);

    // Dialog resource every window is created from when none is given; keeps its first non-zero
    // value.
    static int GetDefaultTemplateId();
    static void SetDefaultTemplateIdOnce(int templateId);

    // ---- language and configuration ------------------------------------------------------------
    LANGID GetLanguageId() const { return m_langId; }
    void SetLanguageId(LANGID langId) { m_langId = langId; }
    CString GetLanguageName() const;  // "zh-cn", "zh-tw" or "en-us"
    CString GetConfigValue(const CString& name) const;
    void SetConfigValue(const CString& name, const CString& value);
    HINSTANCE GetInstance() const { return m_hInst; }
    int GetAppId() const { return m_appId; }
    CString GetStyle() const { return m_style; }
    CString GetResourceFile() const { return m_resourceFile; }

    // Starts GDI+ again, reloads the resources and reopens the log.
    void Reinitialise();

    // ---- resource index and tables ---------------------------------------------------------------
    BOOL LoadResources();
    BOOL LoadResourceXml(const CString& fileName, const CString& style);

    CString GetXmlFile(const CString& name) const;
    CString ResolveSkin(const CString& imageValue) const;
    CString LookupString(const CString& name);
    // Replaces "[name]" references by string-table values, in place. A value that keeps producing
    // references is cut off after kMaxStringSubstitutions substitutions or kMaxExpandedLength
    // characters, the rest left as written.
    void ExpandStringRefs(CString& text);
    BOOL LookupFont(const CString& name, DuiFontInfo& info) const;
    CString ChooseDefaultFont(const CString& face) const;
    BOOL MatchOsList(const CString& osList) const;

    static constexpr int kMaxStringSubstitutions = 256;
    static constexpr int kMaxExpandedLength = 65536;

    // ---- skin archive and memory files -----------------------------------------------------------
    BOOL HasSkinArchive() const { return m_archive.IsOpen(); }
    // The bytes stay owned by the memory-file table; null (size 0) when not read.
    const BYTE* ReadArchiveItem(const CString& name, DWORD& size);
    BOOL GetMemFile(const CString& name, MemFileInfo& info) const;
    void AddMemFile(const CString& name, std::unique_ptr<BYTE[]> data, DWORD size);
    void ClearMemFiles();

    // ---- loading skin files ----------------------------------------------------------------------
    BOOL LoadXmlFile(pugi::xml_document& doc, const CString& name);
    // Images, bitmaps, icons and raw files share one search order: resource root + name, the name
    // as a path, then (with a skin archive) the item of that name or "DARuvuRA\skins\" + name.
    BOOL LoadImageFile(const CString& fileName, BOOL imageUseEcm, Gdiplus::Image*& image);
    // The decoded image the cache keeps for the file, shared instead of copied: for controls that only
    // draw it on the window thread (see DecodedImageCache::Share).
    BOOL LoadSharedImage(const CString& fileName, BOOL imageUseEcm, std::shared_ptr<Gdiplus::Image>& image);
    BOOL LoadBitmapFile(const CString& fileName, CBitmap& bitmap, SIZE& size);
    // The same picture for a window's background: the skin's own comes composed from the thread
    // that decoded it ahead (see SkinImagePrefetch.h), any other as the decoded picture alone.
    BOOL LoadBackgroundPicture(const CString& fileName, BackgroundPicture& background);
    // The caller owns the icon.
    BOOL LoadIconFile(const CString& fileName, HICON& icon);
    // The skin's window icon ("IDB_TRAY_ICON": a file, or an icon resource of the program by number),
    // loaded once for its value and kept until the framework ends: every framework window shows it
    // and none destroys it. Null when the skin names none or it cannot be loaded (tried again then).
    HICON GetWindowIcon();
    // A new buffer owned by the caller; returns its size, 0 on failure (buffer then empty).
    DWORD LoadFileData(const CString& fileName, std::unique_ptr<BYTE[]>& data);
    // Starts decoding, on a thread of its own, the pictures on disk that the named dialog files and
    // the files they include name, in the order they name them (see SkinImagePrefetch.h).
    void PrefetchDialogImages(const std::vector<CString>& dialogNames);
    // Waits up to dwMs for the prefetch to finish; TRUE when it has (or none runs).
    BOOL WaitImagePrefetch(DWORD dwMs) const;
    // Waits up to dwMs for the skin's background alone to be decoded ahead; TRUE when it has been.
    BOOL WaitBackgroundPrefetch(DWORD dwMs) const;
    // Hands over, once, the premultiplied copy of a shared image that the prefetch made with its
    // decode (tab pictures: see PremultipliedBitmap.h); waits, bounded, while the prefetch is still
    // at those pictures. FALSE when there is none for this image.
    BOOL TakePremultipliedPicture(const Gdiplus::Image* pImage, CBitmap& bitmap);
    size_t GetCachedImageCount() { return m_images.Size(); }
    // Skin looks stretched to the places controls draw them, kept between paints and dialogs (see
    // ScaledLookCache.h). Window thread only.
    ScaledLookCache& GetScaledLooks() { return m_looks; }
    // The controls' text fonts and measured text sizes, kept between dialogs (see TextFontCache.h).
    // Window thread only.
    TextFontCache& GetTextFonts() { return m_textFonts; }
    // Starts building GDI+'s font list on a thread of its own (see FontCollectionWarmUp.h); every
    // dialog waits for it before it builds its controls, the first place that asks for a font.
    void WarmUpFonts();
    void WaitFontWarmUp();

    // ---- framework log ---------------------------------------------------------------------------
    void InitLog();
    // Safe with no instance and before InitLog: the line is then dropped.
    static void WriteLog(int level, const wchar_t* format, ...);
    CString GetLogPath() const { return m_log.GetPath(); }
    int GetLogLevel() const { return m_log.GetThreshold(); }
    BOOL IsLogOn() const { return m_log.IsOn(); }
    CriticalSection* GetLogLock() { return m_log.GetLock(); }
    FrameworkLog& Log() { return m_log; }

private:
    using StringTable = std::unordered_map<std::wstring, std::wstring>;
    struct MemFile
    {
        std::unique_ptr<BYTE[]> data;
        DWORD size = 0;
    };
    enum class Found
    {
        Nothing,
        Disk,
        Archive
    };

    void ClearTables();
    BOOL OpenArchiveFile(const CString& path);
    BOOL OpenArchiveResource(UINT resourceId);
    // style is the current style of this load: a "defaultStyle" entry changes it for the rest of
    // the file, its includes and the files that included it.
    BOOL LoadResourceXmlImpl(const CString& fileName, CString& style, bool isInclude);
    BOOL ParseResourceDocument(pugi::xml_document& doc, const CString& fileName, bool isInclude,
                               std::wstring& loadKey);
    void ApplyResourceEntries(const pugi::xml_node& root, CString& style);
    void ApplyFontEntry(const pugi::xml_node& res);
    BOOL LoadArchiveXml(pugi::xml_document& doc, const CString& itemName);
    Found FindSkinFile(const CString& fileName, CString& diskPath, CString& itemName);
    // The cache key of a skin picture and its decoder; false when no file or item has the name. The
    // key is empty for a file that cannot be examined, which is then decoded uncached.
    bool FindImageSource(const CString& fileName, BOOL imageUseEcm, std::wstring& key,
                         std::function<Gdiplus::Image*()>& decode);
    void CollectDialogPictures(const CString& name, int nDepth, std::vector<std::wstring>& paths,
                               std::vector<std::wstring>& premultiplied, std::vector<std::wstring>& seen);

    static BOOL ParseXmlFile(pugi::xml_document& doc, const CString& path);
    static BOOL ParseXmlBytes(pugi::xml_document& doc, const BYTE* bytes, DWORD size);

    // Members in start order; the teardown runs in the order of ~DuiSystem, not in reverse.
    CString m_resourceFile;
    SkinArchive m_archive;
    DecodedImageCache m_images;
    SkinImagePrefetch m_prefetch{m_images};  // stopped before the cache is cleared
    ScaledLookCache m_looks;
    TextFontCache m_textFonts;                                                     // let go of before GDI+ shuts down
    std::unordered_map<std::wstring, std::unique_ptr<CIconHandle>> m_windowIcons;  // by the skin's value
    FontCollectionWarmUp m_fontWarmUp;                                             // ended before GDI+ shuts down
    StringTable m_cfg;
    StringTable m_styleTable;
    StringTable m_xml;
    StringTable m_img;
    StringTable m_str;
    std::unordered_map<std::wstring, DuiFontInfo> m_fonts;
    std::unordered_map<std::wstring, MemFile> m_memFiles;  // keyed by the lower-cased "/" name
    HINSTANCE m_hInst = nullptr;
    int m_appId = 0;
    LANGID m_langId = 0;
    CString m_style;
    FrameworkLog m_log;
    // Extension points, wired as the facilities land:
    //  - task queue and its thread (start after InitLog, stop in teardown step 9; its join must
    //    dispatch sent messages and must never reach a deleted dialog),
    //  - control factory list (registered last in the constructor, released in teardown step 8),
    //  - dialog list, handler list and notify dialog (deleted in teardown steps 1 and 2),
    //  - text-services library release (teardown step 6).

    // Include files currently being read (full path lower-cased, or "zip:" + item), so that an
    // include that loops back is skipped instead of recursing without end.
    std::vector<std::wstring> m_loading;

    // What the constructor obtained, so that the teardown releases exactly that.
    bool m_gdiplusStarted = false;
    bool m_comInitialised = false;
};
