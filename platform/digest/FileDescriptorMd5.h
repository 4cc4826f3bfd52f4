#pragma once
// The MD5 digest of an open file, through OpenSSL (CommonCrypto's digest on macOS). Header only:
// the update manager and the per-user installer both verify downloads with it.

#include <openssl/evp.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace Korvane::Platform
{

/// MD5 of everything from the start of the open file `fd` to its end, as 32 lower-case hexadecimal
/// characters; empty when the file cannot be read. Reads with pread in 256 KiB blocks, so the file
/// position is left as it was. Any thread; never throws.
inline std::string Md5HexOfDescriptor(int fd)
{
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return std::string();
    constexpr std::size_t kBlock = 256 * 1024;
    std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
    off_t offset = 0;
    for (;;)
    {
        const ssize_t got = ::pread(fd, block.get(), kBlock, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::string();
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.get(), static_cast<std::size_t>(got)) != 1)
            return std::string();
        offset += got;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::string();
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
