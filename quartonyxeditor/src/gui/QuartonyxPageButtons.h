#pragma once
// The page buttons of the librarian: one per page of the synthesizer's memory or of a project.
// A click shows the page; a preset drag held over a button for a moment shows its page too; a
// page button dropped onto another copies the 96 presets of its page onto the other's page,
// after the user confirmed on the message popup.

#include "widgets/DragOncePerPress.h"
#include "widgets/buttons/Button.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "dialogs/PopupsHelper.h"

#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "Preset/records/PresetData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
class PlaylistController;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::QuartonyxEditor
{
class QuartonyxHardwareController;
class QuartonyxProjectController;

/// "page-button": the common behaviour, a page of nothing. Toggle buttons: the button of the shown
/// page is on, the other page buttons of the same controller under the same parent go off; the
/// signal "PageSelected" (int page) follows, for the lists and matrices' "SwitchPage".
/// Message thread only.
class PageButton : public JuceKorvaneLib::Button, public juce::DragAndDropTarget, public juce::Timer
{
public:
    using Page = std::vector<std::optional<JuceKorvaneLib::PresetData>>;
    static constexpr const char* kElement = "page-button";
    static constexpr const char* kDragDescription = "PageButtonDragging";
    static constexpr const char* kCopyTitle = "Preset page copy";
    static constexpr const char* kCopyMessage =
        "The preset page you're copying to will be overwritten and unrecoverable. Do you want to continue ?";
    static constexpr int kDefaultHoverDelayMs = 400;

    explicit PageButton(const std::string& name);
    ~PageButton() override;

    /// "drag-duration-for-click" (default 400 ms) and, for the paged buttons, the required
    /// "page-index" (at most 8); then the button's own state and icon attributes.
    virtual void ReadAttributes(const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared);

    int GetPageIndex() const { return mPageIndex; }
    int GetHoverDelay() const { return mHoverDelayMs; }
    virtual JuceKorvaneLib::PlaylistController* GetController() const { return nullptr; }
    /// Hands `done` the presets of this page, 96 entries (an empty slot: no preset): at once, or
    /// once received; empty when the page could not be read whole (then nothing is to be pasted
    /// anywhere).
    virtual void CopyPage(std::function<void(Page)> done) { done({}); }
    /// Writes a page of 96 entries onto this page; each slot keeps its preset until the new one
    /// is in, an empty entry empties it. A page of another size writes nothing.
    virtual void PastePage(const Page&) {}

    /// The page copy of a drop of `source` onto this button: the confirmation, then the copy.
    void AskPageCopy(PageButton* source);
    /// The message popup the question uses (found after the GUI is loaded).
    void InitAfterAllGUILoaded() override;
    void SetMessagePopup(JuceKorvaneLib::MessagePopup* popup) { mMessagePopup = popup; }
    boost::signals2::signal<void(int)>& PageSelectedSignal() { return mPageSelected; }

    // Button
    void SetToggleState(bool state) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    // juce::Timer: the hover click
    void timerCallback() override;

protected:
    int mPageIndex = 0;
    bool mPaged = false;

private:
    int mHoverDelayMs = kDefaultHoverDelayMs;
    juce::Component::SafePointer<juce::Component> mDragSource;
    JuceKorvaneLib::DragOncePerPress mPressDrag;
    JuceKorvaneLib::MessagePopup* mMessagePopup = nullptr;
    bool mTurningOff = false;
    boost::signals2::signal<void(int)> mPageSelected;
};

/// "hardware-page-button": a bank of the synthesizer's memory.
class HardwarePageButton : public PageButton
{
public:
    static constexpr const char* kElement = "hardware-page-button";
    HardwarePageButton(const std::string& name, QuartonyxHardwareController* controller);
    ~HardwarePageButton() override;
    JuceKorvaneLib::PlaylistController* GetController() const override;
    /// Received from the synthesizer on the controller's worker (with its progress; the memory
    /// view refuses changes meanwhile).
    void CopyPage(std::function<void(Page)> done) override;
    /// Sent into the synthesizer on the controller's worker, with its progress, while
    /// the editor goes on (the call returns at once); then the progress bar goes and the memory
    /// view is refreshed. Refused with its message while Memory Protect is on; a page with a
    /// 12-voice preset for a 6-voice synthesizer asks first (the controller's question). A page
    /// sent while the previous one is still going is refused.
    void PastePage(const Page& presets) override;
    /// True while a page is being sent.
    bool IsSendingPage() const;

private:
    QuartonyxHardwareController* mController;
    bool mSending = false;
};

/// "project-page-button": a page of the current project of a project controller (the second
/// one with "uses-second-controller").
class ProjectPageButton : public PageButton
{
public:
    static constexpr const char* kElement = "project-page-button";
    ProjectPageButton(const std::string& name, QuartonyxProjectController* controller);
    JuceKorvaneLib::PlaylistController* GetController() const override;
    /// Read from the project's preset files, at once.
    void CopyPage(std::function<void(Page)> done) override;
    /// Written into the project file.
    void PastePage(const Page& presets) override;

private:
    QuartonyxProjectController* mController;
};
/// "quartonyx-button": opens the synthesizer's memory. A click, or a preset drag held over it for
/// 400 ms, makes the memory librarian show "My Quartonyx" (read each time it comes into sight,
/// not again while shown) and emits "OpenHardwareView"; a click while the memory shows closes its
/// page again ("CloseHardwareView"), as the header's other page buttons do. Presets dropped on it
/// go to the memory without a slot (only the 12-voice check runs). Message thread only.
class QuartonyxButton : public JuceKorvaneLib::Button,
                       public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener,
                       public juce::DragAndDropTarget,
                       public juce::Timer
{
public:
    static constexpr const char* kElement = "quartonyx-button";
    static constexpr int kHoverDelayMs = 400;

    QuartonyxButton(const std::string& name, QuartonyxHardwareController* controller);
    ~QuartonyxButton() override;
    void SelectHardwareProject();
    boost::signals2::signal<void()>& OpenHardwareViewSignal() { return mOpenHardwareView; }
    boost::signals2::signal<void()>& CloseHardwareViewSignal() { return mCloseHardwareView; }

    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void timerCallback() override;

private:
    QuartonyxHardwareController* mController;
    bool mDragOver = false;
    boost::signals2::signal<void()> mOpenHardwareView;
    boost::signals2::signal<void()> mCloseHardwareView;
};

/// "quartonyx-new-playlist-button": asks for a name on the text-input popup ("New Project") and
/// makes a new empty project of it current (a name in use gets " (1)", " (2)"...); a refused name
/// shows "Error" with the reason. Its slot "NewPlaylistFromHardware" makes the new project of the
/// synthesizer's memory. Message thread only.
class QuartonyxNewPlaylistButton : public JuceKorvaneLib::Button,
                                   public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener,
                                   public JuceKorvaneLib::PopupsHelper
{
public:
    static constexpr const char* kElement = "quartonyx-new-playlist-button";
    /// The confirm glyph of the icon font (U+EA12).
    static constexpr const char* kConfirmGlyph = "\xEE\xA8\x92";
    QuartonyxNewPlaylistButton(const std::string& name, QuartonyxProjectController* controller,
                               QuartonyxHardwareController* memory);
    ~QuartonyxNewPlaylistButton() override;
    /// Opens the name question; nothing without a controller or a text-input popup.
    void CreateNewPlaylist(std::vector<JuceKorvaneLib::PresetData> presets);
    /// The answer of the question: creates the project and makes it current; false when refused.
    bool MakeProject(std::string name, const std::vector<JuceKorvaneLib::PresetData>& presets);
    /// The slot "NewPlaylistFromHardware": the same question, then a new project filled with the
    /// synthesizer's whole memory (a name in use is made unique), made current. Without a
    /// reachable synthesizer it only says so ("Error"): no name is asked, no project made.
    void NewPlaylistFromHardware();
    /// The answer of that question: starts the copy and returns at once; false (logged) when it
    /// could not start. A copy that stops is logged when it ends.
    bool MakeProjectFromHardware(std::string name);

    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

private:
    void AskName(std::function<void(const std::string&)> make);

    QuartonyxProjectController* mController;
    QuartonyxHardwareController* mMemory;
};
} // namespace Korvane::QuartonyxEditor
