#pragma once
// The about box of the GUI: the component a layout registers as "AboutPanel".

#include "widgets/windows/ATopLevelComponent.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The "aboutpanel": a popup (closes on a click and on Escape, darkens and centres) whose children
/// named the panel's name + "_Version", "_Name", "_BuildArch" and "_BuildTime" receive the
/// product's version, name, architecture and build time unless the layout gave them a text. Any
/// click on its content closes it. Message thread only.
class AboutPanel : public ATopLevelComponent
{
public:
    static constexpr uint8_t kDefaultFlags = kCloseOnClick | kCloseOnEscape | kDarkenParent | kCentreInParent;

    explicit AboutPanel(const std::string& name);
    ~AboutPanel() override;

    /// The product version shown ("major.minor.patch.build"); the plug-in sets it at start.
    static void SetProductVersion(const std::string& version);
    static std::string GetProductVersion();
    /// The architecture the process runs as, in parentheses ("(x64)", "(arm64)").
    static std::string BuildArchitectureText();
    /// "<Mmm dd yyyy>-<hh:mm:ss>_<build>" from the compiler's date and time texts and a version.
    static std::string BuildTimeText(const std::string& date, const std::string& time, const std::string& version);

    // SmartComponent
    void UpdateAfterChildrenLoading() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    void Unlisten();

    DeclarativeUI::SmartComponent* mContent = nullptr;
    DeclarativeUI::SmartComponent* mScrollableContent = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
