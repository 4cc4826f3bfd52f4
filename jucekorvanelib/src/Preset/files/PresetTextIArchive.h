#pragma once
// The text input archive of presets and plug-in states (see PresetTextOArchive.h for the form).

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_text_iarchive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/throw_exception.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>

#include <algorithm>
#include <cstddef>
#include <istream>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The primitives of the text archive, read as boost's text archive reads them (each value by
/// the stream, a failed read an input error; the small integer types through a wider one), the
/// stream's flags and precision set back at the end. Boost's own primitive base makes a locale
/// (the stream's with a conversion facet), saves the stream's locale and sets it back for every
/// archive, whether the archive converts or not: with no conversion, as here, that set the same
/// locale again and cost a scan of the library about a sixth of its parsing, file by file.
class PresetTextIPrimitive
{
protected:
    explicit PresetTextIPrimitive(std::istream& stream) : is(stream), mFlags(stream.flags()), mPrecision(stream.precision())
    {
        is >> std::noboolalpha;
    }
    ~PresetTextIPrimitive()
    {
        is.flags(mFlags);
        is.precision(mPrecision);
    }
    PresetTextIPrimitive(const PresetTextIPrimitive&) = delete;
    PresetTextIPrimitive& operator=(const PresetTextIPrimitive&) = delete;

    template<class T>
    void load(T& t)
    {
        if (is >> t)
            return;
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
    }
    void load(char& t)
    {
        short int read = 0;
        load(read);
        t = static_cast<char>(read);
    }
    void load(signed char& t)
    {
        short int read = 0;
        load(read);
        t = static_cast<signed char>(read);
    }
    void load(unsigned char& t)
    {
        unsigned short int read = 0;
        load(read);
        t = static_cast<unsigned char>(read);
    }
    void load(wchar_t& t)
    {
        int read = 0;
        load(read);
        t = static_cast<wchar_t>(read);
    }

    std::istream& is;

private:
    std::ios_base::fmtflags mFlags;
    std::streamsize mPrecision;
};

/// Text input archive of presets: accepts any library version up to the one of this boost,
/// refuses lengths and element counts larger than its input. The form is boost's text archive's
/// (boost's text archive and this one read the same texts alike).
class PresetTextIArchive : public PresetTextIPrimitive,
                           public boost::archive::basic_text_iarchive<PresetTextIArchive>
{
    using Base = PresetTextIPrimitive;
    using TextBase = boost::archive::basic_text_iarchive<PresetTextIArchive>;
    friend class boost::archive::detail::interface_iarchive<PresetTextIArchive>;
    friend class boost::archive::basic_text_iarchive<PresetTextIArchive>;
    friend class boost::archive::load_access;

public:
    /// Reads and checks the header. `inputSize` bounds every length and count (0: the
    /// remaining size of a seekable stream, or 64 MiB for one that is not).
    explicit PresetTextIArchive(std::istream& is, std::size_t inputSize = 0);
    ~PresetTextIArchive() override = default;

    /// The bound that lengths and counts are checked against.
    std::size_t GetInputSize() const { return mInputSize; }
    /// Throws the archive's input error when `count` items cannot fit in the input.
    void CheckCount(std::size_t count) const;
    /// Notes the class version of a preset record read from the archive.
    void NoteRecordVersion(unsigned int version) { mHighestRecordVersion = std::max(mHighestRecordVersion, version); }
    /// The highest class version of the preset records read so far (0 before any).
    unsigned int GetHighestRecordVersion() const { return mHighestRecordVersion; }

protected:
    template<class T>
    void load(T& t)
    {
        Base::load(t);
    }
    void load(std::string& s);
    void load(boost::serialization::collection_size_type& t);
    /// The numbers of a preset's text: read straight from the stream's buffer when they are
    /// plain digits (what the archive writes), as the stream reads them; anything else is read by
    /// the stream. A number out of its type's range is an input error, as the stream's failure.
    void load(unsigned char& t);
    void load(unsigned short& t);
    void load(unsigned int& t);
    void load(unsigned long& t);
    void load(int& t);
    void load(bool& t);
    void load(boost::archive::version_type& t);
    void load(boost::serialization::item_version_type& t);
    void load(boost::archive::tracking_type& t);
    template<class T>
    void load_override(T& t)
    {
        TextBase::load_override(t);
    }
    void load_override(boost::archive::class_name_type& t) { TextBase::load_override(t); }

private:
    std::size_t mInputSize;
    unsigned int mHighestRecordVersion = 0;
};
} // namespace Korvane::JuceKorvaneLib
