#include "widgets/pedals/Stomps.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"
#include "widgets/pedals/PedalNames.h"
#include "widgets/pedals/PedalSupport.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <cctype>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace StNames = PedalNames::Stomp;

namespace
{
using Node = rapidxml::xml_node<char>;

/// The leading decimal integer of an own attribute (0 when the text starts with none).
int StLeadingInt(const rapidxml::xml_attribute<char>* attribute)
{
    const std::string text = XMLUtils::AttributeText(attribute);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

const rapidxml::xml_attribute<char>* StOwn(const Node& node, std::string_view name)
{
    return node.first_attribute(name.data(), name.size());
}
} // namespace

std::unique_ptr<Stomps> Stomps::Create(const Node& node, const std::string& name, SShared& shared)
{
    const std::string context = std::string(PedalNames::kStomps) + " " + name;
    const auto* count = StOwn(node, StNames::kNbEffects);
    RequireAttribute(count, KORVANE_FILE, __LINE__, StNames::kNbEffects, context);
    const int slots = std::max(StLeadingInt(count), 0);
    const auto* empty = StOwn(node, StNames::kEmptyIndex);
    const int emptyIndex = empty != nullptr ? StLeadingInt(empty) : -1;
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (params.ids.size() < static_cast<std::size_t>(slots))
        KORVANE_THROW(context + ": " + std::to_string(slots) + " slots but " + std::to_string(params.ids.size()) +
                      " parameters");
    uint32_t start = kNoParam, stop = kNoParam;
    for (std::size_t i = 0; i < params.names.size() && i < params.ids.size(); ++i)
        if (params.names[i] == StNames::kStopLoading)
            stop = params.ids[i];
        else if (params.names[i] == StNames::kStartLoading)
            start = params.ids[i];
    return std::make_unique<Stomps>(name, shared.mGenerator, params.ids, slots, emptyIndex, start, stop,
                                    shared.mPresetManager);
}

Stomps::Stomps(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
               int slots, int emptyIndex, uint32_t start, uint32_t stop, IPresetManager* presets)
    : SmartComponent(name), IViewControlled(generator, paramIds, this),
      mSlotModules(static_cast<std::size_t>(slots)), mSlotCount(slots),
      mSlotParams(paramIds.begin(), paramIds.begin() + slots), mStart(start), mStop(stop), mEmptyIndex(emptyIndex),
      mPresets(presets)
{
}

Stomps::~Stomps()
{
    ReleaseLifeToken();
    DisconnectAll();
}

const std::vector<SmartComponent*>& Stomps::GetSlotModules(int slot) const
{
    static const std::vector<SmartComponent*> none;
    return slot >= 1 && slot <= mSlotCount ? mSlotModules[static_cast<std::size_t>(slot - 1)] : none;
}

bool Stomps::IsSlot(uint32_t id) const
{
    return id != kNoParam && std::find(mSlotParams.begin(), mSlotParams.end(), id) != mSlotParams.end();
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (const auto& entry : GetChildEntries())
    {
        const std::string& name = entry.name;
        if (entry.child == nullptr || name.compare(0, StNames::kEffectChild.size(), StNames::kEffectChild) != 0)
            continue;
        if (!std::isdigit(static_cast<unsigned char>(name.back())))
        {
            KLOG("init", kLogError, GetComponentName(), ": the effect module ", name,
                 " ends without its slot's digit; it belongs to no slot");
            continue;
        }
        const int d = name.back() - '0';
        if (d < 1 || d > mSlotCount)
            continue;
        mSlotModules[static_cast<std::size_t>(d - 1)].push_back(entry.child.get());
        entry.child->setVisible(false);
        entry.child->setAlwaysOnTop(true);
    }
    for (uint32_t id : mSlotParams)
        mLastValues[id] = PedalSupport::Value(*this, id);
    mLoaded = true;
}

void Stomps::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mSlotCount > 0)
        UpdateViewFromModel(kNoParam);
}

void Stomps::ResetModule(std::size_t index)
{
    if (mSlotModules.empty() || index >= mSlotModules.front().size())
        return;
    for (const auto& entry : mSlotModules.front()[index]->GetChildEntries())
        if (auto* bound = dynamic_cast<IViewControlled*>(entry.child.get()))
            bound->ResetParamsToDefault(true);
}

void Stomps::FillAfterLoad()
{
    const auto held = [this](int index) {
        for (uint32_t slot : mSlotParams)
            if (PedalSupport::DiscreteIndex(*this, slot) == index)
                return true;
        return false;
    };
    for (uint32_t slot : mSlotParams)
    {
        if (PedalSupport::DiscreteIndex(*this, slot) != mEmptyIndex)
            continue;
        const int n = PedalSupport::ItemCount(*this, slot);
        int free = -1;
        for (int j = 0; j < n && free < 0; ++j)
            if (j != mEmptyIndex && !held(j))
                free = j;
        if (free < 0)
            continue;
        const float value = n == 1 ? 0.0f : static_cast<float>(free) / static_cast<float>(n - 1);
        mLastValues[slot] = value;
        PedalSupport::Write(*this, slot, value);
        ResetModule(static_cast<std::size_t>(free));
    }
    if (mSlotParams.empty())
        return;
    const int n = PedalSupport::ItemCount(*this, mSlotParams.front());
    for (int i = 0; i < n; ++i)
        if (i != mEmptyIndex && !held(i))
            ResetModule(static_cast<std::size_t>(i));
}

void Stomps::UpdateViewFromModel(uint32_t paramId)
{
    // The writes below come back here through the parameters: the outer pass shows the result.
    if (!mLoaded || mUpdating)
        return;
    mUpdating = true;
    const bool presetLoading = PedalSupport::IsPresetLoading(mPresets);
    // A refresh (kNoParam) is no change of the loading parameters, also when the layout has none.
    if (paramId != kNoParam && paramId == mStart)
        mLoading = true;
    else if (paramId != kNoParam && paramId == mStop)
    {
        mLoading = false;
        if (!presetLoading)
            FillAfterLoad();
        ShowModules();
        mUpdating = false;
        return;
    }
    if (IsSlot(paramId))
    {
        const std::size_t s = static_cast<std::size_t>(std::find(mSlotParams.begin(), mSlotParams.end(), paramId) -
                                                       mSlotParams.begin());
        const int x = PedalSupport::DiscreteIndex(*this, paramId);
        const auto& modules = mSlotModules[s];
        if (!mLoading && x >= 0 && static_cast<std::size_t>(x) < modules.size())
        {
            SmartComponent* module = modules[static_cast<std::size_t>(x)];
            const std::string& last = module->GetLastChildName();
            if (!last.empty())
                if (auto* button = dynamic_cast<Button*>(module->GetChildComponent(last, false)))
                    button->SetToggleState(true);
        }
        const float v = PedalSupport::Value(*this, paramId);
        if (x != mEmptyIndex && !presetLoading)
        {
            const float previous = mLastValues[paramId];
            for (auto& [other, value] : mLastValues)
                if (other != paramId && PedalSupport::DiscreteIndex(*this, other) == x)
                {
                    value = previous;
                    PedalSupport::Write(*this, other, previous);
                }
        }
        mLastValues[paramId] = v;
        ShowModules();
    }
    else if (paramId == kNoParam)
        ShowModules();
    mUpdating = false;
}

void Stomps::ShowModules()
{
    for (const auto& modules : mSlotModules)
        for (SmartComponent* module : modules)
            module->setVisible(false);
    for (std::size_t s = 0; s < mSlotParams.size(); ++s)
    {
        const int x = PedalSupport::DiscreteIndex(*this, mSlotParams[s]);
        if (x >= 0 && static_cast<std::size_t>(x) < mSlotModules[s].size())
            mSlotModules[s][static_cast<std::size_t>(x)]->setVisible(true);
    }
}

std::unique_ptr<StompCable> StompCable::Create(const Node& node, const std::string& name, SShared&)
{
    const std::string context = std::string(PedalNames::kStompCable) + " " + name;
    const auto* from = StOwn(node, StNames::kFromSlot);
    RequireAttribute(from, KORVANE_FILE, __LINE__, StNames::kFromSlot, context);
    const auto* to = StOwn(node, StNames::kToSlot);
    RequireAttribute(to, KORVANE_FILE, __LINE__, StNames::kToSlot, context);
    return std::make_unique<StompCable>(name, StLeadingInt(from), StLeadingInt(to));
}

} // namespace Korvane::JuceKorvaneLib
