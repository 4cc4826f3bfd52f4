#pragma once
// Boost serialization input archive for what portable_binary_oarchive writes.

#include "portable_binary_archive.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_binary_iprimitive.hpp>
#include <boost/archive/detail/common_iarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>

#include <istream>
#include <string>

namespace Korvane
{

/// An encoded integer whose size byte says more bytes than the target type has.
class portable_binary_iarchive_exception : public boost::archive::archive_exception
{
public:
    enum exception_code
    {
        incompatible_integer_size
    };
    explicit portable_binary_iarchive_exception(exception_code code = incompatible_integer_size);
    const char* what() const noexcept override;

    exception_code m_exception_code;
};

/// Reads objects written by portable_binary_oarchive, in the byte order the writer declared in
/// its flags byte. The header must carry boost's signature and a library version no newer than
/// this build's; an older version (such as 10 of the stored records) is read with that
/// version's rules. A stream that ends early throws boost's archive exception
/// (input_stream_error), a string is never allocated beyond what the stream delivers.
class portable_binary_iarchive
    : public boost::archive::basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type,
                                                     std::istream::traits_type>,
      public boost::archive::detail::common_iarchive<portable_binary_iarchive>
{
    using primitive_base_t = boost::archive::basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type,
                                                                     std::istream::traits_type>;
    using archive_base_t = boost::archive::detail::common_iarchive<portable_binary_iarchive>;
    friend archive_base_t;
    friend primitive_base_t;
    friend class boost::archive::detail::interface_iarchive<portable_binary_iarchive>;
    friend class boost::archive::load_access;

public:
    /// Installs the archive on the stream's buffer and reads the header (with
    /// `boost::archive::no_header`: only the flags byte).
    explicit portable_binary_iarchive(std::istream& stream, unsigned int flags = 0);

    /// The byte-order flags read from the stream.
    unsigned int GetByteOrderFlags() const { return mFlags; }

protected:
    template <class T>
    void load(T& value)
    {
        using Integer = typename PortableBinaryDetail::IntegerOf<T>::type;
        bool negative = false;
        const uint64_t magnitude = LoadInteger(sizeof(Integer), negative);
        Integer& target = value;
        if constexpr (std::is_same<Integer, bool>::value)
            target = static_cast<Integer>(magnitude != 0);
        else
            target = static_cast<Integer>(negative ? static_cast<uint64_t>(0) - magnitude : magnitude);
    }
    void load(char& value) { primitive_base_t::load(value); }
    void load(signed char& value) { primitive_base_t::load(value); }
    void load(unsigned char& value) { primitive_base_t::load(value); }
    void load(float& value) { primitive_base_t::load(value); }
    void load(double& value) { primitive_base_t::load(value); }
    void load(std::string& value);

    template <class T>
    void load_override(T& value)
    {
        archive_base_t::load_override(value);
    }
    void load_override(boost::archive::class_name_type& name);
    void load_override(boost::archive::class_id_optional_type&) {}

private:
    /// Reads a size byte and that many magnitude bytes; throws when they exceed `width`.
    uint64_t LoadInteger(std::size_t width, bool& negative);
    void ReadHeader(unsigned int flags);

    unsigned int mFlags = 0;
};

} // namespace Korvane

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Korvane::portable_binary_iarchive)
