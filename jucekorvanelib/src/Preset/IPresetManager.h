#pragma once
// What the GUI asks of the preset manager: stored GUI values, the sound-design mode, instruments.

#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The preset manager as the layout builder and the widgets see it.
class IPresetManager
{
public:
    virtual ~IPresetManager() = default;
    /// The text stored under the key for the slot; false when nothing is stored.
    virtual bool GetGuiValue(const std::string& key, std::string& value, int slot) const
    {
        (void)key; (void)value; (void)slot;
        return false;
    }
    /// Stores the text under the key for the slot; `notify` runs the plug-in's state-change step.
    virtual void SetGuiValue(const std::string& key, const std::string& value, bool notify, int slot)
    {
        (void)key; (void)value; (void)notify; (void)slot;
    }
    virtual bool IsSoundDesignMode() const { return false; }
    /// The instrument entries (texts holding numbers); null when the manager has none.
    virtual const std::vector<std::string>* GetInstrumentEntries() const { return nullptr; }
};

} // namespace Korvane::JuceKorvaneLib
