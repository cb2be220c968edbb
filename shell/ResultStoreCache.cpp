/*
 * Keeps one parsed copy of a file under a critical section, keyed by its path and a stamp of
 * existence, last write time and size. Get compares a fresh stamp with the kept one and runs the
 * caller's parse only on a mismatch, after Forget, or for another path.
 */
#include "shell/ResultStoreCache.h"

bool CResultStoreCache::Stamp::operator==(const Stamp& other) const
{
    return bExists == other.bExists && ftWrite.dwLowDateTime == other.ftWrite.dwLowDateTime &&
           ftWrite.dwHighDateTime == other.ftWrite.dwHighDateTime && nSize == other.nSize;
}

CResultStoreCache::Stamp CResultStoreCache::StampOf(const CString& strPath)
{
    Stamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (::GetFileAttributesExW(strPath.GetString(), GetFileExInfoStandard, &data))
    {
        stamp.bExists = true;
        stamp.ftWrite = data.ftLastWriteTime;
        // The two 32-bit halves are joined: high 1 and low 0 give 4294967296 bytes.
        stamp.nSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return stamp;
}

bool CResultStoreCache::Get(const CString& strPath, const Parse& parse, Content& content)
{
    // The stamp is taken before the parse: a write that lands during the parse leaves a newer
    // stamp on the file, so the next call parses again.
    Stamp stamp = StampOf(strPath);
    CriticalSectionLock lock(m_lock);
    if (!(m_bKept && m_strPath == strPath && m_stamp == stamp))
    {
        // Cleared before the parse, so a failed parse leaves nothing kept and the next call parses
        // again.
        m_bKept = false;
        ++m_nParses;
        Content parsed;
        if (!parse(strPath, parsed))
            return false;
        m_content = parsed;
        m_strPath = strPath;
        m_stamp = stamp;
        m_bKept = true;
    }
    content = m_content;
    return true;
}

void CResultStoreCache::Forget()
{
    CriticalSectionLock lock(m_lock);
    m_bKept = false;
}

unsigned CResultStoreCache::ParseCount()
{
    CriticalSectionLock lock(m_lock);
    return m_nParses;
}

CResultStoreCache& CResultStoreCache::Process()
{
    static CResultStoreCache s_cache;
    return s_cache;
}
