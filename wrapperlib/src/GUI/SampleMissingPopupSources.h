#pragma once
// Who the main GUI's missing-samples popup listens to: the samples managers of the slots.

#include <array>
#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
class ISamplesManager;
}

namespace Korvane::WrapperLib
{
class JucedUIBuilder;

/// The missing-samples popup of the main GUI's builder listens to `manager`; nothing when the
/// builder, its popup or the manager is missing. Message thread.
void RegisterWithSampleMissingPopup(JucedUIBuilder* mainBuilder, JuceKorvaneLib::ISamplesManager* manager);

/// Once the main GUI is built: its popup listens to the managers of slots 0 to 2 (null entries
/// are slots without one), which then tell it the state of their samples again, so that samples
/// already missing get their rows. Nothing when the GUI has no popup. Message thread.
void AnnounceSamplesToPopup(JucedUIBuilder* mainBuilder,
                            const std::array<JuceKorvaneLib::ISamplesManager*, 3>& managers);
} // namespace Korvane::WrapperLib
