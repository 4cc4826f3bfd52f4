#include "widgets/samples/MiniFileBrowser.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samples/SampleWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;
namespace Names = SampleWidgetNames;
using DeclarativeUI::ParamAttributesWithExpectedNames;

namespace
{
constexpr const char* kGuard = "mini file browser";

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != ".." && name.find('\0') == std::string::npos;
}

/// The folder that holds `path`, resolved (links, "..") without throwing; empty when unknown.
fs::path ResolvedFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(folder, ec);
    return ec ? fs::path() : resolved;
}
} // namespace

MiniFileBrowser::MiniFileBrowser(const std::string& name, std::vector<Entry> entries, std::vector<std::string> extensions,
                                 DeclarativeUI::SShared& shared)
    : ComboboxView(name), mEntries(std::move(entries)), mExtensions(std::move(extensions)), mShared(shared)
{
}

MiniFileBrowser::~MiniFileBrowser() = default;

std::unique_ptr<MiniFileBrowser> MiniFileBrowser::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         DeclarativeUI::SShared& shared, const std::string& samplesFolder)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    std::vector<std::string> extensions;
    for (const std::string& piece : XMLUtils::GetAttributeList("extension", &node, style, shared.mStringConstants, ";"))
        if (!piece.empty())
            extensions.push_back(DeclarativeUI::UIBuilder::GetLowerCaseExtension(piece));
    std::vector<Entry> entries;
    DeclarativeUI::UIBuilderUtils::PreprocessNode(node, shared, "", 0, [&](const rapidxml::xml_node<char>& child) {
        const std::string kind(child.name(), child.name_size());
        Entry entry;
        auto text = [&](const char* fallback) {
            return XMLUtils::GetAttributeString("text", &child, nullptr, shared.mStringConstants, fallback);
        };
        if (kind == "multiple_params")
            return;
        if (kind == "open" || kind == "save" || kind == "delete")
        {
            entry.kind = kind == "open" ? Entry::kOpen : kind == "save" ? Entry::kSave : Entry::kDelete;
            entry.text = text(kind == "open" ? "Open..." : kind == "save" ? "Save" : "Delete");
        }
        else if (kind == "save_as")
        {
            entry.kind = Entry::kSaveAs;
            entry.text = text("Save as...");
            entry.extension = extensions.size() == 1
                                  ? extensions.front()
                                  : DeclarativeUI::UIBuilder::GetLowerCaseExtension(XMLUtils::GetRequiredAttributeString(
                                        "extension", &child, nullptr, shared.mStringConstants, kind));
        }
        else if (kind == "separator")
            entry.kind = Entry::kSeparator;
        else if (kind == "folder")
        {
            auto flag = [&](const char* attribute) {
                return XMLUtils::ReadBoolAttribute(attribute, &child, nullptr, false, shared.mNumericConstants);
            };
            const bool samples = flag("is-sample-path");
            entry.kind = Entry::kFolder;
            entry.flags = (flag("is-read-only") ? Entry::kReadOnly : 0) |
                          (flag("create-if-doesnt-exist") ? Entry::kCreateIfMissing : 0) |
                          (flag("dont-show-in-list") ? Entry::kHidden : 0);
            const std::string path = XMLUtils::GetRequiredAttributeString("path", &child, nullptr,
                                                                          shared.mStringConstants, kind);
            entry.text = (fs::path(samples ? samplesFolder : shared.mResourcesFolder) / fs::path(path).relative_path())
                             .lexically_normal()
                             .string();
            std::error_code ec;
            if (fs::exists(entry.text, ec) && !fs::is_directory(entry.text, ec))
                KORVANE_THROW("MiniFileBrowser : folder path " + entry.text + " is not a directory.");
            if (!fs::exists(entry.text, ec) && (entry.flags & Entry::kCreateIfMissing) == 0)
                KORVANE_THROW("MiniFileBrowser : folder path " + entry.text + " doesn't exist. Add " +
                              "create-if-doesnt-exist" + "=\"1\" to this node to force creating the folder at runtime.");
        }
        else
            KORVANE_THROW("MiniFileBrowser : invalid sub-node " + kind);
        entries.push_back(entry);
    }, 0);
    const auto parameters = DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::unique_ptr<MiniFileBrowser> browser;
    if (parameters.ids.empty())
        browser = std::make_unique<MiniFileBrowser>(name, std::move(entries), std::move(extensions), shared);
    else
    {
        ParamAttributesWithExpectedNames attributes;
        attributes.expectedNames = {std::string(Names::kFilePath), std::string(Names::kFileName)};
        attributes.ids = parameters.ids;
        attributes.names = parameters.ids.size() == 1 ? std::vector<std::string> {std::string(Names::kFilePath)}
                                                      : parameters.names;
        attributes.generator = shared.mGenerator;
        browser = std::make_unique<MiniFileBrowserControlled>(name, std::move(attributes), std::move(entries),
                                                              std::move(extensions), shared);
    }
    browser->mEmptySelectionText =
        XMLUtils::GetAttributeString(Names::kEmptySelectionText, &node, style, shared.mStringConstants);
    browser->SetUpDropDown(node, shared);
    return browser;
}

bool MiniFileBrowser::IsInsideFolder(const std::string& path, bool writable) const
{
    std::error_code ec;
    if (path.empty() || !IsPlainName(fs::path(path).filename().string()) ||
        (fs::exists(fs::path(path), ec) && !fs::is_regular_file(fs::path(path), ec)))
        return false;
    const fs::path folder = ResolvedFolder(fs::path(path).parent_path());
    if (folder.empty())
        return false;
    for (const Entry& entry : mEntries)
        if (entry.kind == Entry::kFolder && (!writable || (entry.flags & Entry::kReadOnly) == 0) &&
            ResolvedFolder(entry.text) == folder)
            return true;
    return false;
}

bool MiniFileBrowser::SetCurrentFile(const std::string& path)
{
    // A path from a parameter, a preset or a slot becomes current only inside the folders.
    if (!path.empty() && !IsInsideFolder(path, false))
    {
        KLOG("gui", kLogError, "[MiniFileBrowser] Refused a file outside its folders: ", path);
        return false;
    }
    mCurrentPath = path;
    const fs::path file = fs::path(path).filename();
    Emit(mFilePathChanged, mCurrentPath);
    Emit(mFileNameWithExtensionChanged, file.string());
    Emit(mFileNameChanged, file.stem().string());
    DisplayFileName(file.stem().string());
    return true;
}

void MiniFileBrowser::DisplayFileName(const std::string& name)
{
    SetText(name.empty() ? mEmptySelectionText : name);
}

void MiniFileBrowser::onFileSelected(const std::string& path)
{
    SetCurrentFile(path);
}

void MiniFileBrowser::onSaveSelected()
{
    if (IsInsideFolder(mCurrentPath, true))
        Emit(mSaveFile, mCurrentPath);
    else
        KLOG("gui", kLogError, "[MiniFileBrowser] Not saved: the current file is in no writable folder");
}

std::string MiniFileBrowser::ValidateSaveAsName(const std::string& typed, const std::string& extension) const
{
    std::string folder;
    for (const Entry& entry : mEntries)
        if (entry.kind == Entry::kFolder && (entry.flags & Entry::kReadOnly) == 0)
            folder = entry.text;
    if (typed.empty() || folder.empty() || !IsPlainName(typed) || typed.size() > kMaxNameLength)
        return {};
    const std::string name = typed + extension;
    if (CheckNameValidity(name) != 0 || !IsPlainName(name))
        return {};
    return (fs::path(folder) / name).string();
}

void MiniFileBrowser::onSaveAsSelected(const std::string& extension)
{
    if (mTextInput == nullptr)
        return;
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    mTextInput->Setup([self, extension](const std::string& typed) {
        if (self == nullptr)
            return true;
        const std::string full = self->ValidateSaveAsName(typed, extension);
        if (full.empty())
            return false;
        std::error_code ec;
        if (fs::exists(full, ec) && self->mMessagePopup != nullptr)
        {
            MessagePopup& popup = *self->mMessagePopup;
            popup.Reset();
            popup.SetTitle("Save As");
            popup.SetMessage("File '" + typed + "' already exists. Do you want to replace it?");
            popup.SetButton(0, "Ok", [self, full] {
                if (self != nullptr)
                {
                    self->Emit(self->mSaveFile, full);
                    self->onFileSelected(full);
                }
                return true;
            }, true, true);
            popup.SetButton(1, "Cancel", [] { return true; }, true, true);
            popup.Open();
            return true;
        }
        self->Emit(self->mSaveFile, full);
        // The file is the layout's to write; it becomes current once it is there.
        self->onFileSelected(full);
        return true;
    }, fs::path(mCurrentPath).stem().string(), "", "", static_cast<int>(kMaxNameLength));
    mTextInput->Open();
}

void MiniFileBrowser::onDeleteSelected()
{
    if (mMessagePopup == nullptr)
        return;
    // The file chosen now is the one removed, and only while it is in a writable folder.
    const std::string captured = mCurrentPath;
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage("Are you sure you want to remove this file ?");
    mMessagePopup->SetButton(0, "Ok", [self, captured] {
        if (self == nullptr)
            return true;
        if (!self->IsInsideFolder(captured, true))
        {
            KLOG("MiniFileBrowser", kLogError, "Failed to remove file", captured, "Error code:",
                 "not a file of a writable folder");
            return true;
        }
        std::error_code ec;
        if (!fs::remove(captured, ec) || ec)
            KLOG("MiniFileBrowser", kLogError, "Failed to remove file", captured, "Error code:", ec.message());
        if (self->mCurrentPath == captured)
            self->SetCurrentFile("");
        return true;
    }, true, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Open();
}

void MiniFileBrowser::onOpenSelected()
{
    std::string pattern;
    for (const std::string& extension : mExtensions)
        pattern += (pattern.empty() ? "*" : ";*") + extension;
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    LaunchFileChooserAsync({"Find a file", juce::File(), pattern, FileChooserRequest::Mode::OpenFile},
                           [self](const std::vector<juce::File>& files) {
                               if (self != nullptr && !files.empty())
                                   self->onFileSelected(files.front().getFullPathName().toStdString());
                           });
}

void MiniFileBrowser::FillFilenames(const std::string& folder, juce::PopupMenu* menu)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    std::vector<std::string> kept;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const fs::path path = it->path();
        if (!fs::is_regular_file(path, ec) || path.filename() == ".DS_Store")
            continue;
        const std::string extension = DeclarativeUI::UIBuilder::GetLowerCaseExtension(path.string());
        if (!mExtensions.empty() && std::find(mExtensions.begin(), mExtensions.end(), extension) == mExtensions.end())
            continue;
        kept.push_back(path.string());
    }
    std::sort(kept.begin(), kept.end());
    for (const std::string& path : kept)
    {
        mKnownFiles.insert(path);
        if (menu != nullptr)
        {
            juce::Component::SafePointer<MiniFileBrowser> self(this);
            menu->addItem(juce::String::fromUTF8(fs::path(path).stem().string().c_str()), [self, path] {
                if (self != nullptr)
                    self->onFileSelected(path);
            });
        }
    }
}

void MiniFileBrowser::RefreshFiles()
{
    mKnownFiles.clear();
    for (const Entry& entry : mEntries)
        if (entry.kind == Entry::kFolder)
            FillFilenames(entry.text, nullptr);
}

void MiniFileBrowser::CreateSaveAsMenu(juce::PopupMenu& menu, const std::string& text, const std::string& extension)
{
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    menu.addItem(juce::String::fromUTF8(text.c_str()), [self, extension] {
        if (self != nullptr)
            self->onSaveAsSelected(extension);
    });
}

juce::PopupMenu MiniFileBrowser::BuildMenu()
{
    mKnownFiles.clear();
    juce::PopupMenu menu;
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    for (const Entry& entry : mEntries)
        switch (entry.kind)
        {
        case Entry::kFolder:
        {
            if ((entry.flags & Entry::kHidden) != 0)
                break;
            std::error_code ec;
            if (!fs::exists(entry.text, ec) && (entry.flags & Entry::kCreateIfMissing) != 0)
                fs::create_directories(entry.text, ec);
            if (fs::is_directory(entry.text, ec))
                FillFilenames(entry.text, &menu);
            else
                KLOG("gui", kLogError, "[MiniFileBroswer] Trying to read in an invalid path ", entry.text);
            break;
        }
        case Entry::kSeparator:
            menu.addSeparator();
            break;
        case Entry::kSave:
            if (IsInsideFolder(mCurrentPath, true))
                menu.addItem(juce::String::fromUTF8(entry.text.c_str()), [self] {
                    if (self != nullptr)
                        self->onSaveSelected();
                });
            break;
        case Entry::kSaveAs:
            CreateSaveAsMenu(menu, entry.text, entry.extension);
            break;
        case Entry::kDelete:
            if (IsInsideFolder(mCurrentPath, true))
                menu.addItem(juce::String::fromUTF8(entry.text.c_str()), [self] {
                    if (self != nullptr)
                        self->onDeleteSelected();
                });
            break;
        case Entry::kOpen:
            menu.addItem(juce::String::fromUTF8(entry.text.c_str()), [self] {
                if (self != nullptr)
                    self->onOpenSelected();
            });
            break;
        default:
            break;
        }
    return menu;
}

void MiniFileBrowser::mouseDown(const juce::MouseEvent& e)
{
    RunWidgetGuarded(kGuard, GetComponentName(), "menu", [&] {
        ShowPopupMenuAsync(BuildMenu(), juce::PopupMenu::Options().withTargetComponent(this), [](int) {});
    });
    mouseExit(e);
}

void MiniFileBrowser::SetFile(const std::string& text)
{
    if (text == "prev" || text == "next")
    {
        RefreshFiles();
        if (mKnownFiles.size() < 2)
            return;
        const auto at = mKnownFiles.find(mCurrentPath);
        std::string chosen;
        if (text == "prev")
            chosen = at == mKnownFiles.end() || at == mKnownFiles.begin() ? *mKnownFiles.rbegin() : *std::prev(at);
        else
            chosen = at == mKnownFiles.end() || std::next(at) == mKnownFiles.end() ? *mKnownFiles.begin() : *std::next(at);
        onFileSelected(chosen);
        return;
    }
    // A name, never a path: nothing outside the folders is reached through it.
    if (!IsPlainName(text))
    {
        KLOG("gui", kLogError, "[MiniFileBrowser] SetFile takes a file name, not ", text);
        return;
    }
    for (const Entry& entry : mEntries)
        if (entry.kind == Entry::kFolder)
        {
            const fs::path candidate = fs::path(entry.text) / text;
            std::error_code ec;
            if (fs::exists(candidate, ec))
            {
                onFileSelected(candidate.string());
                return;
            }
        }
}

bool MiniFileBrowser::RegisterSignalImpl(const std::string& name)
{
    auto make = [&](std::unique_ptr<DeclarativeUI::StringSignal>& signal) {
        if (!signal)
            signal = std::make_unique<DeclarativeUI::StringSignal>();
        RegisterSignal(name, DeclarativeUI::e_void_string, signal.get());
        return true;
    };
    if (name == Names::kFileNameChanged)
        return make(mFileNameChanged);
    if (name == Names::kFileNameWithExtensionChanged)
        return make(mFileNameWithExtensionChanged);
    if (name == Names::kFilePathChanged)
        return make(mFilePathChanged);
    if (name == Names::kSaveFile)
        return make(mSaveFile);
    return ComboboxView::RegisterSignalImpl(name);
}

bool MiniFileBrowser::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == Names::kSetFile)
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            RunWidgetGuarded(kGuard, GetComponentName(), "SetFile", [&] { SetFile(text); });
        });
    else if (name == Names::kSetFilePath)
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& path) {
            std::error_code ec;
            if (fs::exists(path, ec))
                SetCurrentFile(path);
        });
    else if (name == Names::kResetFileName)
        RegisterSlot<void()>(name, e_void_void, [this] {
            Emit(mFileNameWithExtensionChanged, "");
            Emit(mFileNameChanged, "");
            DisplayFileName("");
        });
    else
        return ComboboxView::RegisterSlotImpl(name);
    return true;
}

void MiniFileBrowser::InitAfterAllGUILoaded()
{
    ComboboxView::InitAfterAllGUILoaded();
    const bool saveAs = std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.kind == Entry::kSaveAs; });
    const bool remove = std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.kind == Entry::kDelete; });
    if (saveAs)
    {
        auto* input = mShared.FindComponent(std::string(Names::kTextInputPopup));
        if (input == nullptr)
            KORVANE_THROW("Mandatory component TextInputPopup not found");
        mTextInput = dynamic_cast<TextInputPopup*>(input);
        const bool writable = std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& e) {
            return e.kind == Entry::kFolder && (e.flags & Entry::kReadOnly) == 0;
        });
        if (!writable)
            KORVANE_THROW("[MiniFileBrowser] You're adding a SaveAs option but all folders are read only.");
    }
    auto* popup = mShared.FindComponent(std::string(Names::kMessagePopup));
    mMessagePopup = dynamic_cast<MessagePopup*>(popup);
    if (popup == nullptr && remove)
        KORVANE_THROW("Mandatory component MessagePopup not found");
    RefreshFiles();
}

MiniFileBrowserControlled::MiniFileBrowserControlled(const std::string& name, ParamAttributesWithExpectedNames attributes,
                                                     std::vector<Entry> entries, std::vector<std::string> extensions,
                                                     DeclarativeUI::SShared& shared)
    : MiniFileBrowser(name, std::move(entries), std::move(extensions), shared),
      IViewControlledWithParamList(this, std::move(attributes))
{
    for (std::size_t role = 0; role < mParamIds.size() && role < 2; ++role)
        if (mParamIds[role] != kNoParam)
        {
            auto* controller = GetParamController(mParamIds[role]);
            if (controller == nullptr || !controller->IsDataParameter())
                KORVANE_THROW(role == 0 ? "MiniFileBrowser : file path param must be a data."
                                        : "MiniFileBrowser : file name param must be a data.");
        }
}

void MiniFileBrowserControlled::UpdateViewFromModel(uint32_t paramId)
{
    auto* controller = GetParamController(paramId);
    if (controller == nullptr)
        return;
    if (!mParamIds.empty() && paramId == mParamIds[0])
        SetCurrentFile(controller->GetDataAsString());
    else if (mParamIds.size() > 1 && paramId == mParamIds[1])
    {
        const std::string name = controller->GetDataAsString();
        SetText(name.empty() ? mEmptySelectionText : name);
    }
}

void MiniFileBrowserControlled::onFileSelected(const std::string& path)
{
    if (mParamIds.empty() || mParamIds[0] == kNoParam)
    {
        MiniFileBrowser::onFileSelected(path);
        return;
    }
    if (!path.empty() && !IsInsideFolder(path, false))
        return;
    SetParamData(mParamIds[0], path.data(), path.size(), true);
}

void MiniFileBrowserControlled::DisplayFileName(const std::string& name)
{
    if (mParamIds.size() > 1 && mParamIds[1] != kNoParam)
        SetParamDataFromString(mParamIds[1], name, true);
    else
        MiniFileBrowser::DisplayFileName(name);
}
} // namespace Korvane::JuceKorvaneLib
