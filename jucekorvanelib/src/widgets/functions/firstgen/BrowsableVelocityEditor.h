#pragma once
// A library of stored velocity curves around a first-generation velocity editor: its list button
// opens a menu of the factory and user curves (".vel" files), a chosen curve is loaded into the
// editor, "Save As" stores the editor's curve as a user curve under a typed name, and the delete
// mark of a user entry removes that curve's file.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class DeprecatedVelocityCurveEditor;
class OkCancelDialog;

/// The ".vel" velocity curve file: "rootnode" holding one "velocity-curve-point" (x, y in 0..1,
/// y from the bottom) per point, left to right.
namespace VelocityCurveFile
{
/// Largest curve file read (a curve of the most points an editor takes is a few kilobytes).
constexpr std::size_t kMaxFileBytes = 1u << 20;
/// The points of a file's text; empty, with `error` set, when the text is not a curve: no
/// "rootnode", a point without "x" or "y" (error left empty: the file is skipped silently), a
/// value that is no number or not finite, fewer than 2 or more than `maxPoints` points.
std::vector<juce::Point<float>> Parse(const std::string& text, std::size_t maxPoints, std::string& error);
/// The document of the points, values in the %f form.
std::string Write(const std::vector<juce::Point<float>>& points);
} // namespace VelocityCurveFile

/// One curve entry of the menu; a press on the delete mark of a user entry asks for its deletion.
class VelocityCurvePopupItem : public DeclarativeUI::SmartComponent
{
public:
    struct Owner
    {
        bool deleteRequested = false;
    };
    VelocityCurvePopupItem(const std::string& name, bool user, bool selected, juce::Colour selectedText, Owner& owner);
    void PaintContent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    /// The press at x (item pixels): on the delete mark of a user entry, a deletion request.
    void PressAt(float x);
    bool IsUser() const { return mUser; }
    bool IsSelected() const { return mSelected; }
    juce::Font mIconFont;
    juce::Font mDrawableFont;
    juce::Colour mItemHoverColour;
    juce::Colour mItemTextColour;

private:
    bool mUser = false;
    bool mSelected = false;
    juce::Colour mSelectedTextColour;
    Owner& mOwner;
};

/// The editor's children: "<name> Editor" (a first-generation velocity editor) and
/// "<name> List Button". Factory curves are read from the resources' "vel_profiles/Factory"
/// folder; user curves live in the user's data folder ("Korvane/vel_profiles/User"), written
/// through a temporary file. Typed names are plain file names (no separators, no "..", no control
/// characters), so a saved or deleted file always lies inside the user folder. The menu and the
/// prompt do not wait. Message thread only.
class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::size_t kMaxNameLength = 64;

    static std::unique_ptr<BrowsableVelocityEditor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           DeclarativeUI::SShared& shared);
    static void Register();

    BrowsableVelocityEditor(const std::string& name, std::string factoryFolder, std::string userFolder);
    ~BrowsableVelocityEditor() override;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;

    void RefreshCurveList();
    void AddCurveToList(const std::string& name, bool user);
    /// Reads curve i into the editor; a file that is no curve is logged and the curve kept.
    void LoadProfile(int index);
    /// Writes the editor's curve as user curve `name`; false (logged) when refused or not written.
    bool SaveVelocityCurveFile(const std::string& name);
    /// The prompt's OK action: saves under its "velcurve" field; a refused name keeps it open.
    bool SaveVelocityCurveFile(OkCancelDialog& dialog);
    /// The user curve file of a typed name, or nothing when the name is refused.
    std::optional<std::string> UserCurvePath(const std::string& name) const;
    /// Opens the menu (the list button's click).
    void ShowCurveMenu();
    /// Opens the "Save As" prompt.
    void OpenSavePrompt();

    const std::vector<std::string>& GetCurveNames() const { return mCurveNames; }
    const std::vector<bool>& GetUserFlags() const { return mUserFlags; }
    const std::string& GetCurrentCurveName() const { return mCurrentCurveName; }
    int GetCurrentCurveIndex() const { return mCurrentCurveIndex; }
    DeprecatedVelocityCurveEditor* GetCurveEditor() const;
    OkCancelDialog* GetSavePrompt() const { return mSavePrompt.get(); }
    const std::string& GetFactoryFolder() const { return mFactoryFolder; }
    /// Other folders of factory and user curves (a gallery, a test); the list is read again.
    void SetCurveFolders(std::string factoryFolder, std::string userFolder)
    {
        mFactoryFolder = std::move(factoryFolder);
        mUserFolder = std::move(userFolder);
        RefreshCurveList();
    }
    const std::string& GetUserFolder() const { return mUserFolder; }

    juce::Colour mSelectedTextColour {0u};
    juce::Colour mBrowserHoverColour {0u};

private:
    struct OpenMenu;
    void RunMenu(std::shared_ptr<OpenMenu> menu);
    void MenuChosen(const std::shared_ptr<OpenMenu>& menu, int chosen);
    juce::PopupMenu BuildMenu(OpenMenu& menu) const;
    std::unique_ptr<VelocityCurvePopupItem> MakeItem(int index, OpenMenu& menu) const;

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mCurveEditor;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mListButton;
    std::vector<std::string> mCurveNames;
    std::vector<bool> mUserFlags;
    std::string mCurrentCurveName;
    int mCurrentCurveIndex = -1;
    std::string mExtension = "vel";
    float mItemHeightRatio = 0.0f;
    std::string mFactoryFolder;
    std::string mUserFolder;
    std::unique_ptr<OkCancelDialog> mSavePrompt;
};

} // namespace Korvane::JuceKorvaneLib
