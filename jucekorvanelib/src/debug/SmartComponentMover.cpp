#include "debug/SmartComponentMover.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iomanip>
#include <sstream>

namespace Korvane::JuceKorvaneLib::Debug
{
using DeclarativeUI::SmartComponent;

namespace
{
const char* const kBoundsRows[] = {"x", "y", "w", "h"};
} // namespace

SmartComponentMover::SmartComponentMover() : DebugComponentEditor("Component Mover")
{
    AddRow("title", true);
    for (const char* name : kBoundsRows)
        AddRow(name, true);
}

SmartComponentMover::~SmartComponentMover() = default;

void SmartComponentMover::UpdateRows()
{
    if (mTarget == nullptr)
    {
        for (auto& row : mRows)
            row->GetEditor().setText({}, true);
        return;
    }
    for (auto& row : mRows)
        row->GetEditor().removeColour(juce::TextEditor::textColourId);
    SetAttributeText("title", mTarget->GetComponentName());
    const auto bounds = mTarget->getBounds();
    SetAttributeText("x", std::to_string(bounds.getX()));
    SetAttributeText("y", std::to_string(bounds.getY()));
    SetAttributeText("w", std::to_string(bounds.getWidth()));
    SetAttributeText("h", std::to_string(bounds.getHeight()));
    KLOG("gui", kLogNotice, "Component Mover: title=", mTarget->GetComponentName(), " x=", bounds.getX(),
         " y=", bounds.getY(), " w=", bounds.getWidth(), " h=", bounds.getHeight());
}

void SmartComponentMover::UpdateLayout()
{
    LayoutRows();
}

void SmartComponentMover::MoveTarget(juce::Rectangle<int> bounds)
{
    mTarget->setBounds(bounds);
    auto* parent = dynamic_cast<SmartComponent*>(mTarget->getParentComponent());
    if (parent == nullptr)
        return;
    auto* entry = parent->FindChildEntry(mTarget);
    if (entry == nullptr)
        return;
    const double W = std::max(1, parent->getWidth());
    const double H = std::max(1, parent->getHeight());
    entry->relX = bounds.getX() / W;
    entry->relY = bounds.getY() / H;
    entry->relW = bounds.getWidth() / W;
    entry->relH = bounds.getHeight() / H;
    const double zoom = parent->GetZoomFactor() > 0.0f ? parent->GetZoomFactor() : 1.0;
    entry->unscaledX = bounds.getX() / zoom;
    entry->unscaledY = bounds.getY() / zoom;
    entry->unscaledW = bounds.getWidth() / zoom;
    entry->unscaledH = bounds.getHeight() / zoom;
}

void SmartComponentMover::onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent& event)
{
    if (mTarget != nullptr)
    {
        if (event.mods.isShiftDown())
        {
            setWantsKeyboardFocus(true);
            grabKeyboardFocus();
            mDragOrigin = mTarget->getPosition();
        }
        else
        {
            setWantsKeyboardFocus(false);
            giveAwayKeyboardFocus();
        }
    }
    UpdateRows();
}

void SmartComponentMover::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent& event)
{
    if (!event.mods.isShiftDown())
        return;
    if (mTarget != nullptr)
        if (auto* parent = dynamic_cast<SmartComponent*>(mTarget->getParentComponent()))
        {
            const auto offset = event.position - event.mouseDownPosition;
            const int dx = juce::roundToInt(offset.x);
            const int dy = juce::roundToInt(offset.y);
            const int x = std::max(0, std::min(mDragOrigin.x + dx, parent->getWidth() - mTarget->getWidth()));
            const int y = std::max(0, std::min(mDragOrigin.y + dy, parent->getHeight() - mTarget->getHeight()));
            MoveTarget(mTarget->getBounds().withPosition(x, y));
        }
    UpdateRows();
}

bool SmartComponentMover::keyPressed(const juce::KeyPress& key)
{
    if (mTarget == nullptr)
        return false;
    const int code = key.getKeyCode();
    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey && code != juce::KeyPress::leftKey
        && code != juce::KeyPress::rightKey)
        return false;
    juce::Rectangle<int> area;
    if (auto* parent = mTarget->getParentComponent())
        area = parent->getLocalBounds();
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(mTarget->getScreenBounds()))
        area = display->userArea;
    auto bounds = mTarget->getBounds();
    const int maxX = area.getWidth() - bounds.getWidth();
    const int maxY = area.getHeight() - bounds.getHeight();
    int x = bounds.getX();
    int y = bounds.getY();
    if (code == juce::KeyPress::upKey)
        y = y > maxY ? maxY : y - 1;
    else if (code == juce::KeyPress::downKey)
        y = std::min(y + 1, maxY);
    else if (code == juce::KeyPress::leftKey)
        x = x > maxX ? maxX : x - 1;
    else
        x = std::min(x + 1, maxX);
    MoveTarget(bounds.withPosition(std::max(0, x), std::max(0, y)));
    return true;
}

void SmartComponentMover::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (mTarget == nullptr)
        return;
    int values[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        try
        {
            values[i] = GetAttributeInt(kBoundsRows[i]);
        }
        catch (const std::exception& error)
        {
            // A typing error of the developer: said in its row, nothing moves.
            ShowRowError(kBoundsRows[i], error.what());
            return;
        }
    }
    editor.removeColour(juce::TextEditor::textColourId);
    MoveTarget({values[0], values[1], values[2], values[3]});
}

SmartComponentParamEditor::SmartComponentParamEditor() : DebugComponentEditor("Component Param Editor")
{
    AddRow("param", false);
    AddRow("val", false);
    AddRow("display_name", true);
}

SmartComponentParamEditor::~SmartComponentParamEditor() = default;

void SmartComponentParamEditor::UpdateRows()
{
    std::string name, value, display;
    if (auto* controlled = dynamic_cast<DeclarativeUI::IViewControlled*>(mTarget))
    {
        const uint32_t id = controlled->GetParamIdFromIdx(controlled->GetCurrentIndex());
        name = controlled->GetParamName(id);
        const auto stored = mDisplayNames.find(name);
        display = stored != mDisplayNames.end() ? stored->second : controlled->GetParamDisplayName(id);
        if (auto* controller = controlled->GetParamController(id))
        {
            std::ostringstream text;
            text << std::fixed << std::setprecision(4) << controller->GetValue();
            value = text.str();
        }
        mCurrentParameter = name;
    }
    SetAttributeText("param", name);
    SetAttributeText("val", value);
    SetAttributeText("display_name", display);
    if (mTarget != nullptr)
        KLOG("gui", kLogNotice, "Component Param Editor: param=", name, " val=", value, " display_name=", display);
}

void SmartComponentParamEditor::UpdateLayout()
{
    LayoutRows();
}

void SmartComponentParamEditor::StoreDisplayName()
{
    if (mTarget == nullptr || mCurrentParameter.empty())
        return;
    mDisplayNames[mCurrentParameter] = GetAttributeText("display_name");
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
    StoreDisplayName();
}

void SmartComponentParamEditor::textEditorFocusLost(juce::TextEditor&)
{
    StoreDisplayName();
}

} // namespace Korvane::JuceKorvaneLib::Debug
