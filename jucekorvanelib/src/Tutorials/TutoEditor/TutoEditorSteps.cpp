// The controller's step operations: adding, moving, selecting and removing steps and texts,
// the step components and listener rows of the current step, and the parents of zones.

#include "Tutorials/TutoEditor/TutoEditorController.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Tutorials/TutoZoneSelection.h"

#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
namespace
{
constexpr const char* kNewStepTitle = "No Title";

/// A component's bounds in its parent's coordinates, its transform applied.
juce::Rectangle<float> BoundsInParent(const juce::Component& component)
{
    return component.getBounds().toFloat().transformedBy(component.getTransform());
}
} // namespace

void TutoEditorController::StoreOverlayZones()
{
    StepController* step = GetCurrentStep();
    const TutoZoneSelection* overlay = mZoneOverlay.getComponent();
    if (step != nullptr && overlay != nullptr)
        step->mZones = overlay->GetZones();
}

void TutoEditorController::ReloadOverlay()
{
    TutoZoneSelection* overlay = mZoneOverlay.getComponent();
    if (overlay == nullptr)
        return;
    const StepController* step = GetCurrentStep();
    overlay->SetZones(step != nullptr ? step->mZones : std::vector<TutorialAction::Zone> {});
    overlay->repaint();
}

TutoEditorController::StepList::iterator TutoEditorController::FindStep(int id)
{
    return std::find_if(mSteps.begin(), mSteps.end(), [id](const StepController& step) { return step.mId == id; });
}

void TutoEditorController::AddStep()
{
    if (!mLoaded || mRootNode == nullptr)
        return;
    // What was drawn for the step being left goes with it.
    StoreOverlayZones();
    const StepList::iterator insertAt = mCurrentStep != mSteps.end() ? std::next(mCurrentStep) : mSteps.end();

    StepController step;
    step.mId = mNextStepId++;
    step.mZoneSelection = mZoneOverlay.getComponent();
    step.mTitle = kNewStepTitle;
    Node* screen = XmlTools::AllocateNodeCopy(*mDocument, rapidxml::node_element, "screen");
    screen->append_attribute(XmlTools::AllocateAttributeCopy(*mDocument, "cond", "next"));
    screen->append_attribute(XmlTools::AllocateAttributeCopy(*mDocument, "components", ""));
    screen->append_attribute(XmlTools::AllocateAttributeCopy(*mDocument, "title", kNewStepTitle));
    step.mScreenNode = screen;

    mCurrentStep = mSteps.insert(insertAt, std::move(step));
    const StepList::iterator following = std::next(mCurrentStep);
    if (following == mSteps.end() || following->mScreenNode == nullptr
        || following->mScreenNode->parent() != mRootNode)
        mRootNode->append_node(screen);
    else
        mRootNode->insert_node(following->mScreenNode, screen);

    ReloadOverlay();
    NotifyObservers();
    UpdateStepComponents();
}

namespace
{
/// Exchanges an element with its next sibling.
void SwapWithNext(rapidxml::xml_node<char>& parent, rapidxml::xml_node<char>* node)
{
    if (node == nullptr || node->parent() != &parent)
        return;
    rapidxml::xml_node<char>* next = node->next_sibling();
    if (next == nullptr)
        return;
    parent.remove_node(next);
    parent.insert_node(node, next);
}
} // namespace

void TutoEditorController::MoveStepUp()
{
    if (mCurrentStep == mSteps.end() || mCurrentStep == mSteps.begin())
        return;
    const StepList::iterator previous = std::prev(mCurrentStep);
    if (mRootNode != nullptr)
        SwapWithNext(*mRootNode, previous->mScreenNode);
    mSteps.splice(previous, mSteps, mCurrentStep);
    NotifyObservers();
    UpdateStepComponents();
}

void TutoEditorController::MoveStepDown()
{
    if (mCurrentStep == mSteps.end() || std::next(mCurrentStep) == mSteps.end())
        return;
    if (mRootNode != nullptr)
        SwapWithNext(*mRootNode, mCurrentStep->mScreenNode);
    mSteps.splice(std::next(mCurrentStep, 2), mSteps, mCurrentStep);
    NotifyObservers();
    UpdateStepComponents();
}

void TutoEditorController::SelectStep(int id)
{
    const StepList::iterator found = FindStep(id);
    if (found == mSteps.end())
        return;
    StoreOverlayZones();
    mCurrentStep = found;
    ReloadOverlay();
    UpdateStepComponents();
    NotifyObservers();
}

void TutoEditorController::RemoveStep(int id)
{
    const StepList::iterator found = FindStep(id);
    if (found == mSteps.end())
        return;
    if (found->mScreenNode != nullptr && mRootNode != nullptr && found->mScreenNode->parent() == mRootNode)
        mRootNode->remove_node(found->mScreenNode);
    found->mScreenNode = nullptr;
    if (found == mCurrentStep)
        mCurrentStep = found == mSteps.begin() ? std::next(found) : std::prev(found);
    if (mCurrentStep == found)
        mCurrentStep = mSteps.end();
    mSteps.erase(found);
    NotifyObservers();
    UpdateStepComponents();
    ReloadOverlay();
}

void TutoEditorController::AddText()
{
    StepController* step = mLoaded ? GetCurrentStep() : nullptr;
    if (step == nullptr)
        return;
    step->mSubsteps.push_back({std::string(), 1});
    NotifyObservers();
    UpdateStepComponents();
}

void TutoEditorController::RemoveText(int index)
{
    StepController* step = mLoaded ? GetCurrentStep() : nullptr;
    if (step == nullptr)
        return;
    if (index >= 0 && static_cast<std::size_t>(index) < step->mSubsteps.size())
        step->mSubsteps.erase(step->mSubsteps.begin() + index);
    NotifyObservers();
    UpdateStepComponents();
}

void TutoEditorController::UpdateStepComponents()
{
    ClearAllOutlines();
    mStepComponents.clear();
    mListenerRows.clear();
    const StepController* step = GetCurrentStep();
    if (step == nullptr || mShared == nullptr)
        return;
    auto add = [this](const std::string& name) {
        SmartComponent* component = mShared->FindComponent(name);
        if (component == nullptr)
            return;
        if (std::none_of(mStepComponents.begin(), mStepComponents.end(),
                         [component](const auto& p) { return p.getComponent() == component; }))
            mStepComponents.emplace_back(component);
    };
    for (const std::string& name : step->mComponents)
        add(name);
    for (const std::string& name : step->mListeners)
        add(name);
    int row = 0;
    for (const auto& [name, action] : step->mSignals)
    {
        if (row >= kListenerRowCount)
            break;
        SmartComponent* component = mShared->FindComponent(name);
        if (component == nullptr)
            continue;
        mListenerRows[row++] = ListenerRow {name, action, component};
    }
}

void TutoEditorController::ComputeZoneParents()
{
    TutoZoneSelection* overlay = mZoneOverlay.getComponent();
    SmartComponent* root = mRoot.getComponent();
    if (overlay == nullptr || root == nullptr)
        return;
    const float zoom = root->GetZoomFactor();
    const float tolerance = 10.0f * zoom;
    const double inverse = 1.0 / static_cast<double>(zoom > 0.0f ? zoom : 1.0f);
    std::vector<TutorialAction::Zone> zones = overlay->GetZones();
    const juce::Rectangle<float> rootBounds = BoundsInParent(*root);
    for (TutorialAction::Zone& zone : zones)
    {
        if (zone.parentComponent != nullptr)
            continue;
        const float sy = static_cast<float>(zone.zoomedRect.getY());
        const float sh = static_cast<float>(zone.zoomedRect.getHeight());
        SmartComponent* parent = nullptr;
        if (!zone.parent.empty())
            parent = root->GetChildComponent(zone.parent, true);
        else if (SmartComponent* top = mTopBar.getComponent();
                 top != nullptr && sy <= (BoundsInParent(*top).getY() + BoundsInParent(*top).getHeight()) * 0.5f)
            parent = top;
        else if (SmartComponent* bottom = mBottomBar.getComponent();
                 bottom != nullptr && sh <= BoundsInParent(*bottom).getHeight() + tolerance
                 && sy + sh >= (rootBounds.getY() + rootBounds.getHeight())
                         - (BoundsInParent(*bottom).getHeight() + tolerance))
            parent = bottom;
        else
            parent = mMainViewport.getComponent();
        if (parent == nullptr)
            continue;
        zone.parentComponent = parent;
        const juce::Point<float> position = BoundsInParent(*parent).getPosition();
        const juce::Component* parentOfParent = parent->getParentComponent();
        const juce::Point<float> reference = parentOfParent != nullptr
            ? root->getLocalPoint(parentOfParent, position)
            : position;
        zone.offsetY = static_cast<int>(std::trunc(static_cast<double>(sy - reference.y) * inverse));
    }
    overlay->SetZones(zones);
    StoreOverlayZones();
}

} // namespace Korvane::JuceKorvaneLib::TutoEditor
