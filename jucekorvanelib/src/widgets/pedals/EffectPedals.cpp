#include "widgets/pedals/EffectPedals.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/pedals/PedalNames.h"
#include "widgets/pedals/PedalSupport.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace EpNames = PedalNames::Board;

namespace
{
using Node = rapidxml::xml_node<char>;

/// The substituted text of an optional attribute (with the style's fallback); empty when absent.
std::string EpText(std::string_view name, const Node& node, const Node* style, const SShared& shared, bool& present)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    present = attribute != nullptr;
    return present ? LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants) : std::string();
}

/// text + 1 … count + ".png" when the attribute is given.
std::vector<std::string> EpNumbered(std::string_view name, const Node& node, const Node* style, const SShared& shared,
                                    int count)
{
    bool present = false;
    const std::string text = EpText(name, node, style, shared, present);
    std::vector<std::string> paths;
    if (present)
        for (int i = 1; i <= count; ++i)
            paths.push_back(text + std::to_string(i) + ".png");
    return paths;
}
} // namespace

std::unique_ptr<EffectPedals> EffectPedals::Create(const Node& node, const std::string& name, SShared& shared)
{
    const std::string context = std::string(PedalNames::kEffectPedals) + " " + name;
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* slots = XMLUtils::FindAttributeWithFallback(EpNames::kNbSlots, &node, style);
    RequireAttribute(slots, KORVANE_FILE, __LINE__, EpNames::kNbSlots, context);
    const std::string slotsText = XMLUtils::AttributeText(slots);
    char* end = nullptr;
    const long count = std::strtol(slotsText.c_str(), &end, 10);
    if (end == slotsText.c_str() || count < 0 || count > 1024)
        KORVANE_THROW(context + ": nb-slots must be a number of slots, not '" + slotsText + "'");
    const auto* width = XMLUtils::FindAttributeWithFallback(EpNames::kSlotWidth, &node, style);
    RequireAttribute(width, KORVANE_FILE, __LINE__, EpNames::kSlotWidth, context);
    const int slotWidth = static_cast<int>(
        XMLUtils::ReadDoubleAttribute(EpNames::kSlotWidth, &node, style, shared.mNumericConstants, 0.0, 1.0e6));

    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    // Routing and pedal at least: the board reads both on every refresh.
    if (params.ids.size() < 2)
        KORVANE_THROW(context + ": needs the routing and pedal parameters, then one per effect slot");
    const int positions = static_cast<int>(params.ids.size()) - 1;

    Images images;
    const int n = static_cast<int>(count);
    bool present = false;
    const std::string in = EpText(EpNames::kInImage, node, style, shared, present);
    if (present)
        images.in = in + "1.png";
    images.out = EpNumbered(EpNames::kOutImage, node, style, shared, n);
    images.directOut = EpNumbered(EpNames::kDirectOutImage, node, style, shared, n);
    images.link = EpNumbered(EpNames::kLinkImage, node, style, shared, n - 1);
    const std::string noStomp = EpText(EpNames::kNoStompImage, node, style, shared, present);
    if (present)
        images.noStomp = noStomp + ".png";
    const std::string noStompDirect = EpText(EpNames::kNoStompDirectImage, node, style, shared, present);
    if (present)
        images.noStompDirect = noStompDirect + ".png";
    // Each position has its out cables and each distance its link: fewer images than positions
    // would read past the lists.
    if ((!images.out.empty() || !images.directOut.empty() || !images.link.empty()) && n < positions)
        KORVANE_THROW(context + ": nb-slots (" + std::to_string(n) + ") below the " + std::to_string(positions) +
                      " positions of its parameters");
    return std::make_unique<EffectPedals>(name, shared.mGenerator, params.ids, slotWidth, std::move(images),
                                          shared.mPresetManager);
}

EffectPedals::EffectPedals(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int slotWidth, Images images, IPresetManager* presets)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mSlotWidth(static_cast<float>(slotWidth)),
      mPositions(static_cast<int>(paramIds.size()) - 1), mImages(std::move(images)), mRouting(paramIds.at(0)),
      mPedal(paramIds.at(1)), mSlots(paramIds.begin() + 2, paramIds.end()), mPresets(presets)
{
}

EffectPedals::~EffectPedals()
{
    ReleaseLifeToken();
    DisconnectAll();
}

SmartComponent* EffectPedals::GetLinkCable(int from, int to) const
{
    if (from < 0 || static_cast<std::size_t>(from) >= mLinkCables.size())
        return nullptr;
    return At(mLinkCables[static_cast<std::size_t>(from)], to - from - 1);
}

void EffectPedals::UpdateAfterChildrenLoading()
{
    for (const auto& entry : GetChildEntries())
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr)
            continue;
        if (entry.name.find(EpNames::kPedalChild) != std::string::npos)
            mPedals.push_back(child);
        else if (entry.name.find(EpNames::kEffectChild) != std::string::npos)
            mEffects.push_back(child);
        // Above the cables, which come later without the flag.
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    const float width = static_cast<float>(getWidth());
    mSlotWidth = width > 0.0f ? mSlotWidth / width : 0.0f;
    CreateCables();
    mLoaded = true;
    // More items than children would pick a child that is not there: the pick is checked on each
    // refresh, and the layout's author hears of it once.
    const auto check = [this](uint32_t id, std::size_t children, const char* what) {
        const int items = PedalSupport::ItemCount(*this, id);
        if (items > static_cast<int>(children))
            KLOG("init", kLogError, GetComponentName(), ": ", items, " items for ", children, " ", what,
                 " children; the others show nothing");
    };
    check(mPedal, mPedals.size(), "Pedal");
    for (uint32_t slot : mSlots)
        check(slot, mEffects.size(), "Effect");
}

SmartComponent* EffectPedals::MakeCable(const std::string& name, const std::string& image, const char* what, int x,
                                        int y, int extraW, int extraH, bool toBack)
{
    auto cable = std::make_unique<SmartComponent>(name);
    int w = 0, h = 0;
    if (!cable->SetImage("bg-image", image, true) || !cable->GetImageSize("bg-image", w, h) || w <= 0 || h <= 0)
    {
        KLOG("init", kLogError, "There is no background image for the ", what, " cable ", image,
             "UpdateAfterChildrenLoading", " ", __LINE__);
        return nullptr;
    }
    cable->setBounds(x, y, w + extraW, h + extraH);
    SmartComponent* raw = cable.get();
    addAndMakeVisible(raw);
    AddChildComponent(std::move(cable));
    if (toBack)
        raw->toBack();
    return raw;
}

void EffectPedals::CreateCables()
{
    const int N = mPositions;
    mInCables.assign(static_cast<std::size_t>(N), nullptr);
    mOutCables.assign(static_cast<std::size_t>(N), nullptr);
    mDirectOutCables.assign(static_cast<std::size_t>(N), nullptr);
    mLinkCables.assign(static_cast<std::size_t>(std::max(N - 1, 0)), {});
    for (int p = 0; p + 1 < N; ++p)
        mLinkCables[static_cast<std::size_t>(p)].assign(static_cast<std::size_t>(N - p - 1), nullptr);
    if (mPedals.empty())
    {
        KLOG("init", kLogError, "The list of pedals is empty ", "UpdateAfterChildrenLoading", " ", __LINE__);
        return;
    }
    const float W = static_cast<float>(getWidth());
    const float f = mSlotWidth;
    const int m = static_cast<int>(W * f);
    const juce::Rectangle<int> first = mPedals.front()->getBounds();
    const int x0 = first.getX(), y0 = first.getY(), R0 = x0 + first.getWidth();
    const auto path = [](const std::vector<std::string>& list, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                            : std::string();
    };
    for (int p = 0; p < N; ++p)
    {
        const auto P = static_cast<std::size_t>(p);
        // The in cable's place depends on its own height: a first pass sizes it.
        SmartComponent* in = MakeCable("In Cable " + std::to_string(p), mImages.in, "IN", static_cast<int>(f * p * W),
                                       0, 0, 0, false);
        mInCables[P] = in;
        if (in == nullptr)
            continue;
        in->setTopLeftPosition(in->getX(), y0 + m / 6 - in->getHeight());
        in->UpdateRelativeBounds();
        for (int q = p + 1; q < N; ++q)
            mLinkCables[P][static_cast<std::size_t>(q - p - 1)] =
                MakeCable("Link Cable " + std::to_string(p) + " to " + std::to_string(q), path(mImages.link, q - p - 1),
                          "link", static_cast<int>(f * p * W + R0 - m / 2), y0 - m / 4, 0, 0, false);
        const std::string out = "Out Cable " + std::to_string(p);
        mOutCables[P] = MakeCable(out, path(mImages.out, p), "out", R0 - m / 2, y0 - m / 3 - 12, 20, 10, false);
        if (mOutCables[P] == nullptr)
            continue;
        mDirectOutCables[P] =
            MakeCable(out, path(mImages.directOut, p), "direct out", R0 - m / 2, y0 - m / 3 - 12, 20, 10, true);
    }
    const int y = 2 * m / 5 + 8;
    mNoStomp = MakeCable("No Stomp Cable", mImages.noStomp, "no stomp", static_cast<int>(m / 3 + 2 * W * f) + 128, y,
                         20, 10, true);
    if (mNoStomp == nullptr)
        return;
    mNoStompDirect = MakeCable("No Stomp Direct Cable", mImages.noStompDirect, "no stomp direct",
                               static_cast<int>(2 * W * f + 30) + 128, y, 20, 10, true);
}

void EffectPedals::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (!mPedals.empty() && !mEffects.empty())
        UpdateViewFromModel(kNoParam);
}

void EffectPedals::UpdateViewFromModel(uint32_t paramId)
{
    // The writes below come back here through the parameters: the outer pass shows the result.
    if (!mLoaded || mUpdating)
        return;
    mUpdating = true;
    const bool isSlot = std::find(mSlots.begin(), mSlots.end(), paramId) != mSlots.end();
    if (isSlot && !PedalSupport::IsPresetLoading(mPresets))
    {
        const int chosen = PedalSupport::DiscreteIndex(*this, paramId);
        for (uint32_t other : mSlots)
            if (other != paramId && PedalSupport::DiscreteIndex(*this, other) == chosen)
                PedalSupport::Write(*this, other, 0.0f);
    }
    ShowChain();
    mUpdating = false;
}

void EffectPedals::ShowChain()
{
    for (juce::Component* pedal : mPedals)
        pedal->setVisible(false);
    const int pedal = PedalSupport::DiscreteIndex(*this, mPedal);
    if (pedal >= 0 && static_cast<std::size_t>(pedal) < mPedals.size())
        mPedals[static_cast<std::size_t>(pedal)]->setVisible(true);

    for (juce::Component* effect : mEffects)
        effect->setVisible(false);
    const float W = static_cast<float>(getWidth());
    mChain.clear();
    if (pedal != 0)
        mChain.push_back(0);
    for (std::size_t k = 0; k < mSlots.size(); ++k)
    {
        const int e = PedalSupport::DiscreteIndex(*this, mSlots[k]);
        if (e >= 0 && static_cast<std::size_t>(e) < mEffects.size())
        {
            juce::Component* effect = mEffects[static_cast<std::size_t>(e)];
            effect->setTopLeftPosition(static_cast<int>(static_cast<float>(k + 1) * mSlotWidth * W) + 10, effect->getY());
            effect->setVisible(true);
        }
        if (e != 0)
            mChain.push_back(static_cast<int>(k) + 1);
    }

    const auto hide = [](SmartComponent* cable) {
        if (cable != nullptr)
            cable->setVisible(false);
    };
    const auto show = [](SmartComponent* cable) {
        if (cable != nullptr)
            cable->setVisible(true);
        return cable;
    };
    for (auto* list : {&mInCables, &mOutCables, &mDirectOutCables})
        for (SmartComponent* cable : *list)
            hide(cable);
    for (const auto& row : mLinkCables)
        for (SmartComponent* cable : row)
            hide(cable);
    hide(mNoStomp);
    hide(mNoStompDirect);

    const bool routed = PedalSupport::DiscreteIndex(*this, mRouting) != 0;
    if (!mChain.empty())
    {
        show(GetInCable(mChain.front()));
        for (std::size_t c = 0; c + 1 < mChain.size(); ++c)
            show(GetLinkCable(mChain[c], mChain[c + 1]));
        show(routed ? GetOutCable(mChain.back()) : GetDirectOutCable(mChain.back()));
    }
    else if (SmartComponent* shown = show(routed ? mNoStomp : mNoStompDirect))
        shown->toBack();
    repaint();
}

} // namespace Korvane::JuceKorvaneLib
