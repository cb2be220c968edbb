/*
 * Hashes a file's bytes with SHA-256 through CNG. Two small wrappers close the provider and the
 * hash object on every return path. OfFile reads in 256 KiB chunks up to limit, stops early at end
 * of file and reports how many bytes it hashed.
 */
#include "standins/REVizi/Sha256.h"

#include <bcrypt.h>

#include <vector>

namespace {

class AlgorithmHandle
{
public:
    AlgorithmHandle()
    {
        // When the open fails the handle stays null. HashHandle then skips BCryptCreateHash, and
        // OfFile returns false.
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&m_alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) m_alg = nullptr;
    }
    ~AlgorithmHandle()
    {
        if (m_alg) BCryptCloseAlgorithmProvider(m_alg, 0);
    }
    AlgorithmHandle(const AlgorithmHandle&) = delete;
    AlgorithmHandle& operator=(const AlgorithmHandle&) = delete;
    BCRYPT_ALG_HANDLE Get() const { return m_alg; }

private:
    BCRYPT_ALG_HANDLE m_alg = nullptr;
};

class HashHandle
{
public:
    explicit HashHandle(BCRYPT_ALG_HANDLE alg)
    {
        if (!alg || !BCRYPT_SUCCESS(BCryptCreateHash(alg, &m_hash, nullptr, 0, nullptr, 0, 0))) m_hash = nullptr;
    }
    ~HashHandle()
    {
        if (m_hash) BCryptDestroyHash(m_hash);
    }
    HashHandle(const HashHandle&) = delete;
    HashHandle& operator=(const HashHandle&) = delete;
    BCRYPT_HASH_HANDLE Get() const { return m_hash; }

private:
    BCRYPT_HASH_HANDLE m_hash = nullptr;
};

}  // namespace

bool Sha256::OfFile(HANDLE file, ULONGLONG limit, BYTE* digest, ULONGLONG* bytesRead)
{
    AlgorithmHandle alg;
    // hash is declared after alg, so it is destroyed before the provider is closed.
    HashHandle hash(alg.Get());
    if (!hash.Get()) return false;
    std::vector<BYTE> chunk(256 * 1024);
    ULONGLONG total = 0;
    while (total < limit)
    {
        // Each read asks for at most 256 KiB, so the cast to DWORD is lossless.
        ULONGLONG want = limit - total < chunk.size() ? limit - total : chunk.size();
        DWORD got = 0;
        if (!ReadFile(file, chunk.data(), DWORD(want), &got, nullptr)) return false;
        // A successful read of 0 bytes means end of file. A file shorter than limit therefore
        // still succeeds, with bytesRead below limit.
        if (got == 0) break;
        if (!BCRYPT_SUCCESS(BCryptHashData(hash.Get(), chunk.data(), got, 0))) return false;
        total += got;
    }
    *bytesRead = total;
    // digest must have room for kDigestBytes (32) bytes.
    return BCRYPT_SUCCESS(BCryptFinishHash(hash.Get(), digest, kDigestBytes, 0));
}
