#include "Preset/files/PresetTextOArchive.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_oarchive.ipp>
#include <boost/archive/impl/text_oarchive_impl.ipp>

#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <system_error>

namespace boost::archive
{
template class detail::archive_serializer_map<Korvane::JuceKorvaneLib::PresetTextOArchive>;
template class basic_text_oarchive<Korvane::JuceKorvaneLib::PresetTextOArchive>;
template class text_oarchive_impl<Korvane::JuceKorvaneLib::PresetTextOArchive>;
} // namespace boost::archive

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The stored form's 8 significant digits, or 9 for a float that 8 digits do not give back (such
/// as 0.110185266, whose 8 digits 0.11018527 read as the next float up): a state or a preset
/// restores every value bit for bit, and every float that 8 digits give back is written as before.
int FloatDigits(float t)
{
    constexpr int kStoredDigits = std::numeric_limits<float>::digits10 + 2;
    if (!std::isfinite(t))
        return kStoredDigits;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, t, std::chars_format::general, kStoredDigits);
    float back = 0.0f;
    const auto read = std::from_chars(text, written.ptr, back, std::chars_format::general);
    const bool exact = written.ec == std::errc() && read.ec == std::errc() && back == t;
    return exact ? kStoredDigits : std::numeric_limits<float>::max_digits10;
}
} // namespace

PresetTextOArchive::PresetTextOArchive(std::ostream& os)
    : Base(os, boost::archive::no_header)
{
    // The header as the archive library version 10 writes it.
    Base::save(std::string(boost::archive::BOOST_ARCHIVE_SIGNATURE()));
    Base::save(kPresetArchiveLibraryVersion);
}

void PresetTextOArchive::save(const float& t)
{
    this->newtoken();
    if (os.fail())
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::output_stream_error));
    os.unsetf(std::ios::floatfield);
    os << std::setprecision(FloatDigits(t)) << t;
}

void PresetTextOArchive::save(const double& t)
{
    this->newtoken();
    if (os.fail())
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::output_stream_error));
    os.unsetf(std::ios::floatfield);
    os << std::setprecision(std::numeric_limits<double>::digits10 + 2) << t;
}

} // namespace Korvane::JuceKorvaneLib
