#include "actions/params/UnisonPolyConstrainer.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/ActionHelpers.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& title, IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& ids, IPresetManager* presetManager)
    : ISmartComponentListener(title), IViewControlled(generator, ids, nullptr), mPresetManager(presetManager),
      mParamIds(ids)
{
    RegisterSignal("DisableItem", e_void_int_int, &mDisableItem);
}

std::unique_ptr<UnisonPolyConstrainer> UnisonPolyConstrainer::Create(const Node& node, const std::string& title,
                                                                     SShared& shared)
{
    const std::vector<uint32_t> ids = ActionParamIds(node, title, shared);
    if (ids.size() < 4)
        KORVANE_THROW("[UnisonPolyConstrainer] needs four parameters: poly mode, unison voices, poly voices, unison.");
    auto action = std::make_unique<UnisonPolyConstrainer>(title, shared.mGenerator, ids, shared.mPresetManager);
    IParameterController* unison = action->GetParamController(ids[1]);
    if (unison == nullptr || !unison->IsDiscrete())
        KORVANE_THROW("[UnisonPolyConstrainer] Unison voices parameter must be discrete.");
    const std::vector<std::string> items = unison->GetItemList();
    if (static_cast<int>(items.size()) != unison->GetNbDiscreteValues())
        KORVANE_THROW("[UnisonPolyConstrainer] Unison voices list must have as many elements as unison voices "
                      "parameters discrete values.");
    for (const std::string& item : items)
    {
        char* end = nullptr;
        const long voices = std::strtol(item.c_str(), &end, 10);
        if (end == item.c_str())
            KORVANE_THROW("[UnisonPolyConstrainer] Error converting unison voices parameter list to number, ensure "
                          "strings can be cast to integers.");
        // Fewer than one voice per note would divide by zero.
        if (voices < 1)
            KORVANE_THROW("[UnisonPolyConstrainer] Unison voices must be at least 1: " + item);
        action->mUnisonVoicesList.push_back(static_cast<int>(voices));
    }
    if (const auto* invert = node.first_attribute("invert-poly-mode"))
        action->mInvertPolyMode = XmlTools::GetBoolAttribute(invert, XMLUtils::NodeName(node), shared.mNumericConstants);
    if (const auto* list = node.first_attribute("poly-voices"))
    {
        action->mPolyVoicesList.clear();
        const std::string text = XMLUtils::AttributeText(list);
        std::size_t start = 0;
        while (start <= text.size())
        {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            action->mPolyVoicesList.push_back(std::atoi(text.substr(start, comma - start).c_str()));
            start = comma + 1;
        }
    }
    std::sort(action->mPolyVoicesList.begin(), action->mPolyVoicesList.end());
    IParameterController* poly = action->GetParamController(ids[2]);
    if (poly == nullptr || poly->GetNbDiscreteValues() > static_cast<int>(action->mPolyVoicesList.size()))
        KORVANE_THROW("[UnisonPolyConstrainer] The poly voices parameter has more items than poly-voices entries.");
    return action;
}

void UnisonPolyConstrainer::Register()
{
    ComponentFactory::AddAction("unisonpolyconstrainer",
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return Create(c.node, c.title, c.shared);
                                });
}

void UnisonPolyConstrainer::SetPolyPosition(std::size_t position)
{
    const std::size_t count = mPolyVoicesList.size();
    SetParamValue(mParamIds[2], false, count > 1 ? static_cast<float>(position) / static_cast<float>(count - 1) : 0.0f);
}

void UnisonPolyConstrainer::UpdateViewFromModel(uint32_t paramId)
{
    auto controller = [this](std::size_t role) { return GetParamController(mParamIds[role]); };
    bool unisonChange = false;
    bool loading = false;
    if (paramId == mParamIds[0])
    {
        if (IParameterController* mode = controller(0))
            mPolyModeOn = mInvertPolyMode ? mode->GetValue() < 0.5f : mode->GetValue() > 0.0f;
    }
    if (paramId == mParamIds[2])
    {
        if (IParameterController* poly = controller(2))
        {
            const auto item = static_cast<std::size_t>(poly->GetDiscreteIndex());
            mPolyVoices = mUserPolyVoices = mPolyVoicesList[std::min(item, mPolyVoicesList.size() - 1)];
            mPolyVoicesUnset = false;
        }
    }
    if (paramId == mParamIds[1] || paramId == mParamIds[3])
    {
        unisonChange = true;
        loading = mPresetManager != nullptr && mPresetManager->IsLoadingPreset();
        if (paramId == mParamIds[1])
        {
            if (IParameterController* unison = controller(1))
            {
                const auto item = static_cast<std::size_t>(unison->GetDiscreteIndex());
                mUnisonVoices = mUnisonVoicesList.empty() ? 1 : mUnisonVoicesList[std::min(item, mUnisonVoicesList.size() - 1)];
                mUnisonOn = mUnisonVoices != 1;
            }
        }
        else if (IParameterController* unisonSwitch = controller(3))
            mUnisonOn = unisonSwitch->GetValue() > 0.5f;
        if (!loading && !mUnisonOn && !mPolyVoicesUnset && mPolyVoices != mUserPolyVoices)
        {
            mPolyVoices = mUserPolyVoices;
            std::size_t position = mPolyVoicesList.size() - 1;
            for (std::size_t i = 0; i + 1 < mPolyVoicesList.size(); ++i)
                if (mPolyVoicesList[i] == mUserPolyVoices)
                {
                    position = i;
                    break;
                }
            SetPolyPosition(position);
        }
    }
    if (loading || (mPresetManager != nullptr && mPresetManager->IsLoadingPreset()))
        return;
    if (unisonChange || mPolyModeOn)
        ApplyLimit();
}

void UnisonPolyConstrainer::ApplyLimit()
{
    const int q = mPolyVoicesList.back() / std::max(1, mUnisonVoices);
    std::size_t position = mPolyVoicesList.size() - 1;
    int limit = q;
    for (std::size_t i = 0; i + 1 < mPolyVoicesList.size(); ++i)
        if (mPolyVoicesList[i] <= q && q < mPolyVoicesList[i + 1])
        {
            position = i;
            limit = mPolyVoicesList[i];
            break;
        }
    if (mUnisonOn && mPolyVoices > limit)
    {
        mUserPolyVoices = mPolyVoices;
        mPolyVoices = limit;
        SetPolyPosition(position);
    }
    for (std::size_t j = 0; j < mPolyVoicesList.size(); ++j)
        mDisableItem(static_cast<int>(j), mUnisonOn && j > position ? 1 : 0);
}

} // namespace Korvane::JuceKorvaneLib
