#include "portable_binary_iarchive.h"

#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>

#include <algorithm>
#include <cstring>

namespace boost
{
namespace archive
{
template class basic_binary_iprimitive<Korvane::portable_binary_iarchive, std::istream::char_type,
                                       std::istream::traits_type>;
template class detail::archive_serializer_map<Korvane::portable_binary_iarchive>;
} // namespace archive
} // namespace boost

namespace Korvane
{

portable_binary_iarchive_exception::portable_binary_iarchive_exception(exception_code code)
    : boost::archive::archive_exception(boost::archive::archive_exception::other_exception)
    , m_exception_code(code)
{
}

const char* portable_binary_iarchive_exception::what() const noexcept
{
    return "integer cannot be represented";
}

portable_binary_iarchive::portable_binary_iarchive(std::istream& stream, unsigned int flags)
    : primitive_base_t(*stream.rdbuf(), (flags & boost::archive::no_codecvt) != 0)
    , archive_base_t(flags)
{
    ReadHeader(flags);
}

void portable_binary_iarchive::ReadHeader(unsigned int flags)
{
    using boost::archive::archive_exception;
    if ((flags & boost::archive::no_header) == 0)
    {
        // The signature is checked before anything it announces is read.
        const std::string expected = boost::archive::BOOST_ARCHIVE_SIGNATURE();
        bool negative = false;
        uint64_t length = 0;
        try
        {
            length = LoadInteger(sizeof(std::size_t), negative);
        }
        catch (const archive_exception&)
        {
            boost::serialization::throw_exception(archive_exception(archive_exception::invalid_signature));
        }
        std::string signature(expected.size(), '\0');
        if (negative || length != expected.size())
            boost::serialization::throw_exception(archive_exception(archive_exception::invalid_signature));
        load_binary(&signature[0], signature.size());
        if (signature != expected)
            boost::serialization::throw_exception(archive_exception(archive_exception::invalid_signature));

        boost::serialization::library_version_type version;
        load(version);
        if (boost::archive::BOOST_ARCHIVE_VERSION() < version)
            boost::serialization::throw_exception(archive_exception(archive_exception::unsupported_version));
        set_library_version(version);
    }
    unsigned char flagsByte = 0;
    load(flagsByte);
    mFlags = static_cast<unsigned int>(flagsByte) << 8;
}

uint64_t portable_binary_iarchive::LoadInteger(std::size_t width, bool& negative)
{
    signed char size = 0;
    load(size);
    negative = size < 0;
    if (size == 0)
        return 0;
    const std::size_t count = negative ? static_cast<std::size_t>(-static_cast<int>(size)) : static_cast<std::size_t>(size);
    if (count > width || count > 8)
        boost::serialization::throw_exception(portable_binary_iarchive_exception());
    unsigned char bytes[8];
    load_binary(bytes, count);
    if ((mFlags & endian_big) != 0)
        std::reverse(bytes, bytes + count);
    uint64_t magnitude = 0;
    for (std::size_t i = count; i-- > 0;)
        magnitude = (magnitude << 8) | bytes[i];
    return magnitude;
}

void portable_binary_iarchive::load(std::string& value)
{
    bool negative = false;
    uint64_t length = LoadInteger(sizeof(std::size_t), negative);
    if (negative)
        boost::serialization::throw_exception(portable_binary_iarchive_exception());
    // Grown as the bytes arrive, so a damaged length fails at the stream's end instead of
    // allocating what it announces.
    value.clear();
    char chunk[4096];
    while (length > 0)
    {
        const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(length, sizeof chunk));
        load_binary(chunk, count);
        value.append(chunk, count);
        length -= count;
    }
}

void portable_binary_iarchive::load_override(boost::archive::class_name_type& name)
{
    std::string text;
    load(text);
    if (text.size() > BOOST_SERIALIZATION_MAX_KEY_SIZE - 1)
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::invalid_class_name));
    std::memcpy(name.t, text.data(), text.size());
    name.t[text.size()] = '\0';
}

} // namespace Korvane
