#pragma once
// The GUI debug window: names the component the user clicks and marks it in the GUI.

#include "DeclarativeUI/ISmartComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
namespace DeclarativeUI
{
class BaseView;
class SmartComponent;
} // namespace DeclarativeUI
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::Debug
{

/// Listens to every component of a GUI (the builder attaches it) and selects the one clicked:
/// its selection mark is drawn and the window is told. Message thread only.
class DebugController : public DeclarativeUI::ISmartComponentListener
{
public:
    using SelectionCallback = std::function<void(DeclarativeUI::SmartComponent*)>;

    DebugController();
    ~DebugController() override;

    void SetView(DeclarativeUI::BaseView* view) { mView = view; }
    DeclarativeUI::BaseView* GetView() const { return mView; }
    void SetSelectionCallback(SelectionCallback callback) { mOnSelection = std::move(callback); }

    /// The selected component, or null.
    DeclarativeUI::SmartComponent* GetSelected() const;
    /// Marks the component as selected (null: none); the previous one loses its mark.
    void Select(DeclarativeUI::SmartComponent* component);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    DeclarativeUI::BaseView* mView = nullptr;
    juce::Component::SafePointer<juce::Component> mSelected;
    SelectionCallback mOnSelection;
};

/// A desktop window that shows the name and bounds of the selected component, with a title bar
/// of its own. It owns its debug controller; its close button calls the close callback (the
/// owner destroys the window).
class DebugWindow : public juce::Component
{
public:
    static constexpr int kTitleBarHeight = 24;

    /// `option` shows the component's parent chain as well.
    DebugWindow(IPresetManager* presetManager, bool option);
    ~DebugWindow() override;

    DebugController& GetController() { return *mController; }
    void SetCloseCallback(std::function<void()> callback) { mOnClose = std::move(callback); }
    /// The text that describes the selection.
    juce::String GetSelectionText() const { return mLabel.getText(); }
    /// What the close button does.
    void CloseButtonPressed();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

private:
    void ShowSelection(DeclarativeUI::SmartComponent* component);

    IPresetManager* mPresetManager;
    bool mOption;
    std::unique_ptr<DebugController> mController;
    juce::Label mLabel;
    juce::TextButton mCloseButton {"X"};
    juce::ComponentDragger mDragger;
    std::function<void()> mOnClose;
};

} // namespace Korvane::JuceKorvaneLib::Debug
