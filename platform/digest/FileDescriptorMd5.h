#pragma once
// The MD5 digest of an open file, through OpenSSL (CommonCrypto's digest on macOS). Header only:
// the update manager and the per-user installer both verify downloads with it.

#include <openssl/evp.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <algorithm>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Korvane::Platform
{

/// An MD5 digest (or another of OpenSSL's, such as SHA-256) fed piece by piece.
class Md5Digest
{
public:
    explicit Md5Digest(const EVP_MD* algorithm = EVP_md5()) : mContext(EVP_MD_CTX_new(), EVP_MD_CTX_free)
    {
        mOk = mContext && EVP_DigestInit_ex(mContext.get(), algorithm, nullptr) == 1;
    }
    void Update(const void* data, std::size_t length)
    {
        mOk = mOk && EVP_DigestUpdate(mContext.get(), data, length) == 1;
    }
    /// Feeds the first `length` bytes of the open file (read with pread: the file position stays);
    /// false when they cannot all be read.
    bool UpdateFromFile(int fd, off_t length)
    {
        constexpr std::size_t kBlock = 256 * 1024;
        std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
        for (off_t offset = 0; offset < length;)
        {
            const std::size_t wanted = static_cast<std::size_t>(std::min<off_t>(length - offset, kBlock));
            const ssize_t got = ::pread(fd, block.get(), wanted, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return mOk = false;
            Update(block.get(), static_cast<std::size_t>(got));
            offset += got;
        }
        return mOk;
    }
    /// The digest as lower-case hexadecimal characters (32 for MD5); empty when something failed. Ends the
    /// digest.
    std::string Hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!mOk || EVP_DigestFinal_ex(mContext.get(), digest, &length) != 1)
            return std::string();
        mOk = false;
        static const char kHex[] = "0123456789abcdef";
        std::string text;
        text.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i)
        {
            text.push_back(kHex[digest[i] >> 4]);
            text.push_back(kHex[digest[i] & 0x0f]);
        }
        return text;
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> mContext;
    bool mOk = false;
};

/// MD5 of the whole open file `fd`, as 32 lower-case hexadecimal characters; empty when the file
/// cannot be read. The file position is left as it was. Any thread; never throws.
inline std::string Md5HexOfDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::string();
    Md5Digest digest;
    if (!digest.UpdateFromFile(fd, info.st_size))
        return std::string();
    return digest.Hex();
}

/// SHA-256 of the bytes, as 64 lower-case hexadecimal characters; empty when OpenSSL fails.
inline std::string Sha256Hex(const void* data, std::size_t size)
{
    Md5Digest digest(EVP_sha256());
    digest.Update(data, size);
    return digest.Hex();
}

/// True when both texts are the same hexadecimal digest, letter case aside; an empty text never
/// matches.
inline bool SameHexDigest(const std::string& a, const std::string& b)
{
    if (a.empty() || a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace Korvane::Platform
