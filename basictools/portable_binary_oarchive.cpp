#include "portable_binary_oarchive.h"

#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_oprimitive.ipp>

#include <algorithm>

namespace boost
{
namespace archive
{
template class basic_binary_oprimitive<Korvane::portable_binary_oarchive, std::ostream::char_type,
                                       std::ostream::traits_type>;
template class detail::archive_serializer_map<Korvane::portable_binary_oarchive>;
} // namespace archive
} // namespace boost

namespace Korvane
{

portable_binary_oarchive_exception::portable_binary_oarchive_exception(exception_code code)
    : boost::archive::archive_exception(boost::archive::archive_exception::other_exception)
    , m_exception_code(code)
{
}

const char* portable_binary_oarchive_exception::what() const noexcept
{
    switch (m_exception_code)
    {
    case invalid_flags:
        return "cannot be both big and little endian";
    }
    return "programmer error";
}

portable_binary_oarchive::portable_binary_oarchive(std::ostream& stream, unsigned int flags)
    : primitive_base_t(*stream.rdbuf(), (flags & boost::archive::no_codecvt) != 0)
    , archive_base_t(flags)
    , mFlags(flags & (endian_big | endian_little))
{
    WriteHeader(flags);
}

void portable_binary_oarchive::WriteHeader(unsigned int flags)
{
    if ((mFlags & endian_big) != 0 && (mFlags & endian_little) != 0)
        boost::serialization::throw_exception(portable_binary_oarchive_exception());
    if ((flags & boost::archive::no_header) == 0)
    {
        save(std::string(boost::archive::BOOST_ARCHIVE_SIGNATURE()));
        save(boost::archive::BOOST_ARCHIVE_VERSION());
    }
    save(static_cast<unsigned char>(mFlags >> 8));
}

void portable_binary_oarchive::SaveInteger(bool negative, uint64_t magnitude)
{
    unsigned char bytes[9];
    if (magnitude == 0)
    {
        bytes[0] = 0;
        save_binary(bytes, 1);
        return;
    }
    int count = 0;
    for (uint64_t rest = magnitude; rest != 0; rest >>= 8)
        bytes[1 + count++] = static_cast<unsigned char>(rest & 0xFF);
    if ((mFlags & endian_big) != 0)
        std::reverse(bytes + 1, bytes + 1 + count);
    bytes[0] = static_cast<unsigned char>(negative ? -count : count);
    save_binary(bytes, 1 + static_cast<std::size_t>(count));
}

} // namespace Korvane
