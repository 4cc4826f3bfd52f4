// The developer exports of the instrument's parameters (the NKS2 structure, ParameterGroups.h)
// and the parameters on the knobs of the small controller keyboard.

#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ControllerLookupTypes.h"
#include "VST3/collaborators/DeveloperMode.h"

#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/collaborators/ParameterGroups.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <PathFunctions.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Korvane::WrapperLib
{
namespace
{
/// The keyboard model whose knob page the exports list, and its knob controllers in order.
constexpr const char* kKnobKeyboardModel = "Pellorn 3";
constexpr std::array<int32_t, 8> kKnobControllers {74, 71, 76, 77, 93, 18, 19, 16};

juce::PopupMenu ToPopupMenu(const std::vector<NKS2MenuEntry>& entries)
{
    juce::PopupMenu menu;
    for (const auto& entry : entries)
    {
        if (entry.mItemId != 0)
            menu.addItem(entry.mItemId, juce::String::fromUTF8(entry.mName.c_str()));
        else
            menu.addSubMenu(juce::String::fromUTF8(entry.mName.c_str()), ToPopupMenu(entry.mChildren));
    }
    return menu;
}
} // namespace

// The name of an instrument as files and folders use it (the product's main instrument:
// the base name of its parameter file); empty for an unknown id.
std::string BaseController::GetInstrumentName(uint32_t instrumentId) const
{
    if (instrumentId != 0 && instrumentId == mSlots[0].mInstrumentId && !mParamXML.empty())
        return RemoveExtension(GetFileName(mParamXML));
    return {};
}

// The parameters on the knobs of the "Pellorn 3" keyboard (its controllers 74, 71, 76, 77,
// 93, 18, 19, 16 in the current set of configurations): index and short display name.
std::vector<std::pair<int32_t, std::string>> GetControllerKnobParams(const BaseController& controller)
{
    std::vector<std::pair<int32_t, std::string>> knobs;
    const JuceKorvaneLib::MidiAssignmentConfig* config = nullptr;
    for (const bool factory : {true, false})
        if (controller.HasMIDIConfig({kKnobKeyboardModel, factory}))
        {
            config = &controller.GetMIDIConfig({kKnobKeyboardModel, factory});
            break;
        }
    if (config == nullptr)
        return knobs;
    for (const int32_t number : kKnobControllers)
    {
        if (knobs.size() >= 8)
            break;
        const auto it = config->ccAssignments.find(JuceKorvaneLib::MidiAssignmentConfig::CCKey(number, 0));
        if (it == config->ccAssignments.end())
            continue;
        const int32_t index = it->second.paramId;
        const ParamDescriptor& d = controller.GetParamDescriptor(static_cast<uint32_t>(index));
        knobs.emplace_back(index, !d.mShortDisplayName.empty() ? d.mShortDisplayName : d.mDisplayName);
    }
    return knobs;
}

std::string BuildNKS2Export(const BaseController& controller, std::vector<NKS2MenuEntry>& menu)
{
    std::string text;
    int32_t next = 1;
    text += "# PERFORMANCE\n";
    NKS2MenuEntry performance {0, "Performance", {}};
    for (const auto& [index, name] : GetControllerKnobParams(controller))
    {
        text += "--- " + std::to_string(index) + " " + name + "\n";
        performance.mChildren.push_back({next++, name, {}});
    }
    menu.push_back(std::move(performance));
    text += "# GROUPS\n";
    for (const SParamGroup& group : BuildParameterGroups(controller))
    {
        text += "# " + group.mName + "\n";
        NKS2MenuEntry groupEntry {0, group.mName, {}};
        const bool sections = group.mSubgroups.size() > 1;
        for (const SParamSubgroup& section : group.mSubgroups)
        {
            text += "=== " + section.mName + "\n";
            NKS2MenuEntry sectionEntry {0, section.mName, {}};
            for (const SParamGroupEntry& entry : section.mEntries)
            {
                text += "----- " + std::to_string(entry.mIndex) + " " + entry.mShortName + "\n";
                (sections ? sectionEntry : groupEntry).mChildren.push_back({next++, entry.mShortName, {}});
            }
            if (sections)
                groupEntry.mChildren.push_back(std::move(sectionEntry));
        }
        menu.push_back(std::move(groupEntry));
    }
    return text;
}

// Writes the NKS2 text to `path` (empty: the desktop, developer mode only) and shows the
// structure as an asynchronous pop-up menu when `showMenu` is set (empty when the file
// did not open). False when nothing was written.
bool ExportNKS2(const BaseController& controller, const std::string& path, bool showMenu)
{
    std::string target = path;
    bool written = false;
    std::vector<NKS2MenuEntry> menu;
    if (target.empty())
    {
        const std::string instrument = controller.GetInstrumentName(controller.GetPlayingSlotInstrument(0));
        target = DeveloperDesktopFile(instrument + "_NKS2.txt", "NKS2 structure");
    }
    if (!target.empty())
    {
        std::vector<NKS2MenuEntry> built;
        const std::string text = BuildNKS2Export(controller, built);
        written = WriteFileAtomically(target, text);
        if (written)
            menu = std::move(built);
        else
            KLOG("gui", kLogError, "Cannot write the NKS2 export to ", target);
    }
    // Plug-ins run no modal loops: the menu shows asynchronously and its choice is not used.
    if (showMenu && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        if (BaseControllerMessageListener::IsMessageThread())
            ToPopupMenu(menu).showMenuAsync(juce::PopupMenu::Options());
        else if (controller.GetMessageListener() != nullptr)
            controller.GetMessageListener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                        [menu] { ToPopupMenu(menu).showMenuAsync({}); });
    }
    return written;
}
} // namespace Korvane::WrapperLib
