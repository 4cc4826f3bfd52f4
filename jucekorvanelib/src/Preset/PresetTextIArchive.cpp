#include "Preset/PresetTextIArchive.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/text_iarchive_impl.ipp>

namespace boost::archive
{
template class detail::archive_serializer_map<Korvane::JuceKorvaneLib::PresetTextIArchive>;
template class basic_text_iarchive<Korvane::JuceKorvaneLib::PresetTextIArchive>;
template class text_iarchive_impl<Korvane::JuceKorvaneLib::PresetTextIArchive>;
} // namespace boost::archive

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr std::size_t kUnseekableInputLimit = 64u * 1024u * 1024u;

std::size_t RemainingSize(std::istream& is)
{
    const std::istream::pos_type start = is.tellg();
    if (start == std::istream::pos_type(-1))
        return kUnseekableInputLimit;
    is.seekg(0, std::ios::end);
    const std::istream::pos_type end = is.tellg();
    is.seekg(start);
    if (end == std::istream::pos_type(-1) || end < start)
    {
        is.clear();
        is.seekg(start);
        return kUnseekableInputLimit;
    }
    return static_cast<std::size_t>(end - start);
}

[[noreturn]] void ThrowInputError()
{
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
}
} // namespace

PresetTextIArchive::PresetTextIArchive(std::istream& is, std::size_t inputSize)
    : Base(is, boost::archive::no_header)
    , mInputSize(inputSize != 0 ? inputSize : RemainingSize(is))
{
    init();
}

void PresetTextIArchive::CheckCount(std::size_t count) const
{
    if (count > mInputSize)
        ThrowInputError();
}

void PresetTextIArchive::load(std::string& s)
{
    std::size_t size = 0;
    Base::load(size);
    CheckCount(size);
    is.get(); // the blank between length and text
    std::string text(size, '\0');
    if (size > 0)
    {
        is.read(text.data(), static_cast<std::streamsize>(size));
        if (static_cast<std::size_t>(is.gcount()) != size)
            ThrowInputError();
    }
    s.swap(text);
}

void PresetTextIArchive::load(boost::serialization::collection_size_type& t)
{
    std::size_t count = 0;
    Base::load(count);
    CheckCount(count);
    t = boost::serialization::collection_size_type(count);
}
} // namespace Korvane::JuceKorvaneLib
