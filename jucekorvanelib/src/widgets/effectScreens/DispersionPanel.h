#pragma once
// The per-voice dispersion editor: a set chosen in a combo box, one bipolar bar per voice over
// the chosen set's float block, optional voice LEDs, and reset, export and import buttons.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"
#include "widgets/sliders/IUncontrolledSlider.h"

#include <juce_core/juce_core.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class Combobox;
class Led;
class DispersionPanel;

/// One voice's bar: dragged up and down from −1 to 1, reset by a double click; every change
/// writes the shown set's whole block (not while the panel loads the bars).
class DispersionSlider : public IUncontrolledSlider
{
public:
    DispersionSlider(const std::string& name, DispersionPanel* panel);

    float GetValue() const override { return mValue; }
    void SetValue(float value) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    DispersionPanel* mPanel;
    float mValue = 0.0f;
};

/// "dispersion_panel": parameter 0 the discrete "Dispersion_ParameterSelection" of S items, 1 … S
/// the sets (data parameters of one float per voice), then optionally one LED parameter per
/// voice. The children are the panel's own, at fixed places. Export writes every set as a line
/// "name : v1, v2, …" through a temporary file; import sets a set from each line of exactly one
/// finite number per voice and reports the lines it refused; failures are reported, never
/// silent. Numbers are written and read without the locale. Message thread.
class DispersionPanel : public DeclarativeUI::SmartComponent,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSelectionName = "Dispersion_ParameterSelection";
    static constexpr int kMaxVoices = 1024;

    /// What a file action tells the user: a title and a message.
    using Reporter = std::function<void(const std::string& title, const std::string& message)>;

    /// Throws CException for a "nb-voices" above the maximum and the panel's own checks.
    static std::unique_ptr<DispersionPanel> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    /// Throws CException without a discrete selection parameter, or with a parameter count other
    /// than S + 1 or S + 1 + voices.
    DispersionPanel(const std::string& name, int voices, const std::vector<uint32_t>& paramIds,
                    const std::vector<std::string>& paramNames, DeclarativeUI::IParameterControllerGenerator* generator);
    ~DispersionPanel() override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /// Asks for a file, then writes every set to it.
    void Export();
    /// Asks for a file, then reads sets from it.
    void Import();
    /// The text of every set; the file Export writes.
    std::string ExportText();
    /// Applies the lines of `text`; answers the refused lines ("line N: why"), one per entry.
    std::vector<std::string> ImportText(const std::string& text);
    /// Writes the export text to `file` (temporary file, then rename); false when it failed.
    bool ExportTo(const juce::File& file);
    /// Reads `file` and applies it; false when it could not be read.
    bool ImportFrom(const juce::File& file);

    /// Writes the sliders' values as the shown set's block (with notification).
    void WriteShownSet();
    void BeginSliderGesture();
    void EndSliderGesture() { mGesture.End(); }
    bool IsUpdating() const { return mUpdating; }

    /// Replaces the reporting (tests); null restores the message popup of the layout.
    void SetReporter(Reporter reporter) { mReporter = std::move(reporter); }
    const std::string& GetLastReport() const { return mLastReport; }

    int GetSetCount() const { return mSetCount; }
    int GetVoiceCount() const { return static_cast<int>(mSliders.size()); }
    DispersionSlider& GetSlider(int voice) { return *mSliders[static_cast<std::size_t>(voice)]; }
    std::size_t GetLedCount() const { return mLeds.size(); }
    Led& GetLed(std::size_t voice) { return *mLeds[voice]; }
    Combobox& GetCombobox() { return *mCombobox; }
    Button& GetResetButton() { return *mReset; }
    Button& GetExportButton() { return *mExport; }
    Button& GetImportButton() { return *mImport; }
    /// The id of the set the combo box shows; kNoParam when it shows none.
    uint32_t GetShownSetId();

private:
    /// Asks for a file to write (save) or read, then exports to it or imports from it.
    void Choose(const std::string& title, bool save);
    void Report(const std::string& title, const std::string& message);
    std::vector<DeclarativeUI::SmartComponent*> OwnChildren() const;

    std::vector<uint32_t> mIds;
    std::vector<std::string> mNames;
    uint32_t mSelectionId = kNoParam;
    int mSetCount = 0;
    std::vector<std::unique_ptr<DispersionSlider>> mSliders;
    std::vector<std::unique_ptr<Led>> mLeds;
    std::unique_ptr<Combobox> mCombobox;
    std::unique_ptr<Button> mReset;
    std::unique_ptr<Button> mExport;
    std::unique_ptr<Button> mImport;
    bool mUpdating = false;
    bool mInTable = false;
    DragGesture mGesture;
    Reporter mReporter;
    std::string mLastReport;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPopup;
    DeclarativeUI::SShared* mShared = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
