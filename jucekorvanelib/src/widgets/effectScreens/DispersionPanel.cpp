#include "widgets/effectScreens/DispersionPanel.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/IMessagePopup.h"
#include "DeclarativeUI/IParameterController.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/ParamAccess.h"
#include "widgets/buttons/Button.h"
#include "widgets/choices/Combobox.h"
#include "widgets/indicators/Led.h"

#include <AtomicFile.h>
#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr juce::uint32 kDpBlack = 0xFF000000u;
constexpr juce::uint32 kDpWhite = 0xFFFFFFFFu;
const char* const kDpSeparator = " : ";

/// A number as the export writes it: fixed, six decimals, whatever the locale.
std::string DpFormat(float value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.000000");
}

/// One piece of a values text: a finite number and nothing else but spaces around it.
bool DpParse(std::string_view piece, float& value)
{
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
        piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t' || piece.back() == '\r'))
        piece.remove_suffix(1);
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    if (piece.empty())
        return false;
    const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return result.ec == std::errc() && result.ptr == piece.data() + piece.size() && std::isfinite(value);
}
} // namespace

// ----- DispersionSlider ---------------------------------------------------------------------------

DispersionSlider::DispersionSlider(const std::string& name, DispersionPanel* panel) : IUncontrolledSlider(name), mPanel(panel) {}

void DispersionSlider::SetValue(float value)
{
    if (std::isnan(value))
        return;
    // Not clamped: a value imported beyond the bar's range is kept as it is, not rewritten by the
    // next change of another voice (the drag itself stays within -1 … 1).
    mValue = value;
    SmartComponent::SetText(DpFormat(mValue));
    repaint();
    if (mPanel != nullptr && !mPanel->IsUpdating())
        mPanel->WriteShownSet();
}

void DispersionSlider::mouseDown(const juce::MouseEvent& event)
{
    if (mPanel != nullptr)
        mPanel->BeginSliderGesture();
    IUncontrolledSlider::mouseDown(event);
}

void DispersionSlider::mouseUp(const juce::MouseEvent& event)
{
    IUncontrolledSlider::mouseUp(event);
    if (mPanel != nullptr)
        mPanel->EndSliderGesture();
}

void DispersionSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mPanel != nullptr)
        mPanel->BeginSliderGesture();
    SetValue(0.0f);
    if (mPanel != nullptr)
        mPanel->EndSliderGesture();
}

// ----- DispersionPanel -----------------------------------------------------------------------------

std::unique_ptr<DispersionPanel> DispersionPanel::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    // Every voice is a bar and an LED of its own: a count beyond any synthesizer is a typo.
    const int voices = XMLUtils::ReadBoundedIntAttribute<int>("nb-voices", &node, nullptr, 0, shared.mNumericConstants,
                                                              kMaxVoices);
    if (voices < 0)
        KORVANE_THROW("dispersion_panel " + name + ": nb-voices must not be negative");
    auto panel = std::make_unique<DispersionPanel>(name, voices, params.ids, params.names, shared.mGenerator);
    panel->mShared = &shared;
    return panel;
}

DispersionPanel::DispersionPanel(const std::string& name, int voices, const std::vector<uint32_t>& paramIds,
                                 const std::vector<std::string>& paramNames, IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name + "_Listener"),
      mNames(paramNames), mGesture(*this, *this)
{
    // Ids by name, as the layout declared them; an id of a name without a controller is kNoParam.
    const auto idOfName = [&](const std::string& wanted) {
        for (std::size_t i = 0; i < mNames.size() && i < paramIds.size(); ++i)
            if (mNames[i] == wanted)
                return paramIds[i];
        return kNoParam;
    };
    for (std::size_t i = 0; i < paramIds.size(); ++i)
        mIds.push_back(i < mNames.size() ? idOfName(mNames[i]) : paramIds[i]);
    const uint32_t selection = idOfName(kSelectionName);
    mSelectionId = selection;
    const IParameterController* selector = FindBoundController(*this, selection);
    if (selector == nullptr || !selector->IsDiscrete())
        throw CException("[DispersionPanel] Dispersion panel must define a discrete parameter named Dispersion_ParameterSelection",
                         "DispersionPanel", 31);
    mSetCount = selector->GetNbDiscreteValues();
    const auto count = static_cast<int>(mIds.size());
    if (count != mSetCount + 1 && count != mSetCount + 1 + voices)
        throw CException("[DispersionPanel] Dispersion panel must define as many parameter as the number of discrete value of "
                         "Dispersion_ParameterSelection + 1. It can also defines nb-voices extra parameters for voice led feedbacks",
                         "DispersionPanel", 37);

    mCombobox = std::make_unique<Combobox>(name + "_ParameterSelection", generator, selection);
    mReset = std::make_unique<Button>(name + "_ResetButton", 0);
    mExport = std::make_unique<Button>(name + "_ExportButton", 0);
    mImport = std::make_unique<Button>(name + "_ImportButton", 0);

    if (count == mSetCount + 1 + voices)
        for (int j = 0; j < voices; ++j)
        {
            auto led = std::make_unique<Led>(name + "_VoiceLed_" + std::to_string(j), generator,
                                             mIds[static_cast<std::size_t>(mSetCount + 1 + j)]);
            led->setBounds(320 + 90 * j, 120, 70, 70);
            led->mBackgroundColour = juce::Colour(kDpBlack);
            led->setVisible(true);
            mLeds.push_back(std::move(led));
        }

    mCombobox->setBounds(0, 0, 300, 75);
    mCombobox->SetFont(mCombobox->GetFont().withHeight(30.0f));
    mCombobox->SetTextColour(juce::Colour(kDpWhite));
    mCombobox->setVisible(true);

    int x = 0;
    for (auto [button, text] : {std::pair<Button*, const char*>(mReset.get(), "RST"), {mExport.get(), "EXP"}, {mImport.get(), "IMP"}})
    {
        button->setBounds(x, 120, 100, 70);
        x += 100;
        button->SetText(text);
        button->mBackgroundColour = juce::Colour(kDpBlack);
        button->SetStateTextColours(juce::Colour(kDpWhite), juce::Colour(kDpWhite));
        button->SetFont(button->GetFont().withHeight(30.0f));
        button->setVisible(true);
        button->AddListener(this);
    }

    for (int j = 0; j < voices; ++j)
    {
        auto slider = std::make_unique<DispersionSlider>("Dispersion_Voice_" + std::to_string(j), this);
        slider->mBackgroundColour = juce::Colour(kDpBlack);
        slider->setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        slider->mFillColour = juce::Colour(0xFF555555u);
        slider->mBorder = true;
        slider->SetTextColour(juce::Colour(kDpWhite));
        slider->SetFont(slider->GetFont().withHeight(25.0f));
        slider->setBounds(320 + 90 * j, 0, 70, 100);
        slider->mBipolar = true;
        slider->mOrientation = 1;
        slider->setVisible(true);
        mUpdating = true;
        slider->SetValue(0.0f);
        mUpdating = false;
        mSliders.push_back(std::move(slider));
    }
}

DispersionPanel::~DispersionPanel()
{
    mGesture.End();
    // The children are the panel's own: out of the table first, so that only the panel deletes them.
    for (SmartComponent* child : OwnChildren())
        RemoveChildComponent(child);
    for (Button* button : {mReset.get(), mExport.get(), mImport.get()})
        if (button != nullptr)
            button->RemoveListener(this);
    SmartComponent::ReleaseLifeToken();
    DisconnectAll();
}

std::vector<SmartComponent*> DispersionPanel::OwnChildren() const
{
    std::vector<SmartComponent*> children {mCombobox.get(), mReset.get(), mExport.get(), mImport.get()};
    for (const auto& slider : mSliders)
        children.push_back(slider.get());
    for (const auto& led : mLeds)
        children.push_back(led.get());
    return children;
}

void DispersionPanel::UpdateAfterChildrenLoading()
{
    if (mInTable)
        return;
    mInTable = true;
    for (SmartComponent* child : OwnChildren())
    {
        addChildComponent(child);
        AddChildComponent(child);
    }
    UpdateViewFromModel(kNoParam);
}

void DispersionPanel::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    if (mShared != nullptr)
        mPopup = mShared->FindComponent("MessagePopup");
    mShared = nullptr;
}

uint32_t DispersionPanel::GetShownSetId()
{
    // The selection's own item, not the combo box's display of it: the panel and the combo box
    // hear of a new selection in no fixed order.
    const IParameterController* selection = FindBoundController(*this, mSelectionId);
    const int k = selection != nullptr ? selection->GetDiscreteIndex() : -1;
    if (k < 0 || k >= mSetCount || static_cast<std::size_t>(k + 1) >= mIds.size())
        return kNoParam;
    return mIds[static_cast<std::size_t>(k + 1)];
}

void DispersionPanel::UpdateViewFromModel(uint32_t)
{
    const IParameterController* set = FindBoundController(*this, GetShownSetId());
    if (set == nullptr)
        return;
    const auto [data, size] = set->GetData();
    const std::size_t floats = data != nullptr ? size / sizeof(float) : 0;
    mUpdating = true;
    for (std::size_t i = 0; i < floats && i < mSliders.size(); ++i)
    {
        float value = 0.0f;
        std::memcpy(&value, static_cast<const char*>(data) + i * sizeof(float), sizeof(float));
        mSliders[i]->SetValue(value);
    }
    mUpdating = false;
}

void DispersionPanel::WriteShownSet()
{
    IParameterController* set = FindBoundController(*this, GetShownSetId());
    if (set == nullptr)
        return;
    std::vector<float> values;
    for (const auto& slider : mSliders)
        values.push_back(slider->GetValue());
    set->SetData(values.data(), values.size() * sizeof(float), true);
}

void DispersionPanel::BeginSliderGesture()
{
    const uint32_t id = GetShownSetId();
    if (id != kNoParam)
        mGesture.Begin({id});
}

void DispersionPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mReset.get())
    {
        BeginSliderGesture();
        for (const auto& slider : mSliders)
            slider->SetValue(0.0f);
        EndSliderGesture();
    }
    else if (component == mExport.get())
        Export();
    else if (component == mImport.get())
        Import();
}

std::string DispersionPanel::ExportText()
{
    std::string text;
    for (int s = 0; s < mSetCount; ++s)
    {
        const auto place = static_cast<std::size_t>(s + 1);
        text += (place < mNames.size() ? mNames[place] : std::string()) + kDpSeparator;
        if (const IParameterController* set = FindBoundController(*this, mIds[place]))
        {
            const auto [data, size] = set->GetData();
            const std::size_t floats = data != nullptr ? size / sizeof(float) : 0;
            for (std::size_t i = 0; i < floats; ++i)
            {
                float value = 0.0f;
                std::memcpy(&value, static_cast<const char*>(data) + i * sizeof(float), sizeof(float));
                text += (i > 0 ? ", " : "") + DpFormat(value);
            }
        }
        text += "\n";
    }
    return text;
}

std::vector<std::string> DispersionPanel::ImportText(const std::string& text)
{
    std::vector<std::string> refused;
    juce::StringArray lines;
    lines.addLines(juce::String(text));
    const std::size_t voices = mSliders.size();
    for (int n = 0; n < lines.size(); ++n)
    {
        const std::string line = lines[n].toStdString();
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const std::size_t separator = line.find(kDpSeparator);
        if (separator == std::string::npos)
        {
            refused.push_back(where + "no \" : \" between a name and its values");
            continue;
        }
        const std::string name = line.substr(0, separator);
        // Only the sets take values: the selection and the LEDs are not the file's to change.
        std::size_t set = 0;
        for (std::size_t i = 1; i <= static_cast<std::size_t>(mSetCount) && i < mNames.size() && set == 0; ++i)
            if (mNames[i] == name)
                set = i;
        if (set == 0)
        {
            refused.push_back(where + "\"" + name + "\" is no dispersion set of this panel");
            continue;
        }
        std::vector<float> values;
        bool numbers = true;
        std::string_view rest(line);
        rest.remove_prefix(separator + std::strlen(kDpSeparator));
        while (numbers)
        {
            const std::size_t comma = rest.find(", ");
            float value = 0.0f;
            numbers = DpParse(rest.substr(0, comma), value);
            if (numbers)
                values.push_back(value);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 2);
        }
        if (!numbers || values.size() != voices)
        {
            refused.push_back(where + (numbers ? std::to_string(values.size()) + " values for " + std::to_string(voices) + " voices"
                                               : std::string("a value that is not a number")));
            continue;
        }
        if (IParameterController* controller = FindBoundController(*this, mIds[set]))
            controller->SetData(values.data(), values.size() * sizeof(float), true);
    }
    return refused;
}

bool DispersionPanel::ExportTo(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    if (WriteFileAtomically(path, ExportText()))
        return true;
    Report("Export", "The dispersion sets could not be written to " + path + ".");
    return false;
}

bool DispersionPanel::ImportFrom(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    if (!file.existsAsFile())
    {
        Report("Import", "The file " + path + " could not be read.");
        return false;
    }
    const std::vector<std::string> refused = ImportText(file.loadFileAsString().toStdString());
    if (!refused.empty())
    {
        std::string message = std::to_string(refused.size()) + " line(s) of " + path + " were not imported:";
        for (const std::string& line : refused)
            message += "\n" + line;
        Report("Import", message);
    }
    return true;
}

void DispersionPanel::Choose(const std::string& title, bool save)
{
    FileChooserRequest request;
    request.title = title;
    request.start = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    request.mode = save ? FileChooserRequest::Mode::Save : FileChooserRequest::Mode::OpenFile;
    juce::Component::SafePointer<SmartComponent> self(this);
    LaunchFileChooserAsync(request, [self, save](const std::vector<juce::File>& files) {
        auto* panel = dynamic_cast<DispersionPanel*>(self.getComponent());
        if (panel == nullptr || files.empty())
            return;
        if (save)
            panel->ExportTo(files.front());
        else
            panel->ImportFrom(files.front());
    });
}

void DispersionPanel::Export() { Choose("Export", true); }

void DispersionPanel::Import() { Choose("Import", false); }

void DispersionPanel::Report(const std::string& title, const std::string& message)
{
    mLastReport = message;
    KLOG("gui", kLogError, GetComponentName(), ": ", message);
    if (mReporter)
    {
        mReporter(title, message);
        return;
    }
    auto* popup = dynamic_cast<IMessagePopup*>(mPopup.getComponent());
    if (popup == nullptr)
        return;
    popup->Reset();
    popup->SetTitle(title);
    popup->SetMessage(message);
    popup->FitToText();
    popup->SetButton(0, "Ok", [] { return true; }, true, true);
    mPopup->Open();
}

} // namespace Korvane::JuceKorvaneLib
