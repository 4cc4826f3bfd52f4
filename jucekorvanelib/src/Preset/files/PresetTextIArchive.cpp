#include "Preset/files/PresetTextIArchive.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>

#include <limits>

namespace boost::archive
{
template class detail::archive_serializer_map<Korvane::JuceKorvaneLib::PresetTextIArchive>;
template class basic_text_iarchive<Korvane::JuceKorvaneLib::PresetTextIArchive>;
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

bool IsClassicBlank(std::istream::int_type c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(std::istream::int_type c) { return c >= '0' && c <= '9'; }

/// Reads a number of plain decimal digits after blanks into `value` as `is >> value` does (the
/// classic locale: no signs, groups or bases here), taking the characters from the stream's
/// buffer without the stream's locale. Answers false, having taken only blanks, when the next
/// character is no digit: the stream then reads what is there (a sign, the end, a fault).
template <class Unsigned>
bool ReadDigits(std::istream& is, Unsigned& value, Unsigned most = std::numeric_limits<Unsigned>::max())
{
    using Traits = std::istream::traits_type;
    std::streambuf* in = is.rdbuf();
    if (!is.good() || in == nullptr)
        return false;
    Traits::int_type c = in->sgetc();
    while (!Traits::eq_int_type(c, Traits::eof()) && IsClassicBlank(c))
        c = in->snextc();
    if (Traits::eq_int_type(c, Traits::eof()) || !IsDigit(c))
        return false;
    // The bound checked without a division per digit (a 64-bit division costs tens of cycles,
    // and a preset holds hundreds of numbers): read * 10 + digit <= most exactly when read is
    // below most / 10, or equal to it and digit at most most % 10.
    const Unsigned tenth = most / 10;
    const Unsigned lastDigit = most % 10;
    Unsigned read = 0;
    do
    {
        const auto digit = static_cast<Unsigned>(c - '0');
        if (read > tenth || (read == tenth && digit > lastDigit))
            ThrowInputError(); // the stream fails on a number beyond its type
        read = static_cast<Unsigned>(read * 10 + digit);
        c = in->snextc();
    } while (!Traits::eq_int_type(c, Traits::eof()) && IsDigit(c));
    if (Traits::eq_int_type(c, Traits::eof()))
        is.setstate(std::ios::eofbit);
    value = read;
    return true;
}
} // namespace

PresetTextIArchive::PresetTextIArchive(std::istream& is, std::size_t inputSize)
    // A text of bytes needs no conversion: the stream keeps its own locale (no second one set and
    // restored per archive).
    : Base(is), TextBase(boost::archive::no_header | boost::archive::no_codecvt),
      mInputSize(inputSize != 0 ? inputSize : RemainingSize(is))
{
    TextBase::init();
}

void PresetTextIArchive::CheckCount(std::size_t count) const
{
    if (count > mInputSize)
        ThrowInputError();
}

void PresetTextIArchive::load(unsigned int& t)
{
    if (!ReadDigits(is, t))
        Base::load(t);
}

void PresetTextIArchive::load(unsigned long& t)
{
    if (!ReadDigits(is, t))
        Base::load(t);
}

void PresetTextIArchive::load(unsigned short& t)
{
    unsigned int read = 0;
    if (ReadDigits(is, read, static_cast<unsigned int>(std::numeric_limits<unsigned short>::max())))
        t = static_cast<unsigned short>(read);
    else
        Base::load(t);
}

void PresetTextIArchive::load(unsigned char& t)
{
    // Read as the stream reads it (an unsigned short, then narrowed), as the record's small
    // numbers are.
    unsigned int read = 0;
    if (ReadDigits(is, read, static_cast<unsigned int>(std::numeric_limits<unsigned short>::max())))
        t = static_cast<unsigned char>(read);
    else
        Base::load(t);
}

void PresetTextIArchive::load(int& t)
{
    unsigned int read = 0;
    if (ReadDigits(is, read, static_cast<unsigned int>(std::numeric_limits<int>::max())))
        t = static_cast<int>(read);
    else
        Base::load(t);
}

void PresetTextIArchive::load(bool& t)
{
    // Written as 0 or 1; the stream fails on any other number.
    unsigned long read = 0;
    if (!ReadDigits(is, read))
        Base::load(t);
    else if (read > 1)
        ThrowInputError();
    else
        t = read == 1;
}

void PresetTextIArchive::load(boost::archive::version_type& t)
{
    unsigned int read = 0;
    load(read);
    t = boost::archive::version_type(read);
}

void PresetTextIArchive::load(boost::serialization::item_version_type& t)
{
    unsigned int read = 0;
    load(read);
    t = boost::serialization::item_version_type(read);
}

void PresetTextIArchive::load(boost::archive::tracking_type& t)
{
    bool read = false;
    load(read);
    t = boost::archive::tracking_type(read);
}

void PresetTextIArchive::load(std::string& s)
{
    using Traits = std::istream::traits_type;
    std::size_t size = 0;
    load(size);
    CheckCount(size);
    // The blank between length and text, then the text, taken from the stream's buffer as get()
    // and read() take them (no sentry per call): what is missing fails the stream, and a text
    // cut short fails the read.
    std::streambuf* in = is.rdbuf();
    if (!is.good() || in == nullptr)
        is.setstate(std::ios::failbit);
    else if (Traits::eq_int_type(in->sbumpc(), Traits::eof()))
        is.setstate(std::ios::eofbit | std::ios::failbit);
    // Read into the member itself (a record being read, whose reading fails as a whole): no
    // second text made, swapped in and freed per text, a preset holding dozens.
    s.assign(size, '\0');
    if (size > 0)
    {
        if (!is.good() || in->sgetn(s.data(), static_cast<std::streamsize>(size)) != static_cast<std::streamsize>(size))
        {
            is.setstate(std::ios::eofbit | std::ios::failbit);
            ThrowInputError();
        }
    }
}

void PresetTextIArchive::load(boost::serialization::collection_size_type& t)
{
    std::size_t count = 0;
    load(count);
    CheckCount(count);
    t = boost::serialization::collection_size_type(count);
}
} // namespace Korvane::JuceKorvaneLib
