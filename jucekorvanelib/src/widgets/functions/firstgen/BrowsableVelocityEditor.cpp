#include "widgets/functions/firstgen/BrowsableVelocityEditor.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "dialogs/OkCancelDialog.h"
#include "widgets/MenuRunner.h"
#include "widgets/buttons/Button.h"
#include "widgets/functions/firstgen/DeprecatedCurveEditors.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <FileContents.h>
#include <xml/OutsideXml.h>
#include <xml/xml_tools.h>
#include <PathFunctions.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kSectionTitle = "Velocity Curve Presets";
constexpr const char* kSaveAs = "Save As";

void LogCurve(const char* category, const char* function, const std::string& text)
{
    KLOG(category, kLogError, "BrowsableVelocityEditor::", function, " ", text);
}

/// A float as strtof reads it (leading white space skipped, trailing text ignored); nothing for
/// a text without a number.
std::optional<float> ReadNumber(const char* start)
{
    char* end = nullptr;
    const float number = std::strtof(start, &end);
    if (end == start)
        return std::nullopt;
    return number;
}

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > BrowsableVelocityEditor::kMaxNameLength || name == "." || name == "..")
        return false;
    if (name.find("..") != std::string::npos || name.front() == '.')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    return true;
}

std::string FactoryFolderOf(const SShared& shared)
{
    return shared.mResourcesFolder.empty() ? std::string() : shared.mResourcesFolder + "/vel_profiles/Factory";
}

std::string UserCurveFolder()
{
    const std::string data = GetUserDataHome();
    return data.empty() ? std::string() : data + "/Korvane/vel_profiles/User";
}
} // namespace

// ---- The file --------------------------------------------------------------------------------------

namespace VelocityCurveFile
{
std::vector<juce::Point<float>> Parse(const std::string& text, std::size_t maxPoints, std::string& error)
{
    error.clear();
    std::vector<juce::Point<float>> points;
    std::unique_ptr<XmlDocument> document;
    try
    {
        // The file comes from the user's or the factory's folder: the checked reader refuses
        // bytes that are not UTF-8 and malformed XML before anything decodes them.
        document = ParseOutsideXml(text, false, "velocity curve");
    }
    catch (const std::exception& refused)
    {
        error = refused.what();
        return {};
    }
    const XmlTools::Node* root = document->root;
    if (root == nullptr || root->type() != rapidxml::node_element || std::string_view(root->name()) != "rootnode")
    {
        error = "no rootnode";
        return {};
    }
    for (const XmlTools::Node* child = root->first_node("velocity-curve-point"); child != nullptr;
         child = child->next_sibling("velocity-curve-point"))
    {
        const XmlTools::Attribute* xAttribute = child->first_attribute("x");
        const XmlTools::Attribute* yAttribute = child->first_attribute("y");
        if (xAttribute == nullptr || yAttribute == nullptr)
            return {};
        const auto x = ReadNumber(xAttribute->value());
        const auto y = ReadNumber(yAttribute->value());
        if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        {
            error = "a value is not a number";
            return {};
        }
        points.emplace_back(*x, *y);
    }
    if (points.size() > maxPoints)
    {
        error = "Velocity curve editor - Trying to load too many points";
        return {};
    }
    if (points.size() < 2)
    {
        error = "a velocity curve needs at least 2 points";
        return {};
    }
    return points;
}

std::string Write(const std::vector<juce::Point<float>>& points)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
    for (const auto& p : points)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "  <velocity-curve-point x=\"%f\" y=\"%f\"/>\n", static_cast<double>(p.x),
                      static_cast<double>(p.y));
        text += line;
    }
    return text + "</rootnode>\n";
}
} // namespace VelocityCurveFile

// ---- The menu entry --------------------------------------------------------------------------------

VelocityCurvePopupItem::VelocityCurvePopupItem(const std::string& name, bool user, bool selected, juce::Colour selectedText,
                                               Owner& owner)
    : SmartComponent(name), mUser(user), mSelected(selected), mSelectedTextColour(selectedText), mOwner(owner)
{
}

void VelocityCurvePopupItem::PaintContent(juce::Graphics& g)
{
    const auto* wrapper = findParentComponentOfClass<juce::PopupMenu::CustomComponent>();
    const bool highlighted = wrapper != nullptr && wrapper->isItemHighlighted();
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(highlighted ? mItemHoverColour : mBackgroundColour);
    g.setFont(mDrawableFont.withHeight(0.55f * static_cast<float>(h)));
    g.setColour(highlighted || mSelected ? mSelectedTextColour : mItemTextColour);
    g.drawText(juce::String::fromUTF8(GetComponentName().c_str()), static_cast<int>(0.09 * w), 0,
               static_cast<int>(0.9 * w), h, juce::Justification::centredLeft, true);
    if (mUser)
    {
        g.setFont(mIconFont.withHeight(0.7f * static_cast<float>(h)));
        g.drawText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)), static_cast<int>(0.9 * w), 0,
                   static_cast<int>(0.1 * w), h, juce::Justification::centred, false);
    }
}

void VelocityCurvePopupItem::PressAt(float x)
{
    if (mUser && static_cast<float>(std::lround(x)) > 0.93f * static_cast<float>(getWidth()))
        mOwner.deleteRequested = true;
}

void VelocityCurvePopupItem::mouseDown(const juce::MouseEvent& e) { PressAt(e.position.x); }

// ---- The editor -------------------------------------------------------------------------------------

struct BrowsableVelocityEditor::OpenMenu
{
    VelocityCurvePopupItem::Owner owner;
    std::vector<std::unique_ptr<VelocityCurvePopupItem>> items;
    juce::Font font;
    juce::Font iconFont;
};

void BrowsableVelocityEditor::Register()
{
    ComponentFactory::AddComponent("browsablevelocityeditor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<BrowsableVelocityEditor> BrowsableVelocityEditor::Create(const rapidxml::xml_node<char>& node,
                                                                         const std::string& name, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto editor = std::make_unique<BrowsableVelocityEditor>(name, FactoryFolderOf(shared), UserCurveFolder());
    if (const auto* text = XMLUtils::FindAttributeWithFallback("browser-text-color", &node, style))
        editor->mSelectedTextColour = AColour::GetColourFromAttribute(text, shared);
    if (const auto* hover = XMLUtils::FindAttributeWithFallback("browser-hover-color", &node, style))
        editor->mBrowserHoverColour = AColour::GetColourFromAttribute(hover, shared);
    return editor;
}

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& name, std::string factoryFolder, std::string userFolder)
    : SmartComponent(name), mFactoryFolder(std::move(factoryFolder)), mUserFolder(std::move(userFolder))
{
}

BrowsableVelocityEditor::~BrowsableVelocityEditor()
{
    if (mListButton != nullptr)
        mListButton->RemoveListener(this);
}

DeprecatedVelocityCurveEditor* BrowsableVelocityEditor::GetCurveEditor() const
{
    return dynamic_cast<DeprecatedVelocityCurveEditor*>(mCurveEditor.getComponent());
}

void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    auto* editor = GetChildComponent(GetComponentName() + " Editor", false);
    mCurveEditor = dynamic_cast<DeprecatedVelocityCurveEditor*>(editor) != nullptr ? editor : nullptr;
    if (editor != nullptr && mCurveEditor == nullptr)
        KLOG("gui", kLogError, "BrowsableVelocityEditor ", GetComponentName(),
             ": its Editor child is not a first-generation velocity curve editor; curves are not loaded or saved");
    auto* button = GetChildComponent(GetComponentName() + " List Button", false);
    mListButton = dynamic_cast<Button*>(button) != nullptr ? button : nullptr;
    if (mListButton != nullptr)
        mListButton->AddListener(this);
    RefreshCurveList();
    mCurrentCurveName.clear();
    mItemHeightRatio = getHeight() > 0 ? 52.0f / static_cast<float>(getHeight()) : 0.0f;
}

void BrowsableVelocityEditor::AddCurveToList(const std::string& name, bool user)
{
    mCurveNames.push_back(name);
    mUserFlags.push_back(user);
}

void BrowsableVelocityEditor::RefreshCurveList()
{
    mCurveNames.clear();
    mUserFlags.clear();
    std::error_code error;
    auto list = [&](const std::string& folder, bool user) {
        if (folder.empty() || !fs::is_directory(folder, error))
            return false;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file(error) && entry.path().extension() == "." + mExtension)
                AddCurveToList(entry.path().stem().string(), user);
        return true;
    };
    // User curves are listed beside the factory ones, so only when the factory folder is there.
    if (list(mFactoryFolder, false))
        list(mUserFolder, true);
}

std::optional<std::string> BrowsableVelocityEditor::UserCurvePath(const std::string& name) const
{
    if (mUserFolder.empty() || !IsPlainName(name))
        return std::nullopt;
    const fs::path folder = fs::path(mUserFolder).lexically_normal();
    const fs::path file = (folder / (name + "." + mExtension)).lexically_normal();
    if (file.parent_path() != folder)
        return std::nullopt;
    return file.string();
}

void BrowsableVelocityEditor::LoadProfile(int index)
{
    auto* editor = GetCurveEditor();
    if (editor == nullptr || index < 0 || index >= static_cast<int>(mCurveNames.size()))
        return;
    const auto i = static_cast<std::size_t>(index);
    const std::string folder = mUserFlags[i] ? mUserFolder : mFactoryFolder;
    const std::string file = folder + "/" + mCurveNames[i] + "." + mExtension;
    if (folder.empty())
        return;
    // The shared reader refuses a named pipe or a device at the name without waiting on it, and a
    // file too large to be a curve before reading it.
    const FileContents contents = ReadFileContents(file, VelocityCurveFile::kMaxFileBytes);
    if (!contents.Ok())
    {
        LogCurve("description", "LoadProfile", "[XML] Error on parse midi config file " + file + " : " + contents.error);
        return;
    }
    std::string problem;
    const auto points = VelocityCurveFile::Parse(contents.bytes, static_cast<std::size_t>(editor->GetMaxPoints()), problem);
    if (points.empty())
    {
        if (problem == "no rootnode")
            LogCurve("midi", "LoadProfile", " Error on opening XML file : filename_plug_prefmidi = " + file);
        else if (!problem.empty())
            LogCurve("description", "LoadProfile", "[XML] Error on parse midi config file " + file + " : " + problem);
        return;
    }
    editor->ReplacePoints(points);
    editor->SetModified(false);
    mCurrentCurveName = mCurveNames[i];
    mCurrentCurveIndex = index;
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(const std::string& name)
{
    auto* editor = GetCurveEditor();
    const auto path = UserCurvePath(name);
    if (!path)
    {
        LogCurve("description", "SaveVelocityCurveFile",
                 "[XML] Error on write midi config file : the name '" + name + "' is not a plain file name");
        return false;
    }
    if (editor == nullptr)
        return false;
    std::error_code error;
    fs::create_directories(mUserFolder, error);
    if (!fs::is_directory(mUserFolder, error))
    {
        LogCurve("midi", "SaveVelocityCurveFile", " Failed to save midi config pref on file " + *path);
        return false;
    }
    if (!WriteFileAtomically(*path, VelocityCurveFile::Write(editor->GetNormalisedPoints())))
    {
        LogCurve("midi", "SaveVelocityCurveFile", " Failed to save midi config pref on file " + *path);
        return false;
    }
    return true;
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(OkCancelDialog& dialog)
{
    dialog.CollectValues();
    const std::string name = dialog.GetAttributeValue("velcurve");
    if (SaveVelocityCurveFile(name))
        return true;
    dialog.SetErrorMessage("Please choose a plain name \n(no '/', '\\', '..' or control characters)", true);
    return false;
}

void BrowsableVelocityEditor::OpenSavePrompt()
{
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    auto prompt = std::make_unique<OkCancelDialog>(
        GetComponentName() + " Save Prompt", "Please choose a new name \nfor this velocity curve",
        [self](KorvaneDialog& dialog) {
            auto* okCancel = dynamic_cast<OkCancelDialog*>(&dialog);
            return self == nullptr || okCancel == nullptr || self->SaveVelocityCurveFile(*okCancel);
        });
    prompt->SetTitle("Save current velocity curve");
    prompt->SetDescription("Please choose a new name \nfor this velocity curve", 50);
    prompt->AddTextEditor("velcurve", "", mCurrentCurveName, 30, static_cast<int>(kMaxNameLength), nullptr, false);
    mSavePrompt = std::move(prompt);
    mSavePrompt->RunModal(nullptr);
    // Typing replaces the proposed name at once.
    if (auto* field = mSavePrompt->GetTextField(0); field != nullptr && field->isShowing())
    {
        field->setSelectAllWhenFocused(true);
        field->grabKeyboardFocus();
    }
}

std::unique_ptr<VelocityCurvePopupItem> BrowsableVelocityEditor::MakeItem(int index, OpenMenu& menu) const
{
    const auto i = static_cast<std::size_t>(index);
    const auto* editor = GetCurveEditor();
    const bool selected = editor != nullptr && !editor->IsModified() && index == mCurrentCurveIndex;
    auto item = std::make_unique<VelocityCurvePopupItem>(mCurveNames[i], mUserFlags[i], selected, mSelectedTextColour,
                                                         menu.owner);
    item->mIconFont = menu.iconFont;
    item->mDrawableFont = menu.font;
    item->mItemHoverColour = mBrowserHoverColour;
    item->mItemTextColour = mListButton != nullptr ? mListButton->GetTextColour() : juce::Colours::white;
    if (selected)
    {
        auto bright = [](uint8_t c) { return static_cast<uint8_t>(255.0 - (255.0 - c) * 0.8333333); };
        const juce::Colour hover = mBrowserHoverColour;
        item->mBackgroundColour =
            juce::Colour(bright(hover.getRed()), bright(hover.getGreen()), bright(hover.getBlue()), hover.getAlpha());
    }
    return item;
}

juce::PopupMenu BrowsableVelocityEditor::BuildMenu(OpenMenu& menu) const
{
    juce::PopupMenu popup;
    popup.addSectionHeader(kSectionTitle);
    const auto* editor = GetCurveEditor();
    const int itemHeight = editor != nullptr ? static_cast<int>(static_cast<float>(editor->getHeight()) * mItemHeightRatio) : 20;
    for (std::size_t i = 0; i < menu.items.size(); ++i)
    {
        auto& item = *menu.items[i];
        popup.addCustomItem(static_cast<int>(i) + 1, item, item.getWidth(), std::max(1, itemHeight), true, nullptr,
                            juce::String::fromUTF8(item.GetComponentName().c_str()));
    }
    popup.addSeparator();
    popup.addItem(static_cast<int>(menu.items.size()) + 1, kSaveAs);
    return popup;
}

void BrowsableVelocityEditor::ShowCurveMenu()
{
    RefreshCurveList();
    auto menu = std::make_shared<OpenMenu>();
    menu->font = mListButton != nullptr ? mListButton->GetFont() : juce::Font(14.0f);
    try
    {
        menu->iconFont = AFont::GetInstance()->GetFont("Korvane.ttf");
    }
    catch (const std::exception& e)
    {
        // The entries then draw their delete mark in the text font.
        KLOG("gui", kLogError, "BrowsableVelocityEditor ", GetComponentName(), ": ", e.what());
        menu->iconFont = menu->font;
    }
    for (int i = 0; i < static_cast<int>(mCurveNames.size()); ++i)
        menu->items.push_back(MakeItem(i, *menu));
    RunMenu(std::move(menu));
}

void BrowsableVelocityEditor::RunMenu(std::shared_ptr<OpenMenu> menu)
{
    const juce::PopupMenu popup = BuildMenu(*menu);
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    auto options = juce::PopupMenu::Options();
    if (mListButton != nullptr)
        options = options.withTargetComponent(mListButton.getComponent());
    // The menu's items live in `menu` until its answer is handled.
    ShowPopupMenuAsync(popup, options, [self, menu](int chosen) {
        if (self != nullptr)
            self->MenuChosen(menu, chosen);
    });
}

void BrowsableVelocityEditor::MenuChosen(const std::shared_ptr<OpenMenu>& menu, int chosen)
{
    const int count = static_cast<int>(menu->items.size());
    if (menu->owner.deleteRequested)
    {
        menu->owner.deleteRequested = false;
        // A press on a delete mark that chose no entry deletes nothing.
        if (chosen >= 1 && chosen <= count && menu->items[static_cast<std::size_t>(chosen - 1)]->IsUser())
        {
            const std::string name = menu->items[static_cast<std::size_t>(chosen - 1)]->GetComponentName();
            std::error_code error;
            if (const auto path = UserCurvePath(name); path && fs::is_regular_file(*path, error))
            {
                fs::remove(*path, error);
                if (error)
                    LogCurve("midi", "onSmartComponentClicked", "Cannot delete " + *path + " : " + error.message());
                else
                    menu->items.erase(menu->items.begin() + (chosen - 1));
            }
        }
        RunMenu(menu);
        return;
    }
    RefreshCurveList();
    if (chosen == count + 1)
        OpenSavePrompt();
    else if (chosen >= 1 && chosen <= count)
    {
        // The entry chosen is found again by name in the list read afresh.
        const auto& item = *menu->items[static_cast<std::size_t>(chosen - 1)];
        for (std::size_t i = 0; i < mCurveNames.size(); ++i)
            if (mCurveNames[i] == item.GetComponentName() && mUserFlags[i] == item.IsUser())
            {
                LoadProfile(static_cast<int>(i));
                break;
            }
    }
}

void BrowsableVelocityEditor::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr || component != mListButton.getComponent())
        return;
    ShowCurveMenu();
}

} // namespace Korvane::JuceKorvaneLib
