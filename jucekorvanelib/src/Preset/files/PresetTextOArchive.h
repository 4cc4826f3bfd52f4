#pragma once
// The text archives of presets and plug-in states.
//
// Preset files and plug-in states are boost text archives in the form that the boost release of
// archive library version 10 writes: header "22 serialization::archive 10", and 32-bit floats in
// default notation with 8 significant digits (9 for the floats that 8 digits do not give back, so
// that what is read is what was written). Newer boost releases write a higher library version
// (which older readers refuse) and floats in scientific notation; these two archives keep the
// stored form whatever boost this is built with, and the reader bounds every length and count it
// reads by the size of its input, so a corrupt stream cannot ask for huge allocations.

#include <boost/archive/text_oarchive.hpp>

#include <ostream>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Library version written in the archive header of every preset and state.
inline constexpr unsigned int kPresetArchiveLibraryVersion = 10;

/// Text output archive of presets (header with library version 10, floats with 8 digits, or 9
/// where 8 would not give the float back).
class PresetTextOArchive : public boost::archive::text_oarchive_impl<PresetTextOArchive>
{
    using Base = boost::archive::text_oarchive_impl<PresetTextOArchive>;
    friend class boost::archive::detail::interface_oarchive<PresetTextOArchive>;
    friend class boost::archive::basic_text_oarchive<PresetTextOArchive>;
    friend class boost::archive::save_access;

public:
    /// Writes the archive header at once.
    explicit PresetTextOArchive(std::ostream& os);
    ~PresetTextOArchive() override = default;

protected:
    template<class T>
    void save(const T& t)
    {
        Base::save(t);
    }
    void save(const float& t);
    void save(const double& t);
};

} // namespace Korvane::JuceKorvaneLib
