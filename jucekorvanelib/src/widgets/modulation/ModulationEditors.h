#pragma once
// The hover-opened modulation editors, the draggable modulation sources and their container.
// A source dragged onto a destination is routed there for a trial (kept on a drop, taken back
// when the drag leaves or ends elsewhere), inside one host gesture on the parameters it writes.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/buttons/Button.h"
#include "widgets/modulation/ModulationDragSourceDisplay.h"
#include "widgets/modulation/ModulationEditorLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class DragGesture;
class ISlider;
class ButtonControlled;
class ModulationDragDest;
class DraggableModulationContainer;
class SourceEditorBase;
class DestinationEditorBase;

/// "nb-src" (at most 256, so that every source fits the 8-bit indices), "src-limit" (default
/// "nb-src") and "nb-dest", read before anything else of an editor.
struct ModulationEditorAttributes
{
    uint32_t mNbSrc = 0;
    uint32_t mSrcLimit = 0;
    uint32_t mNbDest = 0;

    static ModulationEditorAttributes Read(const rapidxml::xml_node<char>* node, const DeclarativeUI::SShared& shared,
                                           const std::string& name);
};

/// The shared part of the hover-opened editors: it opens 50 ms after the mouse entered its owner
/// (timer 0) and closes 50 ms after the mouse left both the owner and the editor (timer 1). The
/// owner is held by a safe pointer: an owner that went is never called. Message thread only.
class ModulationEditor : public DeclarativeUI::SmartComponent,
                         public ModulationEditorAttributes,
                         public MouseEnterGroup,
                         public juce::MultiTimer,
                         public virtual IModulationEditor
{
public:
    enum Timer
    {
        kOpenTimer = 0,
        kCloseTimer = 1,
    };
    static constexpr int kHoverMs = 50;

    ModulationEditor(const std::string& name, const ModulationEditorAttributes& attributes);
    ~ModulationEditor() override;

    // IModulationEditor
    juce::Component* GetEditorComponent() override { return this; }
    void SetOwner(OwnerComp* owner, uint32_t index, juce::Rectangle<int> ownerBounds) override;
    void OwnerEntered(OwnerComp& owner) override;
    void OwnerLeft() override;
    void CloseEditor() override { Close(); }

    /// The owner while it exists (null once it is gone or when none opened the editor).
    OwnerComp* GetOwner() const;
    uint32_t GetCurrentIndex() const { return mCurrentIndex; }
    juce::Rectangle<int> GetOwnerBoundsTaken() const { return mOwnerBounds; }
    /// The mouse is anywhere in the editor or its children.
    bool IsEditorHovered() const { return mHovered; }

    void timerCallback(int timerId) override;
    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void onGroupMouseExit(const juce::MouseEvent& event) override;

    /// The current owner index without an owner (tests).
    void SetCurrentIndexForTest(uint32_t index) { mCurrentIndex = index; }
    /// Where the mouse left the group, in the parent's coordinates (a seam for tests).
    void GroupExitAt(juce::Point<int> pointInParent);

protected:
    juce::Rectangle<int> mOwnerBounds;
    uint32_t mCurrentIndex = 0;

private:
    OwnerComp* mOwner = nullptr;
    juce::Component::SafePointer<juce::Component> mOwnerGuard;
    bool mOwnerIsComponent = false;
    bool mHovered = false;
};

/// One modulation that reaches a destination.
struct SourceModulationInfo
{
    uint8_t source = 0;
    int32_t amountId = -1;
    std::optional<int32_t> switchId;
    uint8_t sidechainSource = 0;
    int32_t sidechainAmountId = -1;
    bool hasSidechain = false;
};

/// A modulation as the source editor shows it.
struct ShownAmount : SourceModulationInfo
{
    juce::Colour sourceColour;
    juce::Colour sidechainColour;
    bool isPending = false;
};

/// The look attributes of a source editor.
struct SourceEditorAttributes
{
    int mKnobSize = 60;
    int mSpaceBetweenKnobs = 0;
    uint8_t mMaxKnobPerRow = 5;
    int mBgMargin = 15;
    int mMargin = 10;
    /// The background's border thickness and rounded-corner size in pixels at zoom 1, taken once
    /// after loading.
    float mBgBorderThickness = 0.0f;
    float mBgCornerSize = 0.0f;
    std::vector<juce::Colour> mSrcColours;
    std::vector<std::string> mSrcTooltips;
    std::vector<uint8_t> mSrcDisplayed;
    std::vector<bool> mSrcBipolar;

    /// Throws CException for a colour count other than "nb-src", a tooltip list of another
    /// count, a bipolar index out of range and "max-knob-per-row" 0.
    static SourceEditorAttributes Read(const rapidxml::xml_node<char>* node, const DeclarativeUI::SShared& shared,
                                       const std::string& name, uint32_t nbSrc);
};

/// The editor of a destination: one amount knob (children N " Amount " i, optional sidechain
/// knobs N " Sidechain " i) per source that modulates the destination, in its colour, in rows of
/// "max-knob-per-row" centred on the owner. Hovering a knob shows its modulation on the
/// destination. It also keeps the drop targets that display each destination. Message thread.
class SourceEditorBase : public ModulationEditor,
                         public SourceEditorAttributes,
                         public DeclarativeUI::ISmartComponentListener,
                         public ISourceEditor
{
public:
    enum SourceTimer
    {
        kGroupEnterTimer = 2,
        kGroupExitTimer = 3,
        kKnobHoverTimer = 4,
    };
    static constexpr int kRefreshMs = 100;
    static constexpr float kNewAmount = 0.625f;
    static constexpr float kNeutralAmount = 0.5f;

    SourceEditorBase(const std::string& name, const ModulationEditorAttributes& editor,
                     const SourceEditorAttributes& attributes);
    ~SourceEditorBase() override;

    virtual std::vector<SourceModulationInfo> GetSourcesOfDest(uint32_t destination) = 0;
    virtual bool IsSourceActive(uint8_t source, uint32_t destination);
    virtual void ShowAmountOnOwner(const ShownAmount& amount);

    // ISourceEditor
    void RefreshAndShow() override;
    void RebuildShownAmounts() override;
    bool HasShownAmountOfSource(uint32_t source) override;
    std::optional<int32_t> GetPreviewAmount() const override { return mPendingAmount; }
    /// Clearing the preview ends the trial's host gesture.
    void SetPreviewAmount(std::optional<int32_t> amountId) override;
    void HideAmountOnOwner() override;
    void RegisterDestination(uint32_t destination, ModulationDragDest* target) override;
    void UnregisterDestination(ModulationDragDest* target) override;
    /// The drag that made the trial ended without leaving or dropping: the trial is taken back.
    void CancelTrial(ModulationDragDest* target) override;

    /// Shows the modulation on every drop target of the destination, with its switch when it has one.
    void ShowAmountOnDestinations(uint32_t destination, uint8_t source, int32_t amountId,
                                  std::optional<int32_t> switchId = std::nullopt);
    void HideAmountOnDestinations(uint32_t destination);

    const std::vector<ShownAmount>& GetShownAmounts() const { return mShownAmounts; }
    const std::vector<juce::Component::SafePointer<ISlider>>& GetAmountKnobs() const { return mAmountKnobs; }
    std::size_t GetRegisteredCount(uint32_t destination) const;
    bool IsSuppressed() const { return mSuppressed; }
    void SetSuppressed(bool suppressed) { mSuppressed = suppressed; }
    bool IsSourceBipolar(uint8_t source) const { return source < mSrcBipolar.size() && mSrcBipolar[source]; }
    juce::Colour GetSourceColour(uint8_t source) const;
    bool IsTrialGestureOpen() const;

    // SmartComponent
    void setVisible(bool shouldBeVisible) override;
    void UpdateAfterChildrenLoading() override;
    void timerCallback(int timerId) override;
    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void onGroupMouseExit(const juce::MouseEvent& event) override;
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    /// The knob under the mouse (tests call it as the listener does).
    void KnobEntered(DeclarativeUI::SmartComponent* knob);
    void KnobLeft(DeclarativeUI::SmartComponent* knob);

protected:
    /// The binding through which the derived editor reads and writes its parameters.
    virtual DeclarativeUI::IViewControlled& GetBinding() = 0;
    /// Opens the trial's host gesture on the parameters it writes (on the destination that runs
    /// the drag, or on the editor). Derived AssignSource calls it before writing.
    void OpenTrialGesture(const std::vector<uint32_t>& paramIds);
    void CloseTrialGesture();
    /// Takes a pending trial back and ends its gesture; every derived destructor calls it while
    /// its binding still exists.
    void ReleaseTrial();
    /// Lets the binding reach the gesture's parameters again before it ends (a matrix editor
    /// re-points its getter).
    virtual void PrepareGestureEnd(const std::vector<uint32_t>& paramIds) { (void)paramIds; }
    /// A write clamped to 0..1 (NaN refused) on the binding, without notification.
    void WriteValue(uint32_t paramId, float value);
    float ReadValue(uint32_t paramId);
    int ReadDiscreteIndex(uint32_t paramId);

private:
    void PlaceAmountKnob(std::size_t index, int x, int y, int knobSize);
    void EmitAssignedToCurrentDest();
    ModulationDragDest* OwnerAsDest() const;

    std::vector<juce::Component::SafePointer<ISlider>> mAmountKnobs;
    std::vector<juce::Component::SafePointer<ISlider>> mSidechainKnobs;
    std::vector<ShownAmount> mShownAmounts;
    std::optional<int32_t> mPendingAmount;
    /// The drop target whose trial is pending (compared, never called).
    const ModulationDragDest* mTrialTarget = nullptr;
    uint8_t mHoveredKnob = 0;
    bool mKnobHovered = false;
    uint8_t mHoveredSource = 0;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBackground;
    std::unordered_map<uint32_t, std::vector<ModulationDragDest*>> mDestinations;
    bool mSuppressed = false;
    std::unique_ptr<juce::Component> mGestureAnchor;
    std::unique_ptr<DragGesture> mTrialGesture;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mSrcAssignedToCurrentDst;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mOneAmountIsHovered;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mSrcIsEdited;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mEditedModAmountId;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mEditedModAmountDestId;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mEditedModAmountSrc;
};

/// One destination modulated by a source.
struct DestinationModulationInfo
{
    int32_t amountId = -1;
    int32_t switchId = -1;
    uint32_t destIndex = 0;
    std::string destName;
};

/// The editor of a source: one row (N " Dest " c " Container" with its " Text", " Amount" bar
/// and optional " OffOn" button) per destination the source modulates, below the source.
/// Destinations belong to the groups of the "dest-group" declarations. Message thread.
class DestinationEditorBase : public ModulationEditor, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Row
    {
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> container;
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> text;
        juce::Component::SafePointer<ISlider> amount;
        juce::Component::SafePointer<ButtonControlled> offOn;
    };

    DestinationEditorBase(const rapidxml::xml_node<char>* node, const std::string& name,
                          const ModulationEditorAttributes& editor, DeclarativeUI::SShared& shared);
    ~DestinationEditorBase() override;

    virtual std::vector<DestinationModulationInfo> GetDestinationsOfSource(uint32_t source) = 0;
    /// The switch of the source, -1 when none.
    virtual int32_t GetSourceOffOnParam(uint32_t source) = 0;

    void RefreshAndShow() override;
    void setVisible(bool shouldBeVisible) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void AmountBarHovered(DeclarativeUI::SmartComponent* bar, bool entered);

    void SetDestName(const std::string& name, int index);
    const std::vector<std::string>& GetDestNames() const { return mDestNames; }
    void SetDestNames(std::vector<std::string> names) { mDestNames = std::move(names); }
    const std::vector<DestinationModulationInfo>& GetShownDestinations() const { return mShown; }
    const std::vector<Row>& GetRows() const { return mRows; }
    const std::map<uint8_t, std::string>& GetGroups() const { return mGroups; }
    std::set<uint8_t> GetGroupsOf(uint32_t destination) const;
    SourceEditorBase* GetSourceEditor() const;

protected:
    virtual DeclarativeUI::IViewControlled& GetBinding() = 0;

private:
    void BuildDestGroups(const rapidxml::xml_node<char>& content, const DeclarativeUI::SShared& shared);
    void EmitGroupsOf(uint32_t destination);
    void ClearGroups();

    int mOffsetX = 0;
    std::vector<std::string> mDestNames;
    std::string mSourceEditorName;
    std::vector<DestinationModulationInfo> mShown;
    juce::Component::SafePointer<ButtonControlled> mGlobalOffOn;
    std::vector<Row> mRows;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mZoomables;
    DeclarativeUI::SShared* mShared;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSourceEditor;
    std::map<uint8_t, std::string> mGroups;
    std::unordered_map<uint32_t, std::set<uint8_t>> mGroupsOfDest;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mAmountIsHovered;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mDestIsEdited;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mGroupIsEdited;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mDestSwitchModId;
};

/// The component that hosts the draggable sources: runs their drags and tells which source is
/// under the mouse ("FocusedSrc", -1 for none). When a drag ends however it ends, every drop
/// target inside that still holds a trial of it takes the trial back. Message thread.
class DraggableModulationContainer : public DeclarativeUI::SmartComponent, public juce::DragAndDropContainer
{
public:
    explicit DraggableModulationContainer(const std::string& name);
    ~DraggableModulationContainer() override;

    void UpdateAfterChildrenLoading() override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;
    void EmitFocusedSrc(int source) { mFocusedSrc(source); }
    /// What the container does when a drag ends (tests call it with the dragged component).
    void DragEnded(juce::Component* dragged);

private:
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mFocusedSrc;
};

/// A modulation source on the panel ("modulation_drag_source"): a momentary button dragged onto
/// destinations; hovering it opens its destination editor below it. A drag starts after the
/// mouse was dragged for 150 ms. Message thread.
class ModulationDragSource : public Button,
                             public MouseEnterGroup,
                             public juce::MultiTimer,
                             public IDragSource,
                             public IModulationEditor::OwnerComp,
                             public juce::DragAndDropTarget
{
public:
    enum SourceTimer
    {
        kDragStartTimer = 0,
        kDraggedOverTimer = 1,
    };
    static constexpr int kDragStartMs = 150;
    static constexpr int kDwellMs = 300;

    ModulationDragSource(const std::string& name, const rapidxml::xml_node<char>* node, DeclarativeUI::SShared& shared);
    ~ModulationDragSource() override;
    static std::unique_ptr<ModulationDragSource> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    int GetSourceIndex() override { return mSourceIndex; }
    void OnDragEnded() override;
    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void onGroupMouseExit(const juce::MouseEvent& event) override;
    void timerCallback(int timerId) override;
    juce::Rectangle<int> GetOwnerBounds() override;
    bool IsOwnerHovered() override { return mHovered; }
    uint32_t GetOwnerIndex() override { return mSourceIndex; }

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails&) override {}

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool RegisterSignalImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;

    void SetContainer(DraggableModulationContainer* container) { mContainer = container; }
    DraggableModulationContainer* GetContainer() const { return mContainer.getComponent(); }
    DestinationEditorBase* GetDestinationEditor() const;
    ModulationDragSourceDisplay* GetDisplay() const { return mDisplay.getComponent(); }
    bool IsDragging() const { return mDragging; }

private:
    void Emit(const std::string& name, int flag = -1);

    uint8_t mSourceIndex = 0;
    bool mDragging = false;
    juce::Component::SafePointer<ModulationDragSourceDisplay> mDisplay;
    juce::Component::SafePointer<DraggableModulationContainer> mContainer;
    DeclarativeUI::SShared* mShared;
    std::string mDestinationEditorName;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mDestinationEditor;
    bool mHovered = false;
    bool mShowDisplayOnHover = false;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mIsDragging;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mStartDragging;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mStopDragging;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mDraggedOver;
};

/// A tab button ("tab-modulation-drag-target") that emits "IsDraggedOverByASource" once a
/// modulation source has been held over it for 300 ms. Message thread.
class TabModulationDragTarget : public Button, public juce::DragAndDropTarget, private juce::Timer
{
public:
    explicit TabModulationDragTarget(const std::string& name) : Button(name, 1) {}
    ~TabModulationDragTarget() override;
    static std::unique_ptr<TabModulationDragTarget> Create(const rapidxml::xml_node<char>* node,
                                                           const std::string& name, DeclarativeUI::SShared& shared);
    bool RegisterSignalImpl(const std::string& name) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails&) override { stopTimer(); }
    void itemDropped(const SourceDetails&) override {}
    void timerCallback() override;
    bool IsDwelling() const { return isTimerRunning(); }

private:
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mDraggedOver;
};

/// The parameters of slot-based routing: per destination L slots of (amount, source selector,
/// optional switch), the ids of slot s being those of slot 0 plus s, and optional switches per
/// source. Every derived id is checked against the parameter set when the editor is built.
class ModulationSlotsParamController : public DeclarativeUI::IViewControlledWithParamList
{
public:
    ModulationSlotsParamController(DeclarativeUI::IParameterControllerGenerator* generator,
                                   DeclarativeUI::SmartComponent* owner,
                                   DeclarativeUI::ParamAttributesWithExpectedNames attributes, uint32_t nbDest,
                                   uint32_t nbSrc, uint32_t srcLimit);
    void UpdateViewFromModel(uint32_t) override {}

    /// The record with the expected names and derived ids of every slot; throws CException for
    /// a declared count other than 2 n or m + 3 n.
    static DeclarativeUI::ParamAttributesWithExpectedNames GetParamAttributesWithExpectedNames(
        DeclarativeUI::ParamAttributesWithExpectedNames attributes, uint32_t nbDest, uint32_t nbSrc, uint32_t srcLimit);

    std::size_t AmountPosition(uint32_t dest, uint32_t slot) const;
    std::size_t SelectorPosition(uint32_t dest, uint32_t slot) const { return AmountPosition(dest, slot) + 1; }
    std::size_t SwitchPosition(uint32_t dest, uint32_t slot) const { return AmountPosition(dest, slot) + 2; }
    uint32_t IdAt(std::size_t position) const;
    int SelectorIndex(uint32_t dest, uint32_t slot);
    float AmountValue(uint32_t dest, uint32_t slot);
    bool HasActivation() const { return mHasActivation; }
    uint32_t SlotsNbDest() const { return mSlotNbDest; }
    uint32_t SlotsNbSrc() const { return mSlotNbSrc; }
    uint32_t SlotsLimit() const { return mSlotLimit; }

protected:
    uint32_t mSlotNbDest;
    uint32_t mSlotNbSrc;
    uint32_t mSlotLimit;
    bool mHasActivation;
};

/// "source-editor-with-slots".
class SourceEditorWithSlots : public SourceEditorBase, public ModulationSlotsParamController
{
public:
    SourceEditorWithSlots(const std::string& name, const ModulationEditorAttributes& editor,
                          const SourceEditorAttributes& attributes, DeclarativeUI::SShared& shared,
                          DeclarativeUI::ParamAttributesWithExpectedNames params);
    ~SourceEditorWithSlots() override;
    static std::unique_ptr<SourceEditorWithSlots> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared);
    std::vector<SourceModulationInfo> GetSourcesOfDest(uint32_t destination) override;
    std::optional<int32_t> AssignSource(uint32_t source, uint32_t destination) override;
    void UnassignSource(int32_t amountId) override;

protected:
    DeclarativeUI::IViewControlled& GetBinding() override { return *this; }
};

/// "destination-editor-with-slots".
class DestinationEditorWithSlots : public DestinationEditorBase, public ModulationSlotsParamController
{
public:
    DestinationEditorWithSlots(const rapidxml::xml_node<char>* node, const std::string& name,
                               const ModulationEditorAttributes& editor, DeclarativeUI::SShared& shared,
                               DeclarativeUI::ParamAttributesWithExpectedNames params);
    static std::unique_ptr<DestinationEditorWithSlots> Create(const rapidxml::xml_node<char>* node,
                                                              const std::string& name, DeclarativeUI::SShared& shared);
    std::vector<DestinationModulationInfo> GetDestinationsOfSource(uint32_t source) override;
    int32_t GetSourceOffOnParam(uint32_t source) override;

protected:
    DeclarativeUI::IViewControlled& GetBinding() override { return *this; }
};

/// The cells of a parameter matrix: first id + s + d × m, -1 (logged) out of range.
int32_t MatrixCellId(uint32_t first, uint32_t source, uint32_t dest, uint32_t nbSrc, uint32_t nbDest,
                     const char* className);

/// "source-editor-with-matrix": one amount per (source, destination), optional switch,
/// sidechain and sidechain-amount matrices, hidden while a current source or destination is
/// selected.
class SourceEditorWithMatrix : public SourceEditorBase, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Position
    {
        kFirstAmount,
        kFirstActivated,
        kFirstSidechain,
        kFirstSidechainAmount,
        kCurrentModSrc,
        kCurrentModDest,
        kGetter,
    };
    SourceEditorWithMatrix(const std::string& name, const ModulationEditorAttributes& editor,
                           const SourceEditorAttributes& attributes,
                           DeclarativeUI::ParamAttributesWithExpectedNames params);
    static std::unique_ptr<SourceEditorWithMatrix> Create(const rapidxml::xml_node<char>* node,
                                                          const std::string& name, DeclarativeUI::SShared& shared);
    ~SourceEditorWithMatrix() override;
    static const std::vector<std::string>& ExpectedNames();
    std::vector<SourceModulationInfo> GetSourcesOfDest(uint32_t destination) override;
    bool IsSourceActive(uint8_t source, uint32_t destination) override;
    std::optional<int32_t> AssignSource(uint32_t source, uint32_t destination) override;
    void UnassignSource(int32_t amountId) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    int32_t Cell(Position block, uint32_t source, uint32_t dest) const;

protected:
    DeclarativeUI::IViewControlled& GetBinding() override { return *this; }
    void PrepareGestureEnd(const std::vector<uint32_t>& paramIds) override;

private:
    float ReadCell(int32_t cellId);
};

/// "destination-editor-with-matrix".
class DestinationEditorWithMatrix : public DestinationEditorBase, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Position
    {
        kFirstAmount,
        kFirstActivated,
        kFirstSourceActivated,
        kDestNames,
        kGetter,
    };
    DestinationEditorWithMatrix(const rapidxml::xml_node<char>* node, const std::string& name,
                                const ModulationEditorAttributes& editor, DeclarativeUI::SShared& shared,
                                DeclarativeUI::ParamAttributesWithExpectedNames params);
    static std::unique_ptr<DestinationEditorWithMatrix> Create(const rapidxml::xml_node<char>* node,
                                                               const std::string& name, DeclarativeUI::SShared& shared);
    static const std::vector<std::string>& ExpectedNames();
    std::vector<DestinationModulationInfo> GetDestinationsOfSource(uint32_t source) override;
    int32_t GetSourceOffOnParam(uint32_t source) override;
    void UpdateViewFromModel(uint32_t) override {}
    int32_t Cell(Position block, uint32_t source, uint32_t dest) const;

protected:
    DeclarativeUI::IViewControlled& GetBinding() override { return *this; }
};

/// Registers the editors, the sources, the container and the tab target with the factory.
void RegisterModulationEditors();
} // namespace Korvane::JuceKorvaneLib
