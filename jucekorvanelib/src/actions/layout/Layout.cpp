#include "actions/layout/Layout.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "actions/dispatch/ActionHelpers.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"
#include "actions/layout/TabbedGroup.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
bool LayoutBool(const rapidxml::xml_node<char>& node, const char* name, const SShared& shared, bool defaultValue)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return defaultValue;
    return XmlTools::GetBoolAttribute(attribute, XMLUtils::NodeName(node), shared.mNumericConstants);
}

/// An arithmetic expression over the numeric constants, truncated into an int.
int LayoutInt(const rapidxml::xml_attribute<char>& attribute, const SShared& shared)
{
    const double value = ArithmeticExpression::Evaluate(XMLUtils::AttributeText(&attribute), shared.mNumericConstants);
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

/// Round half away from zero.
float RoundHalfAway(float value) { return value < 0.0f ? -std::floor(-value + 0.5f) : std::floor(value + 0.5f); }

int TruncatedLength(double value)
{
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}
} // namespace

// ----- Reading the element -----

std::unique_ptr<Layout> Layout::Create(const Node& node, const std::string& name, SShared& shared, bool hosted)
{
    return std::make_unique<Layout>(name, GetLayoutAttribute(node, name, shared, hosted));
}

void Layout::Register()
{
    ComponentFactory::AddAction("layout", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared, c.builder.IsHosted());
    });
}

Layout::LayoutAttribute Layout::GetLayoutAttribute(const Node& node, const std::string& name, SShared& shared,
                                                   bool hosted)
{
    LayoutAttribute result;
    if (hosted && LayoutBool(node, "ignore-if-hosted", shared, false))
        return result;

    if (const auto* attribute = node.first_attribute("component"))
    {
        const std::string componentName = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
        result.layoutComponent = shared.FindComponent(componentName);
        if (result.layoutComponent == nullptr)
            KORVANE_THROW("The layout component " + componentName + " has not been found.");
    }
    else
        result.layoutComponent = shared.mRootComponent;

    if (const auto* attribute = node.first_attribute("tabbed-group"))
    {
        const std::string groupName = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
        result.tabbedGroup = dynamic_cast<TabbedGroup*>(shared.FindAction(groupName));
        if (result.tabbedGroup == nullptr)
            KORVANE_THROW("The layout component " + groupName + " has not been found.");
    }

    result.horizontal = LayoutBool(node, "horizontal", shared, false);
    if (const auto* attribute = node.first_attribute("listen-comps"))
        result.listenComps = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), XMLUtils::NodeName(node),
                                                 "listen-comps");
    SmartComponent* layoutComponent = result.layoutComponent;
    if (LayoutBool(node, "fixed-height", shared, false) && layoutComponent != nullptr)
        result.fixedHeight = layoutComponent->getHeight();
    if (LayoutBool(node, "fixed-width", shared, false) && layoutComponent != nullptr)
        result.fixedWidth = layoutComponent->getWidth();
    result.fitToScreen = LayoutBool(node, "fit-to-screen", shared, false);

    const bool horizontal = result.horizontal;
    UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const Node& child) {
        const std::string element(XMLUtils::NodeName(child));
        if (element == "replace" || element == "group")
            return;
        if (element != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + element, "operator()", __LINE__);

        const auto* titleAttribute = child.first_attribute("title");
        RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
        const std::string title = LookupOrSubstitute(XMLUtils::AttributeText(titleAttribute), shared.mStringConstants);
        SmartComponent* component =
            layoutComponent != nullptr ? layoutComponent->GetChildComponent(title, false) : nullptr;
        if (component == nullptr)
            KORVANE_THROW("The layout child component " + title +
                          " has not been found. Must be a DIRECT child of layout component " +
                          (layoutComponent != nullptr ? layoutComponent->GetComponentName() : std::string()));

        LayoutItem item;
        item.component = component;
        if (child.first_attribute("fixed-length") != nullptr)
            item.fixed = LayoutBool(child, "fixed-length", shared, false);
        else if (child.first_attribute("fixed-width") != nullptr)
        {
            if (!horizontal)
                KORVANE_THROW("Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length "
                              "instead of fixed-width or fixed-height.");
            item.fixed = LayoutBool(child, "fixed-width", shared, false);
        }
        else if (child.first_attribute("fixed-height") != nullptr)
        {
            if (horizontal)
                KORVANE_THROW("Can't have items with fixed-height in an horizontal layout. Prefer to use "
                              "fixed-length instead of fixed-width or fixed-height.");
            item.fixed = LayoutBool(child, "fixed-height", shared, false);
        }
        if (item.fixed)
        {
            item.forceUpdate = LayoutBool(child, "force-update", shared, false);
            item.neverResize = LayoutBool(child, "never-resize", shared, false);
        }
        if (const auto* attribute = child.first_attribute("min-length"))
            item.minLength = LayoutInt(*attribute, shared);
        if (const auto* attribute = child.first_attribute("max-length"))
            item.maxLength = LayoutInt(*attribute, shared);
        else if (const auto* minWidth = child.first_attribute("min-width"))
        {
            if (!horizontal)
                KORVANE_THROW("Can't have items with min-width in a vertical layout. Prefer to use min-length instead "
                              "of min-width or min-height.");
            item.minLength = LayoutInt(*minWidth, shared);
        }
        else if (const auto* minHeight = child.first_attribute("min-height"))
        {
            if (horizontal)
                KORVANE_THROW("Can't have items with min-height in an horizontal layout. Prefer to use min-length "
                              "instead of min-width or min-height.");
            item.minLength = LayoutInt(*minHeight, shared);
        }
        item.keepRatio = LayoutBool(child, "keep-ratio", shared, false);
        if (item.keepRatio && (item.fixed || item.minLength > 0))
            KORVANE_THROW("Layout item  " + title + ": can't have both \"keep-ratio\" and (\"fixed-length\" or "
                          "\"min-length\")");
        item.length = static_cast<float>(horizontal ? component->getWidth() : component->getHeight());
        // The declared size is the parent's unscaled record of the component.
        item.declaredLength = item.length / std::max(component->GetZoomFactor(), 1.0e-6f);
        if (const SmartComponent::ChildEntry* entry = layoutComponent->FindChildEntry(component))
            item.declaredLength = static_cast<float>(horizontal ? entry->unscaledW : entry->unscaledH);
        result.items.push_back(item);
    }, 0);
    return result;
}

// ----- Life -----

Layout::Layout(const std::string& name, const LayoutAttribute& attributes)
    : ISmartComponentListener(name), mHorizontal(attributes.horizontal), mFixedHeight(attributes.fixedHeight),
      mFixedWidth(attributes.fixedWidth), mListenComps(attributes.listenComps), mFitToScreen(attributes.fitToScreen),
      mLayoutComponent(attributes.layoutComponent), mItems(attributes.items), mTabbedGroup(attributes.tabbedGroup)
{
    for (const LayoutItem& item : mItems)
    {
        // The layout places its items: their parent must not.
        item.component->mPlacementMode = 0;
        item.component->AddListener(this);
    }
    if (mLayoutComponent != nullptr)
        mLayoutComponent->AddListener(this);
    RegisterSlot<void()>("resizelayout", e_void_void, [this] { ResizeLayout(mLayoutComponent); });
    RegisterSlot<void(int)>("resize-end", e_void_int, [this](int index) {
        if (index >= 0 && index < static_cast<int>(mItems.size()))
            ResizeLayout(mItems[static_cast<std::size_t>(index)].component);
    });
}

Layout::~Layout()
{
    ReleaseLifeToken();
    for (const LayoutItem& item : mItems)
        item.component->RemoveListener(this);
    mItems.clear();
    if (mLayoutComponent != nullptr)
        mLayoutComponent->RemoveListener(this);
    mLayoutComponent = nullptr;
}

// ----- Measures -----

int Layout::LengthOf(const SmartComponent& component) const
{
    return mHorizontal ? component.getWidth() : component.getHeight();
}

int Layout::CrossOf(const SmartComponent& component) const
{
    return mHorizontal ? component.getHeight() : component.getWidth();
}

int Layout::FindItem(const SmartComponent* component) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component == component)
            return static_cast<int>(i);
    return -1;
}

int Layout::VisibleItemsLength() const
{
    float sum = 0.0f;
    for (const LayoutItem& item : mItems)
        if (item.component->mRequestedVisibility)
            sum += item.length;
    return TruncatedLength(sum);
}

int Layout::GetLayoutWidth()
{
    if (mFixedWidth >= 0)
        return mFixedWidth;
    int result = 0;
    for (const LayoutItem& item : mItems)
    {
        if (mHorizontal)
        {
            if (item.component->mRequestedVisibility)
                result += item.component->getWidth();
        }
        else
            result = std::max(result, item.component->getWidth());
    }
    return mHorizontal ? std::max(result, 1) : result;
}

int Layout::GetLayoutHeight()
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    int result = 0;
    for (const LayoutItem& item : mItems)
    {
        if (!mHorizontal)
        {
            if (item.component->mRequestedVisibility)
                result += item.component->getHeight();
        }
        else
            result = std::max(result, item.component->getHeight());
    }
    return mHorizontal ? result : std::max(result, 1);
}

void Layout::RecordChildBounds(SmartComponent* component, int x, int y, int width, int height)
{
    if (mLayoutComponent == nullptr)
        return;
    SmartComponent::ChildEntry* entry = mLayoutComponent->FindChildEntry(component);
    if (entry == nullptr)
        return;
    const double w = mLayoutComponent->getWidth();
    const double h = mLayoutComponent->getHeight();
    if (w > 0 && h > 0)
    {
        entry->relX = x / w;
        entry->relY = y / h;
        entry->relW = width / w;
        entry->relH = height / h;
    }
    const double zoom = mLayoutComponent->GetZoomFactor() > 0.0f ? mLayoutComponent->GetZoomFactor() : 1.0;
    entry->unscaledX = x / zoom;
    entry->unscaledY = y / zoom;
    entry->unscaledW = width / zoom;
    entry->unscaledH = height / zoom;
}

// ----- Placing -----

void Layout::SetChildBounds(SmartComponent* component, int x, int y, int width, int height)
{
    component->setBounds(x, y, width, height);
}

void Layout::SetLayoutComponentSize(int width, int height)
{
    if (mLayoutComponent == nullptr)
        return;
    if (!mHorizontal && mFixedHeight > 0)
        return;
    mLayoutComponent->SetSize(width, height);
}

void Layout::PerformLayout(bool stretch)
{
    if (mLayoutComponent == nullptr)
        return;
    ActionFlagScope performing(mIsPerformingLayout);
    const float available = static_cast<float>(LengthOf(*mLayoutComponent));
    const int cross = CrossOf(*mLayoutComponent);
    if (mItems.empty())
        return;

    float excess = -available;
    for (const LayoutItem& item : mItems)
        if (item.component->mRequestedVisibility)
            excess += item.length;
    float flexibleTotal = 0.0f;
    for (LayoutItem& item : mItems)
    {
        SmartComponent& component = *item.component;
        const bool visible = component.mRequestedVisibility;
        if (item.keepRatio)
        {
            const int c = CrossOf(component);
            const float old = item.length;
            float updated = old;
            if (c != cross)
                updated = cross == 0 ? old / static_cast<float>(c)
                          : c == 0   ? old * static_cast<float>(cross)
                                     : old * static_cast<float>(cross) / static_cast<float>(c);
            if (visible)
                excess += updated - old;
            item.length = updated;
        }
        else if (item.fixed)
            item.length = item.neverResize ? static_cast<float>(LengthOf(component))
                                           : component.GetZoomFactor() * item.declaredLength;
        else if (visible)
            flexibleTotal += item.length;
    }

    const float space = std::max(0.0f, flexibleTotal - std::min(excess, flexibleTotal));
    for (LayoutItem& item : mItems)
    {
        if (item.fixed || item.keepRatio)
            continue;
        if (flexibleTotal >= 1.0f && space >= 1.0f)
            item.length = item.length * space / flexibleTotal;
        else if (flexibleTotal >= 1.0f)
            item.length = item.length / flexibleTotal;
        else if (space >= 1.0f)
            item.length = item.length * space;
    }

    int p = 0;
    float q = 0.0f;
    float carry = 0.0f;
    for (LayoutItem& item : mItems)
    {
        SmartComponent* component = item.component;
        const float zoom = component->GetZoomFactor();
        int placed = 0;
        if (item.fixed)
        {
            placed = item.neverResize ? LengthOf(*component) : TruncatedLength(zoom * item.declaredLength);
            item.length = static_cast<float>(placed);
        }
        else if (item.keepRatio)
            placed = TruncatedLength(item.length);
        else
        {
            const double rounded = RoundHalfAway(item.length + carry);
            placed = TruncatedLength(std::min(std::max(rounded, double(zoom) * item.minLength),
                                              double(zoom) * item.maxLength));
            if (mFixedHeight == 0 && mFixedWidth == 0)
                item.length = static_cast<float>(placed);
        }
        const int crossSize = stretch ? cross : CrossOf(*component);
        if (mHorizontal)
        {
            RecordChildBounds(component, p, 0, placed, crossSize);
            SetChildBounds(component, p, 0, placed, crossSize);
        }
        else
        {
            RecordChildBounds(component, 0, p, crossSize, placed);
            SetChildBounds(component, 0, p, crossSize, placed);
        }
        if (mLayoutComponent == nullptr)
            return; // a resize of the item tore the layout down
        if (component->mRequestedVisibility)
        {
            p += LengthOf(*component);
            q += item.length;
            carry = q - static_cast<float>(p);
        }
    }
}

void Layout::ResizeLayout(SmartComponent* component)
{
    if (component == nullptr || mLayoutComponent == nullptr)
        return;
    ActionFlagScope resizing(mIsResizing);
    const int along = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    int across = 0;
    for (const LayoutItem& item : mItems)
        if (item.component->isVisible())
            across = std::max(across, CrossOf(*item.component));
    if (across == 0)
        across = CrossOf(*mLayoutComponent);
    const int width = mHorizontal ? along : across;
    const int height = mHorizontal ? across : along;
    if (width >= 1 && height >= 1)
        mLayoutComponent->ADrawable::SetSize(width, height);

    int p = 0;
    // A copy: placing an item may notify listeners that change the list.
    const std::vector<LayoutItem> items = mItems;
    for (const LayoutItem& item : items)
    {
        if (mLayoutComponent == nullptr)
            return;
        SmartComponent* child = item.component;
        if (mHorizontal)
        {
            const int childWidth = child->getWidth();
            const int childHeight = mLayoutComponent->getHeight();
            RecordChildBounds(child, p, 0, childWidth, childHeight);
            SetChildBounds(child, p, 0, childWidth, childHeight);
            if (child->mRequestedVisibility)
            {
                p += childWidth;
                KLOG("gui", kLogInfo, "update width of layout ", p, " by adding component ", child->GetComponentName());
            }
        }
        else
        {
            const int childWidth = mLayoutComponent->getWidth();
            const int childHeight = child->getHeight();
            RecordChildBounds(child, 0, p, childWidth, childHeight);
            SetChildBounds(child, 0, p, childWidth, childHeight);
            if (child->mRequestedVisibility)
            {
                p += childHeight;
                KLOG("gui", kLogInfo, "update height of layout ", p, " by adding component ", child->GetComponentName());
            }
        }
    }
    SetLayoutComponentSize(width, height);
}

// ----- Notifications -----

void Layout::onAllGUILoaded()
{
    ActionFlagScope initialising(mIsInitialising);
    if (mTabbedGroup != nullptr)
    {
        SignalConnector connector(*mTabbedGroup, *this);
        if (!connector.CheckConnection("ChangeFinishedForComponent", "resize-end"))
            KORVANE_THROW(std::string("Cannot connect signal ") + "ChangeFinishedForComponent" +
                          " from TabbedGroup to slot " + "resize-end" + " from Layout");
    }
    for (LayoutItem& item : mItems)
        item.length = static_cast<float>(LengthOf(*item.component));
    if (mLayoutComponent == nullptr)
        return;
    if (mHorizontal && mFixedWidth > 0)
        mLayoutComponent->SetSize(mFixedWidth, mLayoutComponent->getHeight());
    else if (!mHorizontal && mFixedHeight > 0)
        mLayoutComponent->SetSize(mLayoutComponent->getWidth(), mFixedHeight);
    else if (mHorizontal)
        mLayoutComponent->SetSize(VisibleItemsLength(), mLayoutComponent->getHeight());
    else
        mLayoutComponent->SetSize(mLayoutComponent->getWidth(), VisibleItemsLength());
    ResizeLayout(mLayoutComponent);
    PerformLayout(true);
}

void Layout::onSmartComponentResized(SmartComponent* component)
{
    if (!mListenComps || mLayoutComponent == nullptr)
        return;
    for (LayoutItem& item : mItems)
        if (item.fixed)
            item.length = (item.forceUpdate || item.neverResize)
                              ? static_cast<float>(LengthOf(*item.component))
                              : item.component->GetZoomFactor() * item.declaredLength;

    if (component == mLayoutComponent)
    {
        PerformLayout(true);
        if (mLayoutComponent == nullptr)
            return;
        if (mHorizontal && mFixedWidth >= 0)
        {
            mFixedWidth = mLayoutComponent->getWidth();
            return;
        }
        if (!mHorizontal && mFixedHeight >= 0)
        {
            mFixedHeight = mLayoutComponent->getHeight();
            return;
        }
        if (mIsResizing)
            return;
        ActionFlagScope resizing(mIsResizing);
        if (mHorizontal)
            mLayoutComponent->SetSize(VisibleItemsLength(), mLayoutComponent->getHeight());
        else
            mLayoutComponent->SetSize(mLayoutComponent->getWidth(), VisibleItemsLength());
        return;
    }

    if (mIsPerformingLayout || mIsResizing)
        return;
    const int index = FindItem(component);
    if (index < 0)
        return;
    LayoutItem& resized = mItems[static_cast<std::size_t>(index)];
    const float newLength = static_cast<float>(LengthOf(*component));
    const bool follows = mHorizontal ? mFixedWidth < 0 : mFixedHeight < 0;
    if (follows)
    {
        resized.length = newLength;
        ResizeLayout(component);
        return;
    }
    float total = 0.0f;
    for (const LayoutItem& item : mItems)
        total += item.length;
    const float target = std::max(0.0f, std::min(newLength, total - 1.0f));
    const float delta = target - resized.length;
    const float rest = total - resized.length;
    resized.length += delta;
    if (rest != 0.0f)
        for (LayoutItem& item : mItems)
            if (&item != &resized && !item.fixed)
                item.length -= item.length * delta / rest;
    PerformLayout(false);
    ResizeLayout(component);
}

bool Layout::onSmartComponentVisibilityChanged(SmartComponent* component, bool)
{
    // With a tabbed group, its "ChangeFinishedForComponent" re-runs the layout.
    if (mTabbedGroup == nullptr && mListenComps)
        onSmartComponentResized(component);
    return true;
}

void Layout::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mLayoutComponent && FindItem(component) < 0)
        return;
    // The window is going: forget everything, the remaining components detach themselves.
    mItems.clear();
    mLayoutComponent = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
