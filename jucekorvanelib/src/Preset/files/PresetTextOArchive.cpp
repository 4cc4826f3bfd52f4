#include "Preset/files/PresetTextOArchive.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_oarchive.ipp>
#include <boost/archive/impl/text_oarchive_impl.ipp>

#include <iomanip>
#include <limits>

namespace boost::archive
{
template class detail::archive_serializer_map<Korvane::JuceKorvaneLib::PresetTextOArchive>;
template class basic_text_oarchive<Korvane::JuceKorvaneLib::PresetTextOArchive>;
template class text_oarchive_impl<Korvane::JuceKorvaneLib::PresetTextOArchive>;
} // namespace boost::archive

namespace Korvane::JuceKorvaneLib
{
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
    os << std::setprecision(std::numeric_limits<float>::digits10 + 2) << t;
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
