#pragma once
// What the portable binary archives share: the byte-order flags and the integer type behind each
// value the serialization framework hands them.

#include <boost/archive/basic_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Korvane
{

/// Construction flags of the portable binary archives, beside boost's own (1 = no header).
enum portable_binary_archive_flags : unsigned int
{
    endian_big = 0x4000,    ///< magnitude bytes of integers most significant first
    endian_little = 0x8000, ///< magnitude bytes of integers least significant first (also the default)
};

namespace PortableBinaryDetail
{
/// The integer type whose width and signedness an encoded value has.
template <class T, class Enable = void>
struct IntegerOf
{
};
template <class T>
struct IntegerOf<T, std::enable_if_t<std::is_integral<T>::value>>
{
    using type = T;
};
template <class T>
struct IntegerOf<T, std::enable_if_t<std::is_enum<T>::value>>
{
    using type = std::underlying_type_t<T>;
};
template <>
struct IntegerOf<boost::archive::version_type>
{
    using type = uint32_t;
};
template <>
struct IntegerOf<boost::archive::object_id_type>
{
    using type = uint32_t;
};
template <>
struct IntegerOf<boost::archive::object_reference_type>
{
    using type = uint32_t;
};
template <>
struct IntegerOf<boost::archive::class_id_type>
{
    using type = int16_t;
};
template <>
struct IntegerOf<boost::archive::class_id_reference_type>
{
    using type = int16_t;
};
template <>
struct IntegerOf<boost::archive::tracking_type>
{
    using type = bool;
};
template <>
struct IntegerOf<boost::serialization::library_version_type>
{
    using type = uint16_t;
};
template <>
struct IntegerOf<boost::serialization::collection_size_type>
{
    using type = std::size_t;
};
template <>
struct IntegerOf<boost::serialization::item_version_type>
{
    using type = unsigned int;
};
} // namespace PortableBinaryDetail

} // namespace Korvane
