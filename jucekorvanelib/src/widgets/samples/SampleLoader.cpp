#include "widgets/samples/SampleLoader.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/GuiRoot.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samples/SampleWidgetNames.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;
namespace Names = SampleWidgetNames;
using DeclarativeUI::ParamAttributesWithExpectedNames;

namespace
{
constexpr uint64_t kLargestMillisecondFrames = 18446744073709551ULL;

/// The path's components in their lexical normal form (for comparisons of paths).
fs::path Normal(const std::string& path)
{
    return fs::path(path).lexically_normal();
}

/// Whether `inner` is `outer` or lies below it, by components.
bool IsInside(const fs::path& inner, const fs::path& outer)
{
    if (outer.empty())
        return false;
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
    {
        if (o->empty())
            continue;
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}
} // namespace

ISampleLoader::ISampleLoader(const std::string& name, ISamplesManager* manager)
    : Button(name, 0), mManager(manager)
{
    if (mManager == nullptr)
        KORVANE_THROW("[SAMPLE LOADER] Unable to find samples manager");
    mManager->AddListener(this);
    RegisterSignal(Names::kSampleLoaded, DeclarativeUI::e_void_void, &mSampleLoaded);
    RegisterSlot<void(const std::string&)>(Names::kFileSelected, DeclarativeUI::e_void_string, [this](const std::string& p) {
        RunWidgetGuarded("sample loader", GetComponentName(), "FileSelected", [&] { LoadSample(p); });
    });
    RegisterSlot<void(const std::string&)>(Names::kFileSelectedChecked, DeclarativeUI::e_void_string,
                                           [this](const std::string& p) {
                                               RunWidgetGuarded("sample loader", GetComponentName(),
                                                                "FileSelectedChecked", [&] { LoadCheckedSample(p); });
                                           });
    RegisterSlot<void()>(Names::kFileDeleted, DeclarativeUI::e_void_void, [this] {
        RunWidgetGuarded("sample loader", GetComponentName(), "FileDeleted", [&] { LoadSample(""); });
    });
}

ISampleLoader::~ISampleLoader()
{
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    mManager = nullptr;
    mFile.close();
}

void ISampleLoader::InitAfterAllGUILoaded()
{
    Button::InitAfterAllGUILoaded();
    if (!mShowMessagePopup)
        return;
    mMessagePopup = dynamic_cast<MessagePopup*>(
        FindGuiRoot(*this)->GetChildComponent(std::string(Names::kMessagePopup), true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
}

void ISampleLoader::Refuse(const std::string& text)
{
    mLastRefusal = text;
    KLOG("internal", kLogError, "[SAMPLE LOADER] ", text);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(text);
    mMessagePopup->Open();
}

std::string ISampleLoader::DurationRefusal(uint64_t duration, uint64_t minimum, uint64_t maximum)
{
    if (duration > maximum)
        return "Sample is longer than " + std::to_string(maximum / 1000) + " seconds ";
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(static_cast<float>(minimum) * 0.001f));
    std::string shown(text);
    while (!shown.empty() && shown.back() == '0')
        shown.pop_back();
    while (!shown.empty() && shown.back() == '.')
        shown.pop_back();
    return "Sample is shorter than " + shown + " seconds ";
}

bool ISampleLoader::LoadCheckedSample(const std::string& path)
{
    mLastRefusal.clear();
    // An empty path names no file: nothing is checked on what the handle described before.
    if (path.empty() || !mFile.open(path, SFM_READ) || !mFile.is_open() || mFile.info().frames <= 0 ||
        mFile.info().samplerate <= 0)
    {
        Refuse("An error happened while opening the sample. " + mFile.error_text());
        return false;
    }
    const auto frames = static_cast<uint64_t>(mFile.info().frames);
    const uint64_t duration = frames > kLargestMillisecondFrames
                                  ? std::numeric_limits<uint64_t>::max()
                                  : frames * 1000 / static_cast<uint64_t>(mFile.info().samplerate);
    if (duration < mMinDuration || duration > mMaxDuration)
    {
        Refuse(DurationRefusal(duration, mMinDuration, mMaxDuration));
        return false;
    }
    LoadSample(path);
    return mStatusText.empty();
}

std::string ISampleLoader::StatusMessage(int32_t status)
{
    switch (status)
    {
    case 1: return "Internal error";
    case 2: return "Indexer not found";
    case 3: return "Path not found in indexer";
    case 4: return "Path doesn't exist on filesystem";
    case 5: return "Invalid folder path format";
    case 6: return "File not found on filesystem";
    case 7: return "Invalid filename format";
    case 8: return "Invalid node dependency";
    case 10: return "Path to sample file is too long";
    default: return {};
    }
}

void ISampleLoader::ShowSampleStatus(int32_t status, const std::string&)
{
    if (status == ISamplesManager::kSampleFound || status == ISamplesManager::kNoSample)
        mStatusText.clear();
    else
    {
        mStatusText = "Error";
        KLOG("internal", kLogError, "[SAMPLE LOADER] Error loading sample: ", StatusMessage(status));
    }
    repaint();
}

void ISampleLoader::SamplesManagerDeleted(ISamplesManager* manager)
{
    if (manager == mManager)
        mManager = nullptr;
}

void ISampleLoader::SamplesManagerReplaced(ISamplesManager* old, ISamplesManager* replacement)
{
    // The old manager must not call a loader that it no longer holds.
    if (old != nullptr)
        old->RemoveListener(this);
    if (mManager != nullptr && mManager != old)
        mManager->RemoveListener(this);
    mManager = replacement;
    if (mManager == nullptr)
        KORVANE_THROW("[SAMPLE LOADER] Unable to find samples manager");
    mManager->AddListener(this);
}

SampleLoader::SampleLoader(const std::string& name, ISamplesManager* manager, ParamAttributesWithExpectedNames attributes)
    : ISampleLoader(name, manager), IViewControlledWithParamList(this, std::move(attributes))
{
    CheckRequiredParam(name, kSampleObject);
    RegisterSignal(Names::kSampleNameLoaded, DeclarativeUI::e_void_string, &mSampleNameLoaded);
    RegisterSignal(Names::kSampleNameLoadedNoExt, DeclarativeUI::e_void_string, &mSampleNameLoadedNoExt);
    auto clear = [this](std::string_view slot, bool folder, bool any) {
        RegisterSlot<void(const std::string&)>(slot, DeclarativeUI::e_void_string, [this, folder, any](const std::string& p) {
            RunWidgetGuarded("sample loader", GetComponentName(), "ClearIfMatch", [&] {
                if (!any)
                    ClearIfMatch(p, folder, SampleObjectId());
                else if (mManager != nullptr)
                    for (const uint32_t id : std::vector<uint32_t>(mManager->GetSampleParamIds()))
                        ClearIfMatch(p, folder, id);
            });
        });
    };
    clear(Names::kClearIfMatchCurrent, false, false);
    clear(Names::kClearIfMatchCurrentFolder, true, false);
    clear(Names::kClearIfMatchAny, false, true);
    clear(Names::kClearIfMatchAnyFolder, true, true);
}

SampleLoader::~SampleLoader() = default;

std::unique_ptr<SampleLoader> SampleLoader::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared, ISamplesManager* manager)
{
    DeclarativeUI::SParameterAttribute parameters =
        DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.id != DeclarativeUI::SParameterAttribute::kNoParameter &&
        (parameters.ids.empty() || parameters.ids.front() != parameters.id))
    {
        parameters.ids.insert(parameters.ids.begin(), parameters.id);
        parameters.names.insert(parameters.names.begin(), std::string(Names::kSampleObject));
    }
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = {std::string(Names::kSampleObject), std::string(Names::kSampleShortName)};
    attributes.names = parameters.names;
    attributes.ids = parameters.ids;
    attributes.generator = shared.mGenerator;
    auto loader = std::make_unique<SampleLoader>(name, manager, std::move(attributes));
    Button::SetToggleAttributes(*loader, Button::GetToggleAttribute(node, shared));
    Button::SetIconAttributes(*loader, Button::GetIconAttribute(node, shared));
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* show = XMLUtils::FindAttributeWithFallback(Names::kShowMessagePopup, &node, style))
        loader->mShowMessagePopup = XmlTools::ParseBool(XMLUtils::AttributeText(show), name, Names::kShowMessagePopup);
    if (const auto* max = XMLUtils::FindAttributeWithFallback(Names::kMaxDuration, &node, style))
        loader->mMaxDuration = std::strtoull(XMLUtils::AttributeText(max).c_str(), nullptr, 10);
    if (const auto* min = XMLUtils::FindAttributeWithFallback(Names::kMinDuration, &node, style))
        loader->mMinDuration = std::strtoull(XMLUtils::AttributeText(min).c_str(), nullptr, 10);
    return loader;
}

void SampleLoader::SetSample(const std::string& path, uint32_t paramId)
{
    if (mManager == nullptr)
        return;
    const int32_t status = mManager->LoadSample(path, paramId, true);
    const fs::path file = fs::path(path).filename();
    mSampleNameLoaded(file.string());
    mSampleNameLoadedNoExt(file.stem().string());
    mSampleLoaded();
    if (mParamIds.size() > kShortName && mParamIds[kShortName] != kNoParam && status == ISamplesManager::kSampleFound)
        SetShortNameParam(path);
    ShowSampleStatus(status, path);
}

void SampleLoader::SetShortNameParam(const std::string& path)
{
    if (mParamIds.size() <= kShortName || mParamIds[kShortName] == kNoParam)
        return;
    std::string name = path;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    auto* controller = GetParamController(mParamIds[kShortName]);
    if (controller == nullptr)
        return;
    const std::size_t size = controller->GetData().second > 0 ? controller->GetData().second : controller->GetDataSize();
    name.resize(size, '\0');
    SetParamData(mParamIds[kShortName], name.data(), name.size(), false);
}

void SampleLoader::ClearIfMatch(const std::string& path, bool folder, uint32_t paramId)
{
    if (mManager == nullptr || path.empty())
        return;
    const ISamplesManager::AudioSample sample = mManager->GetSample(paramId);
    if (sample.GetPath().empty())
        return;
    // The record is relative to a search folder: it is resolved before it is compared, and
    // compared by components, never by text containment.
    std::string resolved;
    mManager->CheckSample(sample, resolved);
    const fs::path file = Normal(resolved.empty() ? sample.GetPath() : resolved);
    const fs::path deleted = Normal(path);
    const bool match = folder ? IsInside(file.parent_path(), deleted) || IsInside(deleted, file.parent_path())
                              : file == deleted || IsInside(file, deleted);
    if (match)
        SetSample("", paramId);
}

void SampleLoader::SampleChanged(uint32_t sampleParamId, int32_t status, const std::string& path)
{
    if (sampleParamId != SampleObjectId())
        return;
    SetShortNameParam(path);
    ShowSampleStatus(status, path);
}

void SampleLoader::UpdateAfterChildrenLoading()
{
    if (mManager == nullptr)
        return;
    Button::UpdateAfterChildrenLoading();
    const ISamplesManager::AudioSample sample = mManager->GetSample(SampleObjectId());
    if (sample.GetPath().empty())
        return;
    std::string resolved;
    ShowSampleStatus(mManager->CheckSample(sample, resolved), sample.GetPath());
}
} // namespace Korvane::JuceKorvaneLib
