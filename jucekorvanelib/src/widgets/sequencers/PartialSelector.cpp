#include "widgets/sequencers/PartialSelector.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "actions/animation/ComponentFlasher.h"
#include "lookandfeel/AColour.h"
#include "graphics/DrawableNames.h"
#include "widgets/GeneralWidgetNames.h"
#include "widgets/sequencers/SequencerNames.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace PsNames = WidgetUnitNames::PartialSelector;

namespace
{
const juce::Colour kTransparentWhite(0x00FFFFFFu);
} // namespace

std::unique_ptr<PartialSelector> PartialSelector::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const rapidxml::xml_node<char>* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    const auto find = [&](std::string_view attribute) {
        return XMLUtils::FindAttributeWithFallback(attribute, &node, style);
    };
    const auto text = [&](std::string_view attribute, const std::string& fallback) {
        const auto* a = find(attribute);
        return a != nullptr ? LookupOrSubstitute(XMLUtils::AttributeText(a), shared.mStringConstants) : fallback;
    };
    const auto flag = [&](std::string_view attribute, bool fallback) {
        const auto* a = find(attribute);
        return a != nullptr ? XmlTools::ParseBool(XMLUtils::AttributeText(a), element, attribute) : fallback;
    };
    const auto colour = [&](std::string_view attribute) {
        const auto* a = find(attribute);
        return a != nullptr ? AColour::GetColourFromAttribute(a, shared) : juce::Colour(0u);
    };

    PartialSelectorAttributes a;
    a.hasImagePath = find(PsNames::kPartialImgPath) != nullptr;
    const std::string count = text(PsNames::kNbPartial, "12");
    a.partials = static_cast<uint32_t>(std::clamp(std::atoi(count.c_str()), 0, 1024));
    a.usesAlphas = flag(PsNames::kUsesAlphas, false);
    if (a.hasImagePath)
    {
        a.imagePath = text(PsNames::kPartialImgPath, {});
        if (find(PsNames::kPartialDefaultImg) == nullptr)
            throw CException("Partial Editor - Missing default image suffix", "PartialSelector", __LINE__);
        a.defaultSuffix = text(PsNames::kPartialDefaultImg, {});
        a.selectedSuffix = text(PsNames::kPartialSelectedImg, a.defaultSuffix);
        a.disabledSuffix = text(PsNames::kPartialDisabledImg, a.defaultSuffix);
        a.activeSuffix = text(PsNames::kPartialActiveImg, a.defaultSuffix);
    }
    else
    {
        a.defaultColour = colour(PsNames::kPartialDefaultColor);
        a.hoverColour = colour(PsNames::kPartialHoverColor);
        a.selectedColour = colour(PsNames::kPartialSelectedColor);
        a.activeColour = colour(PsNames::kPartialActiveColor);
    }
    auto selector = std::make_unique<PartialSelector>(name, shared.mGenerator, params.ids, a);
    selector->ReadSelectionOptions(node, style);
    selector->mAttributes.flash = flag(PsNames::kFlashPartial, false);
    return selector;
}

PartialSelector::PartialSelector(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds, const PartialSelectorAttributes& attributes)
    : SCList(name, true), IViewControlled(generator, paramIds, this), mAttributes(attributes),
      mSecondBlockStart(attributes.partials + 1), mThirdBlockStart(2 * static_cast<std::size_t>(attributes.partials) + 1)
{
    if (mAttributes.usesAlphas)
    {
        mSavedForeground.assign(mAttributes.partials, juce::Colour(0u));
        mSavedBackground.assign(mAttributes.partials, juce::Colour(0u));
    }
    RegisterSignal(PsNames::kPartialSelectItemStatus, e_void_int_int, &mItemStatusSignal);
    RegisterSignal(PsNames::kPartialSelectLastActiveSignal, e_void_int, &mLastActiveSignalOut);
    RegisterSlot<void(const std::string&, int)>(PsNames::kPartialSelectLastActive, e_void_string_int,
                                                [this](const std::string&, int item) { SetLastActive(item); });
    RegisterSlot<void(int, int)>(PsNames::kPartialSelectUpdateItemStatus, e_void_int_int, [this](int item, int) { UpdateItemStatus(item); });
    RegisterSlot<void()>(PsNames::kPartialSelectSendAllStatus, e_void_void, [this] {
        for (int i = 0; i < static_cast<int>(mAttributes.partials); ++i)
            UpdateItemStatus(i);
    });
    RegisterSlot<void(int)>(PsNames::kPartialSelectBlink, e_void_int, [this](int item) { Blink(item, 800, 200); });
    RegisterSlot<void()>(PsNames::kPartialSelectBlinkActive, e_void_void, [this] { Blink(ActiveItemIndex() - 1, 900, 300); });
}

PartialSelector::~PartialSelector()
{
    stopTimer();
    mFlasher.reset();
    ReleaseLifeToken();
    DisconnectAll();
}

float PartialSelector::EntryValue(std::size_t index)
{
    if (index >= GetEntries().size())
        return 0.0f;
    IParameterController* controller = GetParamControllerAt(static_cast<int>(index));
    if (controller == nullptr)
        return 0.0f;
    const float value = controller->GetValue();
    return std::isnan(value) ? 0.0f : value;
}

int PartialSelector::ActiveItemIndex()
{
    IParameterController* controller = GetEntries().size() > 0 ? GetParamControllerAt(0) : nullptr;
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

SmartComponent* PartialSelector::ItemAt(int item) const
{
    const auto& items = GetItems();
    if (item < 0 || static_cast<std::size_t>(item) >= items.size())
        return nullptr;
    return items[static_cast<std::size_t>(item)].component;
}

int PartialSelector::ItemOf(const SmartComponent* component) const
{
    const auto& items = GetItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].component == component && component != nullptr)
            return static_cast<int>(i);
    return -1;
}

void PartialSelector::WriteEntry(std::size_t index, float value)
{
    if (index >= GetEntries().size())
        return;
    IParameterController* controller = GetParamControllerAt(static_cast<int>(index));
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    controller->SetValue(true, value);
    controller->EndEdit();
}

void PartialSelector::UpdateAfterChildrenLoading()
{
    SCList::UpdateAfterChildrenLoading();
    const auto& items = GetItems();
    mLooks.assign(items.size(), PartialLook::kNormal);
    mImages.assign(items.size(), std::string());
    if (mAttributes.usesAlphas)
        for (std::size_t i = 0; i < items.size() && i < mSavedForeground.size(); ++i)
            if (SmartComponent* item = items[i].component)
            {
                mSavedForeground[i] = item->mForegroundColour;
                mSavedBackground[i] = item->mBackgroundColour;
                item->mForegroundColour = kTransparentWhite;
            }
    if (mAttributes.flash)
    {
        ComponentFlasherAttributes flash;
        flash.flashColour = juce::Colour(0xFFFFFFFFu);
        flash.fadeInSteps = 2;
        flash.holdSteps = 0;
        flash.fadeOutSteps = 4;
        flash.refreshRate = 20;
        mFlasher = std::make_unique<ComponentFlasher>(std::string(PsNames::kFlasherPrefix) + GetComponentName(), flash);
        for (const auto& item : items)
            if (item.component != nullptr)
                mFlasher->AddComponent(item.component, "bg-color", kTransparentWhite);
    }
}

void PartialSelector::InitAfterAllGUILoaded()
{
    SCList::InitAfterAllGUILoaded();
    const int k = ActiveItemIndex();
    DeactivateAll();
    if (k - 1 >= 0)
        ActivateItem(k - 1, true);
    SetLastActive(k - 1);
    for (int i = 0; i < static_cast<int>(GetItems().size()); ++i)
        UpdateItemStatus(i);
}

void PartialSelector::SetLastActive(int active)
{
    if (active >= static_cast<int>(mAttributes.partials))
        return;
    mLastActiveSignalOut(active);
    IParameterController* controller = GetEntries().size() > 0 ? GetParamControllerAt(0) : nullptr;
    if (controller != nullptr)
    {
        const int items = controller->GetNbDiscreteValues();
        WriteEntry(0, items > 1 ? static_cast<float>(active + 1) / static_cast<float>(items - 1) : 0.0f);
    }
    const std::vector<int>& selection = GetSelection();
    for (int c = 0; c < static_cast<int>(mAttributes.partials); ++c)
    {
        const bool selected = std::find(selection.begin(), selection.end(), c) != selection.end();
        const float value = selected ? 1.0f : 0.0f;
        if (EntryValue(static_cast<std::size_t>(c) + 1) != value)
            WriteEntry(static_cast<std::size_t>(c) + 1, value);
    }
}

void PartialSelector::ShowImage(int item, const std::string& suffix)
{
    SmartComponent* component = ItemAt(item);
    if (component == nullptr || !mAttributes.hasImagePath)
        return;
    const std::string path = mAttributes.imagePath + "/" + std::to_string(item + 1) + suffix + ".png";
    mImages[static_cast<std::size_t>(item)] = path;
    component->SetImage(std::string(DrawableNames::ImageKeys::kBgImage), path, true);
}

void PartialSelector::UpdateItemStatus(int item)
{
    SmartComponent* component = ItemAt(item);
    if (component == nullptr)
        return;
    const auto index = static_cast<std::size_t>(item);
    const int k = ActiveItemIndex();
    const float selected = EntryValue(index + 1);
    const float dimmed = EntryValue(index + mSecondBlockStart);
    const float exclusive = EntryValue(index + mThirdBlockStart);
    PartialLook look = PartialLook::kNormal;
    juce::Colour colour = mAttributes.defaultColour;
    std::string suffix = mAttributes.defaultSuffix;
    const bool alphas = mAttributes.usesAlphas && index < mSavedForeground.size();
    if (alphas && item != k - 1)
    {
        component->mForegroundGradient = false;
        component->mForegroundColour = kTransparentWhite;
    }
    if (item == k - 1)
    {
        look = PartialLook::kActive;
        if (alphas)
        {
            const juce::Colour own = mSavedForeground[index];
            component->mForegroundColour = own;
            component->mForegroundGradient = true;
            Gradient& gradient = component->ADrawable::mBackgroundGradient;
            gradient.direction = {0.0f, 0.0f, 0.0f, 1.0f};
            const int alpha = std::min(255, static_cast<int>(std::lround(own.getAlpha() * 0.75)));
            gradient.stops = {{1.0f, own.withAlpha(static_cast<juce::uint8>(alpha))}};
        }
        else
        {
            colour = mAttributes.activeColour;
            suffix = mAttributes.activeSuffix;
        }
    }
    else if (selected != 0.0f)
    {
        look = PartialLook::kSelected;
        colour = alphas ? mSavedBackground[index] : mAttributes.selectedColour;
        suffix = mAttributes.selectedSuffix;
    }
    else if (exclusive == 0.0f && (mExclusivePresent || dimmed != 0.0f))
        suffix = mAttributes.disabledSuffix;
    else if (component->IsHovered())
    {
        look = PartialLook::kHover;
        colour = mAttributes.hoverColour;
    }
    mLooks[index] = look;
    mItemStatusSignal(item, static_cast<int>(look));
    if (mAttributes.hasImagePath)
        ShowImage(item, suffix);
    else
        component->mBackgroundColour = colour;
    component->repaint();
}

PartialLook PartialSelector::GetLook(int item) const
{
    if (item < 0 || static_cast<std::size_t>(item) >= mLooks.size())
        return PartialLook::kNormal;
    return mLooks[static_cast<std::size_t>(item)];
}

const std::string& PartialSelector::GetItemImage(int item) const
{
    static const std::string none;
    if (item < 0 || static_cast<std::size_t>(item) >= mImages.size())
        return none;
    return mImages[static_cast<std::size_t>(item)];
}

void PartialSelector::UpdateViewFromModel(uint32_t paramId)
{
    const int index = GetParamIdxFromId(paramId);
    if (index < 0)
        return;
    const auto entry = static_cast<std::size_t>(index);
    const std::size_t partials = mAttributes.partials;
    if (entry == 0)
        UpdateItemStatus(ActiveItemIndex() - 1);
    else if (entry <= partials)
        UpdateItemStatus(index - 1);
    else
    {
        mExclusivePresent = false;
        for (std::size_t c = 0; c < partials; ++c)
            if (EntryValue(c + mThirdBlockStart) == 1.0f)
                mExclusivePresent = true;
        for (int c = 0; c < static_cast<int>(partials); ++c)
            UpdateItemStatus(c);
    }
    repaint();
}

void PartialSelector::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    const int item = ItemOf(component);
    if (item >= 0 && item != GetLastActive())
        UpdateItemStatus(item);
}

void PartialSelector::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    const int item = ItemOf(component);
    if (item >= 0 && item != GetLastActive())
        UpdateItemStatus(item);
}

void PartialSelector::Blink(int item, int ms, int periodMs)
{
    if (item < 0 || item >= kBlinkItems)
        return;
    mBlinkCountdowns[static_cast<std::size_t>(item)] = ms;
    if (!isTimerRunning())
        startTimer(periodMs);
}

void PartialSelector::BlinkStep()
{
    const int period = isTimerRunning() ? getTimerInterval() : 200;
    bool blinking = false;
    for (int i = 0; i < kBlinkItems; ++i)
    {
        int& countdown = mBlinkCountdowns[static_cast<std::size_t>(i)];
        if (countdown < 1)
        {
            UpdateItemStatus(i);
            continue;
        }
        blinking = true;
        SmartComponent* component = ItemAt(i);
        if (component != nullptr)
        {
            if (mFlasher != nullptr)
                mFlasher->FlashComponent(component);
            if (mAttributes.hasImagePath)
                ShowImage(i, countdown % (2 * period) != 0 ? mAttributes.activeSuffix : mAttributes.disabledSuffix);
            component->repaint();
        }
        countdown -= period;
    }
    if (!blinking)
        stopTimer();
}
} // namespace Korvane::JuceKorvaneLib
