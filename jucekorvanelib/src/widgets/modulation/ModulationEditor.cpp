// The hover protocol of the modulation editors, the draggable sources, their container and the
// tab drop target.

#include "widgets/modulation/ModulationEditors.h"

#include "CException.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/modulation/ModulationDragDest.h"

#include <xml/XMLUtils.h>

#include <climits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// Every descendant of `parent` (depth first, table order) that is a T.
template <typename T>
void CollectDescendants(const SmartComponent& parent, std::vector<T*>& out)
{
    for (const auto& entry : parent.GetChildEntries())
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr)
            continue;
        if (auto* found = dynamic_cast<T*>(child))
            out.push_back(found);
        CollectDescendants(*child, out);
    }
}

IDragSource* DraggedSourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    return dynamic_cast<IDragSource*>(details.sourceComponent.get());
}
} // namespace

// ----- Attributes -----

ModulationEditorAttributes ModulationEditorAttributes::Read(const rapidxml::xml_node<char>* node, const SShared& shared,
                                                            const std::string& name)
{
    const auto* style = node != nullptr ? UIBuilderUtils::GetPredefinedStyleOf(*node, shared) : nullptr;
    ModulationEditorAttributes a;
    // Source indices travel as 8 bits: more than 256 sources would wrap onto each other.
    a.mNbSrc = XMLUtils::ReadRequiredUIntAttribute("nb-src", node, style, shared.mNumericConstants, 256, name);
    a.mSrcLimit = XMLUtils::ReadUIntAttribute("src-limit", node, style, a.mNbSrc, shared.mNumericConstants, UINT_MAX);
    a.mNbDest = XMLUtils::ReadRequiredUIntAttribute("nb-dest", node, style, shared.mNumericConstants, UINT_MAX, name);
    return a;
}

// ----- Editor base -----

ModulationEditor::ModulationEditor(const std::string& name, const ModulationEditorAttributes& attributes)
    : SmartComponent(name), ModulationEditorAttributes(attributes), MouseEnterGroup(this)
{
}

ModulationEditor::~ModulationEditor()
{
    stopTimer(kOpenTimer);
    stopTimer(kCloseTimer);
}

void ModulationEditor::SetOwner(OwnerComp* owner, uint32_t index, juce::Rectangle<int> ownerBounds)
{
    mOwner = owner;
    auto* component = dynamic_cast<juce::Component*>(owner);
    mOwnerGuard = component;
    mOwnerIsComponent = component != nullptr;
    mCurrentIndex = index;
    mOwnerBounds = ownerBounds;
}

IModulationEditor::OwnerComp* ModulationEditor::GetOwner() const
{
    if (mOwnerIsComponent && mOwnerGuard == nullptr)
        return nullptr;
    return mOwner;
}

void ModulationEditor::OwnerEntered(OwnerComp& owner)
{
    if (isTimerRunning(kCloseTimer))
        stopTimer(kCloseTimer);
    SetOwner(&owner, owner.GetOwnerIndex(), owner.GetOwnerBounds());
    startTimer(kOpenTimer, kHoverMs);
}

void ModulationEditor::OwnerLeft()
{
    if (isTimerRunning(kOpenTimer))
        stopTimer(kOpenTimer);
    startTimer(kCloseTimer, kHoverMs);
}

void ModulationEditor::timerCallback(int timerId)
{
    OwnerComp* owner = GetOwner();
    if (timerId == kCloseTimer)
    {
        stopTimer(kCloseTimer);
        if ((owner == nullptr || !owner->IsOwnerHovered()) && !mHovered && isVisible())
            Close();
    }
    else if (timerId == kOpenTimer)
    {
        stopTimer(kOpenTimer);
        if (owner != nullptr && (owner->IsOwnerHovered() || mHovered))
            RefreshAndShow();
    }
}

void ModulationEditor::onGroupMouseEnter(const juce::MouseEvent&)
{
    mHovered = true;
    Open();
}

void ModulationEditor::onGroupMouseExit(const juce::MouseEvent& event)
{
    juce::Point<int> point = event.getPosition();
    if (auto* parent = getParentComponent())
        point = parent->getLocalPoint(this, point);
    else
        point += getPosition();
    GroupExitAt(point);
}

void ModulationEditor::GroupExitAt(juce::Point<int> pointInParent)
{
    mHovered = false;
    // Back onto the owner: its own hover keeps the editor.
    if (mOwnerBounds.contains(pointInParent))
        return;
    if (isTimerRunning(kOpenTimer))
        stopTimer(kOpenTimer);
    startTimer(kCloseTimer, kHoverMs);
}

// ----- Container -----

DraggableModulationContainer::DraggableModulationContainer(const std::string& name) : SmartComponent(name)
{
    RegisterSignal("FocusedSrc", e_void_int, &mFocusedSrc);
}

DraggableModulationContainer::~DraggableModulationContainer() = default;

void DraggableModulationContainer::UpdateAfterChildrenLoading()
{
    std::vector<ModulationDragSource*> sources;
    CollectDescendants(*this, sources);
    for (ModulationDragSource* source : sources)
        source->SetContainer(this);
}

void DraggableModulationContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details)
{
    DragEnded(details.sourceComponent.get());
}

void DraggableModulationContainer::DragEnded(juce::Component* dragged)
{
    if (auto* source = dynamic_cast<IDragSource*>(dragged))
        source->OnDragEnded();
    // A drag may end without its target hearing an exit or a drop (the target went, the drag
    // was cancelled): no trial of it may stay.
    std::vector<ModulationDragDest*> targets;
    CollectDescendants(*this, targets);
    for (ModulationDragDest* target : targets)
        target->OnModulationDragEnded();
}

// ----- Drag source -----

ModulationDragSource::ModulationDragSource(const std::string& name, const rapidxml::xml_node<char>* node,
                                           SShared& shared)
    : Button(name, 0), MouseEnterGroup(this), mShared(&shared)
{
    const auto* style = node != nullptr ? UIBuilderUtils::GetPredefinedStyleOf(*node, shared) : nullptr;
    mSourceIndex = static_cast<uint8_t>(
        XMLUtils::ReadRequiredUIntAttribute("source-index", node, style, shared.mNumericConstants, 255, name));
    mDestinationEditorName =
        XMLUtils::GetAttributeString("destination-editor-name", node, style, shared.mStringConstants);
    if (XMLUtils::FindAttributeWithFallback("show-display-comp-on-hover", node, style) != nullptr)
        mShowDisplayOnHover =
            XMLUtils::ReadBoolAttribute("show-display-comp-on-hover", node, style, false, shared.mNumericConstants);
}

ModulationDragSource::~ModulationDragSource()
{
    stopTimer(kDragStartTimer);
    stopTimer(kDraggedOverTimer);
}

std::unique_ptr<ModulationDragSource> ModulationDragSource::Create(const rapidxml::xml_node<char>* node,
                                                                   const std::string& name, SShared& shared)
{
    auto source = std::make_unique<ModulationDragSource>(name, node, shared);
    if (node != nullptr)
        SetToggleAttributes(*source, GetToggleAttribute(*node, shared));
    return source;
}

DestinationEditorBase* ModulationDragSource::GetDestinationEditor() const
{
    return dynamic_cast<DestinationEditorBase*>(mDestinationEditor.getComponent());
}

void ModulationDragSource::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    std::vector<ModulationDragSourceDisplay*> displays;
    CollectDescendants(*this, displays);
    if (displays.size() > 1)
        KORVANE_THROW("[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
                      "dragsource. There must be only one");
    if (displays.size() == 1)
    {
        mDisplay = displays.front();
        displays.front()->SetDragSource(this);
        displays.front()->Close();
    }
}

void ModulationDragSource::InitAfterAllGUILoaded()
{
    Button::InitAfterAllGUILoaded();
    SmartComponent* found = mShared != nullptr ? mShared->FindComponent(mDestinationEditorName) : nullptr;
    mDestinationEditor = dynamic_cast<DestinationEditorBase*>(found) != nullptr ? found : nullptr;
}

bool ModulationDragSource::RegisterSignalImpl(const std::string& name)
{
    if (name == "IsDragging")
    {
        if (mIsDragging != nullptr)
            return true; // the table keeps its first entry
        mIsDragging = std::make_unique<SignalOf<e_void_int>>();
        RegisterSignal(name, e_void_int, mIsDragging.get());
        return true;
    }
    std::unique_ptr<SignalOf<e_void_void>>* plain = name == "StartDragging"             ? &mStartDragging
                                                    : name == "StopDragging"           ? &mStopDragging
                                                    : name == "IsDraggedOverByASource" ? &mDraggedOver
                                                                                        : nullptr;
    if (plain == nullptr)
        return Button::RegisterSignalImpl(name);
    if (*plain != nullptr)
        return true;
    *plain = std::make_unique<SignalOf<e_void_void>>();
    RegisterSignal(name, e_void_void, plain->get());
    return true;
}

void ModulationDragSource::Emit(const std::string& name, int flag)
{
    if (name == "IsDragging")
    {
        if (mIsDragging != nullptr)
            (*mIsDragging)(flag);
        return;
    }
    const auto& plain = name == "StartDragging" ? mStartDragging : name == "StopDragging" ? mStopDragging : mDraggedOver;
    if (plain != nullptr)
        (*plain)();
}

juce::Rectangle<int> ModulationDragSource::GetOwnerBounds()
{
    auto* parent = getParentComponent();
    if (auto* editor = GetDestinationEditor())
        if (auto* editorParent = editor->getParentComponent(); editorParent != nullptr && parent != nullptr)
            return editorParent->getLocalArea(parent, getBounds());
    return getBounds();
}

void ModulationDragSource::mouseEnter(const juce::MouseEvent& event)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    Button::mouseEnter(event);
    if (auto* editor = GetDestinationEditor())
        editor->OwnerEntered(*this);
    if (mShowDisplayOnHover)
        if (auto* display = GetDisplay())
            display->Open();
}

void ModulationDragSource::mouseExit(const juce::MouseEvent& event)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    Button::mouseExit(event);
    if (auto* editor = GetDestinationEditor())
        editor->OwnerLeft();
    if (mShowDisplayOnHover)
        if (auto* display = GetDisplay())
            display->Close();
}

void ModulationDragSource::onGroupMouseEnter(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    mHovered = true;
    if (auto* container = GetContainer())
        container->EmitFocusedSrc(mSourceIndex);
}

void ModulationDragSource::onGroupMouseExit(const juce::MouseEvent&)
{
    if (auto* container = GetContainer())
        container->EmitFocusedSrc(-1);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHovered = false;
}

void ModulationDragSource::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging && !isTimerRunning(kDragStartTimer))
        startTimer(kDragStartTimer, kDragStartMs);
    SmartComponent::mouseDrag(event);
}

void ModulationDragSource::timerCallback(int timerId)
{
    stopTimer(timerId);
    if (timerId == kDraggedOverTimer)
    {
        Emit("IsDraggedOverByASource");
        return;
    }
    if (timerId != kDragStartTimer)
        return;
    juce::Component* dragged = this;
    if (auto* display = GetDisplay())
    {
        if (mShowDisplayOnHover)
            display->Close();
        dragged = display;
    }
    if (auto* container = GetContainer())
        container->startDragging(juce::var(""), dragged, juce::ScaledImage(), false);
    mDragging = true;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    Emit("IsDragging", 1);
    Emit("StartDragging");
    if (auto* editor = GetDestinationEditor())
        editor->Close();
}

void ModulationDragSource::OnDragEnded()
{
    stopTimer(kDragStartTimer);
    if (!IsHovered())
        if (auto* container = GetContainer())
        {
            setMouseCursor(juce::MouseCursor::NormalCursor);
            container->EmitFocusedSrc(-1);
        }
    mDragging = false;
}

void ModulationDragSource::mouseUp(const juce::MouseEvent& event)
{
    OnDragEnded();
    Emit("IsDragging", 0);
    Emit("StopDragging");
    Button::mouseUp(event);
    if (IsHovered() && mShowDisplayOnHover)
        if (auto* display = GetDisplay())
            display->Open();
}

bool ModulationDragSource::isInterestedInDragSource(const SourceDetails& details)
{
    return DraggedSourceOf(details) != nullptr;
}

void ModulationDragSource::itemDragEnter(const SourceDetails&)
{
    startTimer(kDraggedOverTimer, kDwellMs);
}

void ModulationDragSource::itemDragExit(const SourceDetails&)
{
    stopTimer(kDraggedOverTimer);
}

// ----- Tab target -----

TabModulationDragTarget::~TabModulationDragTarget()
{
    stopTimer();
}

std::unique_ptr<TabModulationDragTarget> TabModulationDragTarget::Create(const rapidxml::xml_node<char>* node,
                                                                         const std::string& name, SShared& shared)
{
    auto tab = std::make_unique<TabModulationDragTarget>(name);
    if (node != nullptr)
        SetToggleAttributes(*tab, GetToggleAttribute(*node, shared));
    return tab;
}

bool TabModulationDragTarget::RegisterSignalImpl(const std::string& name)
{
    if (name != "IsDraggedOverByASource")
        return Button::RegisterSignalImpl(name);
    if (mDraggedOver != nullptr)
        return true;
    mDraggedOver = std::make_unique<SignalOf<e_void_void>>();
    RegisterSignal(name, e_void_void, mDraggedOver.get());
    return true;
}

bool TabModulationDragTarget::isInterestedInDragSource(const SourceDetails& details)
{
    return DraggedSourceOf(details) != nullptr;
}

void TabModulationDragTarget::itemDragEnter(const SourceDetails& details)
{
    if (DraggedSourceOf(details) != nullptr)
        startTimer(ModulationDragSource::kDwellMs);
}

void TabModulationDragTarget::timerCallback()
{
    stopTimer();
    if (mDraggedOver != nullptr)
        (*mDraggedOver)();
}
} // namespace Korvane::JuceKorvaneLib
