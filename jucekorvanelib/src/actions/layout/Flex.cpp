#include "actions/layout/Flex.h"

#include "widgets/WidgetUnitNames.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "GuiSharedConstants.h"
#include "Utils/XMLUtils.h"
#include "graphics/Easing.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <climits>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

Flex::Flex(const std::string& name) : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    mFlexBox.flexDirection = juce::FlexBox::Direction::row;
    mFlexBox.flexWrap = juce::FlexBox::Wrap::noWrap;
    mFlexBox.alignContent = juce::FlexBox::AlignContent::flexStart;
    mFlexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    mFlexBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;
}

namespace
{
/// The value of an enumerated attribute: its index in `names`, the default's when absent.
template <std::size_t N>
int ReadChoice(std::string_view attribute, const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
               const SShared& shared, const std::array<std::string_view, N>& names, std::string_view defaultName)
{
    const std::string text = XMLUtils::GetAttributeString(attribute, &node, style, shared.mStringConstants,
                                                          std::string(defaultName));
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i])
            return static_cast<int>(i);
    KORVANE_THROW(std::string(attribute) + ": '" + text + "' doesn't exist.");
}

bool ReadFlag(const char* attribute, const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
              const SShared& shared, bool defaultValue)
{
    const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style);
    if (found == nullptr)
        return defaultValue;
    return XmlTools::GetBoolAttribute(found, XMLUtils::NodeName(node), shared.mNumericConstants);
}

int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// (from last item, vertically) by direction (row, row reverse, column, column reverse) and
/// wrap (none, wrap, wrap reverse).
constexpr bool kAdaptTable[4][3][2] = {
    {{true, false}, {true, true}, {false, true}},
    {{false, false}, {true, false}, {false, true}},
    {{true, true}, {true, false}, {false, false}},
    {{false, true}, {true, false}, {false, false}},
};
} // namespace

std::unique_ptr<Flex> Flex::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                   bool horizontal)
{
    namespace Names = WidgetUnitNames::Flex;
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);

    const int justify = ReadChoice(horizontal ? Names::kHorizontalAlign : Names::kVerticalAlign, node, style, shared,
                                   Names::kJustifyValues, Names::kJustifyValues[0]);
    const int alignContent =
        ReadChoice(Names::kAlignContent, node, style, shared, Names::kAlignContentValues, Names::kAlignContentValues[1]);
    const int alignItems =
        ReadChoice(Names::kAlignItems, node, style, shared, Names::kAlignItemsValues, Names::kAlignItemsValues[0]);
    const int wrap = ReadChoice(Names::kWrap, node, style, shared, Names::kWrapValues, Names::kWrapValues[0]);

    auto flex = std::make_unique<Flex>(name);
    // The toolkit has no "space-evenly": the evenly spread distribution closest to it.
    static const juce::FlexBox::JustifyContent kJustifyValues[] = {
        juce::FlexBox::JustifyContent::flexStart,    juce::FlexBox::JustifyContent::flexEnd,
        juce::FlexBox::JustifyContent::center,       juce::FlexBox::JustifyContent::spaceBetween,
        juce::FlexBox::JustifyContent::spaceAround, juce::FlexBox::JustifyContent::spaceAround};
    static const juce::FlexBox::AlignContent kAlignContentValues[] = {
        juce::FlexBox::AlignContent::stretch, juce::FlexBox::AlignContent::flexStart,
        juce::FlexBox::AlignContent::flexEnd, juce::FlexBox::AlignContent::center,
        juce::FlexBox::AlignContent::spaceBetween, juce::FlexBox::AlignContent::spaceAround};
    static const juce::FlexBox::AlignItems kAlignItemsValues[] = {
        juce::FlexBox::AlignItems::stretch, juce::FlexBox::AlignItems::flexStart, juce::FlexBox::AlignItems::flexEnd,
        juce::FlexBox::AlignItems::center};
    static const juce::FlexBox::Wrap kWrapValues[] = {juce::FlexBox::Wrap::noWrap, juce::FlexBox::Wrap::wrap,
                                                      juce::FlexBox::Wrap::wrapReverse};
    flex->mFlexBox.justifyContent = kJustifyValues[justify];
    flex->mFlexBox.alignContent = kAlignContentValues[alignContent];
    flex->mFlexBox.alignItems = kAlignItemsValues[alignItems];
    flex->mFlexBox.flexWrap = kWrapValues[wrap];
    const bool reverse = ReadFlag("reverse", node, style, shared, false);
    if (horizontal)
        flex->mFlexBox.flexDirection = reverse ? juce::FlexBox::Direction::rowReverse : juce::FlexBox::Direction::row;
    else
        flex->mFlexBox.flexDirection =
            reverse ? juce::FlexBox::Direction::columnReverse : juce::FlexBox::Direction::column;
    flex->mIgnoreVisibleState = ReadFlag("ignore-visible-state", node, style, shared, false);
    flex->mIgnoreOwnVisibleState = ReadFlag("ignore-own-visible-state", node, style, shared, false);
    flex->mForceScaleResize = ReadFlag("force-scale-resize", node, style, shared, true);
    if (const auto* adapt = XMLUtils::FindAttributeWithFallback("adapt-to-children-length", &node, style))
        flex->mAdaptToChildrenLength = XMLUtils::Detail::EvaluateAttribute(*adapt, shared.mNumericConstants) != 0.0;
    flex->mAnimateResize = ReadFlag("animate-resize", node, style, shared, false);
    flex->mAnimationDurationMs =
        XMLUtils::ReadIntAttribute("animation-duration", &node, style, 200, shared.mNumericConstants, INT_MAX);
    flex->mEasingType =
        GetEasingType(XMLUtils::GetAttributeString("easing-type", &node, style, shared.mStringConstants, "OutCubic"));
    flex->mAnimationFramesPerSecond =
        XMLUtils::ReadIntAttribute("animation-frames-per-second", &node, style, 1000, shared.mNumericConstants, INT_MAX);
    flex->UpdateAdaptRecord();
    return flex;
}

const AttributesMap& Flex::GetAttributesMap() const
{
    using F = Flex;
    using juce::FlexBox;
    // Enumerated values outside the toolkit's lists are brought back into them.
    static const AttributesMap map = [this] {
        const bool row = mFlexBox.flexDirection == FlexBox::Direction::row ||
                         mFlexBox.flexDirection == FlexBox::Direction::rowReverse;
        AttributesMap m(row ? "flex-horizontal" : "flex-vertical", this->SmartComponent::GetAttributesMap());
        m.Def<F>(
             "direction", [](const F& f) { return static_cast<int>(f.mFlexBox.flexDirection); },
             [](F& f, int v) {
                 f.mFlexBox.flexDirection = static_cast<FlexBox::Direction>(std::clamp(v, 0, 3));
                 f.UpdateAdaptRecord();
             },
             0)
            .Def<F>(
                "wrap", [](const F& f) { return static_cast<int>(f.mFlexBox.flexWrap); },
                [](F& f, int v) {
                    f.mFlexBox.flexWrap = static_cast<FlexBox::Wrap>(std::clamp(v, 0, 2));
                    f.UpdateAdaptRecord();
                },
                0)
            .Def<F>(
                "vertical-align", [](const F& f) { return static_cast<int>(f.mFlexBox.alignContent); },
                [](F& f, int v) { f.mFlexBox.alignContent = static_cast<FlexBox::AlignContent>(std::clamp(v, 0, 5)); },
                0)
            .Def<F>(
                "align-items", [](const F& f) { return static_cast<int>(f.mFlexBox.alignItems); },
                [](F& f, int v) { f.mFlexBox.alignItems = static_cast<FlexBox::AlignItems>(std::clamp(v, 0, 3)); },
                0)
            .Def<F>(
                "horizontal-align", [](const F& f) { return static_cast<int>(f.mFlexBox.justifyContent); },
                [](F& f, int v) {
                    f.mFlexBox.justifyContent = static_cast<FlexBox::JustifyContent>(std::clamp(v, 0, 4));
                },
                0)
            .DefReadWrite("ignore-visible-state", &F::mIgnoreVisibleState, false)
            .DefReadWrite("ignore-own-visible-state", &F::mIgnoreOwnVisibleState, false)
            .Def<F>(
                "force-scale-resize", [](const F& f) { return f.mForceScaleResize; },
                [](F& f, bool v) { f.mForceScaleResize = v; }, true)
            .DefReadWrite("adapt-to-children-length", &F::mAdaptToChildrenLength, false)
            .DefReadWrite("animate-resize", &F::mAnimateResize, false)
            .DefReadWrite("animation-duration", &F::mAnimationDurationMs, 500)
            .DefReadWrite("easing-type", &F::mEasingType, 2)
            .DefReadWrite("animation-frames-per-second", &F::mAnimationFramesPerSecond, 1000);
        return m;
    }();
    return map;
}

void Flex::UpdateAdaptRecord()
{
    const int direction = static_cast<int>(mFlexBox.flexDirection);
    const int wrap = static_cast<int>(mFlexBox.flexWrap);
    if (direction < 0 || direction > 3 || wrap < 0 || wrap > 2)
    {
        mAdaptFromLastItem = true;
        mAdaptVertically = false;
        return;
    }
    mAdaptFromLastItem = kAdaptTable[direction][wrap][0];
    mAdaptVertically = kAdaptTable[direction][wrap][1];
}

Flex::~Flex()
{
    stopTimer();
    for (const auto& entry : GetChildEntries())
        if (entry.child != nullptr)
            entry.child->RemoveListener(this);
}

void Flex::PerformLayout()
{
    if (!mLayoutReady || mInLayout || (!isVisible() && !mIgnoreOwnVisibleState) || mAnimating)
        return;
    mInLayout = true;
    mFlexBox.items.clearQuick();
    const bool horizontal = mFlexBox.flexDirection == juce::FlexBox::Direction::row ||
                            mFlexBox.flexDirection == juce::FlexBox::Direction::rowReverse;
    const float zoom = GetZoomFactor();
    const float contextScale = GetContext() != nullptr ? GetContext()->mRenderScale : 1.0f;
    // Size of a child on one axis.
    auto computed = [&](const ChildEntry& entry, const SmartComponent& child, bool widthAxis) {
        const bool fill = widthAxis ? mFillWidth : mFillHeight;
        const double ratio = widthAxis ? entry.relW : entry.relH;
        const double unscaled = widthAxis ? entry.unscaledW : entry.unscaledH;
        const int own = widthAxis ? getWidth() : getHeight();
        if (fill || ratio == 1.0)
            return static_cast<float>(own);
        if (ratio == 0.0 && unscaled == 0.0) // never placed by a layout: its current size
            return static_cast<float>(widthAxis ? child.getWidth() : child.getHeight());
        if (mForceScaleResize && child.mForceScaleResize)
            return static_cast<float>(static_cast<int>(unscaled * zoom + 0.5));
        if (child.mPlacementMode == 3)
            return static_cast<float>(static_cast<int>(unscaled * 0.5 * contextScale + 0.5));
        if (child.mPlacementMode == 2)
            return static_cast<float>(static_cast<int>(unscaled * zoom + 0.5));
        return static_cast<float>(static_cast<int>(ratio * own + 0.5));
    };
    for (const auto& entry : GetChildEntries())
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr || (!child->isVisible() && !mIgnoreVisibleState))
            continue;
        const float width = computed(entry, *child, true);
        const float height = computed(entry, *child, false);
        float scale = 1.0f;
        if ((mForceScaleResize && child->mForceScaleResize) || child->mPlacementMode == 2)
            scale = zoom;
        else if (child->mPlacementMode == 3)
            scale = static_cast<float>(juce::Desktop::getInstance().getGlobalScaleFactor());
        auto scaled = [scale](int value) { return value == -1 ? -1.0f : static_cast<float>(value) * scale; };
        juce::FlexItem item(*child);
        item.order = 0;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        item.alignSelf = static_cast<juce::FlexItem::AlignSelf>(std::clamp(child->mAlignSelf, 0, 5));
        if (child->mFlex >= 0)
        {
            // A growing child's main-axis size is left to the flex box.
            item.flexGrow = static_cast<float>(child->mFlex);
            item.width = horizontal ? juce::FlexItem::notAssigned : width;
            item.height = horizontal ? height : juce::FlexItem::notAssigned;
        }
        else
        {
            item.flexGrow = 0.0f;
            item.width = width;
            item.height = height;
        }
        item.minWidth = std::max(0.0f, scaled(child->mMinWidth));
        item.minHeight = std::max(0.0f, scaled(child->mMinHeight));
        item.maxWidth = child->mMaxWidth == -1 ? juce::FlexItem::notAssigned : scaled(child->mMaxWidth);
        item.maxHeight = child->mMaxHeight == -1 ? juce::FlexItem::notAssigned : scaled(child->mMaxHeight);
        item.margin = juce::FlexItem::Margin(std::max(0.0f, scaled(child->mMarginTop)),
                                             std::max(0.0f, scaled(child->mMarginRight)),
                                             std::max(0.0f, scaled(child->mMarginBottom)),
                                             std::max(0.0f, scaled(child->mMarginLeft)));
        mFlexBox.items.add(item);
    }
    auto area = juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    if (mAdaptToChildrenLength)
    {
        if (mAdaptVertically)
            area.setHeight(static_cast<float>(mUnboundedLength));
        else
            area.setWidth(static_cast<float>(mUnboundedLength));
    }
    mFlexBox.performLayout(area);
    if (mAdaptToChildrenLength)
    {
        const int wanted = WantedLength();
        const int current = mAdaptVertically ? getHeight() : getWidth();
        if (wanted != current)
        {
            if (!mAnimateResize || GetContext() == nullptr || GetContext()->mView == nullptr)
                ApplyLength(wanted);
            else if (!mAnimating)
            {
                mAnimating = true;
                mAnimationProgress = 0.0;
                mAnimationTarget = wanted;
                mAnimationStart = current;
                mAnimationDelta = wanted - current;
                mAnimationGrowing = current < wanted;
                mLastTickMs = SteadyMilliseconds();
                mAnimationRate = 1.0 / std::max(1, mAnimationDurationMs);
                startTimer(std::max(1, 1000 / std::max(1, mAnimationFramesPerSecond)));
            }
        }
    }
    ResizeDrawables();
    mInLayout = false;
}

int Flex::WantedLength() const
{
    if (mFlexBox.items.isEmpty())
        return 1;
    if (mFlexBox.flexWrap != juce::FlexBox::Wrap::noWrap)
    {
        int far = 0;
        bool any = false;
        for (const auto& entry : GetChildEntries())
        {
            const SmartComponent* child = entry.child.get();
            if (child == nullptr || (!child->isVisible() && !mIgnoreVisibleState))
                continue;
            any = true;
            const int edge = mAdaptVertically ? child->getBottom() + std::max(0, child->mMarginBottom)
                                              : child->getRight() + std::max(0, child->mMarginRight);
            far = std::max(far, edge);
        }
        return any ? far + 1 : 1;
    }
    const juce::FlexItem& item = mAdaptFromLastItem ? mFlexBox.items.getReference(mFlexBox.items.size() - 1)
                                                    : mFlexBox.items.getReference(0);
    if (item.associatedComponent == nullptr)
        return 1;
    const auto& component = *item.associatedComponent;
    return mAdaptVertically ? 1 + component.getBottom() + static_cast<int>(item.margin.bottom)
                            : 1 + component.getRight() + static_cast<int>(item.margin.right);
}

void Flex::ApplyLength(int length)
{
    // The parent's record of this container follows, so that its own layouts keep the length.
    auto* parent = findParentComponentOfClass<SmartComponent>();
    if (ChildEntry* entry = parent != nullptr ? parent->FindChildEntry(this) : nullptr)
    {
        const float zoom = parent->GetZoomFactor();
        const double unscaled = zoom > 0.0f ? length / static_cast<double>(zoom) : length;
        if (mAdaptVertically)
        {
            entry->relH = parent->getHeight() > 0 ? static_cast<double>(length) / parent->getHeight() : 0.0;
            entry->unscaledH = unscaled;
        }
        else
        {
            entry->relW = parent->getWidth() > 0 ? static_cast<double>(length) / parent->getWidth() : 0.0;
            entry->unscaledW = unscaled;
        }
    }
    if (mAdaptVertically)
        SetHeight(length);
    else
        SetWidth(length);
}

void Flex::StopAnimation()
{
    mAnimating = false;
    stopTimer();
}

void Flex::timerCallback() { OnAnimationTick(SteadyMilliseconds()); }

void Flex::OnAnimationTick(int64_t nowMs)
{
    const int64_t elapsed = nowMs - mLastTickMs;
    mLastTickMs = nowMs;
    mAnimationProgress = std::min(mAnimationProgress + static_cast<double>(elapsed) * mAnimationRate, 1.0);
    const int value = mAnimationStart + static_cast<int>(static_cast<float>(mAnimationDelta) *
                                                         ApplyEasing(mEasingType, static_cast<float>(mAnimationProgress)));
    ApplyLength(value);
    if ((mAnimationGrowing && value >= mAnimationTarget) || (!mAnimationGrowing && value <= mAnimationTarget))
        StopAnimation();
}

void Flex::onSmartComponentResized(SmartComponent*)
{
    StopAnimation();
    PerformLayout();
}

void Flex::onSmartComponentDeleted(SmartComponent*)
{
    StopAnimation();
    PerformLayout();
}

void Flex::setVisible(bool shouldBeVisible)
{
    const bool changed = shouldBeVisible != isVisible();
    SmartComponent::setVisible(shouldBeVisible);
    if (changed)
        PerformLayout();
}

void Flex::InitAfterAllGUILoaded()
{
    UpdateAdaptRecord();
    mLayoutReady = true;
    PerformLayout();
}

void Flex::PropagateLayout()
{
    PerformLayout();
    for (const auto& entry : GetChildEntries())
        if (entry.child != nullptr)
            entry.child->PropagateLayout();
}

void Flex::AddChildComponent(SmartComponent* child)
{
    if (child != nullptr)
        child->AddListener(this);
    SmartComponent::AddChildComponent(child);
}

SmartComponent* Flex::TakeChildComponent(const std::string& name)
{
    if (SmartComponent* child = GetChildComponent(name, false))
        child->RemoveListener(this);
    return SmartComponent::TakeChildComponent(name);
}

void Flex::RemoveChildComponent(SmartComponent* child)
{
    if (child != nullptr)
        child->RemoveListener(this);
    SmartComponent::RemoveChildComponent(child);
}

void Flex::DeleteChildComponent(SmartComponent* child)
{
    if (child != nullptr)
        child->RemoveListener(this);
    SmartComponent::DeleteChildComponent(child);
}

void Flex::RemoveAllChildComponents()
{
    while (!GetChildEntries().empty())
        DeleteChildComponent(GetChildEntries().front().child.get());
}

void Flex::onSmartComponentShown(SmartComponent*, bool)
{
    if (mIgnoreVisibleState)
        return;
    StopAnimation();
    PerformLayout();
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
