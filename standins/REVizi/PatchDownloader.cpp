/*
 * Fetch resolves the entry's source to a local path, opens it, and accepts only a disk file that
 * is not a directory. Copy then streams it into a new part file, checking for a stop before each
 * chunk, and Fetch reopens the closed copy and runs PackageCheck on it. Each failure or
 * cancellation discards the part file, so the caller's PartFile owns a file only after a full
 * pass.
 */
#include "standins/REVizi/PatchDownloader.h"

#include <vector>

#include "interfaces/LeakRepair.h"
#include "standins/REVizi/PackageCheck.h"
#include "standins/REVizi/PatchSource.h"

namespace {

PatchDownloader::Outcome Failed(int stage, DWORD error)
{
    PatchDownloader::Outcome out;
    out.stage = stage;
    // A failure that carries no error code is reported as ERROR_GEN_FAILURE, so a failed outcome
    // never has error 0; this covers a short WriteFile, which sets no last error.
    out.error = error ? error : ERROR_GEN_FAILURE;
    return out;
}

PatchDownloader::Outcome Cancelled()
{
    PatchDownloader::Outcome out;
    out.cancelled = true;
    return out;
}

}  // namespace

PatchDownloader::Outcome PatchDownloader::Fetch(const PatchEntry& entry, const ProgressFn& progress,
                                                PartFile* package) const
{
    std::wstring path;
    DWORD error = PatchSource::Resolve(entry.source, m_base, &path);
    // Only a source that cannot be read offline gets its own log line here; other resolve errors
    // are just returned.
    if (error == ERROR_NOT_SUPPORTED) m_log.Error(L"source not readable offline: " + entry.source);
    if (error) return Failed(kLeakStageDownload, error);

    CKernelHandle source(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.IsValid())
    {
        error = GetLastError();
        m_log.Error(L"patch " + std::to_wstring(entry.id) + L": cannot open source " + path + L" (error " +
                    std::to_wstring(error) + L")");
        return Failed(kLeakStageDownload, error);
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    // Pipes, character devices and directories are rejected as ERROR_BAD_FILE_TYPE before any byte
    // is copied.
    if (GetFileType(source.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(source.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failed(kLeakStageDownload, ERROR_BAD_FILE_TYPE);

    Outcome copied = Copy(source.Get(), entry, progress, package);
    if (copied.cancelled || copied.stage)
    {
        package->Discard();
        return copied;
    }
    // Verified on the closed file, read back as it now lies on disk.
    CKernelHandle check(CreateFileW(package->Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    error = check.IsValid() ? PackageCheck::Verify(check.Get(), entry) : GetLastError();
    // Closes the read handle before the part file may be discarded below.
    check.Reset();
    if (error)
    {
        package->Discard();
        m_log.Error(L"patch " + std::to_wstring(entry.id) + L": package does not match the list (error " +
                    std::to_wstring(error) + L")");
        return Failed(kLeakStageVerify, error);
    }
    return Outcome();
}

PatchDownloader::Outcome PatchDownloader::Copy(HANDLE source, const PatchEntry& entry, const ProgressFn& progress,
                                               PartFile* package) const
{
    CKernelHandle target;
    DWORD error = package->Create(m_temp, entry.id, &target);
    if (error)
    {
        m_log.Error(L"patch " + std::to_wstring(entry.id) + L": cannot create the download in " + m_temp +
                    L" (error " + std::to_wstring(error) + L")");
        return Failed(kLeakStageDownload, error);
    }
    m_log.Trace(L"patch " + std::to_wstring(entry.id) + L": downloading to " + package->Path());
    // The copy moves in 256 KiB chunks.
    std::vector<BYTE> chunk(256 * 1024);
    ULONGLONG done = 0;
    while (true)
    {
        // The member Cancelled() only polls the cancel event; the `::` reaches the namespace
        // helper that builds the outcome, which the member name would otherwise hide.
        if (Cancelled()) return ::Cancelled();
        DWORD got = 0;
        if (!ReadFile(source, chunk.data(), DWORD(chunk.size()), &got, nullptr))
            return Failed(kLeakStageDownload, GetLastError());
        if (got == 0) break;
        // Never more than the listed size reaches the disk.
        if (done + got > entry.size) return Failed(kLeakStageVerify, ERROR_FILE_TOO_LARGE);
        DWORD written = 0;
        if (!WriteFile(target.Get(), chunk.data(), got, &written, nullptr) || written != got)
            return Failed(kLeakStageDownload, GetLastError());
        done += got;
        // Because done never exceeds entry.size, which is a UINT32, this cast loses nothing.
        if (!progress(UINT32(done))) return ::Cancelled();
    }
    if (done < entry.size) return Failed(kLeakStageVerify, ERROR_HANDLE_EOF);
    // Flushed so that the verify pass in Fetch reads what is on disk.
    if (!FlushFileBuffers(target.Get())) return Failed(kLeakStageDownload, GetLastError());
    return Outcome();
}
