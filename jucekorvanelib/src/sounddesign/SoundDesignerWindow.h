#pragma once
// The sound designers' own top-level window: a toolbar choosing the pack and validating it, the
// pages (validation, utilities, export, and the product's), and an info bar with the status
// message, the running task's progress and its cancel button. A product window replaces the
// controller and the pages through the window's factories.

#include "sounddesign/SDLookAndFeel.h"
#include "sounddesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
class ToolbarSoundDesigner;

/// The toolbar's pack chooser: it lists the packs of the product's instrument each time it opens,
/// then "Full Result List" and "From Selection".
class ComboBoxSoundDesigner : public juce::ComboBox
{
public:
    explicit ComboBoxSoundDesigner(SoundDesignerModeController* controller) : mController(controller) {}
    void mouseDown(const juce::MouseEvent& event) override;
    /// Fills the items as the pop-up shows them (also the test seam).
    void Refill();

private:
    SoundDesignerModeController* mController;
};

/// The status line at the bottom: the message in its kind's colour (a new one flashes and fades),
/// the progress of the running task and its cancel button. Its timer tells the pages when a
/// threaded task has ended.
class BottomInfoBar : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    explicit BottomInfoBar(SoundDesignerModeController* controller);
    ~BottomInfoBar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;

    /// Kinds 0 to 4 only; another kind changes nothing.
    void SetMessage(int kind, const std::string& text);
    void ShowHint(const std::string& text);
    void RestoreMessage();
    /// Shows the cancel button and animates the current status (the controller's RefreshInfoBar).
    void Refresh();

    juce::String GetMessageText() const { return mLabel.getText(); }
    juce::Colour GetMessageColour() const { return juce::Colour(mMessageColour); }
    bool IsCancelVisible() const { return mCancelButton.isVisible(); }
    juce::TextButton& GetCancelButton() { return mCancelButton; }

private:
    /// The width of the progress bar as drawn.
    int ProgressWidth() const;

    uint32_t mSavedColour = 0xFF000000;
    std::string mSavedText;
    bool mHovered = false;
    SDLookAndFeel mLookAndFeel;
    float mFade = 0.0f;
    juce::Label mLabel;
    SoundDesignerModeController* mController;
    juce::Font mFont {20.0f, juce::Font::plain};
    uint32_t mMessageColour = 0xFF000000;
    juce::TextButton mCancelButton {"CANCEL"};
    double mShownProgress = 0.0;
    uint32_t mLastTickMs = 0;
    uint32_t mProgressColour = 0xFF03BCFA;
};

/// The pack chooser and the validate button.
class ToolbarSoundDesigner : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    explicit ToolbarSoundDesigner(SoundDesignerModeController* controller);
    ~ToolbarSoundDesigner() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

    /// Makes the choice named `text` as the combo box does (the test seam).
    void ChooseSelection(const std::string& text);

    ComboBoxSoundDesigner& GetBankBox() { return mBankBox; }
    juce::TextButton& GetValidateButton() { return mValidateButton; }

private:
    SDLookAndFeel mLookAndFeel;
    BaseLookAndFeel mComboLookAndFeel {"SDComboLookAndFeel"};
    SoundDesignerModeController* mController;
    ComboBoxSoundDesigner mBankBox;
    juce::TextButton mValidateButton {"Refresh Validation"};
};

/// The pages, with their tabs on the left. A product tab control derives from it and adds its
/// own page after these with AddPage.
class Tab : public juce::TabbedComponent
{
public:
    static constexpr float kTabBarDepth = 40.0f;
    static constexpr uint32_t kTabColour = 0xFF27272D;

    Tab(SoundDesignerModeController* controller, ToolbarSoundDesigner* toolbar, float width, float height);
    void currentTabChanged(int index, const juce::String& name) override;

    /// The index of the page of that name; -1 without one.
    int FindPage(const juce::String& name) const;

protected:
    /// Adds a page (the control deletes it) and lays the control out again.
    void AddPage(const juce::String& name, juce::Component* page);

    SoundDesignerModeController* mController;
    ToolbarSoundDesigner* mToolbar;

private:
    bool mBuilding = false;
};

/// The window's content: toolbar above, info bar below, the pages between.
class ContentWindow : public juce::Component
{
public:
    ContentWindow(ToolbarSoundDesigner* toolbar, BottomInfoBar* infoBar, Tab* tab);
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    uint32_t mBackground = 0xFF1B1B20;
    ToolbarSoundDesigner* mToolbar;
    BottomInfoBar* mInfoBar;
    Tab* mTab;
};

class SoundDesignerWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kTitle = "Sound Design Manager";

    SoundDesignerWindow(IPresetManager* presetManager, bool notAlwaysOnTop, float width, float height);
    /// The pages and bars go first, the controller last: a running task has stopped when the
    /// window is gone.
    ~SoundDesignerWindow() override;

    /// Builds the controller, the toolbar, the info bar and the pages through the factories.
    void Initialise();
    void closeButtonPressed() override;

    SoundDesignerModeController* GetController() const { return mController.get(); }
    Tab* GetTab() const { return mTab.get(); }
    ToolbarSoundDesigner* GetToolbar() const { return mToolbar.get(); }
    BottomInfoBar* GetInfoBar() const { return mInfoBar.get(); }

    std::function<void()> mOnCloseButton;

protected:
    virtual std::unique_ptr<SoundDesignerModeController> CreateController();
    virtual std::unique_ptr<Tab> CreateTab();
    virtual std::unique_ptr<ToolbarSoundDesigner> CreateToolbar();
    virtual std::unique_ptr<BottomInfoBar> CreateBottomBar();

    IPresetManager* mPresetManager;
    std::unique_ptr<SoundDesignerModeController> mController;
    std::unique_ptr<Tab> mTab;
    std::unique_ptr<ToolbarSoundDesigner> mToolbar;
    std::unique_ptr<BottomInfoBar> mInfoBar;
    std::unique_ptr<ContentWindow> mContent;
    bool mNotAlwaysOnTop;
    float mWidth;
    float mHeight;
};
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
