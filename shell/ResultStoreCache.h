#pragma once
// What "Config.xml" held the last time it was parsed, kept for the process: every page shows the
// support number and the home page the last check-up, so a start-up would otherwise parse the same
// small file once per page. The file is parsed again when its size or last write time differs from
// the parse kept (anyone may edit it while the program runs), and after the program's own write.
#include <windows.h>

#include <functional>

#include "platform/CriticalSection.h"
#include "platform/String.h"

class CResultStoreCache
{
public:
    // The store's content as far as a parse could read it: the record's six values in file order up
    // to the first that could not be read, and the support number's own text.
    struct Content
    {
        INT32 values[6] = {};
        int nValues = 0;
        bool bHasQQ = false;
        CString strQQ;
    };
    // Fills the content from the file; false when no parse could be made at all (nothing is kept).
    using Parse = std::function<bool(const CString& strPath, Content& content)>;

    // The content of the file at strPath: kept, or parsed now through parse when the file changed.
    // False when the parse could not be made.
    bool Get(const CString& strPath, const Parse& parse, Content& content);
    // The next Get parses again, whatever the file's stamp.
    void Forget();
    // How many parses this cache has run: a page that shows the store must not cost one each.
    unsigned ParseCount();

    // The one cache of the program's store.
    static CResultStoreCache& Process();

private:
    struct Stamp
    {
        bool bExists = false;
        FILETIME ftWrite = {};
        ULONGLONG nSize = 0;
        bool operator==(const Stamp& other) const;
    };
    static Stamp StampOf(const CString& strPath);

    CriticalSection m_lock;
    bool m_bKept = false;
    CString m_strPath;
    Stamp m_stamp;
    Content m_content;
    unsigned m_nParses = 0;
};
