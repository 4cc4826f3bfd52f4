#include "GUI/SampleMissingPopupSources.h"

#include "GUI/JucedUIBuilder.h"

#include "Samples/ISamplesManager.h"
#include "dialogs/SampleMissingPopup.h"

#include <CLog.h>

#include <exception>

namespace Korvane::WrapperLib
{
namespace
{
JuceKorvaneLib::SampleMissingPopup* PopupOf(JucedUIBuilder* builder)
{
    return builder == nullptr ? nullptr
                              : dynamic_cast<JuceKorvaneLib::SampleMissingPopup*>(builder->GetSampleMissingPopup());
}
} // namespace

void RegisterWithSampleMissingPopup(JucedUIBuilder* mainBuilder, JuceKorvaneLib::ISamplesManager* manager)
{
    if (auto* popup = PopupOf(mainBuilder))
        popup->AddSampleSource(manager);
}

void AnnounceSamplesToPopup(JucedUIBuilder* mainBuilder,
                            const std::array<JuceKorvaneLib::ISamplesManager*, 3>& managers)
{
    auto* popup = PopupOf(mainBuilder);
    if (popup == nullptr)
        return;
    for (JuceKorvaneLib::ISamplesManager* manager : managers)
    {
        if (manager == nullptr)
            continue;
        popup->AddSampleSource(manager);
        try
        {
            manager->CheckAllSamples();
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "The samples of a slot could not be checked: ", e.what());
        }
    }
}
} // namespace Korvane::WrapperLib
