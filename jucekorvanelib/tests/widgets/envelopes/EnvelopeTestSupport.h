#pragma once
// What the envelope and curve editor tests share: mouse events made by hand, a pointer control
// and an undo history that record what they are asked, and a window built from a layout over
// the action tests' parameter model.

#include "../../actions/UIActionTestSupport.h"

#include "Undo/IUndoSystem.h"
#include "widgets/PointerControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <string>
#include <vector>

namespace EnvelopeTest
{
namespace KJ = Korvane::JuceKorvaneLib;

/// A mouse event on `component` at `at`, pressed at `press` (component pixels).
inline juce::MouseEvent Mouse(juce::Component& component, juce::Point<float> at, juce::Point<float> press,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, time, press, time, clicks, at != press);
}

/// Press at `from`, drag by `by` in `steps` steps, release, with the modifiers held throughout.
inline void Drag(juce::Component& component, juce::Point<float> from, juce::Point<float> by,
                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int steps = 4)
{
    component.mouseDown(Mouse(component, from, from, mods));
    for (int i = 1; i <= steps; ++i)
        component.mouseDrag(Mouse(component, from + by * (static_cast<float>(i) / static_cast<float>(steps)), from, mods));
    component.mouseUp(Mouse(component, from + by, from, mods));
}

/// A click (press and release without moving).
inline void Click(juce::Component& component, juce::Point<float> at,
                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    component.mouseDown(Mouse(component, at, at, mods));
    component.mouseUp(Mouse(component, at, at, mods));
}

inline const juce::ModifierKeys kCtrlLeft {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier};
inline const juce::ModifierKeys kRight {juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys kShiftLeft {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier};

/// Records what widgets ask of the pointer; installed for its lifetime.
class RecordingPointer : public KJ::PointerControl
{
public:
    RecordingPointer() { KJ::PointerControl::Install(this); }
    ~RecordingPointer() override { KJ::PointerControl::Install(nullptr); }
    void SetUnboundedMovement(const juce::MouseEvent&, bool on) override { unbounded.push_back(on); }
    void SetScreenPosition(juce::Point<int> position) override { positions.push_back(position); }
    std::vector<bool> unbounded;
    std::vector<juce::Point<int>> positions;
};

/// An undo history that records the transactions opened and closed.
class RecordingUndo : public KJ::IUndoSystem
{
public:
    void AddLambdaChange(const std::function<bool()>&, const std::function<bool()>&, const std::string&) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return begun.size(); }
    std::string GetTransactionName(unsigned index) const override
    {
        return index > 0 && index <= begun.size() ? begun[index - 1] : std::string();
    }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override { begun.clear(); }
    void GoToTransaction(unsigned) override {}
    void BeginTransaction(const std::string& name, bool) override
    {
        open = true;
        begun.push_back(name);
    }
    void EndTransaction(bool) override
    {
        open = false;
        ++ended;
    }
    void SetNextTransactionName(const std::string&) override {}
    void ContinueTransaction() override {}
    void RestartMergeWindow() override {}
    bool IsTransactionOpen() const override { return open; }
    bool HasPendingTransactionName() const override { return false; }
    bool WillStartNewTransaction() const override { return !open; }
    void SetTransactionUndoOrder(bool) override {}

    std::vector<std::string> begun;
    int ended = 0;
    bool open = false;
};

/// A float block (little-endian as the host writes it) of `count` floats.
inline std::vector<uint8_t> FloatBlock(const std::vector<float>& values)
{
    std::vector<uint8_t> block(values.size() * sizeof(float));
    std::memcpy(block.data(), values.data(), block.size());
    return block;
}

inline std::vector<float> FloatsOf(const std::vector<uint8_t>& block)
{
    std::vector<float> values(block.size() / sizeof(float));
    std::memcpy(values.data(), block.data(), values.size() * sizeof(float));
    return values;
}

/// `count` parameters named prefix + 1 ... prefix + count from `firstId` on, as layout text
/// ("<multiple_params param=.../>").
inline std::string ParamList(const std::string& prefix, int count, int first = 1)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<multiple_params param=\"" + prefix + std::to_string(first + i) + "\"/>";
    return text;
}
} // namespace EnvelopeTest
