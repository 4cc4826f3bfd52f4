#pragma once
// Builds one GUI from its layout XML file: skins, constants, look and feel, resolutions,
// predefined styles, shared components, templates, components, actions and connections.

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/LayoutXmlStore.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SLayoutReadContext.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class AccessibilityLayersManager;
class ParamTooltipManager;
class TextTooltipManager;
class Tooltip;
class IPresetManager;
class IMidiAssignmentManager;
class ISamplesManager;
class MultiSampleMemory;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::Debug
{
class DebugWindow;
class DebugController;
} // namespace Korvane::JuceKorvaneLib::Debug

namespace Korvane::JuceKorvaneLib::Performance
{
class IPerformanceManager;
} // namespace Korvane::JuceKorvaneLib::Performance

namespace Korvane::JuceKorvaneLib::TutoEditor
{
class TutoEditorController;
} // namespace Korvane::JuceKorvaneLib::TutoEditor

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
class ISmartComponentListener;
class BaseView;

/// Told after every successful resolution change of a builder.
class IResolutionListener
{
public:
    virtual ~IResolutionListener() = default;
    virtual void OnResolutionChanged() = 0;
};

/// A listener that the builder attaches to every component of its GUI and that also learns the
/// GUI's root component (the tutorial editor).
class IComponentsListener : public ISmartComponentListener
{
public:
    virtual void SetRootComponent(SmartComponent* root) = 0;
};

/// The builder of one editor slot. It owns the shared state of its GUI (SShared), the actions it
/// created and every layout document whose nodes are still referenced. Message thread only; it
/// starts no thread and takes no lock.
class UIBuilder : public IParameterControllerGenerator, protected ILayoutReaderHost
{
public:
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    /// Flags word bit: an unknown parameter name is an error (checked by subclasses).
    static constexpr uint32_t kStrictParameterNames = 2;
    /// GUI mode bit of a build that checks the letter case of its image and font paths.
    static constexpr uint32_t kCaseCheckedBuild = 4;
    /// Deepest chain of included layout files (xmlfile, predef-xml-file, template-xml-file,
    /// xmlfile_component) before the build stops with an error.
    static constexpr int kMaxIncludeDepth = 32;

    /// Throws CException when the MIDI assignment manager's configuration does not have 16
    /// channels and 130 controllers per channel.
    UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiManager, SmartComponent* root, int slotIndex);
    ~UIBuilder() override;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    // ----- Build -----

    /// Builds the GUI of the layout file under the root component. Answers non-zero on success.
    /// Every failure of the layout is caught here: the last error holds its text, it is logged,
    /// and the answer is 0 (the view then shows the error).
    int BuildUI(const std::string& layoutPath, const std::string& productName = {},
                const std::string& alternativePath = {}, bool addProductResources = true,
                const Node* componentsNode = nullptr);
    /// The phases of one layout file; failures throw CException.
    virtual bool BuildUIFromXML(const std::string& layoutPath, const Node* componentsNode);

    bool BuildConstantsAndMacrosNode(const Node* node, bool resetBuiltIns);
    bool BuildActionsNode(const Node& node);
    void BuildSharedComponentsNode(const Node* node);
    virtual bool BuildComponentsNode(const Node& node, SmartComponent& parent, int depth);
    virtual void BuildComponentNode(const Node& node, SmartComponent& parent, int depth);
    virtual void BuildXMLFileComponentNode(SmartComponent& parent, int depth, const Node& node);
    /// Makes a newly created component part of the GUI (child of `parent`, attributes read,
    /// registered by name); throws "Component <name> already found." for a second name.
    void AttachBuiltComponent(SmartComponent& parent, std::unique_ptr<SmartComponent> component, const Node& node);
    /// Reads the drawable attributes of a placed component's node (nothing for an empty area).
    void ReadDrawableAttributes(const Node& node, SmartComponent& component);
    /// The component named by the attribute; none for a missing optional attribute.
    SmartComponent* GetWidgetFromAttribute(const Attribute* attribute, const std::string& attributeName,
                                           const std::string& nodeName, bool required);

    /// The component factory: table entries first, then the hooks.
    std::unique_ptr<SmartComponent> CreateComponent(const Node& node, const std::string& elementName,
                                                    const std::string& title, bool& buildChildren);

    // ----- Resolutions -----

    void BuildResolutionsNode(const Node* node);
    virtual void SetResolution(const std::string& name);
    virtual void UpdateRootCompSize();
    virtual void UpdateImageResolution();
    bool SetNextResolution();
    bool SetPreviousResolution();
    void FitResolutionToScreen();
    void ChooseResolutionForDisplay(int areaWidth, int areaHeight, double displayScale);
    void AddResolutionListener(IResolutionListener* listener);
    void RemoveResolutionListener(IResolutionListener* listener);
    void SetImageResolutionSwitching(bool enabled) { mImageResolutionSwitching = enabled; }
    /// The percentage of a resolution name: its leading decimal digits ("110%" and "110" give
    /// 110); -1 when the name does not start with a digit.
    static int ResolutionPercentage(const std::string& name);

    // ----- Skins -----

    virtual std::string GetSkinsFolder() const { return "gui_xml/skins/"; }
    void ChangeSkin(const std::string& skinName, bool rebuild);
    void RequestRebuild(BaseView& view);

    // ----- Parameters -----

    /// Parameter id of a parameter name; the base reads a name that is a whole decimal number,
    /// anything else is 0xFFFFFFFF.
    virtual uint32_t GetParamIdFromName(const std::string& componentName, const std::string& parameterName,
                                        bool& internal);
    virtual void DumpParameters(int) {}

    // ----- Hooks of products -----

    /// A component element that no table knows; the product's builder adds its own.
    virtual std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title);
    /// An action element that no table knows; the product's builder adds its own.
    virtual std::unique_ptr<ISmartComponentListener> CreateCustomAction(const Node& node, const std::string& title);
    /// A component element of a product hosted in another product's GUI (a product name of one
    /// of the hosted instruments); the base knows none and lets the element's children be built.
    virtual std::unique_ptr<SmartComponent> CreateHostedProductComponent(const Node& node, const std::string& title,
                                                                         bool& buildChildren);
    /// Slider elements: the slider table (filled by the slider family); answers whether handled.
    virtual bool CreateSliderComponent(std::unique_ptr<SmartComponent>& result, const Node& node,
                                       const std::string& elementName, const std::string& title);
    /// The three discrete converters ("discrete_param_converter" when `parameterConverter`,
    /// "discrete_constant_converter", else "discrete_signal_converter"), with their input and
    /// output connected as the element names them; throws when a named connection fails.
    std::unique_ptr<ISmartComponentListener> CreateDiscreteConverter(const Node& node, const std::string& title,
                                                                     bool parameterConverter);
    /// Wires a tabbed group that was just created: one page per "controller" child (its button
    /// "control", its "component"s and "component_off"), then the initial page of the "default"
    /// child, then, with the strict flag, the group's own check. Anything else is left alone.
    void BuildTabbedGroupActions(ISmartComponentListener& action, const Node& node, const std::string& title);
    /// An unknown element of a "sharedcomponents" section; the base accepts (and ignores) it.
    virtual bool BuildCustomSharedComponent(const Node&) { return true; }

    // ----- Components of the preset browser -----

    /// The components of the preset browser that the builder keeps at hand.
    enum class CachedComponent
    {
        ToolbarPreset,       ///< "ToolbarPreset", a BrowserToolbarPreset
        SearchBar,           ///< "searchbar", a SmartSearchBarPresetBrowser
        AllSoundsButton,     ///< "All Sounds Button", a Button
        PresetLibraryButton, ///< "Toolbar_Preset_Lib", a Button
        TagsList,            ///< "Tags List", a TagsListComponent
        Count
    };
    using ClassCheck = std::function<bool(const SmartComponent&)>;
    /// Caches each of the five components still unset, when a component of its name exists and is
    /// of its class; otherwise the cache stays unset.
    virtual void FindPresetBrowserComponents();
    SmartComponent* GetCachedComponent(CachedComponent which) const;
    /// How to tell the class of a cached component; the family that defines the class sets it
    /// (before builds run). Until then no component passes, except for the buttons.
    static void SetCachedComponentCheck(CachedComponent which, ClassCheck check);

    /// The last "sample-missing-popup" and "tuto_zones_selection" built, or null.
    SmartComponent* GetSampleMissingPopup() const;
    SmartComponent* GetTutorialZoneSelection() const;

    /// What closes the open tutorial editor (its opener sets it; null: none). It runs before the
    /// GUI goes, a rebuild or the builder's end, while the components it listens to still live.
    void SetTutoEditorCloser(std::function<void()> closer) { mTutoEditorCloser = std::move(closer); }
    void CloseTutoEditor();

    // ----- About box, debug window, components listener -----

    /// Opens the component registered as "AboutPanel" when it is an AboutPanel; logs otherwise.
    void OpenAboutBox();
    /// Closes the debug window when one is open, else opens one.
    void ToggleDebugWindow(bool option);
    /// Opens the debug window (at most one) and attaches its controller to every component.
    void OpenDebugWindow(bool option);
    /// Detaches the debug controller, clears every selection mark and destroys the window.
    void CloseDebugWindow();
    Debug::DebugWindow* GetDebugWindow() const { return mDebugWindow.get(); }
    /// Exchanges the debug listener: the old one leaves every named component and their Alt
    /// marks are cleared; the new one is told the view, listens to every named component and
    /// sets their Alt marks (an Alt-click then selects instead of operating).
    void SetDebugListener(Debug::DebugController* controller);
    /// The same exchange for the components listener, which then learns the root component.
    void SetComponentsListener(IComponentsListener* listener);
    /// The tutorial editor's controller as the components listener (null takes it off): it hears
    /// the clicks and deletions of every component and is handed the root.
    void SetTutoEditorListener(TutoEditor::TutoEditorController* controller);

    // ----- Services -----

    /// Whether the mode marker file <program data>/Korvane/<prefix>mode.txt exists.
    static bool ReadModeFile(const std::string& prefix);
    /// Extension of the path's file name from its last '.', in lower case; empty without one.
    static std::string GetLowerCaseExtension(const std::string& path);

    // ----- State -----

    SShared& GetShared() { return mShared; }
    const SShared& GetShared() const { return mShared; }
    SmartComponent* GetRootComponent() const { return mRootComponent; }
    /// The keyboard navigation layers declared by the layout ("accessibilitylayer" actions).
    AccessibilityLayersManager& GetAccessibilityLayers() const { return *mAccessibilityLayers; }
    /// The parameter tooltip manager made with the message manager, or null.
    ParamTooltipManager* GetParamTooltipManager() const { return mParamTooltipManager.get(); }
    /// Shows the "tooltip" texts of the built components; null without a shared "messagemanager"
    /// or "text_tooltip".
    TextTooltipManager* GetTextTooltipManager() const { return mTextTooltipManager.get(); }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mMidiManager; }
    const std::string& GetLastError() const { return mLastError; }
    const std::string& GetLayoutPath() const { return mLayoutPath; }
    const std::string& GetProductName() const { return mProductName; }
    void SetFlags(uint32_t flags);
    uint32_t GetFlags() const { return mFlags; }
    /// The GUI mode word: becomes the flags word, and the word of the root component and of every
    /// named component (components named later get it as they are built; another builder's root
    /// named "View Component" keeps its own). The strict-parameter
    /// flag follows bit kStrictParameterNames and the case-check flag bit kCaseCheckedBuild.
    void SetGuiMode(uint32_t mode);
    uint32_t GetGuiMode() const { return mFlags; }
    /// Whether the GUI mode asks for the letter-case check of resource paths.
    bool IsCaseCheckedBuild() const { return mCaseCheckedBuild; }
    /// The samples manager of the builder's slot (not owned), or null.
    void SetSamplesManager(ISamplesManager* manager)
    {
        mSamplesManager = manager;
        mShared.mSamplesManager = manager;
    }
    ISamplesManager* GetSamplesManager() const { return mSamplesManager; }
    /// The multi-sample memory of the node's required "memory-index", or null when the GUI has
    /// none of that index. Throws CException for a missing or too big index.
    MultiSampleMemory* FindMultiSampleMemory(const Node& node);
    /// Keeps a memory built from the layout's shared components for the life of the GUI.
    void AddMultiSampleMemory(std::unique_ptr<MultiSampleMemory> memory);
    const std::vector<std::unique_ptr<MultiSampleMemory>>& GetMultiSampleMemories() const { return mMultiSampleMemories; }
    void SetHosted(bool hosted) { mHosted = hosted; }
    bool IsHosted() const { return mHosted; }
    void SetStandalone(bool standalone) { mStandalone = standalone; }
    bool IsStandalone() const { return mStandalone; }
    void SetView(BaseView* view) { mView = view; }
    /// The manager the build's timings are reported to (not owned; none: they are only logged).
    void SetPerformanceManager(Performance::IPerformanceManager* manager) { mPerformanceManager = manager; }
    Performance::IPerformanceManager* GetPerformanceManager() const { return mPerformanceManager; }
    BaseView* GetView() const { return mView; }
    const std::vector<ISmartComponentListener*>& GetViewLinkedList() const { return mViewLinked; }
    void AddViewLinked(ISmartComponentListener* action) { mViewLinked.push_back(action); }
    ISmartComponentListener* GetTutorialAction() const { return mTutorialAction; }
    const std::map<std::string, int64_t>& GetComponentTimes() const { return mComponentTimes; }
    const std::map<std::string, int64_t>& GetActionTimes() const { return mActionTimes; }
    /// The context through which component nodes are read (constants, styles, components).
    const SLayoutReadContext& GetReadContext();
    /// Bounds of the display that holds the root component; false when there is none.
    virtual bool GetRootDisplay(juce::Rectangle<int>& userArea, double& scale) const;

protected:
    // ILayoutReaderHost
    void ReadXmlFileNode(const Node& node) override;
    void ReadPredefinedStylesFile(const Node& node) override;
    void OnSizeParameterChosen() override;
    DiscreteParameter DescribeDiscreteParameter(uint32_t parameterId) override;

    /// One element of an "actions" section.
    void HandleActionElement(const Node& element);
    void Connect(const Node& element);
    void MultiConnect(const Node& element);
    void RegisterAction(const std::string& title, std::unique_ptr<ISmartComponentListener> action);
    void ReadTemplateFile(const Node& node);
    void ReadTemplatesNode(const Node& node);
    void ChooseSkin();
    void ReadSkinFile(const std::string& path, const std::string& fileName, std::vector<std::string>& subSkins);
    void InitAfterAllGUILoaded();
    /// The view's OpenGL background becomes the component of that name (nothing for an empty name).
    void ApplyOpenGLBackground(const std::string& name);
    void WriteUsedComponents() const;
    /// After a child of a "components" node: PW and PH hold the parent's size, the previous-sibling
    /// macros (PXB, PXE, PXC, PYB, PYE, PYC) describe the parent's most recently added child.
    void UpdateGeometryMacros(const SmartComponent& parent);
    void LogTimes() const;
    /// Empties what a previous build left: actions, components, styles, templates, listeners.
    void ResetForBuild();
    IParameterController* GetSizeController();
    /// Parses a layout file into a document kept by the store (or by `owner`); throws the
    /// required-node error for "rootnode" naming the file.
    /// Null for an empty file.
    const Node* LoadIncludedFile(const std::string& path, std::unique_ptr<XmlDocument>& owner);
    /// The opening shared by "xmlfile" and "predef-xml-file": the required "filename" (through the
    /// string constants when `substituteName`), the resource lookup and its log line, the file on
    /// the include chain while `read` gets its "rootnode" and its document. A file that is not
    /// found is skipped; one without "rootnode" throws the required-node error naming it.
    void ReadFileOfNode(const Node& node, const char* element, bool substituteName,
                        const std::function<void(const Node&, std::unique_ptr<XmlDocument>&)>& read);

    /// Keeps an included file on the chain of files being read; throws on a cycle or on a chain
    /// deeper than kMaxIncludeDepth.
    class IncludeScope
    {
    public:
        IncludeScope(UIBuilder& builder, const std::string& path, const std::string& element);
        ~IncludeScope();
        IncludeScope(const IncludeScope&) = delete;
        IncludeScope& operator=(const IncludeScope&) = delete;

    private:
        UIBuilder& mBuilder;
    };

    SShared mShared;
    uint32_t mFlags = 0;
    bool mCaseCheckedBuild = false;
    ISamplesManager* mSamplesManager = nullptr;
    std::vector<std::unique_ptr<MultiSampleMemory>> mMultiSampleMemories;
    std::string mLayoutPath;
    std::string mProductName;
    std::string mLastError;
    SmartComponent* mRootComponent = nullptr;
    std::vector<ISmartComponentListener*> mViewLinked;
    bool mStandalone = false;
    bool mHosted = false;
    std::vector<IResolutionListener*> mResolutionListeners;
    std::map<std::string, int64_t> mComponentTimes;
    std::map<std::string, int64_t> mActionTimes;
    int64_t mConstantsTime = 0;
    std::unique_ptr<IParameterController> mSizeController;
    BaseView* mView = nullptr;
    Performance::IPerformanceManager* mPerformanceManager = nullptr;
    ISmartComponentListener* mTutorialAction = nullptr;
    LayoutXmlStore mStore;
    std::vector<std::string> mIncludeStack;
    bool mInSetResolution = false;
    IPresetManager* mPresetManager = nullptr;
    IMidiAssignmentManager* mMidiManager = nullptr;
    bool mImageResolutionSwitching = true;
    std::unique_ptr<SLayoutReadContext> mReadContext;
    /// Name of the parent of the message manager (empty: the root).
    std::string mMessageManagerParent;
    std::unique_ptr<SmartComponent> mMessageManager;
    /// A "messagemanager" or "text_tooltip" made the GUI's text-tooltip manager.
    bool mHasTextTooltipManager = false;
    std::unique_ptr<AccessibilityLayersManager> mAccessibilityLayers;
    /// Shows the parameter tooltips on the message manager; goes before it.
    std::unique_ptr<ParamTooltipManager> mParamTooltipManager;
    /// The bubble of a shared "text_tooltip"; the text-tooltip manager below goes before it.
    std::unique_ptr<Tooltip> mTooltipBubble;
    /// The colour selector window of the shared components (a design tool), or null.
    std::unique_ptr<juce::Component> mColorSelector;
    std::unique_ptr<TextTooltipManager> mTextTooltipManager;
    juce::Component::SafePointer<juce::Component> mCachedComponents[static_cast<int>(CachedComponent::Count)];
    juce::Component::SafePointer<juce::Component> mSampleMissingPopup;
    juce::Component::SafePointer<juce::Component> mTutorialZoneSelection;
    std::function<void()> mTutoEditorCloser;
    std::unique_ptr<Debug::DebugWindow> mDebugWindow;
    Debug::DebugController* mDebugController = nullptr;
    IComponentsListener* mComponentsListener = nullptr;

private:
    /// Gives the GUI mode word to the root component and every named component.
    void ApplyGuiMode();
    /// Removes `previous` as listener from every component of the GUI and adds `next`.
    void MoveListener(ISmartComponentListener* previous, ISmartComponentListener* next);
    /// The same for the debug listener, with the components' Alt marks following it.
    void MarkForDebugListener(Debug::DebugController* previous, Debug::DebugController* next);
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
