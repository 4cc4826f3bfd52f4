#include "DeclarativeUI/Builder/UIBuilder.h"
#include "actions/dispatch/DispatchLayoutActions.h"
#include "actions/presets/LocalPresetManager.h"
#include "actions/presets/MiniPresetManager.h"
#include "actions/params/ParamLinkActions.h"
#include "DeclarativeUI/Builder/BuildTiming.h"

#include "widgets/tooltips/TextTooltipManager.h"
#include "widgets/tooltips/Tooltip.h"
#include "graphics/DrawableAttributes.h"

#include "lookandfeel/AColour.h"
#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "images/KorvaneImageManager.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Performance/ScopedTimer.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Utils/XMLUtils.h"
#include "actions/keyboard/AccessibilityLayersManager.h"
#include "graphics/DrawableAttributes.h"
#include "widgets/AllWidgets.h"
#include "widgets/samples/MultiSampleMemory.h"
#include "widgets/tooltips/ParamTooltipManager.h"
#include "debug/DebugWindow.h"

#include <AtomicFile.h>
#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>
#include <StringFunctions.h>
#include <xml/XmlDocument.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
using BuildTiming::NowMicroseconds;

const char* const kGeometryMacros[] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};

void ResetGeometryMacros(ConstantsMap& constants)
{
    for (const char* name : kGeometryMacros)
        constants[name] = 0.0;
}

const rapidxml::xml_node<char>* FirstChild(const rapidxml::xml_node<char>& node, const char* name)
{
    return node.first_node(name);
}

/// Element names that belong to their parent widget and are never components.
bool IsPartOfParentWidget(std::string_view name)
{
    static const char* const kNames[] = {"graphics", "multiple_params", "input-submenu", "output-submenu",
                                         "submenu",  "signals",         "point",         "lookandfeel",
                                         "content",  "project-save-popup", "band"};
    for (const char* candidate : kNames)
        if (name == candidate)
            return true;
    return false;
}

/// Whether the product name names one of the instruments whose GUI can be hosted inside another
/// product's GUI; an empty name never does.
bool IsHostedProduct(const std::string& productName)
{
    static constexpr uint32_t kHostedInstruments[] = {47, 71, 77, 78, 82, 84, 86, 96, 101};
    if (productName.empty())
        return false;
    const uint32_t id = GetInstrumentIdByName(productName);
    return std::find(std::begin(kHostedInstruments), std::end(kHostedInstruments), id) != std::end(kHostedInstruments);
}
} // namespace

// ----- Construction -----

UIBuilder::UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiManager, SmartComponent* root,
                     int slotIndex)
    : mRootComponent(root), mPresetManager(presetManager), mMidiManager(midiManager),
      mAccessibilityLayers(std::make_unique<AccessibilityLayersManager>())
{
    RegisterAllWidgets();
    RegisterDispatchLayoutActions();
    RegisterParamLinkActions();
    LocalPresetManager::Register();
    MiniPresetManager::Register();
    mShared.mSlotIndex = slotIndex;
    mShared.mRootComponent = root;
    mShared.mScale = 1.0f;
    mShared.mSizeParamId = -1;
    mShared.mGenerator = this;
    mShared.mPresetManager = presetManager;
    ResetGeometryMacros(mShared.mNumericConstants);
    mShared.mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    mShared.mParamIdLookup = [this](const std::string& component, const std::string& parameter, bool& internal) {
        return GetParamIdFromName(component, parameter, internal);
    };
    mStandalone = juce::JUCEApplicationBase::isStandaloneApp();
    if (mMidiManager != nullptr && !mMidiManager->CheckMidiAssignmentDimensions(16, 130))
        KORVANE_THROW("MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");
    mShared.mComponents.clear();
    mShared.mComponents["View Component"] = root;
    KorvaneImageManager::GetInstance()->InitSharedFolder();
}

MultiSampleMemory* UIBuilder::FindMultiSampleMemory(const Node& node)
{
    const int32_t index = XMLUtils::ReadRequiredBoundedIntAttribute<int32_t>(
        "memory-index", &node, nullptr, mShared.mNumericConstants, std::numeric_limits<int32_t>::max(),
        std::string_view(node.name(), node.name_size()));
    for (const auto& memory : mMultiSampleMemories)
        if (memory->GetMemoryIndex() == index)
            return memory.get();
    return nullptr;
}

void UIBuilder::AddMultiSampleMemory(std::unique_ptr<MultiSampleMemory> memory)
{
    if (memory != nullptr)
        mMultiSampleMemories.push_back(std::move(memory));
}

UIBuilder::~UIBuilder()
{
    mAccessibilityLayers->UnregisterLayers(mShared);
    CloseTutoEditor();
    CloseDebugWindow();
    // Actions may listen to components and to one another: they go first, in name order.
    for (auto& entry : mShared.mActions)
        entry.second.reset();
    mShared.mActions.clear();
    mTextTooltipManager.reset();
    mShared.mTextTooltipManager = nullptr;
    mTooltipBubble.reset();
    mParamTooltipManager.reset();
    mShared.mParamTooltipManager = nullptr;
    mMessageManager.reset();
    mStore.Release();
}

void UIBuilder::SetFlags(uint32_t flags)
{
    mFlags = flags;
    mShared.mStrictParameters = true;
}

void UIBuilder::SetGuiMode(uint32_t mode)
{
    mFlags = mode;
    mShared.mStrictParameters = (mode & kStrictParameterNames) != 0;
    mCaseCheckedBuild = (mode & kCaseCheckedBuild) != 0;
    ApplyGuiMode();
}

void UIBuilder::ApplyGuiMode()
{
    if (mRootComponent != nullptr)
        mRootComponent->SetGuiMode(mFlags);
    // A part's layout reaches the main GUI's root as "View Component": that root keeps the word
    // of its own builder.
    for (const auto& [name, component] : mShared.mComponents)
        if (component != nullptr && (name != "View Component" || component == mRootComponent))
            component->SetGuiMode(mFlags);
}

uint32_t UIBuilder::GetParamIdFromName(const std::string&, const std::string& parameterName, bool&)
{
    // Only a name that is a number as a whole binds: "12abc" or "-1" bind nothing.
    const char* begin = parameterName.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || value < 0 || value > 0xFFFFFFFELL)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

std::unique_ptr<SmartComponent> UIBuilder::CreateCustomComponent(const Node&, const std::string&)
{
    return nullptr;
}

std::unique_ptr<ISmartComponentListener> UIBuilder::CreateCustomAction(const Node&, const std::string&)
{
    return nullptr;
}

std::unique_ptr<SmartComponent> UIBuilder::CreateHostedProductComponent(const Node&, const std::string&,
                                                                        bool& buildChildren)
{
    buildChildren = true;
    return nullptr;
}

bool UIBuilder::CreateSliderComponent(std::unique_ptr<SmartComponent>& result, const Node& node,
                                      const std::string& elementName, const std::string& title)
{
    const ComponentCreator* creator = ComponentFactory::Sliders().Find(elementName);
    if (creator == nullptr)
        return false;
    bool buildChildren = false;
    ComponentCreation creation {node, title, mShared, *this, buildChildren};
    result = (*creator)(creation);
    return true;
}

const SLayoutReadContext& UIBuilder::GetReadContext()
{
    if (!mReadContext)
    {
        mReadContext = std::make_unique<SLayoutReadContext>(
            SLayoutReadContext {mShared.mStringConstants, mShared.mNumericConstants, {}, {}, {}});
        mReadContext->predefinedStyle = [this](const Attribute* attribute) -> const Node* {
            return UIBuilderUtils::GetPredefinedStyle(attribute, mShared.mPredefinedStyles, mShared.mStringConstants);
        };
        mReadContext->parseColour = [this](const std::string& text) { return AColour::ParseColour(mShared, text); };
        mReadContext->findComponent = [this](const std::string& name) { return mShared.FindComponent(name); };
        mReadContext->readDrawable = [this](const Node* element, SmartComponent& component) {
            GetDrawableAttribute(element, component, mShared, true);
        };
        mReadContext->readGraphic = [this](const Node* element, IDrawable& drawable) {
            ReadGraphicAttributes(element, drawable, mShared);
        };
        mReadContext->readLookAndEffects = [this](const Node* element, const Node* style, SmartComponent& component) {
            SmartComponent::ReadLookAndEffects(element, style, component, mShared);
        };
    }
    mReadContext->hosted = mHosted;
    mReadContext->recordUsedComponents = mShared.mRecordUsedComponents;
    mReadContext->usedElementNames = &mShared.mUsedElementNames;
    return *mReadContext;
}

// ----- Build -----

void UIBuilder::ResetForBuild()
{
    CloseTutoEditor();
    mAccessibilityLayers->UnregisterLayers(mShared);
    mAccessibilityLayers = std::make_unique<AccessibilityLayersManager>();
    // Actions hold pointers to components: release them before the components go.
    for (auto& entry : mShared.mActions)
        entry.second.reset();
    mShared.mActions.clear();
    mViewLinked.clear();
    mTutorialAction = nullptr;
    mResolutionListeners.clear();
    for (auto& cached : mCachedComponents)
        cached = nullptr;
    mSampleMissingPopup = nullptr;
    mTutorialZoneSelection = nullptr;
    const bool rebuilt = mShared.mComponents.size() > 1;
    mShared.mComponents.clear();
    mShared.mComponents["View Component"] = mRootComponent;
    if (rebuilt && mRootComponent != nullptr)
        mRootComponent->RemoveAllChildComponents();
    mShared.mPredefinedStyles.clear();
    mShared.mTemplates.clear();
    mShared.mTemplateStack.clear();
    mShared.mTemplateExpansion = false;
    mShared.mWalkDepth = 0;
    mIncludeStack.clear();
    mTextTooltipManager.reset();
    mShared.mTextTooltipManager = nullptr;
    mTooltipBubble.reset();
    mParamTooltipManager.reset();
    mShared.mParamTooltipManager = nullptr;
    mMessageManager.reset();
    mShared.mMessageManager = nullptr;
    mMessageManagerParent.clear();
}

int UIBuilder::BuildUI(const std::string& layoutPath, const std::string& productName,
                       const std::string& alternativePath, bool addProductResources, const Node* componentsNode)
{
    Performance::ScopedTimer timing("UIBuilder::BuildUI", mPerformanceManager, kLogNotice);
    mLayoutPath = layoutPath;
    mProductName = productName;
    mLastError.clear();
    {
        std::ifstream probe(layoutPath);
        if (!probe.is_open())
        {
            mLastError = "[XML] File not existing " + layoutPath;
            KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [BuildUI] ", mLastError);
            return 0;
        }
    }
    KLOG("gui", kLogNotice, "[XML] Parse file ", layoutPath);
    if (addProductResources && !productName.empty())
    {
        const std::string a = GetParentFolder(GetParentFolder(GetParentFolder(layoutPath)));
        const std::string b = GetParentFolder(a);
        const std::string r1 = a + "/" + productName + "/resources";
        const std::string r2 =
            GetFileName(b) == "data" ? r1 : GetParentFolder(b) + "/" + productName + "/resources";
        KLOG("init", kLogNotice, "[BuildUI Slot] Tesserine : instrument_resources_path : ", r2);
        Resources::GetInstance()->AddNewResourcesPath(r2);
        Resources::GetInstance()->AddNewResourcesPath(r1);
    }
    else
        Resources::GetInstance()->AddNewResourcesPath(GetParentFolder(layoutPath));

    bool result = false;
    try
    {
        ResetForBuild();
        result = !alternativePath.empty() ? UIBuilder::BuildUIFromXML(alternativePath, nullptr)
                                          : BuildUIFromXML(layoutPath, componentsNode);
        if (mShared.mRecordUsedComponents)
            WriteUsedComponents();
    }
    catch (const std::exception& error)
    {
        // A faulty layout ends the build here; the view shows the error.
        mLastError = error.what();
        KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [BuildUI] ", "GUI build failed: ", mLastError);
        result = false;
    }
    // The debug controller and the components listener follow the GUI to its new components.
    if (mDebugController != nullptr)
        MarkForDebugListener(nullptr, mDebugController);
    if (mComponentsListener != nullptr)
    {
        MoveListener(nullptr, mComponentsListener);
        // The areas it found in the old GUI went with it.
        mComponentsListener->SetRootComponent(mRootComponent);
    }
    mStore.Release();
    mIncludeStack.clear();
    mShared.mTemplates.clear();
    mShared.mTemplateStack.clear();
    mShared.mWalkDepth = 0;
    // Whatever the layout registered by name carries the builder's GUI mode.
    ApplyGuiMode();
    if (!result && mLastError.empty())
        mLastError = "[XML] Build of " + layoutPath + " failed";
    return result ? 1 : 0;
}

bool UIBuilder::BuildUIFromXML(const std::string& layoutPath, const Node* componentsNode)
{
    IncludeScope include(*this, layoutPath, "layout");
    std::unique_ptr<XmlDocument> document;
    const bool loaded = LoadXmlDocument(layoutPath, document, false);
    const Node* root = loaded && document->root != nullptr ? document->document.first_node("rootnode") : nullptr;
    if (root == nullptr)
    {
        KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [BuildUIFromXML] ", " Error on opening XML document ",
             mLayoutPath);
        XmlTools::RequireNode(root, KORVANE_FILE, __LINE__, "rootnode");
    }

    ChooseSkin();
    bool result = BuildConstantsAndMacrosNode(FirstChild(*root, "constants"), true);
    if (mShared.mSlotIndex == 0 && !mShared.mSuppressLookAndFeel)
        if (const Node* look = FirstChild(*root, "lookandfeel"))
            result = ALookAndFeel::GetInstance()->InitFromXML(look, mShared) && result;
    BuildResolutionsNode(FirstChild(*root, "resolutions"));
    if (const Node* styles = FirstChild(*root, "predefined-styles"))
        UIBuilderUtils::BuildPredefinedStylesNode(*styles, mShared, mStore, *this);
    {
        Performance::ScopedTimer timing("UIBuilder::BuildSharedComponentsNode", mPerformanceManager, kLogInfo);
        BuildSharedComponentsNode(FirstChild(*root, "sharedcomponents"));
    }
    if (const Node* templates = FirstChild(*root, "templates"))
        ReadTemplatesNode(*templates);

    {
        Performance::ScopedTimer timing("BuildComponentsNode", mPerformanceManager, kLogInfo);
        const Node* components = componentsNode != nullptr ? componentsNode : FirstChild(*root, "components");
        XmlTools::RequireNode(components, KORVANE_FILE, __LINE__, "components");
        if (mRootComponent->getParentComponent() == nullptr)
        {
            if (mRootComponent->getWidth() != 0)
                mShared.mNumericConstants["PW"] = mRootComponent->getWidth();
            if (mRootComponent->getHeight() != 0)
                mShared.mNumericConstants["PH"] = mRootComponent->getHeight();
        }
        SmartComponent::GetSmartComponentAttribute(components, mRootComponent, GetReadContext());
        ReadDrawableAttributes(*components, *mRootComponent);
        const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*components, mShared);
        const std::string openGLBackground =
            XMLUtils::GetAttributeString("opengl-bg", components, style, mShared.mStringConstants, "");
        result = BuildComponentsNode(*components, *mRootComponent, 0) && result;
        ApplyOpenGLBackground(openGLBackground);
    }
    if (componentsNode == nullptr)
        if (const Node* actions = FirstChild(*root, "actions"))
            result = BuildActionsNode(*actions) && result;
    mShared.mTemplates.clear();

    if (mMessageManager)
    {
        SmartComponent* parent = mRootComponent;
        if (!mMessageManagerParent.empty())
            parent = mShared.FindComponent(mMessageManagerParent);
        if (parent != nullptr)
        {
            SmartComponent* manager = mMessageManager.get();
            manager->setVisible(true);
            parent->addChildComponent(manager);
            parent->AddChildComponent(mMessageManager.release());
            manager->UpdateAfterChildrenLoading();
        }
        else if (componentsNode != nullptr)
        {
            // A build of a given element (the widget editor's preview of one widget of the
            // layout) holds no place for the layout's readout when its parent lies outside that
            // element: the readout stays with this builder, unshown, and the widget is built.
            KLOG("gui", kLogNotice, "UIBuilder:", __LINE__, " [BuildUIFromXML] ", "messagemanager not shown: its parent ",
                 mMessageManagerParent, " is not part of this build");
        }
        else
            KORVANE_THROW("Couldn't find component " + mMessageManagerParent + " (parent of messagemanager)");
    }
    InitAfterAllGUILoaded();
    if (componentsNode == nullptr)
        mAccessibilityLayers->BuildLayers(mShared);
    LogTimes();
    return result;
}

void UIBuilder::InitAfterAllGUILoaded()
{
    {
        Performance::ScopedTimer timing("InitAfterAllGUILoaded", mPerformanceManager, kLogInfo);
        // A copy: an initialisation may register further components.
        const auto components = mShared.mComponents;
        for (const auto& entry : components)
            if (entry.second != nullptr && entry.second != mRootComponent)
                entry.second->InitAfterAllGUILoaded();
        if (mRootComponent != nullptr)
            mRootComponent->InitAfterAllGUILoaded();
        for (const auto& entry : mShared.mActions)
            if (entry.second)
                entry.second->onAllGUILoaded();
    }
    Performance::ScopedTimer timing("InitAsynchronouslyAtTheEnd (not asynchronous for now)", mPerformanceManager, kLogInfo);
    const auto components = mShared.mComponents;
    for (const auto& entry : components)
        if (entry.second != nullptr)
            entry.second->InitAsynchronouslyAtTheEnd();
}

void UIBuilder::LogTimes() const
{
    int64_t sum = 0;
    for (const auto* table : {&mComponentTimes, &mActionTimes})
        for (const auto& entry : *table)
        {
            KLOG("timing", kLogDebug, "[", entry.first, "] BuildUI Loading time : ", entry.second / 1000, " ms.");
            sum += entry.second;
        }
    KLOG("timing", kLogInfo, "[CONSTANTS] BuildUI Loading time : ", mConstantsTime / 1000, " ms.");
    KLOG("timing", kLogInfo, "[COMPONENTS+ACTIONS] BuildUI Loading time : ", sum / 1000, " ms.");
    KLOG("timing", kLogInfo, "[IMAGES] BuildUI Loading time : ",
         KorvaneImageManager::GetInstance()->GetTotalLoadTime() / 1000, " ms.");
    KLOG("timing", kLogInfo, "[XML] Parse file OK. (", mShared.mComponents.size(), " Components)");
}

void UIBuilder::WriteUsedComponents() const
{
    const std::string path =
        GetParentFolder(mLayoutPath) + "/usedcomponents_" + RemoveExtension(GetFileName(mLayoutPath)) + ".csv";
    KLOG("description", kLogNotice, "Record all used components on file ", path);
    std::string text;
    for (const auto& name : mShared.mUsedElementNames)
        text += name + ",";
    if (!WriteFileAtomically(path, text))
        KLOG("description", kLogError, "Could not write ", path);
}

// ----- Skins -----

void UIBuilder::ChooseSkin()
{
    mShared.mCurrentSkin.clear();
    mShared.mSkins.clear();
    mShared.mStringConstants.erase("__SKIN__");
    std::string folder;
    const std::string skins = GetSkinsFolder();
    if (!Resources::GetInstance()->FindFileInPaths(skins, folder, false, mShared.mResourcesFolder,
                                                    Resources::GetInstance()->GetSearchPaths(), true))
        return;
    const std::string skinsFolder = folder + skins;
    KLOG("gui", kLogInfo, "Found skin folder: ", skinsFolder);
    std::vector<std::string> subSkins;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(skinsFolder, error))
    {
        const std::string path = entry.path().string();
        if (GetLowerCaseExtension(path) != ".xml")
            continue;
        ReadSkinFile(path, entry.path().stem().string(), subSkins);
    }
    auto& list = mShared.mSkins;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const SkinRecord& skin) {
                                  return std::find(subSkins.begin(), subSkins.end(), skin.fileName) != subSkins.end();
                              }),
               list.end());
    std::sort(list.begin(), list.end(),
              [](const SkinRecord& a, const SkinRecord& b) { return a.fileName < b.fileName; });

    std::string stored;
    if (mPresetManager == nullptr || !mPresetManager->GetGuiValue("__SKIN__", stored, 0))
        return;
    const auto match = std::find_if(list.begin(), list.end(), [&](const SkinRecord& skin) {
        return skin.fileName == stored || (!skin.subSkin.empty() && skin.subSkin == stored);
    });
    if (match != list.end())
        mShared.mCurrentSkin = match->fileName;
    else if (mShared.mSlotIndex == 0)
    {
        // A stored skin that is no longer installed must not lock the user out of the editor:
        // "__SKIN__" stays undefined, so the layout's own default skin applies.
        KLOG("gui", kLogWarning, "UIBuilder:", __LINE__, " [ChooseSkin] ",
             "[UIBuilder] Default value for __SKIN__ macro is not a valid skin (", stored,
             "); the default skin is used");
        return;
    }
    else
        mShared.mCurrentSkin = list.size() == 1 ? list.front().fileName : std::string();
    mShared.mStringConstants["__SKIN__"] = mShared.mCurrentSkin;
}

void UIBuilder::ReadSkinFile(const std::string& path, const std::string& fileName, std::vector<std::string>& subSkins)
{
    SkinRecord record {fileName, fileName, {}};
    std::unique_ptr<XmlDocument> document;
    if (LoadXmlDocument(path, document, false) && document->root != nullptr)
        if (const Node* root = document->document.first_node("rootnode"))
            if (const Node* skin = root->first_node("skin"))
            {
                if (const Attribute* display = skin->first_attribute("display-name"))
                    record.displayName = XMLUtils::AttributeText(display);
                for (const Node* sub = skin->first_node("subskin"); sub != nullptr; sub = sub->next_sibling("subskin"))
                {
                    const Attribute* name = sub->first_attribute("filename");
                    if (name == nullptr)
                        KORVANE_THROW("Missing attribut filename which is mandatory for subskin");
                    record.subSkin = XMLUtils::AttributeText(name);
                    subSkins.push_back(record.subSkin);
                }
            }
    mShared.mSkins.push_back(std::move(record));
}

void UIBuilder::ChangeSkin(const std::string& skinName, bool rebuild)
{
    if (skinName == mShared.mCurrentSkin)
        return;
    const bool known = std::any_of(mShared.mSkins.begin(), mShared.mSkins.end(),
                                   [&](const SkinRecord& skin) { return skin.fileName == skinName; });
    if (!known)
        return;
    if (mPresetManager != nullptr)
        mPresetManager->SetGuiValue("__SKIN__", skinName, true, mShared.mSlotIndex);
    if (rebuild && mView != nullptr)
        RequestRebuild(*mView);
}

// ----- Constants -----

bool UIBuilder::BuildConstantsAndMacrosNode(const Node* node, bool resetBuiltIns)
{
    const int64_t start = NowMicroseconds();
    struct AddTime
    {
        int64_t& total;
        int64_t start;
        ~AddTime() { total += NowMicroseconds() - start; }
    } addTime {mConstantsTime, start};

    if (resetBuiltIns)
    {
        auto& numbers = mShared.mNumericConstants;
        ResetGeometryMacros(numbers);
        if (mShared.mSlotIndex == 0 && mPresetManager != nullptr)
            if (const std::vector<std::string>* entries = mPresetManager->GetInstrumentEntries())
            {
                numbers["INSTRUMENTS_NB"] = static_cast<double>(entries->size() + 1);
                // The enumeration of the instrument table's variations: id 0 counts too.
                try
                {
                    numbers["VARIATIONS_NB"] = static_cast<double>(GetInstrumentVariationCount(*entries));
                }
                catch (const std::exception& e)
                {
                    KLOG("gui", kLogError, "[UIBuilder] The instrument entries are not ids: ", e.what());
                }
            }
        numbers["__HOSTED__"] = mHosted ? 1.0 : 0.0;
        numbers["SOUND_DESIGN_MODE"] = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode() ? 1.0 : 0.0;
    }
    if (node == nullptr)
        return true;
    bool result = true;
    UIBuilderUtils::PreprocessNode(*node, mShared, nullptr, 0, [&](const Node& entry) {
        result = UIBuilderUtils::ReadConstantsEntry(entry, mShared, *this) && result;
    }, 0);
    return result;
}

void UIBuilder::OnSizeParameterChosen()
{
    mSizeController.reset();
    GetSizeController();
}

ILayoutReaderHost::DiscreteParameter UIBuilder::DescribeDiscreteParameter(uint32_t parameterId)
{
    DiscreteParameter description;
    std::unique_ptr<IParameterController> controller = CreateParamController(parameterId, nullptr, nullptr);
    if (!controller)
        return description;
    description.count = controller->GetNbDiscreteValues();
    description.name = controller->GetName();
    const float value = controller->GetValue();
    // The discrete index of the normalised value; a NaN value counts as the first one.
    if (description.count > 1 && std::isfinite(value))
        description.index = static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * (description.count - 1)));
    return description;
}

IParameterController* UIBuilder::GetSizeController()
{
    if (!mSizeController && mShared.mSizeParamId != -1)
        mSizeController = CreateParamController(static_cast<uint32_t>(mShared.mSizeParamId), nullptr, nullptr);
    return mSizeController.get();
}

// ----- Components -----

bool UIBuilder::BuildComponentsNode(const Node& node, SmartComponent& parent, int depth)
{
    mShared.mNumericConstants["PW"] = parent.getWidth();
    mShared.mNumericConstants["PH"] = parent.getHeight();
    UIBuilderUtils::PreprocessNode(
        node, mShared, nullptr, 0,
        [&](const Node& child) {
            const std::string_view name = XMLUtils::NodeName(child);
            if (name == "components")
                BuildComponentsNode(child, parent, depth);
            else if (name != "params")
                BuildComponentNode(child, parent, depth);
            UpdateGeometryMacros(parent);
        },
        PreprocessFlags::NumericLoopValues | PreprocessFlags::TimeExpansions);
    return true;
}

void UIBuilder::UpdateGeometryMacros(const SmartComponent& parent)
{
    auto& numbers = mShared.mNumericConstants;
    numbers["PW"] = parent.getWidth();
    numbers["PH"] = parent.getHeight();
    if (parent.GetLastChildName().empty())
        return;
    const SmartComponent* previous = parent.GetChildComponent(parent.GetLastChildName(), false);
    if (previous == nullptr)
        return;
    const auto bounds = previous->getBounds();
    numbers["PXB"] = bounds.getX();
    numbers["PXE"] = bounds.getX() + bounds.getWidth();
    numbers["PYB"] = bounds.getY();
    numbers["PYE"] = bounds.getY() + bounds.getHeight();
    numbers["PXC"] = bounds.getX() + bounds.getWidth() / 2;
    numbers["PYC"] = bounds.getY() + bounds.getHeight() / 2;
}

void UIBuilder::BuildComponentNode(const Node& node, SmartComponent& parent, int depth)
{
    const std::string name(XMLUtils::NodeName(node));
    if (mShared.mRecordUsedComponents)
        mShared.mUsedElementNames.insert(name);
    if (IsPartOfParentWidget(name))
        return;
    if (name == "xmlfile_component")
    {
        BuildXMLFileComponentNode(parent, depth, node);
        return;
    }
    const int64_t start = NowMicroseconds();
    const Attribute* titleAttribute = node.first_attribute("title");
    if (titleAttribute == nullptr)
        KORVANE_THROW(name + ": Attribute (title) required not defined. Parent: " + parent.GetComponentName());
    const std::string title =
        LookupOrSubstitute(XMLUtils::AttributeText(titleAttribute), mShared.mStringConstants);
    bool buildChildren = true;
    std::unique_ptr<SmartComponent> component = CreateComponent(node, name, title, buildChildren);
    if (!component)
        KORVANE_THROW("[XML] " + std::string(static_cast<std::size_t>(std::max(depth, 0)) * 4, ' ') + "(" +
                      std::to_string(depth) + ") Node not existing " + name + " title = " + title);
    SmartComponent* built = component.get();
    AttachBuiltComponent(parent, std::move(component), node);
    const int64_t attached = NowMicroseconds();
    mComponentTimes[name] += attached - start;
    if (buildChildren && !BuildComponentsNode(node, *built, depth + 1))
        KORVANE_THROW("[XML] Error to build children of node " + name + " title = " + title);
    const int64_t before = NowMicroseconds();
    built->UpdateAfterChildrenLoading();
    mComponentTimes[name] += NowMicroseconds() - before;
}

std::unique_ptr<SmartComponent> UIBuilder::CreateComponent(const Node& node, const std::string& elementName,
                                                           const std::string& title, bool& buildChildren)
{
    // A hash hit is confirmed by the name, so a colliding name never builds another widget.
    const ComponentCreator* creator = nullptr;
    if (ComponentFactory::UsesFirstGenerationWidgets(mShared.mSlotIndex, mProductName))
        creator = ComponentFactory::FirstGenerationComponents().Find(elementName);
    if (creator == nullptr)
        creator = ComponentFactory::Components().Find(elementName);
    if (creator != nullptr)
    {
        ComponentCreation creation {node, title, mShared, *this, buildChildren};
        std::unique_ptr<SmartComponent> component = (*creator)(creation);
        // Window-resizer buttons follow every resolution change.
        if (auto* listener = dynamic_cast<IResolutionListener*>(component.get()))
            AddResolutionListener(listener);
        if (elementName == "sample-missing-popup")
            mSampleMissingPopup = component.get();
        else if (elementName == "tuto_zones_selection")
            mTutorialZoneSelection = component.get();
        return component;
    }
    std::unique_ptr<SmartComponent> slider;
    if (CreateSliderComponent(slider, node, elementName, title))
    {
        buildChildren = false;
        return slider;
    }
    if (IsHostedProduct(mProductName))
        return CreateHostedProductComponent(node, title, buildChildren);
    return CreateCustomComponent(node, title);
}

void UIBuilder::AttachBuiltComponent(SmartComponent& parent, std::unique_ptr<SmartComponent> component,
                                     const Node& node)
{
    SmartComponent* child = component.get();
    child->setVisible(true);
    parent.addAndMakeVisible(child);
    // From here the parent's child table owns the component, also when a later step throws.
    parent.AddChildComponent(component.release());
    child->AttachToParentContext();
    ResetGeometryMacros(mShared.mNumericConstants);
    SmartComponent::GetSmartComponentAttribute(&node, child, GetReadContext());
    ReadDrawableAttributes(node, *child);
    if (mTextTooltipManager != nullptr && !child->mTooltip.empty())
        mTextTooltipManager->Register(child);
    const std::string name = child->GetComponentName();
    if (!mShared.mComponents.emplace(name, child).second)
        KORVANE_THROW("Component " + name + " already found.");
    child->SetGuiMode(mFlags);
}

void UIBuilder::ReadDrawableAttributes(const Node& node, SmartComponent& component)
{
    // The drawing part (background, border, text, font, corners) of a placed component; an empty
    // component has no area to hold it.
    component.ResizeDrawables();
    if (component.getWidth() > 0 && component.getHeight() > 0)
        GetDrawableAttribute(&node, component, mShared, true);
}

SmartComponent* UIBuilder::GetWidgetFromAttribute(const Attribute* attribute, const std::string& attributeName,
                                                  const std::string& nodeName, bool required)
{
    if (required)
        RequireAttribute(attribute, KORVANE_FILE, __LINE__, attributeName);
    if (attribute == nullptr)
        return nullptr;
    const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(attribute), mShared.mStringConstants);
    SmartComponent* component = mShared.FindComponent(name);
    if (component == nullptr)
        KORVANE_THROW("Widget (" + name + ") not found on node " + nodeName);
    return component;
}

// ----- Services -----

bool UIBuilder::ReadModeFile(const std::string& prefix)
{
    const std::string path =
        Resources::GetInstance()->GetProgramDataFolder() + "/Korvane/" + prefix + "mode.txt";
    std::ifstream file(path);
    return file.is_open();
}

std::string UIBuilder::GetLowerCaseExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).filename().extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
