/*
 * Opens a zip archive held in a memory buffer through the zip reader's 64-bit API by giving it I/O
 * callbacks that read from a MemoryStream, and reads single items whole. Open or OpenCopy must
 * succeed before HasItem or ReadItem do anything. Both of those go through Locate, which positions
 * the reader on an item and remembers its name, so a look-up followed by a read of the same name
 * searches once. The stream is owned beside the reader handle, and Close releases the handle
 * before the stream. Writes through the callbacks only set the error flag.
 */
#include "framework/SkinArchive.h"

#include <cstring>
#include <new>

#include "unzip.h"

// The zip reader has no memory I/O of its own: these callbacks present the memory copy to it as a
// read-only file.
struct SkinArchive::MemoryStream
{
    std::unique_ptr<BYTE[]> data;
    ZPOS64_T size = 0;
    ZPOS64_T pos = 0;
    bool error = false;
};

namespace {

using Stream = SkinArchive::MemoryStream;

voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int mode)
{
    // Only read-only opens succeed; any write or create mode gives null, which the reader takes as
    // a failed open. The name is ignored: every open is of this one buffer, rewound to its start.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto* s = static_cast<Stream*>(opaque);
    s->pos = 0;
    s->error = false;
    return s;
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* s = static_cast<Stream*>(stream);
    // Reads are clamped to what is left: with size 100 and pos 90, a request for 32 copies 10 and
    // moves pos to 100; the next read returns 0, which the reader sees as end of file.
    ZPOS64_T left = s->pos < s->size ? s->size - s->pos : 0;
    uLong n = left < size ? static_cast<uLong>(left) : size;
    if (n) std::memcpy(buf, s->data.get() + s->pos, n);
    s->pos += n;
    return n;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf stream, const void*, uLong)
{
    static_cast<Stream*>(stream)->error = true;
    return 0;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->pos; }

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<Stream*>(stream);
    ZPOS64_T base = 0;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->size; break;
    default: return -1;
    }
    // Offsets are unsigned here; a backwards seek from the end arrives as a wrapped value.
    ZPOS64_T target = base + offset;
    // Adding the wrapped value subtracts through unsigned overflow: size 100, SEEK_END with an
    // offset of -22 gives 78. A target past the end fails without moving pos.
    if (target > s->size) return -1;
    s->pos = target;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }

int ZCALLBACK MemError(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->error ? 1 : 0; }

CStringA ToCodePage(const CString& name, UINT codePage)
{
    // Measures first, then converts into a buffer of exactly that length, with no terminating zero
    // counted since the length is given; an unconvertible name gives an empty string, which Locate
    // treats as not found.
    int n = WideCharToMultiByte(codePage, 0, name, name.GetLength(), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return CStringA();
    CStringA out;
    char* buf = out.GetBuffer(n);
    WideCharToMultiByte(codePage, 0, name, name.GetLength(), buf, n, nullptr, nullptr);
    out.ReleaseBuffer(n);
    return out;
}

// Passed as the reader's case-sensitivity argument for every name search.
constexpr int kIgnoreCase = 2;

}  // namespace

SkinArchive::SkinArchive() = default;

SkinArchive::~SkinArchive() { Close(); }

BOOL SkinArchive::Open(std::unique_ptr<BYTE[]> data, size_t size)
{
    Close();
    if (!data || size == 0) return FALSE;
    auto stream = std::make_unique<MemoryStream>();
    stream->data = std::move(data);
    stream->size = size;

    zlib_filefunc64_def io{};
    io.zopen64_file = MemOpen;
    io.zread_file = MemRead;
    io.zwrite_file = MemWrite;
    io.ztell64_file = MemTell;
    io.zseek64_file = MemSeek;
    io.zclose_file = MemClose;
    io.zerror_file = MemError;
    io.opaque = stream.get();

    // The name only reaches MemOpen, which ignores it. On failure the stream and the buffer it
    // took are freed when this function returns, so nothing is kept.
    unzFile unz = unzOpen2_64("memory", &io);
    if (!unz) return FALSE;
    // Both members are set only after success, so IsOpen stays false after any failure.
    m_unz = unz;
    m_stream = std::move(stream);
    return TRUE;
}

BOOL SkinArchive::OpenCopy(const BYTE* data, size_t size)
{
    Close();
    if (!data || size == 0) return FALSE;
    // The nothrow allocation turns a failure into FALSE instead of an exception.
    std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[size]);
    if (!copy) return FALSE;
    std::memcpy(copy.get(), data, size);
    return Open(std::move(copy), size);
}

void SkinArchive::Close()
{
    // The reader is closed before the stream it reads from is freed; clearing m_located keeps a
    // later Locate from trusting a position in an archive that is gone.
    if (m_unz) unzClose(static_cast<unzFile>(m_unz));
    m_unz = nullptr;
    m_located.Empty();
    m_stream.reset();
}

BOOL SkinArchive::Locate(const CString& name)
{
    if (!m_unz || name.IsEmpty()) return FALSE;
    // A repeat of the last located name skips the search; this comparison is case-sensitive, so
    // the same name in other case searches again.
    if (!m_located.IsEmpty() && m_located.Compare(name) == 0) return TRUE;
    m_located.Empty();
    unzFile unz = static_cast<unzFile>(m_unz);
    CStringA utf8 = ToCodePage(name, CP_UTF8);
    bool found = !utf8.IsEmpty() && unzLocateFile(unz, utf8, kIgnoreCase) == UNZ_OK;
    if (!found)
    {
        CStringA ansi = ToCodePage(name, CP_ACP);
        // The ANSI search runs only when its bytes differ from the UTF-8 ones; a pure ASCII name
        // such as "skin/bg.png" converts identically and is searched once.
        found = !ansi.IsEmpty() && ansi.Compare(utf8) != 0 && unzLocateFile(unz, ansi, kIgnoreCase) == UNZ_OK;
    }
    if (found) m_located = name;
    return found ? TRUE : FALSE;
}

BOOL SkinArchive::HasItem(const CString& name) { return Locate(name); }

SkinArchive::ReadResult SkinArchive::ReadItem(const CString& name, std::unique_ptr<BYTE[]>& data, DWORD& size)
{
    data.reset();
    size = 0;
    // Cleared first, so every non-Ok return leaves an empty buffer and size 0.
    if (!Locate(name)) return ReadResult::NotFound;
    unzFile unz = static_cast<unzFile>(m_unz);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return ReadResult::Failed;
    if (info.uncompressed_size == 0) return ReadResult::Empty;
    // Checked before the cast below, so the declared size always fits a DWORD.
    if (info.uncompressed_size > kMaxItemSize) return ReadResult::TooLarge;
    // Without a password the reader would hand back the encrypted bytes as if they were the item.
    if (info.flag & 1) return ReadResult::Failed;

    DWORD want = static_cast<DWORD>(info.uncompressed_size);
    std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[want]);
    if (!buf) return ReadResult::Failed;
    if (unzOpenCurrentFile(unz) != UNZ_OK) return ReadResult::Failed;

    DWORD got = 0;
    bool readError = false;
    // The reader may return fewer bytes than asked, so reading goes on until want is reached; a 0
    // before that ends the loop with got short of want, a negative value marks an error.
    while (got < want)
    {
        int n = unzReadCurrentFile(unz, buf.get() + got, want - got);
        if (n <= 0)
        {
            readError = n < 0;
            break;
        }
        got += static_cast<DWORD>(n);
    }
    // Closing checks the CRC once the whole declared size has been read.
    int closed = unzCloseCurrentFile(unz);
    // The current item is closed even after a failed read, so the reader is never left with an
    // open item.
    if (readError || got != want || closed != UNZ_OK) return ReadResult::Failed;
    data = std::move(buf);
    size = want;
    return ReadResult::Ok;
}
