#include "widgets/DragGesture.h"

#include "DeclarativeUI/IViewControlled.h"
#include "Undo/ScopedUndoTransaction.h"

#include <CLog.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::IParameterController;
using DeclarativeUI::IViewControlled;

namespace
{
/// The binding's controller of a parameter, or null (no throw).
IParameterController* ControllerOf(IViewControlled& view, uint32_t paramId)
{
    if (paramId == IViewControlled::kNoParam)
        return nullptr;
    for (const auto& entry : view.GetEntries())
        if (entry.paramId == paramId && entry.controller != nullptr)
            return entry.controller.get();
    return nullptr;
}

bool AnyMouseButtonDown()
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            return true;
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}
} // namespace

DragGesture::DragGesture(juce::Component& widget, IViewControlled& view) : mWidget(widget), mView(view) {}

DragGesture::~DragGesture()
{
    // The widget is going: its gesture never stays open at the host.
    End();
}

void DragGesture::Begin(const std::vector<uint32_t>& paramIds)
{
    End();
    Add(paramIds);
}

void DragGesture::Add(const std::vector<uint32_t>& paramIds)
{
    if (!mOpen)
    {
        mOpen = true;
        Watch(true);
    }
    for (uint32_t id : paramIds)
    {
        if (id == IViewControlled::kNoParam || std::find(mParamIds.begin(), mParamIds.end(), id) != mParamIds.end())
            continue;
        if (IParameterController* controller = ControllerOf(mView, id))
        {
            controller->BeginEdit();
            mParamIds.push_back(id);
        }
    }
}

void DragGesture::HoldUndoTransaction(IUndoSystem* undo, const std::string& name)
{
    if (!mOpen)
        Add({});
    if (mUndo == nullptr)
        mUndo = std::make_unique<ScopedUndoTransaction>(undo, name);
}

void DragGesture::End()
{
    if (!mOpen)
        return;
    mOpen = false;
    Watch(false);
    const std::vector<uint32_t> ids = std::move(mParamIds);
    mParamIds.clear();
    for (uint32_t id : ids)
        if (IParameterController* controller = ControllerOf(mView, id))
            controller->EndEdit();
    mUndo.reset();
}

void DragGesture::Watch(bool on)
{
    for (auto& watched : mWatched)
        if (watched != nullptr)
            watched->removeComponentListener(this);
    mWatched.clear();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    if (!on)
        return;
    for (juce::Component* c = &mWidget; c != nullptr; c = c->getParentComponent())
    {
        c->addComponentListener(this);
        mWatched.emplace_back(c);
    }
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

void DragGesture::EndByItself()
{
    if (!mOpen)
        return;
    if (onEndingByItself)
        onEndingByItself();
    End();
    if (onEndedByItself)
        onEndedByItself();
}

void DragGesture::componentVisibilityChanged(juce::Component& component)
{
    if (!component.isVisible())
        EndByItself();
}

void DragGesture::componentEnablementChanged(juce::Component& component)
{
    if (!component.isEnabled())
        EndByItself();
}

void DragGesture::componentParentHierarchyChanged(juce::Component&)
{
    // Taken off its window (or moved elsewhere): the release goes somewhere else.
    EndByItself();
}

void DragGesture::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    for (auto& watched : mWatched)
        if (watched == &component)
            watched = nullptr;
    EndByItself();
}

void DragGesture::globalFocusChanged(juce::Component*)
{
    // The focus moves (often a little after the press): only a gesture whose release never came
    // ends here.
    if (!AnyMouseButtonDown())
        EndByItself();
}

} // namespace Korvane::JuceKorvaneLib
