#include "DeclarativeUI/SmartComponent.h"

#include "lookandfeel/AColour.h"
#include "lookandfeel/BaseLookAndFeel.h"
#include "CLog.h"
#include "DeclarativeUI/IViewControlled.h"
#include "actions/keyboard/AccessibilityLayer.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

SmartComponent::SmartComponent(const std::string& name) : juce::Component(juce::String(name)), ADrawable(name)
{
    // The look-and-feel decides the hover colour of every component until its "hover-color" says otherwise.
    mHoverColour = AColour::GetInstance()->GetColour("sc-hover");
    setRepaintsOnMouseActivity(false);
}

SmartComponent::~SmartComponent()
{
    // Nothing may call into this component any more: slots connected to it end first, then the
    // connections made from its signals.
    ReleaseLifeToken();
    DisconnectAll();

    const ListenerSet::Snapshot listeners = mListeners.Copy();
    for (auto* listener : listeners)
    {
        if (mListeners.count(listener) == 0)
            continue;
        listener->onSmartComponentDeleted(this);
        Detach(*listener);
    }
    // One added while the others were told goes as well: no listener keeps this component.
    while (!mListeners.empty())
        Detach(*mListeners.front());
    if (mRegisterListener != nullptr)
        mRegisterListener = nullptr;
    if (mOwnLookAndFeel != nullptr)
        setLookAndFeel(nullptr);

    if (mBuiltInSignals != nullptr)
        for (auto& signal : *mBuiltInSignals)
            signal.reset();
    if (mRare != nullptr)
        mRare->lastChildName.clear();
    while (!mChildren.empty())
    {
        auto child = std::move(mChildren.back().child);
        mChildren.pop_back();
        child.reset();
    }
    mExtraDrawables.clear();
    mOwnLookAndFeel.reset();
    // Effects listen to this component: they go while it is still whole.
    mEffects.reset();
}

void SmartComponent::SetOwnLookAndFeel(std::unique_ptr<BaseLookAndFeel> lookAndFeel)
{
    // The toolkit must not keep pointing at the look that is about to go.
    setLookAndFeel(lookAndFeel.get());
    mOwnLookAndFeel = std::move(lookAndFeel);
}

SmartComponent* SmartComponent::GetSmartParent() const
{
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            return smart;
    return nullptr;
}

bool SmartComponent::IsEnabledWithAncestors() const
{
    return isEnabled(); // the toolkit's isEnabled consults every ancestor
}

namespace
{
/// A component that paints its whole area: opaque for the toolkit, or filled with an opaque
/// background colour.
bool PaintsOpaquely(const juce::Component& component)
{
    if (component.isOpaque())
        return true;
    const auto* smart = dynamic_cast<const SmartComponent*>(&component);
    return smart != nullptr && smart->mBackgroundColour.isOpaque();
}
} // namespace

bool SmartComponent::IsInSight() const
{
    if (!isShowing())
        return false;
    // A child lies in front of the siblings before it: at each level up to the window, a later
    // visible sibling that paints opaquely over the whole area hides the component.
    const juce::Component* level = this;
    for (const juce::Component* parent = getParentComponent(); parent != nullptr;
         level = parent, parent = parent->getParentComponent())
    {
        const juce::Rectangle<int> area = parent->getLocalArea(this, getLocalBounds());
        for (int i = parent->getIndexOfChildComponent(level) + 1; i < parent->getNumChildComponents(); ++i)
        {
            const juce::Component* sibling = parent->getChildComponent(i);
            if (sibling->isVisible() && PaintsOpaquely(*sibling) && sibling->getBounds().contains(area))
                return false;
        }
    }
    return true;
}

// ---- Child table -------------------------------------------------------------------------------

void SmartComponent::AddChildComponent(SmartComponent* child)
{
    if (child == nullptr)
        return;
    ChildEntry entry;
    entry.name = child->getName().toStdString();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const auto bounds = child->getBounds();
    // A zero-sized parent gives zero ratios rather than infinities or NaN.
    entry.relX = W != 0.0f ? static_cast<float>(bounds.getX()) / W : 0.0f;
    entry.relY = H != 0.0f ? static_cast<float>(bounds.getY()) / H : 0.0f;
    entry.relW = W != 0.0f ? static_cast<float>(bounds.getWidth()) / W : 0.0f;
    entry.relH = H != 0.0f ? static_cast<float>(bounds.getHeight()) / H : 0.0f;
    entry.unscaledX = bounds.getX();
    entry.unscaledY = bounds.getY();
    entry.unscaledW = bounds.getWidth();
    entry.unscaledH = bounds.getHeight();
    entry.child.reset(child);
    Rare().lastChildName = entry.name;
    mChildren.push_back(std::move(entry));
}

SmartComponent* SmartComponent::TakeChildComponent(const std::string& name)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (it->name == name)
        {
            SmartComponent* child = it->child.release();
            mChildren.erase(it);
            return child;
        }
    return nullptr;
}

void SmartComponent::RemoveChildComponent(SmartComponent* child)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (it->child.get() == child)
        {
            it->child.release();
            mChildren.erase(it);
            return;
        }
}

void SmartComponent::DeleteChildComponent(SmartComponent* child)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (it->child.get() == child)
        {
            auto owned = std::move(it->child);
            mChildren.erase(it);
            return;
        }
}

void SmartComponent::RemoveAllChildComponents()
{
    while (!mChildren.empty())
    {
        auto child = std::move(mChildren.back().child);
        mChildren.pop_back();
    }
}

SmartComponent* SmartComponent::GetChildComponent(const std::string& name, bool recursive, int depth) const
{
    for (const auto& entry : mChildren)
        if (entry.name == name)
            return entry.child.get();
    if (recursive)
        for (const auto& entry : mChildren)
            if (entry.child != nullptr)
                if (auto* found = entry.child->GetChildComponent(name, true, depth + 1))
                    return found;
    if (depth == 0)
        KLOG("gui", kLogInfo, "Child ", name, " not found for component ", GetComponentName(),
             " - recursive search : ", recursive ? 1 : 0);
    return nullptr;
}

void SmartComponent::CollectChildComponents(std::vector<SmartComponent*>& out, bool recursive) const
{
    for (const auto& entry : mChildren)
        if (entry.child != nullptr)
        {
            out.push_back(entry.child.get());
            if (recursive)
                entry.child->CollectChildComponents(out, true);
        }
}

void SmartComponent::UpdateRelativeBounds()
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    // The parent's bounds as they are now: a child that sizes itself while its parent places the
    // children of a new size (a list fitting its height to its items) is measured against that
    // new size, not against the size the parent's drawables still have from before.
    const float DW = static_cast<float>(parent->getWidth());
    const float DH = static_cast<float>(parent->getHeight());
    const float Z = parent->GetZoomFactor();
    const auto b = getBounds();
    for (auto& entry : parent->mChildren)
        if (entry.child.get() == this)
        {
            entry.relX = DW != 0.0f ? b.getX() / DW : 0.0f;
            entry.relY = DH != 0.0f ? b.getY() / DH : 0.0f;
            entry.relW = DW != 0.0f ? b.getWidth() / DW : 0.0f;
            entry.relH = DH != 0.0f ? b.getHeight() / DH : 0.0f;
            entry.unscaledX = Z != 0.0f ? b.getX() / Z : 0.0f;
            entry.unscaledY = Z != 0.0f ? b.getY() / Z : 0.0f;
            entry.unscaledW = Z != 0.0f ? b.getWidth() / Z : 0.0f;
            entry.unscaledH = Z != 0.0f ? b.getHeight() / Z : 0.0f;
        }
}

// ---- Layout ------------------------------------------------------------------------------------

void SmartComponent::ResizeDrawables()
{
    ADrawable::SetSize(getWidth(), getHeight());
    for (auto& drawable : mExtraDrawables)
        drawable->SetSize(getWidth(), getHeight());
}

namespace
{
int Place(double value)
{
    const double v = value + 0.5;
    if (!std::isfinite(v))
        return 0;
    if (v >= INT_MAX)
        return INT_MAX;
    if (v <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}
} // namespace

void SmartComponent::UpdateLayout()
{
    const double W = getWidth();
    const double H = getHeight();
    for (auto& entry : mChildren)
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr)
            continue;
        switch (child->mPlacementMode)
        {
        case 1:
            child->setBounds(Place(W * entry.relX), Place(H * entry.relY), Place(W * entry.relW),
                             Place(H * entry.relH));
            break;
        case 2:
        case 3:
        {
            const double F = child->mPlacementMode == 2
                                 ? static_cast<double>(GetZoomFactor())
                                 : 0.5 * (mContext != nullptr ? static_cast<double>(mContext->mLargestDisplayScale) : 1.0);
            child->setBounds(Place(F * entry.unscaledX), Place(F * entry.unscaledY), Place(F * entry.unscaledW),
                             Place(F * entry.unscaledH));
            break;
        }
        default: break;
        }
    }
    ResizeDrawables();
    ApplyTransformForRotation();
    if (mOwnLookAndFeel != nullptr)
        mOwnLookAndFeel->SetScale(GetZoomFactor());
    EmitBuiltIn<e_void_int>(kHeightChanged, getHeight());
    EmitBuiltIn<e_void_int>(kWidthChanged, getWidth());
}

void SmartComponent::ApplyTransformForRotation()
{
    if (mRotation == 0.0f)
    {
        if (isTransformed())
            setTransform(juce::AffineTransform());
    }
    else
        setTransform(juce::AffineTransform::rotation(mRotation * 0.017453294f, getWidth() * 0.5f, getHeight() * 0.5f));
}

void SmartComponent::PropagateLayout()
{
    for (auto& entry : mChildren)
        if (entry.child != nullptr)
            entry.child->PropagateLayout();
}

void SmartComponent::SetSize(int width, int height) { setBounds(getX(), getY(), width, height); }
void SmartComponent::SetHeight(int height) { setBounds(getX(), getY(), getWidth(), height); }
void SmartComponent::SetWidth(int width) { setBounds(getX(), getY(), width, getHeight()); }

float SmartComponent::GetZoomFactor() const { return mContext != nullptr ? mContext->mZoomFactor : 1.0f; }

int SmartComponent::GetSpaceBelowOnScreen() const
{
    const auto point = localPointToGlobal(juce::Point<int>());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(point);
    if (display == nullptr)
        return INT_MAX;
    return display->userArea.getHeight() - getY();
}

// ---- Visibility --------------------------------------------------------------------------------

void SmartComponent::Open() { setVisible(true); }
void SmartComponent::Close() { setVisible(false); }
void SmartComponent::OpenOrClose(int value) { value >= 1 ? Open() : Close(); }
void SmartComponent::CloseOrOpen(int value) { value > 0 ? Close() : Open(); }

void SmartComponent::setVisible(bool shouldBeVisible)
{
    const bool wasVisible = isVisible();
    mRequestedVisibility = shouldBeVisible;
    bool allowed = true;
    ForEachListener([&](ISmartComponentListener* l) {
        if (!l->onSmartComponentVisibilityChanged(this, shouldBeVisible))
            allowed = false;
    });
    if (allowed)
    {
        // A control that hides with the keyboard focus gives it away: the toolkit would hand it
        // to its parent's first control (the Library button once Connect hides), which then
        // shows the focus ring though nobody moved the focus there. Keys go to the editor.
        if (!shouldBeVisible && wasVisible && hasKeyboardFocus(true))
            giveAwayKeyboardFocus();
        juce::Component::setVisible(shouldBeVisible);
        SetShown(isShowing());
        for (auto& entry : mChildren)
            if (entry.child != nullptr)
                entry.child->visibilityChanged();
    }
    EmitBuiltIn<e_void_int>(kVisibilityChanged, shouldBeVisible ? 1 : 0);
    if (shouldBeVisible)
    {
        EmitBuiltIn<e_void_void>(kIsVisible);
        if (!wasVisible)
            EmitBuiltIn<e_void_void>(kSwitchToVisible);
    }
    else
    {
        EmitBuiltIn<e_void_void>(kIsNotVisible);
        if (wasVisible)
            EmitBuiltIn<e_void_void>(kSwitchToNotVisible);
    }
}

void SmartComponent::SetShown(bool shown)
{
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentShown(this, shown); });
    for (auto& entry : mChildren)
        if (entry.child != nullptr && entry.child->isVisible())
            entry.child->SetShown(shown);
    EmitBuiltIn<e_void_int>(kIsShown, shown ? 1 : 0);
}

// ---- Text and colours --------------------------------------------------------------------------

const std::string& SmartComponent::EmptyText()
{
    static const std::string empty;
    return empty;
}

void SmartComponent::SetUrl(const std::string& url)
{
    Rare().url = url;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void SmartComponent::SetText(std::string_view text)
{
    if (text == mText)
        return;
    mText = std::string(text);
    EmitBuiltIn<e_void_string>(kTextChanged, mText);
    EmitBuiltIn<e_void_void>(kTextChangedVoid);
    if (mMultiline && mFitHeightToText)
        FitHeightToText(mText, 0);
    else if (mFitWidthToText)
        FitWidthToText(mText, 0);
    RepaintPaintBounds();
}

// The colour setters store only what differs: a button sets its state's colours again at every
// setting of its state, and a list sets the state of each of its thousands of items at a refresh
// (a store dirties the item's memory even when it writes the same value).
void SmartComponent::SetTextColour(const juce::Colour& colour)
{
    if (mNormalTextColour != colour)
        mNormalTextColour = colour;
    const bool useDisabled = !IsEnabledWithAncestors() && mDisabledTextColour.getARGB() != kUnsetColour;
    if (const juce::Colour shown = useDisabled ? mDisabledTextColour : colour; mTextColour != shown)
        mTextColour = shown;
}

void SmartComponent::SetBorderColour(const juce::Colour& colour)
{
    if (mNormalBorderColour != colour)
        mNormalBorderColour = colour;
    const bool useDisabled = !IsEnabledWithAncestors() && mDisabledBorderColour.getARGB() != kUnsetColour;
    if (const juce::Colour shown = useDisabled ? mDisabledBorderColour : colour; mBorderColour != shown)
        mBorderColour = shown;
}

void SmartComponent::SetAlphaRecursive(float alpha, bool recursive)
{
    const float a = std::nearbyint(alpha * 255.0f);
    const float clamped = juce::jlimit(0.0f, 255.0f, std::isnan(a) ? 0.0f : a);
    setAlpha(clamped / 255.0f);
    if (recursive)
        for (auto& entry : mChildren)
            if (entry.child != nullptr)
                entry.child->SetAlphaRecursive(alpha, true);
}

bool SmartComponent::IsHovered() const { return mForcedHover || isMouseOver(false); }

void SmartComponent::SetFitHeightToText(bool value)
{
    mFitHeightToText = value;
    if (value)
        mFitWidthToText = false;
}

void SmartComponent::SetFitWidthToText(bool value)
{
    mFitWidthToText = value;
    if (value)
        mFitHeightToText = false;
}

void SmartComponent::FitWidthToText(const std::string& text, int extra)
{
    const juce::Font font = GetFont();
    std::string shown = text;
    if (mTextCase == 1)
        for (auto& c : shown)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int width = static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String(" " + shown + " ")))) + extra;
    setBounds(getX(), getY(), width, getHeight());
    UpdateRelativeBounds();
    SetWidth(width);
}

void SmartComponent::FitHeightToText(const std::string& text, int extra)
{
    const juce::Font font = GetFont();
    const float h = text.empty() ? font.getHeight() : GetTextBounds(text, false).getHeight();
    const int height = static_cast<int>(std::ceil(h)) + extra;
    setBounds(getX(), getY(), getWidth(), height);
    UpdateRelativeBounds();
    SetHeight(height);
    SetFont(font);
}

void SmartComponent::SetAccessibilityTexts(const std::string& title, const std::string& description,
                                           const std::string& help, bool notify)
{
    // A list refills thousands of items with the texts they already hold: a text is made and
    // set only when it differs (the comparison reads the UTF-8 text without a copy).
    if (getTitle() != title.c_str())
        setTitle(juce::String(title));
    if (getDescription() != description.c_str())
        setDescription(juce::String(description));
    if (getHelpText() != help.c_str())
        setHelpText(juce::String(help));
    if (notify)
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
}

SmartComponent::SmartComponentAH::SmartComponentAH(SmartComponent& component, juce::AccessibilityRole role)
    : juce::AccessibilityHandler(component, role,
                                 juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                        [this] { Press(); })),
      mComponent(&component)
{
}

void SmartComponent::SmartComponentAH::Press()
{
    if (mComponent != nullptr)
        mComponent->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}

std::unique_ptr<juce::AccessibilityHandler> SmartComponent::createAccessibilityHandler()
{
    return std::make_unique<SmartComponentAH>(*this, juce::AccessibilityRole::unspecified);
}

namespace
{
bool QualifiesForFocus(SmartComponent& candidate)
{
    if (!candidate.IsInSight() || !candidate.isEnabled() || !candidate.getWantsKeyboardFocus())
        return false;
    // A component without a handler (not accessible) is not ignored by the accessibility layer.
    auto* handler = candidate.getAccessibilityHandler();
    return handler == nullptr || !handler->isIgnored();
}

/// The toolkit's traverser with a default component that is no control of the Tab order: the
/// toolkit asks each parent of a clicked component that takes no keyboard for its default, and
/// its first control in reading order would take the keys the click never aimed at.
class TabOrderKeepingTraverser : public juce::ComponentTraverser
{
public:
    explicit TabOrderKeepingTraverser(std::unique_ptr<juce::ComponentTraverser> inner) : mInner(std::move(inner)) {}

    juce::Component* getDefaultComponent(juce::Component* parent) override
    {
        for (juce::Component* candidate : mInner->getAllComponents(parent))
        {
            auto* smart = dynamic_cast<SmartComponent*>(candidate);
            if (smart == nullptr || smart->GetNavigationLayer() == nullptr)
                return candidate;
        }
        return nullptr;
    }
    juce::Component* getNextComponent(juce::Component* current) override { return NextInSight(current, true); }
    juce::Component* getPreviousComponent(juce::Component* current) override { return NextInSight(current, false); }
    /// The controls in sight (the toolkit takes the first or the last of them where Tab or
    /// Shift+Tab runs off the end of the order).
    std::vector<juce::Component*> getAllComponents(juce::Component* parent) override
    {
        std::vector<juce::Component*> all = mInner->getAllComponents(parent);
        all.erase(std::remove_if(all.begin(), all.end(), [](juce::Component* c) { return !InSight(c); }), all.end());
        return all;
    }

private:
    /// The next (or previous) control in the toolkit's order that the user can see: a control
    /// that a page in front covers is passed over, as the navigation layers pass it over (Tab
    /// from a control outside every layer, the library's list, went on to the panel's first knob
    /// behind the page, its ring an empty square over the page).
    juce::Component* NextInSight(juce::Component* current, bool forward)
    {
        std::set<juce::Component*> seen {current};
        juce::Component* candidate = current;
        while (true)
        {
            candidate = forward ? mInner->getNextComponent(candidate) : mInner->getPreviousComponent(candidate);
            if (candidate == nullptr || !seen.insert(candidate).second)
                break;
            if (InSight(candidate))
                return candidate;
        }
        // Past the end the order starts again from its other end, as the toolkit's does, with
        // the first control in sight: a parent of the control (the window's root) is no control.
        juce::Component* container = current != nullptr ? current->findKeyboardFocusContainer() : nullptr;
        if (container == nullptr)
            return nullptr;
        std::vector<juce::Component*> all = mInner->getAllComponents(container);
        if (!forward)
            std::reverse(all.begin(), all.end());
        for (juce::Component* c : all)
            if (c != current && !c->isParentOf(current) && InSight(c))
                return c;
        return nullptr;
    }
    static bool InSight(juce::Component* component)
    {
        auto* smart = dynamic_cast<SmartComponent*>(component);
        return smart == nullptr || smart->IsInSight();
    }

    std::unique_ptr<juce::ComponentTraverser> mInner;
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> SmartComponent::createKeyboardFocusTraverser()
{
    auto inner = juce::Component::createKeyboardFocusTraverser();
    if (inner == nullptr || dynamic_cast<TabOrderKeepingTraverser*>(inner.get()) != nullptr)
        return inner;
    return std::make_unique<TabOrderKeepingTraverser>(std::move(inner));
}

SmartComponent* SmartComponent::FindNextFocusTarget(SmartComponent* component, bool forward)
{
    if (component == nullptr || component->mNavigationLayer == nullptr)
        return nullptr;
    AccessibilityLayer* layer = component->mNavigationLayer;
    std::set<SmartComponent*> seen {component};
    while (layer != nullptr)
    {
        SmartComponent* candidate = layer->GetNextComponent(forward);
        // Asking again after a full turn gives the same answers: nothing qualifies.
        if (candidate == nullptr || !seen.insert(candidate).second)
            return nullptr;
        if (QualifiesForFocus(*candidate))
            return candidate;
        // Move the cursor past the candidate and ask again from its layer.
        layer = candidate->mNavigationLayer;
        if (layer != nullptr)
            layer->onSmartComponentTextEditStarted(candidate);
    }
    return nullptr;
}

std::string SmartComponent::DescribeForLog(int x, int y) const
{
    std::string text = "Component " + GetComponentName() + " (x:" + std::to_string(x) + ",y:" + std::to_string(y) +
                       ")(w:" + std::to_string(getWidth()) + ",h:" + std::to_string(getHeight()) + ")";
    if (auto* parent = getParentComponent())
        text += " Parent " + parent->getName().toStdString() + " (w:" + std::to_string(parent->getWidth()) +
                ",h:" + std::to_string(parent->getHeight()) + ")";
    return text;
}

// ---- Listeners and events ----------------------------------------------------------------------

void SmartComponent::AddListener(ISmartComponentListener* listener)
{
    if (listener == nullptr)
        return;
    KLOG("gui", kLogDebug, "Add Listeners for widget ", GetComponentName(), " : ", listener->GetListenerName());
    if (mListeners.count(listener) != 0)
        return;
    auto& components = listener->mComponents;
    components.push_back(this);
    try
    {
        mListeners.insert(listener, components.size() - 1);
    }
    catch (...)
    {
        components.pop_back();
        throw;
    }
}

void SmartComponent::RemoveListener(ISmartComponentListener* listener)
{
    if (listener == nullptr)
        return;
    if (mListeners.count(listener) != 0)
        KLOG("gui", kLogDebug, "Remove Listeners for widget ", GetComponentName(), " : ", listener->GetListenerName());
    Detach(*listener);
}

void SmartComponent::Detach(ISmartComponentListener& listener)
{
    std::size_t slot = 0;
    if (!mListeners.erase(&listener, slot) || listener.IsBeingDestroyed())
        return;
    // The listener's last component takes this one's place in its array.
    auto& components = listener.mComponents;
    SmartComponent* last = components.back();
    components.pop_back();
    if (slot < components.size())
    {
        components[slot] = last;
        last->mListeners.SetSlot(&listener, slot);
    }
}

void SmartComponent::LogMouseEvent(const std::string& eventName, const juce::MouseEvent& event) const
{
    KLOG("gui_event", kLogInfo, eventName, " ", DescribeForLog(event.x, event.y), " on component ",
         GetComponentName());
}

void SmartComponent::mouseDown(const juce::MouseEvent& event)
{
    if (IsDebugGesture(event))
    {
        // A gesture of the developer tools: the component takes no action, the tools hear it.
        LogMouseEvent("Debug Down", event);
        ForEachMouseListener(event, [&](ISmartComponentListener* l) {
            if (mClickOnMouseDown)
                l->onSmartComponentClicked(this, event);
            l->onSmartComponentMouseDown(this, event);
        });
        return;
    }
    EmitBuiltIn<e_void_string>(kMouseDown, GetComponentName());
    EmitBuiltIn<e_void_void>(kMouseDownVoid);
    EmitBuiltIn<e_void_int>(kMouseClick, 1);
    if (mDebugTrace)
        KLOG("gui_event", kLogNotice, "Down ", DescribeForLog(event.x, event.y), " on component ", GetComponentName());
    else
        LogMouseEvent("Down", event);
    if (!IsEnabledWithAncestors())
        return;
    if (!GetUrl().empty())
        juce::URL(juce::String(GetUrl())).launchInDefaultBrowser();
    if (mClickOnMouseDown)
        ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentClicked(this, event); });
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentMouseDown(this, event); });
}

void SmartComponent::mouseUp(const juce::MouseEvent& event)
{
    if (IsDebugGesture(event))
    {
        ForEachMouseListener(event, [&](ISmartComponentListener* l) {
            if (!mClickOnMouseDown)
                l->onSmartComponentClicked(this, event);
            l->onSmartComponentMouseUp(this, event);
        });
        return;
    }
    EmitBuiltIn<e_void_void>(kMouseUpVoid);
    EmitBuiltIn<e_void_int>(kMouseClick, 0);
    LogMouseEvent("Up", event);
    if (!IsEnabledWithAncestors())
        return;
    if (!mClickOnMouseDown)
        ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentClicked(this, event); });
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentMouseUp(this, event); });
}

void SmartComponent::mouseMove(const juce::MouseEvent& event)
{
    LogMouseEvent("Move", event);
    if (IsEnabledWithAncestors())
        ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentMouseMove(this, event); });
    if (mDebugTrace)
        if (auto* top = getTopLevelComponent())
            top->setName(juce::String(DescribeForLog(event.x, event.y)));
}

void SmartComponent::mouseDrag(const juce::MouseEvent& event)
{
    LogMouseEvent("Drag", event);
    if (IsDebugGesture(event))
    {
        ForEachMouseListener(event, [&](ISmartComponentListener* l) { l->onSmartComponentMouseDrag(this, event); });
        return;
    }
    if (IsEnabledWithAncestors())
        ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentMouseDrag(this, event); });
    EmitBuiltIn<e_void_int>(kComponentDraggedY, event.y);
}

void SmartComponent::mouseEnter(const juce::MouseEvent& event)
{
    EmitBuiltIn<e_void_int>(kMouseHover, 1);
    LogMouseEvent("Enter", event);
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentMouseEnter(this, event); });
}

void SmartComponent::mouseExit(const juce::MouseEvent& event)
{
    EmitBuiltIn<e_void_int>(kMouseHover, 0);
    LogMouseEvent("Exit", event);
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentMouseExit(this, event); });
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    EmitBuiltIn<e_void_void>(kMouseDoubleClickVoid);
    LogMouseEvent("Double Click", event);
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentDoubleClicked(this, event); });
}

namespace
{
juce::MouseEvent SyntheticMouseEvent(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, juce::Time(), {}, juce::Time(), 0, false);
}
} // namespace

bool SmartComponent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (mNavigationLayer != nullptr)
    {
        SmartComponent* target = nullptr;
        if (code == juce::KeyPress::tabKey)
        {
            target = FindNextFocusTarget(this, !key.getModifiers().isShiftDown());
            if (target == nullptr && mNavigationLayer != nullptr)
                target = AccessibilityLayer::GetEdgeComponent(mNavigationLayer->GetRootLayer(), true);
            if (target == nullptr)
                return false;
        }
        else
            target = AccessibilityLayer::FindKeyTarget(mNavigationLayer->mShortcuts, code, key.getModifiers());
        if (target != nullptr)
        {
            target->grabKeyboardFocus();
            return true;
        }
    }
    // A control on screen that a page covers (opened since it took the keys) changes nothing:
    // the user cannot see it.
    const bool stepOrPress = code == juce::KeyPress::returnKey || code == juce::KeyPress::upKey
        || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    if (stepOrPress && isShowing() && !IsInSight())
        return true;
    if (code == juce::KeyPress::returnKey)
    {
        if (mClickOnReturn)
        {
            const auto event = SyntheticMouseEvent(*this);
            mouseDown(event);
            mForcedHover = true;
            mouseUp(event);
            mForcedHover = false;
            return true;
        }
        ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentTextEditEnded(this); });
        return false;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        bool handled = false;
        const bool up = code == juce::KeyPress::upKey;
        ForEachListener([&](ISmartComponentListener* l) { handled = l->onSmartComponentArrowKeyPressed(this, up) || handled; });
        return handled || StepWithArrowKey(up);
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        return StepWithArrowKey(code == juce::KeyPress::rightKey);
    if (code == juce::KeyPress::escapeKey)
    {
        bool handled = false;
        ForEachListener([&](ISmartComponentListener* l) { handled = l->onSmartComponentEscapeKeyPressed(this) || handled; });
        return handled;
    }
    return false;
}

bool SmartComponent::StepWithArrowKey(bool up)
{
    auto* controlled = dynamic_cast<IViewControlled*>(this);
    if (controlled == nullptr || !hasKeyboardFocus(false) || !IsEnabledWithAncestors())
        return false;
    const int index = controlled->GetCurrentIndex();
    IParameterController* controller = controlled->GetParamControllerAt(index >= 0 ? index : 0);
    if (controller == nullptr)
        return false;
    // A list or a switch steps by one entry, any other parameter by a hundredth of its range;
    // each step is one gesture for the host.
    const int entries = controller->GetNbDiscreteValues();
    const float step = controller->IsDiscrete() && entries > 1 ? 1.0f / static_cast<float>(entries - 1) : 0.01f;
    const float value = std::clamp(controller->GetValue() + (up ? step : -step), 0.0f, 1.0f);
    controller->BeginEdit();
    controller->SetValue(true, value);
    controller->EndEdit();
    return true;
}

void SmartComponent::focusGained(FocusChangeType)
{
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentTextEditStarted(this); });
}

void SmartComponent::focusLost(FocusChangeType)
{
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentFocusLost(this); });
}

void SmartComponent::enablementChanged()
{
    const bool enabled = IsEnabledWithAncestors();
    // A normal colour never given keeps the drawable's own colour.
    auto pick = [enabled](juce::Colour normal, juce::Colour disabled, juce::Colour current) {
        if (!enabled && disabled.getARGB() != kUnsetColour)
            return disabled;
        return normal.getARGB() != kUnsetColour ? normal : current;
    };
    mTextColour = pick(mNormalTextColour, mDisabledTextColour, mTextColour);
    mBorderColour = pick(mNormalBorderColour, mDisabledBorderColour, mBorderColour);
    EmitBuiltIn<e_void_int>(kEnablementChanged, enabled ? 1 : 0);
    RepaintPaintBounds();
}

void SmartComponent::resized()
{
    UpdateLayout();
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentResized(this); });
}

void SmartComponent::moved()
{
    ForEachListener([&](ISmartComponentListener* l) { l->onSmartComponentMoved(this); });
}

std::unique_ptr<IDrawable> SmartComponent::CopyDrawable(const IDrawable* drawable)
{
    if (drawable == nullptr)
        return nullptr;
    if (const auto* image = dynamic_cast<const DrawableImage*>(drawable))
        return std::make_unique<DrawableImage>(*image);
    if (const auto* plain = dynamic_cast<const ADrawable*>(drawable))
        return std::make_unique<ADrawable>(*plain);
    if (const auto* line = dynamic_cast<const DrawableLine*>(drawable))
        return std::make_unique<DrawableLine>(*line);
    throw CException("Can't copy drawable " + drawable->GetName() + ": Unknown drawable type.", "CopyDrawable",
                     __LINE__);
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
