#pragma once
// Boost serialization output archive in a compact, byte-order independent binary form.

#include "portable_binary_archive.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_binary_oprimitive.hpp>
#include <boost/archive/detail/common_oarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>

#include <ostream>
#include <string>

namespace Korvane
{

/// Refusal of the writer's construction flags.
class portable_binary_oarchive_exception : public boost::archive::archive_exception
{
public:
    enum exception_code
    {
        invalid_flags
    };
    explicit portable_binary_oarchive_exception(exception_code code = invalid_flags);
    const char* what() const noexcept override;

    exception_code m_exception_code;
};

/// Writes objects for boost serialization: integers (and the framework's ids and versions) as
/// a size byte and the magnitude's significant bytes, chars, floats and doubles raw, strings as
/// their length and bytes. The stream starts with boost's signature, the library version and a
/// byte carrying the byte-order flags, unless `boost::archive::no_header` is given (then only the
/// flags byte). Every write the stream does not take completely throws boost's archive exception.
class portable_binary_oarchive
    : public boost::archive::basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type,
                                                     std::ostream::traits_type>,
      public boost::archive::detail::common_oarchive<portable_binary_oarchive>
{
    using primitive_base_t = boost::archive::basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type,
                                                                     std::ostream::traits_type>;
    using archive_base_t = boost::archive::detail::common_oarchive<portable_binary_oarchive>;
    friend archive_base_t;
    friend primitive_base_t;
    friend class boost::archive::detail::interface_oarchive<portable_binary_oarchive>;
    friend class boost::archive::save_access;

public:
    /// Installs the archive on the stream's buffer and writes the header. Throws
    /// portable_binary_oarchive_exception when both byte-order flags are given.
    explicit portable_binary_oarchive(std::ostream& stream, unsigned int flags = 0);

    /// The byte-order flags of this archive.
    unsigned int GetByteOrderFlags() const { return mFlags; }

protected:
    // Values handed over by the serialization framework.
    template <class T>
    void save(const T& value)
    {
        using Integer = typename PortableBinaryDetail::IntegerOf<T>::type;
        const Integer integer = static_cast<Integer>(value);
        if constexpr (std::is_signed<Integer>::value)
        {
            if (integer < 0)
            {
                SaveInteger(true, static_cast<uint64_t>(0) - static_cast<uint64_t>(static_cast<int64_t>(integer)));
                return;
            }
        }
        SaveInteger(false, static_cast<uint64_t>(integer));
    }
    void save(const char& value) { primitive_base_t::save(value); }
    void save(const signed char& value) { primitive_base_t::save(value); }
    void save(const unsigned char& value) { primitive_base_t::save(value); }
    void save(const float& value) { primitive_base_t::save(value); }
    void save(const double& value) { primitive_base_t::save(value); }
    void save(const std::string& value) { primitive_base_t::save(value); }

    template <class T>
    void save_override(T& value)
    {
        archive_base_t::save_override(value);
    }
    void save_override(const boost::archive::class_name_type& name)
    {
        const std::string text(name);
        save(text);
    }
    // Binary archives carry no optional class id.
    void save_override(const boost::archive::class_id_optional_type&) {}

private:
    /// The size byte (n, or -n for a negative value) and the n significant bytes of `magnitude`.
    void SaveInteger(bool negative, uint64_t magnitude);
    void WriteHeader(unsigned int flags);

    unsigned int mFlags;
};

} // namespace Korvane

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Korvane::portable_binary_oarchive)
