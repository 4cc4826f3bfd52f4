#include "widgets/choices/FileNavigator.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/choices/ChoiceNames.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <StringFunctions.h>

#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace FnNames = Names::FileNavigator;

namespace
{
bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}
} // namespace

void FileNavigator::Register()
{
    ComponentFactory::AddComponent("file_navigator", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

FileNavigator::FileNavigator(const std::string& name, const std::string& wildcard,
                             IParameterControllerGenerator* generator, std::vector<uint32_t> paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), ISmartComponentListener(name + "_Listener"),
      mDefaultPath(juce::File::getSpecialLocation(juce::File::userHomeDirectory)), mCurrentFolder(mDefaultPath),
      mWildcard(wildcard.empty() ? "*" : wildcard)
{
    RegisterSlot<void()>(FnNames::kOpenFileBrowser, e_void_void, [this] { OpenFileBrowser(true); });
    RegisterSlot<void()>(FnNames::kOpenMultiFileBrowser, e_void_void, [this] { OpenMultiFileBrowser(true); });
    RegisterSlot<void()>(FnNames::kOpenFolderBrowser, e_void_void, [this] { OpenFolderBrowser(true); });
    RegisterSlot<void(int)>(FnNames::kUseDefaultPath, e_void_int, [this](int on) { mUseDefaultPath = on > 0; });
    RegisterSignal(FnNames::kFileChanged, e_void_string, &mFileChanged);
    RegisterSignal(FnNames::kMultiFileChanged, e_void_string, &mMultiFileChanged);
    RegisterSignal(FnNames::kFolderChanged, e_void_string, &mFolderChanged);
    RegisterSignal(FnNames::kFileChangedVoid, e_void_void, &mFileChangedVoid);
}

FileNavigator::~FileNavigator()
{
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
    ReleaseLifeToken();
    DisconnectAll();
}

std::unique_ptr<FileNavigator> FileNavigator::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                     SShared& shared)
{
    std::vector<uint32_t> ids;
    std::string wildcard = "*";
    if (node != nullptr)
    {
        // Without "param" the navigator stores no folder (rather than writing some parameter 0).
        if (node->first_attribute("param") != nullptr)
            ids.push_back(ParametersAttributes::GetBoundParameterId(*node, "file_navigator", name, shared));
        if (const auto* a = node->first_attribute(FnNames::kWildcard.data(), FnNames::kWildcard.size()))
            wildcard = XMLUtils::AttributeText(a);
    }
    auto navigator = std::make_unique<FileNavigator>(name, wildcard, shared.mGenerator, ids);
    std::string programData;
    if (GetSpecialFolder(0, programData))
        shared.mStringConstants["__PROGRAM_DATA__"] = programData;
    if (node == nullptr)
        return navigator;
    bool defaultFound = false;
    for (const auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute())
    {
        const std::string attribute(a->name(), a->name_size());
        const std::string value = LookupOrSubstitute(XMLUtils::AttributeText(a), shared.mStringConstants);
        if (attribute == FnNames::kDefaultPath)
        {
            if (!defaultFound && Exists(value))
            {
                navigator->mDefaultPath = juce::File(juce::String::fromUTF8(value.c_str()));
                defaultFound = true;
            }
        }
        else if (attribute == FnNames::kFileNavigatorTitle)
            navigator->mFileTitle = value;
        else if (attribute == FnNames::kMultifileNavigatorTitle)
            navigator->mMultiFileTitle = value;
        else if (attribute == FnNames::kFolderNavigatorTitle)
            navigator->mFolderTitle = value;
        else if (attribute == FnNames::kSelectorName)
            navigator->mSelectorName = value;
    }
    return navigator;
}

void FileNavigator::UpdateAfterChildrenLoading()
{
    mSelector = GetChildComponent(mSelectorName, false, 0);
    if (mSelector != nullptr)
        mSelector->AddListener(this);
}

void FileNavigator::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mSelector)
        OpenFileBrowser(true);
}

void FileNavigator::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam && GetEntries().empty())
        return;
    auto* controller = GetParamControllerAt(0);
    if (controller == nullptr || !controller->IsDataParameter())
        return;
    const std::string text = controller->GetDataAsString();
    if (!text.empty())
        mCurrentFolder = juce::File(juce::String::fromUTF8(text.c_str()));
}

// ---- Choosers -----------------------------------------------------------------------------------

bool FileNavigator::Launch(Mode mode, const std::string& title, bool notify)
{
    // The answer comes later: it finds the navigator only while it still exists.
    juce::Component::SafePointer<FileNavigator> self(this);
    Answer answer = [self, mode, notify](const std::vector<std::string>& paths) {
        if (self == nullptr || paths.empty())
            return;
        if (mode == Mode::File)
            self->ApplyFileChoice(paths, notify);
        else if (mode == Mode::MultiFile)
            self->ApplyMultiFileChoice(paths, notify);
        else
            self->ApplyFolderChoice(paths, notify);
    };
    FileChooserRequest request;
    request.title = title;
    request.start = GetStartFolder();
    request.patterns = mWildcard;
    request.mode = mode == Mode::Folder      ? FileChooserRequest::Mode::OpenFolder
                   : mode == Mode::MultiFile ? FileChooserRequest::Mode::OpenFiles
                                             : FileChooserRequest::Mode::OpenFile;
    LaunchFileChooserAsync(request, [answer](const std::vector<juce::File>& files) {
        std::vector<std::string> paths;
        for (const juce::File& file : files)
            paths.push_back(file.getFullPathName().toStdString());
        answer(paths);
    });
    return true;
}

bool FileNavigator::OpenFileBrowser(bool notify) { return Launch(Mode::File, mFileTitle, notify); }
bool FileNavigator::OpenMultiFileBrowser(bool notify) { return Launch(Mode::MultiFile, mMultiFileTitle, notify); }
bool FileNavigator::OpenFolderBrowser(bool notify) { return Launch(Mode::Folder, mFolderTitle, notify); }

void FileNavigator::StoreFolderOf(const std::string& path)
{
    if (GetEntries().empty())
        return;
    auto* controller = GetParamControllerAt(0);
    if (controller == nullptr || !controller->IsDataParameter())
        return;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A folder that does not fit with its terminator is not stored: a cut path would name another
    // folder (or split a character).
    if (folder.size() >= kFolderBlockSize)
    {
        KLOG("gui", kLogWarning, "file_navigator ", GetComponentName(), ": folder too long to keep (",
             folder.size(), " bytes): ", folder);
        return;
    }
    std::vector<char> block(kFolderBlockSize, 0);
    std::copy(folder.begin(), folder.end(), block.begin());
    controller->SetData(block.data(), block.size(), true);
}

bool FileNavigator::ApplySingleChoice(const std::vector<std::string>& paths, bool notify, bool folder)
{
    const std::string path = paths.empty() ? std::string() : paths.front();
    StoreFolderOf(path);
    if (path.empty())
        mLastPath.clear();
    const bool usable = !path.empty() && (folder ? IsFolder(path) : !IsFolder(path) && Exists(path));
    if (!usable)
        return false;
    mLastPath = path;
    if (notify)
    {
        (folder ? mFolderChanged : mFileChanged)(mLastPath);
        mFileChangedVoid();
    }
    return true;
}

bool FileNavigator::ApplyFileChoice(const std::vector<std::string>& paths, bool notify)
{
    return ApplySingleChoice(paths, notify, false);
}

bool FileNavigator::ApplyFolderChoice(const std::vector<std::string>& paths, bool notify)
{
    return ApplySingleChoice(paths, notify, true);
}

bool FileNavigator::ApplyMultiFileChoice(const std::vector<std::string>& paths, bool notify)
{
    if (paths.empty())
        return false;
    StoreFolderOf(paths.front());
    std::string text;
    for (const auto& path : paths)
    {
        if (IsFolder(path))
            return false;
        text += path + ";";
    }
    if (notify)
    {
        mMultiFileChanged(text);
        mFileChangedVoid();
    }
    return true;
}

} // namespace Korvane::JuceKorvaneLib
