#pragma once
// The base of every widget: a toolkit component that is also a drawable, an attribute holder,
// a table of named slots and a table of named signals, with a named child table.

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/IRegisterSignalSlotListener.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/ListenerSet.h"
#include "DeclarativeUI/SLayoutReadContext.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "graphics/ADrawable.h"
#include "graphics/ComponentFX.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class AccessibilityLayer;
class BaseLookAndFeel;
}

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class SmartComponent;

/// One reason for a component to wait for a cached-image refresh (a frozen image asked to
/// refresh, a blur snapshot not yet taken), counted over the whole process while it is set, so
/// that painting a tree learns without walking it that nothing waits anywhere. Any thread.
class CachedImageRefreshMark
{
public:
    CachedImageRefreshMark() = default;
    CachedImageRefreshMark(const CachedImageRefreshMark&) = delete;
    CachedImageRefreshMark& operator=(const CachedImageRefreshMark&) = delete;
    ~CachedImageRefreshMark() { Set(false); }

    void Set(bool pending)
    {
        if (mSet.exchange(pending) != pending)
            sCount.fetch_add(pending ? 1 : -1);
    }
    bool IsSet() const { return mSet.load(); }
    /// The marks set in the process, over all trees.
    static int Count() { return sCount.load(); }

private:
    std::atomic<bool> mSet {false};
    static inline std::atomic<int> sCount {0};
};

/// One flag of a component's frozen image (frozen, refresh requested). It reads and assigns as
/// a bool and keeps the component's refresh mark set exactly while both flags are.
class FrozenImageFlag
{
public:
    explicit FrozenImageFlag(SmartComponent& owner) : mOwner(owner) {}
    FrozenImageFlag(const FrozenImageFlag&) = delete;
    FrozenImageFlag& operator=(const FrozenImageFlag& other) { return *this = static_cast<bool>(other); }
    FrozenImageFlag& operator=(bool value);
    operator bool() const { return mValue; }

private:
    SmartComponent& mOwner;
    bool mValue = false;
};

/// Every GUI component. The child table owns the children it holds and places them again on
/// every resize; built-in signals exist only once asked for by name. Message thread only.
class SmartComponent : public juce::Component,
                       public ADrawable,
                       public Slots,
                       public Signals,
                       public IComponentFXOwner
{
public:
    /// The colour that means "not set".
    static constexpr uint32_t kUnsetColour = 0x00FFFFFF;
    static constexpr int32_t kUnsetPosition = 0x7FFFFFFF;

    struct ChildEntry
    {
        std::string name;
        std::unique_ptr<SmartComponent> child;
        double relX = 0, relY = 0, relW = 0, relH = 0;
        double unscaledX = 0, unscaledY = 0, unscaledW = 0, unscaledH = 0;
    };
    struct ImageEntry
    {
        std::string name;
        std::string path;
    };

    /// The built-in signals, in the order of their table.
    enum BuiltInSignal : int
    {
        kComponentChanged,
        kMouseDown,
        kMouseDownVoid,
        kMouseUpVoid,
        kMouseClick,
        kMouseDoubleClickVoid,
        kMouseHover,
        kIsVisible,
        kIsNotVisible,
        kSwitchToVisible,
        kSwitchToNotVisible,
        kHeightChanged,
        kWidthChanged,
        kComponentDraggedY,
        kTextChanged,
        kTextChangedVoid,
        kVisibilityChanged,
        kIsShown,
        kEnablementChanged,
        kNewTooltipMessage,
        kBuiltInSignalCount
    };

    /// The toolkit accessibility handler of every component: the component's title, description
    /// and help, and one press action that acts as the Return key does.
    class SmartComponentAH : public juce::AccessibilityHandler
    {
    public:
        SmartComponentAH(SmartComponent& component, juce::AccessibilityRole role);
        /// Delivers a Return key press to the component's key handling.
        virtual void Press();

    private:
        SmartComponent* mComponent;
    };

    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;

    // Toolkit overrides.
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void setVisible(bool shouldBeVisible) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    /// Tab and Shift+Tab through the navigation layers, declared shortcuts, Return as a click
    /// (when set), the listeners' arrow and Escape keys; the arrows the listeners leave step a
    /// focused control of a parameter (up and right up, down and left down).
    bool keyPressed(const juce::KeyPress& key) override;
    /// A control of a parameter that has the keyboard focus takes an arrow key as a step of its
    /// current parameter (a list or a switch one entry, a knob a hundredth of its range), one
    /// gesture for the host; false for other components.
    bool StepWithArrowKey(bool up);
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void moved() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    /// The toolkit's keyboard order, except that a grab aimed at a component that takes no keyboard
    /// (a click on a label or a panel's background, which the toolkit passes up to the parents) is
    /// never handed to a control of the Tab order inside it: such a control takes the keyboard only
    /// when it is the one clicked, tabbed to or grabbed.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Hooks of the toolkit layer.
    virtual bool IsInsideCachedImage() const;
    /// The bounds in the parent's coordinates united with the areas the effects paint.
    virtual juce::Rectangle<int> GetPaintBounds() const;
    virtual std::optional<juce::Path> GetChildrenClipPath() const;
    virtual void RefreshCachedImages();
    /// Whether a refresh pass would take a new image somewhere in the visible tree (a frozen
    /// component whose refresh was requested, or a component's own pending snapshot). Answers
    /// at once while no `CachedImageRefreshMark` is set in the process; an override that adds a
    /// pending state of its own keeps a mark set while that state lasts.
    virtual bool HasCachedImageRefreshPending() const;
    /// The refresh pass that precedes the painting of a tree: runs `RefreshCachedImages` when
    /// something is pending. A pass started while this component's pass runs (its snapshots
    /// paint it again) does nothing. Message thread, or a thread holding the message manager's
    /// lock.
    void RefreshCachedImagesBeforePainting();

    // Snapshots: the component with its children as one image, OpenGL content included.
    /// The component drawn at the scale of the display that holds its top-left corner, with
    /// what the view draws through OpenGL under it and its OpenGL widgets over it; the null
    /// image when there is no display. Message thread.
    juce::Image CreateSnapshotImage();
    /// Set while `CreateSnapshotImage` runs on this component (an OpenGL view draws no frame of
    /// its own meanwhile). Any thread may read it.
    bool IsTakingSnapshot() const { return mTakingSnapshot.load(); }
    void SetTakingSnapshot(bool on) { mTakingSnapshot.store(on); }
    /// Draws into g what the view's OpenGL renderer draws for the whole view (only on the view
    /// root of an OpenGL-rendered view). Message thread; the drawing runs on the render thread.
    void RenderRootGLIntoSnapshot(juce::Graphics& g);
    /// Draws into g what the OpenGL walk draws for this component within `area` (component
    /// pixels; `scale` is the number of g's pixels per component pixel: the read-back, made at the
    /// view's render scale, is resized to it). Message thread; the drawing runs on the render
    /// thread.
    void RenderGLIntoSnapshot(juce::Graphics& g, juce::Rectangle<int> area, double scale);

    // Named signals and slots.
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    bool RegisterSetAttributeSlot(std::string_view name);
    void SetRegisterSignalSlotListener(IRegisterSignalSlotListener* listener) { mRegisterListener = listener; }
    IRegisterSignalSlotListener* GetRegisterSignalSlotListener() const { return mRegisterListener; }
    /// The built-in signal object of that kind, or null when it was never requested.
    void* GetBuiltInSignal(BuiltInSignal which) const
    {
        return mBuiltInSignals != nullptr ? (*mBuiltInSignals)[which].get() : nullptr;
    }

    // Life cycle hooks of the layout builder.
    virtual void UpdateAfterChildrenLoading() {}
    virtual void InitAfterAllGUILoaded() {}
    virtual void InitAsynchronouslyAtTheEnd() {}

    // Painting.
    virtual void PaintContent(juce::Graphics& g);
    virtual void PaintDisabledOverlay(juce::Graphics& g);
    virtual void PaintDebugOutline(juce::Graphics& g);
    virtual void BeforePaintContent() {}
    /// Repaints the paint bounds (the area the attribute setters repaint).
    void RepaintPaintBounds();

    // OpenGL.
    virtual void RenderOpenGL(juce::Point<int> offset);
    virtual void RenderOpenGLWithinParentContext(juce::Point<int>) {}
    virtual void OpenGLContextCreated();
    virtual void OpenGLContextClosing();
    virtual bool IsOpenGLRendered() const { return mOpenGLRendered; }
    virtual void AttachToParentContext();
    virtual void RegisterOpenGLNeed();
    virtual bool HasOpenGLRendering() const;
    void SetContext(KorvaneContext* context) { mContext = context; }
    KorvaneContext* GetContext() const { return mContext; }

    // Layout and geometry.
    virtual void ResizeDrawables();
    virtual void UpdateLayout();
    virtual void PropagateLayout();
    virtual void SetSize(int width, int height);
    virtual void SetHeight(int height);
    virtual void SetWidth(int width);
    virtual int GetSpaceBelowOnScreen() const;
    float GetZoomFactor() const override;
    virtual void UpdateOnColorChanged() {}

    // Visibility.
    virtual void Open();
    virtual void Close();
    virtual void OpenOrClose(int value);
    virtual void CloseOrOpen(int value);
    virtual void SetShown(bool shown);

    // Text, colours and the rest.
    virtual const juce::Colour& GetHoverColour() const { return mHoverColour; }
    virtual void SetUrl(const std::string& url);
    const std::string& GetUrl() const { return mRare != nullptr ? mRare->url : EmptyText(); }
    void SetText(std::string_view text) override;
    void SetTextColour(const juce::Colour& colour) override;
    void SetBorderColour(const juce::Colour& colour) override;
    virtual bool GetShouldSaveBounds() const { return mShouldSaveBounds; }
    virtual void SetShouldSaveBounds(bool value) { mShouldSaveBounds = value; }
    void SetAlphaRecursive(float alpha, bool recursive);
    void SetClickOnReturnKey(bool value) { mClickOnReturn = value; }
    /// The GUI mode word of the builder that made the component (0 until a builder gives it one).
    uint32_t GetGuiMode() const { return mGuiMode; }
    void SetGuiMode(uint32_t mode) { mGuiMode = mode; }
    /// The keyboard navigation layer the component belongs to (not owned), or null.
    AccessibilityLayer* GetNavigationLayer() const { return mNavigationLayer; }
    void SetNavigationLayer(AccessibilityLayer* layer) { mNavigationLayer = layer; }
    /// The next component after `component` in the order of its navigation layers that is
    /// in sight, enabled, not ignored by accessibility and wants keyboard focus; null when none
    /// qualifies (each candidate is looked at once, so the search always ends).
    static SmartComponent* FindNextFocusTarget(SmartComponent* component, bool forward);
    bool IsHovered() const;
    /// Enabled when neither this component nor an ancestor is disabled.
    bool IsEnabledWithAncestors() const;
    /// Showing, and not wholly behind a visible opaque component in front of it or of one of its
    /// parents (a page opened over the panel): the user sees it.
    bool IsInSight() const;

    // Child table.
    virtual void AddChildComponent(SmartComponent* child);
    void AddChildComponent(std::unique_ptr<SmartComponent> child) { AddChildComponent(child.release()); }
    virtual SmartComponent* TakeChildComponent(const std::string& name);
    virtual void RemoveChildComponent(SmartComponent* child);
    virtual void DeleteChildComponent(SmartComponent* child);
    virtual void RemoveAllChildComponents();
    SmartComponent* GetChildComponent(const std::string& name, bool recursive, int depth = 0) const;
    void CollectChildComponents(std::vector<SmartComponent*>& out, bool recursive) const;
    void UpdateRelativeBounds();
    const std::vector<ChildEntry>& GetChildEntries() const { return mChildren; }
    /// The child table's entry of `child` (its relative and unscaled geometry), or null.
    ChildEntry* FindChildEntry(const SmartComponent* child)
    {
        for (auto& entry : mChildren)
            if (entry.child.get() == child)
                return &entry;
        return nullptr;
    }
    const std::string& GetLastChildName() const { return mRare != nullptr ? mRare->lastChildName : EmptyText(); }

    void FitWidthToText(const std::string& text, int extra = 0);
    void FitHeightToText(const std::string& text, int extra = 0);

    virtual juce::Point<int> GetPopupPosition() const { return mPopupPosition; }
    void SetAccessibilityTexts(const std::string& title, const std::string& description, const std::string& help,
                               bool notify);
    std::string DescribeForLog(int x, int y) const;

    // Images.
    bool SetImage(const std::string& name, const std::string& reference, bool resolve);
    bool SetImageStrip(const std::string& name, const std::string& reference);
    void SetImagePath(const std::string& name, const std::string& path);
    void RemoveImage(const std::string& name);
    /// The image under the name; a null image when there is none.
    juce::Image GetImage(const std::string& name) const;
    bool GetImageSize(const std::string& name, int& width, int& height) const;
    /// Asks the OpenGL context of the view for a new frame; without an attached context the
    /// component is drawn through juce::Graphics, and is repainted instead. Message thread.
    void TriggerGLRepaint();
    /// Whether the view's OpenGL context is attached: an OpenGL-drawn widget draws through it
    /// then, and paints the same picture through juce::Graphics otherwise.
    bool HasAttachedOpenGLContext() const;
    virtual void FitSizeToImage(const std::string& name);
    /// The path held under the image name, "" when none.
    std::string GetImagePathOf(const std::string& name) const;

    // Listeners.
    void AddListener(ISmartComponentListener* listener);
    void RemoveListener(ISmartComponentListener* listener);
    /// Whether what this component tells reaches `listener` alone, if anyone: no other listener,
    /// no built-in signal asked for, no child in the child table (a visibility change tells those).
    bool HeardOnlyBy(const ISmartComponentListener& listener) const
    {
        return mBuiltInSignals == nullptr && mChildren.empty()
               && (mListeners.empty() || (mListeners.size() == 1 && mListeners.front() == &listener));
    }
    void LogMouseEvent(const std::string& eventName, const juce::MouseEvent& event) const;
    /// Whether the event is a developer-tool gesture under the component's marks (see the marks).
    bool IsDebugGesture(const juce::MouseEvent& event) const
    {
        return (mDebugAltMark && event.mods.isAltDown()) || (mDebugShiftMark && event.mods.isShiftDown());
    }

    const AttributesMap& GetAttributesMap() const override;
    /// A text row whose value is the path held under the image name (derived tables add their
    /// own images with it).
    static AttributesMap::Entry ImageAttributeEntry(const std::string& image);
    /// A colour from hexadecimal ARGB text (a leading "0x" accepted, trailing text ignored);
    /// kUnsetColour when the text does not start with a number that fits.
    static juce::Colour ParseColourText(const std::string& text);

    // Visual effects (shadows and the like) drawn behind the content (layer 0), over it (1) and
    // over the children (2).
    juce::Component& GetFXComponent() override { return *this; }
    const ADrawable& GetFXDrawable() const override { return *this; }
    /// Gives the component a look-and-feel of its own (null: back to the inherited one); the
    /// previous own look goes. Layout passes the zoom factor on to it.
    void SetOwnLookAndFeel(std::unique_ptr<BaseLookAndFeel> lookAndFeel);
    BaseLookAndFeel* GetOwnLookAndFeel() const { return mOwnLookAndFeel.get(); }
    /// Replaces the effect stack (null removes every effect) and repaints.
    void SetEffects(std::unique_ptr<ComponentFXStack> effects);
    ComponentFXStack* GetEffects() const { return mEffects.get(); }
    /// Switches effect `index` (from 0) on when value >= 1, off otherwise; a switched-on effect
    /// draws afresh. Repaints also when there is no such effect.
    void ActivateEffect(std::size_t index, int value);

    /// Reads the common attributes of a component node (geometry with its relative and expression
    /// forms, flex values, images, colours, mouse, tooltip and visibility settings, text fitting,
    /// popup position, extra drawables) into a component that is attached to its parent.
    /// Throws CException naming the component on every layout error.
    static void GetSmartComponentAttribute(const rapidxml::xml_node<char>* node, SmartComponent* component,
                                           const SLayoutReadContext& context);
    /// The same reading within a build: the tables, styles, colours and components of `shared`;
    /// the node's effects ("fx1", "fx2", ...) then replace the component's effect stack.
    static void GetSmartComponentAttribute(const rapidxml::xml_node<char>* node, SmartComponent* component,
                                           SShared& shared);
    /// Gives the component its own look-and-feel when the node (else its style node) has a
    /// "lookandfeel" child, and the effect stack that the node declares, if any.
    static void ReadLookAndEffects(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* style,
                                   SmartComponent& component, SShared& shared);

    /// A new drawable of the same kind with the same values, owned by the caller; null for null.
    /// An image drawable keeps its image and colour, any other ADrawable is copied as a plain
    /// ADrawable, a line keeps its geometry and style. Other kinds throw CException
    /// "Can't copy drawable <name>: Unknown drawable type.".
    static std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* drawable);

    /// The component name held by the drawable part.
    const std::string& GetComponentName() const { return IDrawable::GetName(); }

    /// Emits a built-in signal when it exists.
    template <int N, typename... Args>
    void EmitBuiltIn(BuiltInSignal which, const Args&... args)
    {
        if (auto* signal = static_cast<SignalOf<N>*>(GetBuiltInSignal(which)))
            (*signal)(args...);
    }

    // Fields read and written by the layout reader, the attribute map and derived widgets. They
    // are grouped by size (the flags last, side by side): a list holds thousands of components,
    // and every byte of padding is a byte of each of them.
    int mPlacementMode = 1;
    float mRotation = 0.0f;
    int mAlignSelf = 0;
    int mFlex = -1;
    int mMinWidth = 0, mMaxWidth = -1, mMinHeight = 0, mMaxHeight = -1;
    int mMarginLeft = -1, mMarginRight = -1, mMarginTop = -1, mMarginBottom = -1;
    float mExcludedX = 0, mExcludedY = 0, mExcludedW = 0, mExcludedH = 0;
    juce::Point<int> mPopupPosition {kUnsetPosition, kUnsetPosition};
    uint32_t mGuiMode = 0;
    int mTooltipDelay = 350;
    int mTooltipOffsetX = 0, mTooltipOffsetXLeft = 0, mTooltipOffsetY = 0;
    SmartComponent* mTooltipContainer = nullptr;
    std::string mTooltip;

    float mBgImageMarginX = 0.0f, mBgImageMarginY = 0.0f;
    float mNoiseOpacity = 1.0f;
    float mAlphaThreshold = 64.0f / 255.0f;

    juce::Image mFrozenImage;
    FrozenImageFlag mFrozen {*this};
    FrozenImageFlag mRefreshRequested {*this};
    juce::Image mOverrideImage;
    std::vector<std::unique_ptr<IDrawable>> mExtraDrawables;

    // The colours lie beside the flags and the listener, child and signal tables below, which a
    // setting of a colour, of the visibility or of a button's state reads: on the same lines of
    // the memory (a list's refresh does so on each of its thousands of items).
    juce::Colour mDisabledColour {0xD4555555};
    juce::Colour mDisabledBackgroundColour {kUnsetColour};
    juce::Colour mForegroundColour {kUnsetColour};
    juce::Colour mHoverColour {kUnsetColour};
    juce::Colour mDisabledTextColour {kUnsetColour};
    juce::Colour mNormalTextColour {kUnsetColour};
    juce::Colour mDisabledBorderColour {kUnsetColour};
    juce::Colour mNormalBorderColour {kUnsetColour};
    juce::Colour mOpenGLOverlayColour {kUnsetColour};
    bool mForceScaleResize = true;
    bool mShouldSaveBounds = true;
    bool mCheckBounds = true;
    bool mTooltipOnLeft = false;
    bool mDisplayOnlyParamName = false;
    bool mBackgroundGradient = false;
    bool mForegroundGradient = false;
    bool mAncestorFrozen = false;
    bool mBgImageCorners = false;
    bool mNoise = false;
    bool mEllipsize = false;
    bool mFitHeightToText = false;
    bool mFitWidthToText = false;
    bool mClipChildren = false;
    bool mClipInsideBorders = false;
    /// Developer-tool marks. The selection outline paints the debug window's selection; with the
    /// Alt mark an Alt-click, and with the Shift mark a Shift-press or Shift-drag, is a gesture of
    /// the tools: the widget does not act on it and only listeners that hear debug gestures do.
    bool mSelectionOutline = false;
    bool mDebugAltMark = false;
    bool mDebugShiftMark = false;
    bool mContrastOutline = false;
    bool mOpenGLRendered = false;
    bool mAlphaHitTest = true;
    bool mClickOnReturn = true;
    bool mClickOnMouseDown = false;
    bool mForcedHover = false;
    bool mRequestedVisibility = true;
    bool mDebugTrace = false;

private:
    // Beside the flags above, in the same bytes.
    std::atomic<bool> mTakingSnapshot {false};
    bool mRefreshPassRunning = false;
    /// Set while the frozen image waits for its refresh (mFrozen and mRefreshRequested).
    CachedImageRefreshMark mFrozenRefreshMark;

protected:
    /// Walks the listener set on a copy, skipping listeners removed during the walk.
    template <typename F>
    void ForEachListener(F&& f)
    {
        // Most components have one or two listeners (a list's items have the list): their copy
        // stays on the stack, so that a move, a resize or a visibility change allocates nothing.
        if (mListeners.empty())
            return;
        const ListenerSet::Snapshot snapshot = mListeners.Copy();
        for (auto* listener : snapshot)
            if (mListeners.count(listener) != 0)
                CallGuarded(GetComponentName(), [&] { f(listener); });
    }
    /// The same walk for a mouse event: a developer-tool gesture reaches only the listeners that
    /// hear such gestures.
    template <typename F>
    void ForEachMouseListener(const juce::MouseEvent& event, F&& f)
    {
        const bool debugGesture = IsDebugGesture(event);
        ForEachListener([&](ISmartComponentListener* listener) {
            if (!debugGesture || listener->HearsDebugGestures())
                f(listener);
        });
    }
    void SetFitHeightToText(bool value);
    void SetFitWidthToText(bool value);
    SmartComponent* GetSmartParent() const;
    void ApplyTransformForRotation();
    /// Draws the effects of one layer into `area` (local coordinates), in list order.
    void PaintEffects(juce::Graphics& g, int32_t layer, juce::Rectangle<int> area);
    /// Whether the snapshot passes have OpenGL content to draw: a context with an OpenGL
    /// holder that some component needs, and OpenGL rendering in this component's tree.
    bool HasOpenGLSnapshotContent() const;

private:
    /// Takes the listener out of this component's set and this component out of the listener's
    /// components (unless the listener is going); nothing when it was not registered.
    void Detach(ISmartComponentListener& listener);
    void RegisterBuiltInSlots(const std::string& name, bool& found);
    bool RegisterAttributeSlotOfKind(const std::string& slotName, const AttributesMap::Entry* entry);

    /// What only some components have (a link, named children, images), made at its first
    /// use: a list's thousands of items have none of it.
    struct RareParts
    {
        std::string url;
        std::string lastChildName;
        std::vector<ImageEntry> images;
    };
    RareParts& Rare()
    {
        if (mRare == nullptr)
            mRare = std::make_unique<RareParts>();
        return *mRare;
    }
    const std::vector<ImageEntry>& Images() const;
    static const std::string& EmptyText();

    std::vector<ChildEntry> mChildren;
    std::unique_ptr<RareParts> mRare;
    ListenerSet mListeners;
    IRegisterSignalSlotListener* mRegisterListener = nullptr;
    KorvaneContext* mContext = nullptr;
    AccessibilityLayer* mNavigationLayer = nullptr;
    /// Made when the first built-in signal is requested: most components (the items of a list)
    /// never have one, and the slots would make each of them a few hundred bytes larger.
    std::unique_ptr<std::array<std::shared_ptr<void>, kBuiltInSignalCount>> mBuiltInSignals;
    std::unique_ptr<ComponentFXStack> mEffects;
    std::unique_ptr<BaseLookAndFeel> mOwnLookAndFeel;
    friend class FrozenImageFlag;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
