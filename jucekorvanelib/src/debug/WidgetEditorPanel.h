#pragma once
// The panels of the widget editor window: the advanced panel (the layout XML of one widget and
// of its predefined styles as text, previewed live and written back into its layout file), the
// catalog of widget templates, and the previewer that builds one widget from its XML text.
// Message thread only; no callback lets an exception out.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class Button;
class CodeBox;
namespace DeclarativeUI
{
class UIBuilder;
} // namespace DeclarativeUI
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::Debug
{
class WidgetEditor;

/// The texts of the preview document: the widget goes between the opening and the closing, the
/// message element stands in for an empty widget text.
namespace PreviewText
{
inline constexpr const char* kOpening = "<components title=\"GUI\" x=\"0\" y=\"0\" w=\"PW\" h=\"PH\">";
inline constexpr const char* kClosing =
    "<smartcomponent title=\"Toolbar_bottom_BG\" x=\"0\" y=\"0\" w=\"PW\" h=\"PH\" hide=\"1\" /> </components>";
inline constexpr const char* kMessage =
    "<smartcomponent title=\"message\" center-x=\"PW/2\" center-y=\"PH/2\" w=\"FILL\" h=\"20\" "
    "text-color=\"BABABA\" font-size=\"20\" text=\"No widget to show\"/>";
inline constexpr const char* kIdle = "No widget to show";
inline constexpr const char* kFailed = "Preview not available";
} // namespace PreviewText

/// Keeps the process's resources folder across a build of the widget editor's own layouts (a
/// build makes the folder of the layout it reads the resources folder).
class ScopedResourcesFolder
{
public:
    ScopedResourcesFolder();
    ~ScopedResourcesFolder();
    ScopedResourcesFolder(const ScopedResourcesFolder&) = delete;
    ScopedResourcesFolder& operator=(const ScopedResourcesFolder&) = delete;

private:
    std::string mSaved;
};

/// The file name, without extension, of the module that holds this code ("Quartonyx Connect"
/// in the plug-in); its layout is this name followed by "_gui.xml".
std::string GetModuleName();

/// Builds one widget from its layout text into a container, with a builder of its own over the
/// editor's parameters (the preset manager's), else over the stand-alone ones.
class WidgetPreviewer
{
public:
    using Variables = std::map<std::string, std::string>;

    WidgetPreviewer(IPresetManager* presetManager, DeclarativeUI::SmartComponent* container);
    ~WidgetPreviewer();
    WidgetPreviewer(const WidgetPreviewer&) = delete;
    WidgetPreviewer& operator=(const WidgetPreviewer&) = delete;

    /// Replaces the preview by the widget of `text` (with the styles it refers to and the loop
    /// variables it was found under). Answers whether a widget was built; otherwise the container
    /// shows why. Never throws.
    bool Preview(const std::string& text, const std::vector<std::string>& styles, const Variables& variables);
    /// Empties the container and shows `message` in it.
    void Clear(const std::string& message);

    /// The attribute text of the named style followed by that of its parent chain. A chain that
    /// returns to a style already resolved throws CException naming the style.
    static std::string ResolvePredefinedStyle(const std::string& name, const std::vector<std::string>& styles);
    /// The preview document of a widget text: check-bounds "0" added to its first start tag, its
    /// style references replaced by the styles' attributes, the constants (but the geometry
    /// names) and the variables substituted, then put inside the preview wrapper. Throws
    /// CException for a text whose start tag does not close or that loops through its styles.
    static std::string MakeDocumentText(const std::string& text, const std::vector<std::string>& styles,
                                        const Variables& variables,
                                        const std::unordered_map<std::string, double>* constants);

    /// Makes the builder of a preview under `root` for the editor of a preset manager; null
    /// when it has none for it. A product installs one that builds its own widgets over its
    /// parameters; without one (or when it answers null) the stand-alone builder is used.
    using BuilderFactory =
        std::function<std::unique_ptr<DeclarativeUI::UIBuilder>(IPresetManager*, DeclarativeUI::SmartComponent* root)>;
    static void SetBuilderFactory(BuilderFactory factory);

    /// The layout whose constants, styles and resources the preview uses (default: the
    /// resources folder, the module name and "_gui.xml").
    void SetLayoutPath(std::string path) { mLayoutPath = std::move(path); }
    const std::string& GetLayoutPath() const { return mLayoutPath; }
    DeclarativeUI::UIBuilder* GetBuilder() const { return mBuilder.get(); }
    /// The component the widget was built into (a child of the container), or null.
    DeclarativeUI::SmartComponent* GetPreviewRoot() const { return mRoot; }
    const std::string& GetMessage() const { return mMessage; }
    DeclarativeUI::SmartComponent* GetContainer() const { return mContainer; }

private:
    std::unique_ptr<DeclarativeUI::UIBuilder> MakeBuilder(DeclarativeUI::SmartComponent* root);

    IPresetManager* mPresetManager;
    DeclarativeUI::SmartComponent* mContainer;
    std::string mLayoutPath;
    std::unique_ptr<DeclarativeUI::UIBuilder> mBuilder;
    DeclarativeUI::SmartComponent* mRoot = nullptr;
    std::string mMessage;
};

/// What the panels of the widget editor share: the window's components, found by name in the
/// table of the window's own builder.
class WidgetEditorPanel : public DeclarativeUI::ISmartComponentListener
{
public:
    WidgetEditorPanel(IPresetManager* presetManager, DeclarativeUI::SmartComponent* panelComponent,
                      WidgetEditor* widgetEditor);
    ~WidgetEditorPanel() override = default;

    /// Finds the panel's components; throws CException "Component \"<name>\" not found.".
    virtual void Init();
    /// Closes the side panel, then opens or closes the panel.
    virtual void SetShown(bool shown);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    DeclarativeUI::SmartComponent* FindComponent(const std::string& name) const;
    static void RequireComponent(const void* component, const std::string& name);
    DeclarativeUI::SmartComponent* GetPanelComponent() const { return mPanelComponent; }
    const std::string& GetModuleName() const { return mModuleName; }
    /// The module whose layout the panels search and preview (tests name another).
    void SetModuleName(std::string name) { mModuleName = std::move(name); }
    /// The resources folder whose layouts are searched, previewed and written (tests give their
    /// own; default: the plug-in's).
    void SetResourcesFolder(std::string folder) { mResourcesFolder = std::move(folder); }
    std::string ResourcesFolder() const;

protected:
    std::string mModuleName;
    IPresetManager* mPresetManager;
    DeclarativeUI::SmartComponent* mPanelComponent;
    WidgetEditor* mWidgetEditor;
    DeclarativeUI::SmartComponent* mSidePanel = nullptr;
    std::string mResourcesFolder;
};

/// The element of a selected widget and its styles, edited as text, previewed and saved.
class WidgetEditorAdvancedPanel : public WidgetEditorPanel, public juce::TextEditor::Listener
{
public:
    using WidgetEditorPanel::WidgetEditorPanel;
    ~WidgetEditorAdvancedPanel() override;

    void Init() override;
    /// Shows the element of the component's name from the editor's layout files, with its styles
    /// and its preview.
    void Inspect(juce::Component* component);
    /// Shows a template's text and styles (from the catalog) with its preview.
    void SetWidget(const std::string& text, const std::vector<std::string>& styles);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    void LoadComponent(const std::string& name);
    /// Appends the styles that the element and its descendants refer to, with their parent
    /// chains; each style once, so a chain that loops ends (and is reported).
    void CollectPredefinedStyles(const rapidxml::xml_node<char>& element);
    void Refresh();
    void Clear();
    /// Writes the edited element (or the current style) back into its layout file. Answers
    /// whether it was written; `mSaveResult` tells what happened.
    bool Save(bool style);

    bool IsComponentFound() const { return mComponentFound; }
    const std::string& GetComponentFile() const { return mComponentFile; }
    const std::string& GetComponentText() const { return mComponentText; }
    const std::vector<std::string>& GetStyleTexts() const { return mStyleTexts; }
    const std::vector<std::string>& GetStyleFiles() const { return mStyleFiles; }
    const std::map<std::string, std::string>& GetLoopVariables() const { return mLoopVariables; }
    std::size_t GetCurrentStyle() const { return mCurrentStyle; }
    const std::string& GetSaveResult() const { return mSaveResult; }
    const std::string& GetStyleWarning() const { return mStyleWarning; }
    WidgetPreviewer* GetPreviewer() const { return mPreviewer.get(); }
    CodeBox* GetComponentEditor() const { return mComponentEditor; }
    CodeBox* GetStyleEditor() const { return mStyleEditor; }
private:
    void ShowStyle();
    void ClearPreview();
    void PreviewTexts(const std::map<std::string, std::string>& variables);

    bool mComponentFound = false;
    std::string mComponentFile;
    std::map<std::string, std::string> mLoopVariables;
    std::vector<std::string> mStyleFiles;
    std::string mComponentText;
    std::vector<std::string> mStyleTexts;
    std::size_t mCurrentStyle = 0;
    std::string mSaveResult;
    std::string mStyleWarning;
    std::unique_ptr<WidgetPreviewer> mPreviewer;

    DeclarativeUI::SmartComponent* mPreviewContainer = nullptr;
    CodeBox* mComponentEditor = nullptr;
    DeclarativeUI::SmartComponent* mComponentFileName = nullptr;
    Button* mComponentSave = nullptr;
    CodeBox* mStyleEditor = nullptr;
    DeclarativeUI::SmartComponent* mStyleCount = nullptr;
    DeclarativeUI::SmartComponent* mStyleFileName = nullptr;
    Button* mStylePrevious = nullptr;
    Button* mStyleNext = nullptr;
    Button* mStyleSave = nullptr;
    Button* mEraseAll = nullptr;
};

class WidgetTemplateComponent;

/// One entry of the catalog: a category (group 0) or a template of category `group` - 1.
struct WidgetTemplate
{
    int64_t group = 0;
    std::string name;
    std::string xml;
    std::vector<std::string> styles;
    int64_t index = 0;
    std::unique_ptr<WidgetTemplateComponent> tile;
};

/// The entries in display order (the categories, then each category's templates) and the sizes
/// of the groups (entry 0: the categories, entry k + 1: the templates of category k).
struct WidgetTemplateCatalog
{
    std::vector<WidgetTemplate> templates;
    std::vector<int32_t> groupSizes;
};

/// A template file's widget text and style texts (elements separated by ">,").
struct TemplateFileTexts
{
    std::string widget;
    std::vector<std::string> styles;
};
TemplateFileTexts SplitTemplateFile(const std::string& text);

/// Reads the template folder: one category per directory (in name order), one template per
/// ".xml" file in it (in byte order). Throws std::filesystem::filesystem_error when the folder
/// cannot be listed.
std::unique_ptr<WidgetTemplateCatalog> ReadTemplateCatalog(const std::string& folder);

/// A tile of the catalog: the entry's name over a live preview of its widget, which takes no
/// click; it brightens while the mouse is over it.
class WidgetTemplateComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    WidgetTemplateComponent(WidgetTemplate* entry, IPresetManager* presetManager);
    ~WidgetTemplateComponent() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override;
    void SetHover(bool hover);

    WidgetTemplate* GetEntry() const { return mEntry; }
    DeclarativeUI::SmartComponent& GetTitle() { return *mTitle; }
    DeclarativeUI::SmartComponent& GetPreview() { return *mPreview; }
    WidgetPreviewer& GetPreviewer() { return *mPreviewer; }

    static constexpr uint32_t kNormalBackground = 0x553C3A45;
    static constexpr uint32_t kGradientColour = 0x22FFFFFF;
    static constexpr uint32_t kBorderColour = 0x33CCCCCC;

private:
    WidgetTemplate* mEntry;
    // Declared before the previewer: the previewer's widget goes first.
    std::unique_ptr<DeclarativeUI::SmartComponent> mTitle;
    std::unique_ptr<DeclarativeUI::SmartComponent> mPreview;
    std::unique_ptr<WidgetPreviewer> mPreviewer;
};

/// The paged catalog of templates: the categories first, a category's templates eight to a page,
/// a template handed to the advanced panel.
class WidgetEditorCatalogPanel : public WidgetEditorPanel
{
public:
    WidgetEditorCatalogPanel(IPresetManager* presetManager, DeclarativeUI::SmartComponent* panelComponent,
                             WidgetEditor* widgetEditor);
    ~WidgetEditorCatalogPanel() override;

    void Init() override;
    void SetShown(bool shown) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /// Reads the templates and lays out the categories. A folder that cannot be read leaves an
    /// empty catalog and a message in the container.
    void LoadTemplates();
    void Layout();

    void SetTemplateFolder(std::string folder) { mTemplateFolder = std::move(folder); }
    /// The folder set, else the resources' "gui_xml/widgetEditorTemplatesGenerated/".
    std::string GetTemplateFolder() const;
    const WidgetTemplateCatalog* GetCatalog() const { return mCatalog.get(); }
    int64_t GetCurrentGroup() const { return mCurrentGroup; }
    int64_t GetPage() const { return mPage; }
    int64_t GetPageCount() const { return mPageCount; }
    /// The tiles shown, in order.
    std::vector<WidgetTemplateComponent*> GetShownTiles() const;
    Button* GetPreviousButton() const { return mPrevious; }
    Button* GetNextButton() const { return mNext; }
    Button* GetBackButton() const { return mBack; }
    DeclarativeUI::SmartComponent* GetContainer() const { return mContainer; }

private:
    void DetachTiles();

    int64_t mCurrentGroup = 0;
    int64_t mPage = 0;
    int64_t mPageCount = 0;
    int64_t mMaxColumns = 4;
    int64_t mPageSize = 8;
    int64_t mTileMargin = 20;
    int64_t mItemCount = 0;
    std::string mTemplateFolder;
    std::unique_ptr<WidgetTemplateCatalog> mCatalog;
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    Button* mPrevious = nullptr;
    Button* mNext = nullptr;
    Button* mBack = nullptr;
};

} // namespace Korvane::JuceKorvaneLib::Debug
