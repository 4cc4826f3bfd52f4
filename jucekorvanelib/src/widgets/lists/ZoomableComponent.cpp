#include "widgets/lists/ZoomableComponent.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"
#include "widgets/lists/ListWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace ZcNames = Names::ZoomableComponent;

// ---- Viewport -----------------------------------------------------------------------------------

void KorvaneViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    ApplyBands();
    // A copy: a listener may add another while being told.
    const std::set<IListener*> listeners = mListeners;
    for (auto* listener : listeners)
        listener->OnVisibleAreaChanged(area);
}

void KorvaneViewport::resized()
{
    juce::Viewport::resized();
    ApplyBands();
}

void KorvaneViewport::ApplyBands()
{
    auto& vertical = getVerticalScrollBar();
    if (vertical.isVisible() && (mVerticalBandStart || mVerticalBandLength))
    {
        const int start = mVerticalBandStart.value_or(0);
        const int length = mVerticalBandLength.value_or(getHeight() - start);
        vertical.setBounds(vertical.getX(), start, vertical.getWidth(), std::max(0, length));
    }
    auto& horizontal = getHorizontalScrollBar();
    if (horizontal.isVisible() && (mHorizontalBandStart || mHorizontalBandLength))
    {
        const int start = mHorizontalBandStart.value_or(0);
        const int length = mHorizontalBandLength.value_or(getWidth() - start);
        horizontal.setBounds(start, horizontal.getY(), std::max(0, length), horizontal.getHeight());
    }
}

// ---- Creation -----------------------------------------------------------------------------------

void ZoomableComponent::Register()
{
    ComponentFactory::AddComponent("zoomablecomponent", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("zoomableheader", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ZoomableHeader::Create(&c.node, c.title, c.shared);
    });
}

ZoomableComponent::ZoomableComponent(const std::string& name, const std::string& attachedName,
                                     const std::string& controllerName, bool zooming, bool stretchWidth,
                                     bool buttonCombos, bool useKeyboard)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      mViewport(std::make_unique<KorvaneViewport>("Viewport")), mAttachedName(attachedName),
      mControllerName(controllerName), mZooming(zooming), mStretchWidth(stretchWidth), mButtonCombos(buttonCombos),
      mUseKeyboard(useKeyboard)
{
    RegisterSignal(ZcNames::kIsScrolling, e_void_int, &mIsScrollingSignal);
    setBufferedToImage(false);
    mViewport->AddListener(this);
    auto withView = [this](auto f) {
        return [this, f] {
            if (mViewport->getViewedComponent() != nullptr)
                f();
        };
    };
    RegisterSlot<void(int)>(ZcNames::kChildDraggedY, e_void_int, [this](int y) { AutoScrollOnDrag(y); });
    RegisterSlot<void()>(ZcNames::kScrollToTopLeft, e_void_void, withView([this] { mViewport->setViewPosition(0, 0); }));
    RegisterSlot<void()>(ZcNames::kScrollToBottomRight, e_void_void, withView([this] {
                             const auto* content = mViewport->getViewedComponent();
                             mViewport->setViewPosition(std::max(0, content->getWidth() - mViewport->getWidth()),
                                                        std::max(0, content->getHeight() - mViewport->getHeight()));
                         }));
    RegisterSlot<void(double, double)>(ZcNames::kScrollToProportion, e_void_double_double, [this](double px, double py) {
        const auto* content = mViewport->getViewedComponent();
        if (content == nullptr)
            return;
        px = std::isnan(px) ? 0.0 : std::clamp(px, 0.0, 1.0);
        py = std::isnan(py) ? 0.0 : std::clamp(py, 0.0, 1.0);
        mViewport->setViewPosition(
            std::max(0, static_cast<int>(std::lround((content->getWidth() - mViewport->getWidth()) * px))),
            std::max(0, static_cast<int>(std::lround((content->getHeight() - mViewport->getHeight()) * py))));
    });
    mViewport->setWantsKeyboardFocus(useKeyboard);
}

ZoomableComponent::~ZoomableComponent()
{
    stopTimer(kStillTimer);
    stopTimer(kAutoScrollTimer);
    if (mController != nullptr)
        mController->removeMouseListener(this);
    // The viewport goes before the children: it never deletes the attached component.
    if (mViewport != nullptr)
        mViewport->setViewedComponent(nullptr, false);
    mViewport.reset();
    ReleaseLifeToken();
    DisconnectAll();
}

std::unique_ptr<ZoomableComponent> ZoomableComponent::Create(const Node* node, const std::string& name,
                                                             SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("zoomablecomponent " + name + ": no layout node");
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const auto& numbers = shared.mNumericConstants;
    const std::string attached = XMLUtils::GetRequiredAttributeString(ZcNames::kAttachedComp, node, style,
                                                                      shared.mStringConstants, name);
    const std::string controller =
        XMLUtils::GetAttributeString(ZcNames::kControllerComp, node, style, shared.mStringConstants);
    auto flag = [&](std::string_view attribute, bool fallback) {
        return XMLUtils::ReadBoolAttribute(attribute, node, style, fallback, numbers);
    };
    const bool zooming = flag(ZcNames::kZooming, true);
    const bool stretch = flag(ZcNames::kStretchWidth, false);
    if (flag(ZcNames::kAdaptToChildrenHeight, false) && flag(ZcNames::kAdaptToChildrenWidth, false))
        KORVANE_THROW(name + " : A zoomable comp can't adapt to children both width and height.");
    auto box = std::make_unique<ZoomableComponent>(name, attached, controller, zooming, stretch,
                                                   flag(ZcNames::kButtonCombos, true), flag(ZcNames::kUseKeyboard, true));
    box->SetAttributes(*node, shared, style);
    return box;
}

void ZoomableComponent::SetAttributes(const Node& node, SShared& shared, const Node* style)
{
    const auto& numbers = shared.mNumericConstants;
    auto flag = [&](std::string_view attribute, bool fallback) {
        return XMLUtils::ReadBoolAttribute(attribute, &node, style, fallback, numbers);
    };
    auto integer = [&](std::string_view attribute) {
        return XMLUtils::ReadIntAttribute(attribute, &node, style, 0, numbers, INT_MAX);
    };
    mScrollXOnDrag = flag(ZcNames::kScrollXOnDrag, mScrollXOnDrag);
    bool showVertical = true, showHorizontal = true;
    if (const auto* a = XMLUtils::FindAttributeWithFallback(ZcNames::kShowScrollbar, &node, style))
    {
        const std::string text = XMLUtils::AttributeText(a);
        if (text == ZcNames::kVertical)
            showHorizontal = false;
        else if (text == ZcNames::kHorizontal)
            showVertical = false;
        else
            showVertical = showHorizontal = XmlTools::GetBoolAttribute(a, XMLUtils::NodeName(node), numbers);
    }
    const bool withoutBar = flag(ZcNames::kScrollWithoutBar, true);
    mViewport->setScrollBarsShown(showVertical, showHorizontal, withoutBar, withoutBar && mScrollXOnDrag);
    mViewport->getVerticalScrollBar().setAutoHide(flag(ZcNames::kVScrollbarAutohide, true));
    mViewport->getHorizontalScrollBar().setAutoHide(flag(ZcNames::kHScrollbarAutohide, true));
    const int width = integer(ZcNames::kScrollbarWidth);
    if (width > 0)
        mViewport->setScrollBarThickness(width);
    mUnscaledScrollbarWidth = static_cast<double>(width) / std::max(0.0001f, GetZoomFactor());
    mAdaptToChildrenHeight = flag(ZcNames::kAdaptToChildrenHeight, false);
    mMaxHeight = integer(ZcNames::kMaxHeight);
    mAdaptToChildrenWidth = flag(ZcNames::kAdaptToChildrenWidth, false);
    mMaxWidth = integer(ZcNames::kMaxWidth);
    juce::Colour thumb(0xff6b6b6fu);
    if (const auto* a = XMLUtils::FindAttributeWithFallback(ZcNames::kScrollbarColor, &node, style))
        thumb = AColour::GetColourFromAttribute(a, shared);
    mViewport->getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, thumb);
    mViewport->getHorizontalScrollBar().setColour(juce::ScrollBar::thumbColourId, thumb);
    mDefaultScroll = {integer(ZcNames::kDefaultScrollX), integer(ZcNames::kDefaultScrollY)};
    mForceScrollToEnd = flag(ZcNames::kForceScrollToEnd, mForceScrollToEnd);
}

void ZoomableComponent::UpdateAfterChildrenLoading()
{
    mAttached = GetChildComponent(mAttachedName, false, 0);
    if (mAttached == nullptr)
        throw CException(GetComponentName() + " : undefined attached_comp " + mAttachedName,
                         "UpdateAfterChildrenLoading", __LINE__);
    const int order = getIndexOfChildComponent(mAttached);
    removeChildComponent(mAttached);
    if (!mControllerName.empty())
    {
        mController = mAttached->GetChildComponent(mControllerName, false, 0);
        if (mController == nullptr)
            throw CException(GetComponentName() + " : undefined controller_comp " + mControllerName,
                             "UpdateAfterChildrenLoading", __LINE__);
    }
    else
        mController = mAttached;
    mController->addMouseListener(this, true);
    mViewport->setViewedComponent(mAttached, false);
    mViewport->setVisible(true);
    addChildComponent(mViewport.get(), order);
    for (const auto& [name, member] : {std::pair<std::string_view, Button**> {ZcNames::kZoomIn, &mZoomIn},
                                       std::pair<std::string_view, Button**> {ZcNames::kZoomOut, &mZoomOut}})
        if (auto* button = dynamic_cast<Button*>(GetChildComponent(std::string(name), false, 0)))
        {
            *member = button;
            button->toFront(false);
            button->AddListener(this);
        }
}

void ZoomableComponent::InitAfterAllGUILoaded()
{
    if (mViewport->getViewedComponent() != nullptr)
        mViewport->setViewPosition(mDefaultScroll);
}

// ---- Layout -------------------------------------------------------------------------------------

float ZoomableComponent::ScrollProportion(int attachedPosition, int attachedSize, int viewportSize)
{
    // Content no larger than the view has nowhere to scroll: no division by a zero range.
    const int range = attachedSize - viewportSize;
    if (range <= 0)
        return 0.0f;
    return static_cast<float>(attachedPosition) / static_cast<float>(range);
}

void ZoomableComponent::RecomputeScrollProportion()
{
    if (mAttached == nullptr)
        return;
    mScrollProportion = {ScrollProportion(mAttached->getX(), mAttached->getWidth(), mViewport->getWidth()),
                         ScrollProportion(mAttached->getY(), mAttached->getHeight(), mViewport->getHeight())};
}

void ZoomableComponent::ScrollToFarEnd(double widthFactor, double heightFactor)
{
    if (mAttached == nullptr)
        return;
    const int x = std::max(0, static_cast<int>(std::lround((mAttached->getWidth() - mViewport->getWidth()) * widthFactor)));
    const int y =
        std::max(0, static_cast<int>(std::lround((mAttached->getHeight() - mViewport->getHeight()) * heightFactor)));
    mViewport->setViewPosition(x, y);
}

void ZoomableComponent::UpdateLayout()
{
    const juce::Point<float> saved = mScrollProportion;
    SmartComponent::UpdateLayout();
    mViewport->setBounds(0, 0, getWidth(), getHeight());
    mViewport->setScrollBarThickness(static_cast<int>(GetZoomFactor() * mUnscaledScrollbarWidth));
    if (mViewport->getViewedComponent() != nullptr)
    {
        if (mForceScrollToEnd)
            ScrollToFarEnd(getWidth(), getHeight());
        else
            ScrollToFarEnd(-saved.x, -saved.y);
    }
    for (auto* header : mHeaders)
    {
        const int vh = mViewport->getHeight(), vw = mViewport->getWidth();
        switch (header->GetFixedEdge())
        {
        case 1:
            mViewport->mVerticalBandStart = header->getHeight();
            mViewport->mVerticalBandLength = vh - header->getHeight();
            break;
        case 2:
            mViewport->mVerticalBandStart = 0;
            mViewport->mVerticalBandLength = vh - header->getHeight();
            break;
        case 4:
            mViewport->mHorizontalBandStart = header->getWidth();
            mViewport->mHorizontalBandLength = vw - header->getWidth();
            break;
        case 8:
            mViewport->mHorizontalBandStart = 0;
            mViewport->mHorizontalBandLength = vw - header->getWidth();
            break;
        default:
            break;
        }
    }
    if ((mStretchWidth || mAdaptToChildrenHeight) && mAttached != nullptr)
    {
        if (mStretchWidth)
            StretchWidth();
        AdaptToAttachedComponent();
    }
}

void ZoomableComponent::StretchWidth()
{
    // No height, no aspect ratio: nothing to keep.
    if (mAttached->getHeight() <= 0)
        return;
    const double ratio = static_cast<double>(mAttached->getWidth()) / mAttached->getHeight();
    if (mLastAspectRatio == -1.0 || mLastAspectRatio != ratio)
        mTargetAspectRatio = mLastAspectRatio = ratio;
    int available = getWidth();
    if (mViewport->isVerticalScrollBarShown() && mViewport->isHorizontalScrollBarShown())
        available -= mViewport->getVerticalScrollBar().getWidth();
    if (mTargetAspectRatio <= 0.0)
        return;
    int height = static_cast<int>(available / mTargetAspectRatio);
    if (std::abs(height - getHeight()) <= 2)
        height = getHeight();
    mAttached->setBounds(mAttached->getX(), mAttached->getY(), available, height);
    if (mForceScrollToEnd)
        ScrollToFarEnd(height, available);
    if (mAttached->getHeight() > 0)
        mLastAspectRatio = static_cast<double>(mAttached->getWidth()) / mAttached->getHeight();
}

void ZoomableComponent::AdaptToAttachedComponent()
{
    if (mAttached == nullptr)
        return;
    const float zoom = GetZoomFactor();
    auto apply = [this](bool height, int target) {
        if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
            if (auto* entry = parent->FindChildEntry(this))
            {
                const double parentZoom = std::max(0.0001f, parent->GetZoomFactor());
                if (height)
                {
                    entry->relH = parent->getHeight() > 0 ? static_cast<double>(target) / parent->getHeight() : 0.0;
                    entry->unscaledH = target / parentZoom;
                }
                else
                {
                    entry->relW = parent->getWidth() > 0 ? static_cast<double>(target) / parent->getWidth() : 0.0;
                    entry->unscaledW = target / parentZoom;
                }
            }
        if (height)
            SetHeight(target);
        else
            SetWidth(target);
    };
    if (mAdaptToChildrenHeight)
    {
        const int target = std::min(mAttached->getHeight(), static_cast<int>(static_cast<float>(mMaxHeight) * zoom));
        if (target != getHeight())
            apply(true, target);
    }
    else if (mAdaptToChildrenWidth)
    {
        const int target = std::min(mAttached->getWidth(), static_cast<int>(static_cast<float>(mMaxWidth) * zoom));
        if (target != getWidth())
            apply(false, target);
    }
}

void ZoomableComponent::PropagateLayout()
{
    SmartComponent::PropagateLayout();
    if (mAttached != nullptr)
    {
        mAttached->PropagateLayout();
        AdaptToAttachedComponent();
    }
}

// ---- Scrolling ----------------------------------------------------------------------------------

void ZoomableComponent::OnVisibleAreaChanged(const juce::Rectangle<int>& area)
{
    if (area.getWidth() == getWidth() && area.getHeight() == getHeight())
        return;
    RecomputeScrollProportion();
    startTimer(kStillTimer, kStillMs);
    mIsScrollingSignal(1);
    mIsScrolling = true;
}

void ZoomableComponent::timerCallback(int timerId)
{
    if (timerId == kStillTimer)
    {
        if (mIsScrolling)
        {
            mIsScrollingSignal(0);
            mIsScrolling = false;
        }
        stopTimer(kStillTimer);
        return;
    }
    if (timerId != kAutoScrollTimer)
        return;
    if (mAutoScrollMode == 1)
    {
        stopTimer(kAutoScrollTimer);
        if (mViewport->getViewedComponent() == nullptr)
            return;
        const auto before = mViewport->getViewPosition();
        mViewport->setViewPosition(before.x, before.y + mAutoScrollValue);
        if (mViewport->getViewPosition() != before)
            startTimer(kAutoScrollTimer, 20);
        return;
    }
    const int viewY = mViewport->getViewPositionY();
    mViewport->autoScroll(getWidth() / 2, mAutoScrollValue - viewY, 10, 100);
    const int moved = mViewport->getViewPositionY() - viewY;
    if (moved == 0)
        stopTimer(kAutoScrollTimer);
    else
        mAutoScrollValue += moved;
}

void ZoomableComponent::AutoScrollOnDrag(int y)
{
    if (mAutoScrollMode == 1)
    {
        if (y <= 9 && mAutoScrollValue == 0)
        {
            mAutoScrollValue = -10;
            startTimer(kAutoScrollTimer, 500);
        }
        else if (y > getHeight() - 10 && mAutoScrollValue == 0)
        {
            mAutoScrollValue = 10;
            startTimer(kAutoScrollTimer, 500);
        }
        else if (mAutoScrollValue != 0)
        {
            mAutoScrollValue = 0;
            stopTimer(kAutoScrollTimer);
        }
    }
    else if (mAutoScrollMode == 0)
    {
        stopTimer(kAutoScrollTimer);
        mAutoScrollValue = y;
        startTimer(kAutoScrollTimer, 20);
    }
}

void ZoomableComponent::ScrollAttachedBy(int axis, int delta)
{
    if (mAttached == nullptr)
        return;
    if (axis == 1)
        mAttached->setTopLeftPosition(
            std::max(getWidth() - mAttached->getWidth(), std::min(0, mAttached->getX() + delta)), mAttached->getY());
    else if (axis == 0)
        mAttached->setTopLeftPosition(
            mAttached->getX(), std::max(getHeight() - mAttached->getHeight(), std::min(0, mAttached->getY() + delta)));
    RecomputeScrollProportion();
}

void ZoomableComponent::AutoScroll(int x, int y, int borderThickness, int maximumSpeed)
{
    if (mViewport != nullptr)
        mViewport->autoScroll(x - mViewport->getViewPositionX(), y - mViewport->getViewPositionY(), borderThickness,
                              maximumSpeed);
}

// ---- Mouse --------------------------------------------------------------------------------------

void ZoomableComponent::mouseDown(const juce::MouseEvent& event)
{
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    mMouseDownScreen = event.source.getScreenPosition() / (scale != 1.0f ? scale : 1.0f);
    mLastDragScreen = event.getScreenPosition();
    if (mButtonCombos && !IsCommandDown(event.mods))
        return;
    if (!mZooming)
        return;
    juce::MouseInputSource source = event.source;
    source.enableUnboundedMouseMovement(true, false);
    mZoomDragActive = true;
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<int> screen = event.getScreenPosition();
    if (mZoomDragActive && mAttached != nullptr)
    {
        const int dy = screen.y - mLastDragScreen.y;
        if (mButtonCombos && event.mods.isShiftDown())
        {
            if (mAttached->getHeight() > 0)
            {
                const double ratio = static_cast<double>(dy) / mAttached->getHeight() + 1.0;
                const int height = std::max(getHeight(), static_cast<int>(mAttached->getHeight() * ratio));
                mAttached->setBounds(mAttached->getX(), (getHeight() - height) / 2, mAttached->getWidth(), height);
            }
        }
        else if (getHeight() > 0)
        {
            const double ratio = static_cast<double>(dy) / getHeight();
            const int m = static_cast<int>(std::lround(event.getMouseDownX()));
            const int width = std::max(getWidth(), static_cast<int>(mAttached->getWidth() * (1.0 + ratio)));
            const int x = static_cast<int>(mAttached->getX() - (m - mAttached->getX()) * ratio);
            mAttached->setBounds(x, mAttached->getY(), width, mAttached->getHeight());
        }
    }
    if (mScrollXOnDrag && !(mButtonCombos && mZoomDragActive) && !event.mods.isShiftDown() &&
        mViewport->getViewedComponent() != nullptr)
        mViewport->setViewPosition(mLastDragScreen.x - screen.x + mViewport->getViewPositionX(),
                                   mViewport->getViewPositionY());
    mLastDragScreen = screen;
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& event)
{
    if (mZoomDragActive)
    {
        juce::MouseInputSource source = event.source;
        source.enableUnboundedMouseMovement(false);
        const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        source.setScreenPosition(mMouseDownScreen * (scale != 1.0f ? scale : 1.0f));
        mZoomDragActive = false;
    }
    stopTimer(kAutoScrollTimer);
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsCommandDown(event.mods) && mZooming && mAttached != nullptr)
        mAttached->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The view moved less than 500 ms ago: the wheel stays with this container.
    if (mIsScrolling)
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (mAttached == nullptr || component == nullptr || (component != mZoomIn && component != mZoomOut))
        return;
    const int m = static_cast<int>(std::lround(event.getMouseDownX()));
    const float f = component == mZoomIn ? 1.1f : 0.9f;
    const int x = static_cast<int>(static_cast<float>(mAttached->getX()) -
                                   static_cast<float>(m - mAttached->getX()) * (f - 1.0f));
    const int width = std::max(getWidth(), static_cast<int>(static_cast<float>(mAttached->getWidth()) * f));
    mAttached->setBounds(x, mAttached->getY(), width, mAttached->getHeight());
}

void ZoomableComponent::onSmartComponentResized(SmartComponent*) { AdaptToAttachedComponent(); }

// ---- Visibility and OpenGL ----------------------------------------------------------------------

void ZoomableComponent::SetShown(bool shown)
{
    SmartComponent::SetShown(shown);
    if (mAttached != nullptr)
        mAttached->SetShown(shown);
    if (shown)
        AdaptToAttachedComponent();
}

void ZoomableComponent::setVisible(bool visible)
{
    SmartComponent::setVisible(visible);
    AdaptToAttachedComponent();
}

void ZoomableComponent::RenderOpenGL(juce::Point<int> offset)
{
    auto* context = GetContext();
    if (context == nullptr)
        return;
    context->PushClip(juce::Rectangle<int>(offset.x, offset.y, getWidth(), getHeight()));
    if (mAttached != nullptr && mAttached->isVisible())
        mAttached->RenderOpenGL(offset + mViewport->getPosition() + mAttached->getPosition());
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
            smart->RenderOpenGL(offset + child->getPosition());
    context->PopClip();
}

void ZoomableComponent::OpenGLContextCreated()
{
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextCreated();
    if (mAttached != nullptr)
        mAttached->OpenGLContextCreated();
}

void ZoomableComponent::OpenGLContextClosing()
{
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextClosing();
    if (mAttached != nullptr)
        mAttached->OpenGLContextClosing();
}

// ---- Headers ------------------------------------------------------------------------------------

std::unique_ptr<ZoomableHeader> ZoomableHeader::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                       SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("zoomableheader " + name + ": no layout node");
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    if (node->first_attribute(ZcNames::kFixedEdge.data(), ZcNames::kFixedEdge.size()) == nullptr)
        KORVANE_THROW(name + " : A zoomable header must have fixed-edge attribute.");
    const std::string edge = XMLUtils::GetAttributeString(ZcNames::kFixedEdge, node, style, shared.mStringConstants);
    auto header = std::make_unique<ZoomableHeader>(name);
    if (edge == ZcNames::kTop)
        header->mFixedEdge = 1;
    else if (edge == ZcNames::kBottom)
        header->mFixedEdge = 2;
    else if (edge == ZcNames::kLeft)
        header->mFixedEdge = 4;
    else if (edge == ZcNames::kRight)
        header->mFixedEdge = 8;
    else
        KORVANE_THROW(name + " : zoomable header fixed-edge attribute should be one of \"top\", \"bottom\", \"left\", "
                             "\"right\".");
    return header;
}

void ZoomableHeader::InitAfterAllGUILoaded()
{
    auto* container = dynamic_cast<ZoomableComponent*>(getParentComponent());
    if (container == nullptr)
        throw std::runtime_error("Parent of ZoomableHeader should be a ZoomableComponent");
    mContainer = container;
    setVisible(true);
    container->GetViewport().addAndMakeVisible(this);
    toFront(false);
    container->GetViewport().AddListener(this);
    container->AddHeader(this);
    if (const auto* entry = container->FindChildEntry(this))
        mLayoutPosition = {static_cast<int>(entry->unscaledX), static_cast<int>(entry->unscaledY)};
    else
        mLayoutPosition = getPosition();
}

void ZoomableHeader::OnVisibleAreaChanged(const juce::Rectangle<int>&)
{
    if (mContainer == nullptr)
        return;
    const float z = GetZoomFactor();
    auto& viewport = mContainer->GetViewport();
    const int h = static_cast<int>(viewport.getHorizontalScrollBar().getCurrentRangeStart());
    const int v = static_cast<int>(viewport.getVerticalScrollBar().getCurrentRangeStart());
    const int t = viewport.getScrollBarThickness();
    const int lx = static_cast<int>(static_cast<float>(mLayoutPosition.x) * z);
    const int ly = static_cast<int>(static_cast<float>(mLayoutPosition.y) * z);
    const bool horizontalShown = viewport.isHorizontalScrollBarShown();
    const bool verticalShown = viewport.isVerticalScrollBarShown();
    const bool barAtTop = viewport.getHorizontalScrollBar().getY() <= 0;
    const bool barOnLeft = viewport.getVerticalScrollBar().getX() <= 0;
    int x = lx, y = ly;
    switch (mFixedEdge)
    {
    case 1:
        x = lx - h;
        y = horizontalShown && barAtTop ? t : ly;
        break;
    case 2:
        x = lx - h;
        y = horizontalShown && !barAtTop ? ly - t : ly;
        break;
    case 4:
        x = verticalShown && barOnLeft ? t : lx;
        y = ly - v;
        break;
    case 8:
        x = verticalShown && !barOnLeft ? lx - t : lx;
        y = ly - v;
        break;
    default:
        break;
    }
    int width = getWidth(), height = getHeight();
    if (auto* entry = mContainer->FindChildEntry(this))
    {
        width = static_cast<int>(static_cast<float>(entry->unscaledW) * z);
        height = static_cast<int>(static_cast<float>(entry->unscaledH) * z);
    }
    setBounds(x, y, width, height);
}

} // namespace Korvane::JuceKorvaneLib
