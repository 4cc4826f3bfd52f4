#pragma once
// The text input archive of presets and plug-in states (see PresetTextOArchive.h for the form).

#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>

#include <algorithm>
#include <cstddef>
#include <istream>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Text input archive of presets: accepts any library version up to the one of this boost,
/// refuses lengths and element counts larger than its input.
class PresetTextIArchive : public boost::archive::text_iarchive_impl<PresetTextIArchive>
{
    using Base = boost::archive::text_iarchive_impl<PresetTextIArchive>;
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
    void load(unsigned int& t);
    void load(unsigned long& t);
    void load(int& t);
    void load(bool& t);
    void load(boost::archive::version_type& t);
    void load(boost::serialization::item_version_type& t);
    void load(boost::archive::tracking_type& t);

private:
    std::size_t mInputSize;
    unsigned int mHighestRecordVersion = 0;
};
} // namespace Korvane::JuceKorvaneLib
