#include "debug/WidgetEditorPanel.h"

#include "lookandfeel/AColour.h"
#include "CLog.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/standalone/BasicUIBuilder.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/LayoutSearch.h"
#include "debug/WidgetEditor.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/TextBox.h"

#include <CException.h>
#include <PathFunctions.h>
#include <Resources.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <numeric>

namespace Korvane::JuceKorvaneLib::Debug
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace
{
const char* const kGeometryNames[] = {"PW", "PH", "PXE", "PYE", "FILL"};

std::string ComponentText(juce::TextEditor& editor)
{
    return editor.getText().toStdString();
}

/// Trims blanks and line breaks at both ends.
std::string TrimmedCopy(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void ResolveChain(const std::string& name, const std::vector<std::string>& styles, std::vector<std::string>& chain,
                  std::string& result)
{
    if (std::find(chain.begin(), chain.end(), name) != chain.end())
        throw CException("The style chain of \"" + chain.front() + "\" loops back to \"" + name + "\"",
                         "WidgetEditorPanel", __LINE__);
    chain.push_back(name);
    for (const std::string& style : styles)
    {
        if (XmlTools::GetAttributeFromText(style, "title", true) != name)
            continue;
        std::string copy = TrimmedCopy(style);
        static const std::string kOpening = "<predefined-style";
        if (copy.compare(0, kOpening.size(), kOpening) == 0)
            copy.erase(0, kOpening.size());
        XmlTools::RemoveAttributeFromText(copy, "title");
        const auto close = copy.find("/>");
        if (close != std::string::npos)
            copy.erase(close, 2);
        copy = TrimmedCopy(copy);
        if (!copy.empty())
            result += " " + copy;
        std::string own;
        std::string parent;
        XmlTools::SplitAtColon(XmlTools::GetAttributeFromText(style, "title", false), own, parent);
        if (!parent.empty())
            ResolveChain(parent, styles, chain, result);
    }
    chain.pop_back();
}

/// The style's attributes that the element's start tag does not set itself, each name once (the
/// first, the nearest style's, wins): what the builder reads from a style.
std::string AttributesNotSetBy(const std::string& attributes, std::string_view startTag)
{
    std::string result;
    std::vector<std::string> names;
    std::size_t at = 0;
    for (;;)
    {
        const std::size_t nameStart = attributes.find_first_not_of(" \t\r\n", at);
        if (nameStart == std::string::npos)
            break;
        const std::size_t equals = attributes.find('=', nameStart);
        const std::size_t open = equals == std::string::npos ? equals : attributes.find('"', equals);
        const std::size_t close = open == std::string::npos ? open : attributes.find('"', open + 1);
        if (close == std::string::npos)
        {
            result += " " + attributes.substr(nameStart);
            break;
        }
        const std::string name = TrimmedCopy(attributes.substr(nameStart, equals - nameStart));
        if (XmlTools::FindAttributeAssignment(startTag, name) == std::string::npos
            && std::find(names.begin(), names.end(), name) == names.end())
        {
            names.push_back(name);
            result += " " + attributes.substr(nameStart, close + 1 - nameStart);
        }
        at = close + 1;
    }
    return result;
}

/// Whether a layout file named by a layout (relative to the resources folder) stays inside it.
bool IsInsideFolder(const std::string& file)
{
    const std::filesystem::path path(file);
    if (path.is_absolute() || path.has_root_name())
        return false;
    for (const auto& part : path)
        if (part == "..")
            return false;
    return true;
}

/// The editor's builder state, or an empty one (constants and loops read from it, never written).
const DeclarativeUI::SShared& LayoutContext(IPresetManager* presetManager)
{
    static const DeclarativeUI::SShared kEmpty;
    UIBuilder* builder = presetManager != nullptr ? presetManager->GetUIBuilder() : nullptr;
    return builder != nullptr ? builder->GetShared() : kEmpty;
}
} // namespace

ScopedResourcesFolder::ScopedResourcesFolder() : mSaved(Resources::GetInstance()->GetResourcesFolder()) {}

ScopedResourcesFolder::~ScopedResourcesFolder()
{
    if (!mSaved.empty())
        Resources::GetInstance()->SetResourcesFolder(mSaved);
}

std::string GetModuleName()
{
    return RemoveExtension(GetFileName(GetDyLibFullPath()));
}

// ----- WidgetPreviewer -----

WidgetPreviewer::WidgetPreviewer(IPresetManager* presetManager, SmartComponent* container)
    : mPresetManager(presetManager), mContainer(container),
      mLayoutPath(Resources::GetInstance()->GetResourcesFolder() + GetModuleName() + "_gui.xml")
{
}

WidgetPreviewer::~WidgetPreviewer()
{
    mBuilder.reset();
    if (mRoot != nullptr && mContainer != nullptr)
        mContainer->DeleteChildComponent(mRoot);
}

void WidgetPreviewer::Clear(const std::string& message)
{
    // The builder first: its actions leave the widget while it still exists.
    mBuilder.reset();
    mRoot = nullptr;
    mContainer->RemoveAllChildComponents();
    mMessage = message;
    mContainer->SetText(message);
    mContainer->repaint();
}

std::string WidgetPreviewer::ResolvePredefinedStyle(const std::string& name, const std::vector<std::string>& styles)
{
    std::string result;
    std::vector<std::string> chain;
    ResolveChain(name, styles, chain, result);
    return result;
}

std::string WidgetPreviewer::MakeDocumentText(const std::string& text, const std::vector<std::string>& styles,
                                              const Variables& variables,
                                              const std::unordered_map<std::string, double>* constants)
{
    std::string copy = text;
    const std::size_t position = std::min(copy.find('>'), copy.find("/>"));
    if (position == std::string::npos)
        throw CException("The widget text has no end of its start tag ('>')", "WidgetEditorPanel", __LINE__);
    copy.insert(position, " check-bounds=\"0\"");

    for (const std::string& style : styles)
    {
        const std::string name = XmlTools::GetAttributeFromText(style, "title", true);
        if (name.empty())
            continue;
        const std::string attributes = ResolvePredefinedStyle(name, styles);
        const std::string reference = "predefined-style=\"" + name + "\"";
        // The search goes on behind each replacement, so attributes that name the style again
        // are not expanded without end.
        for (std::size_t at = copy.find(reference); at != std::string::npos;)
        {
            // The element's own attributes win over its style's, as in the builder.
            const std::size_t tagStart = copy.rfind('<', at);
            const std::size_t tagEnd = copy.find('>', at);
            std::string ownTag = copy.substr(tagStart == std::string::npos ? 0 : tagStart,
                                             tagEnd == std::string::npos ? std::string::npos : tagEnd - tagStart);
            ownTag.erase(at - (tagStart == std::string::npos ? 0 : tagStart), reference.size());
            const std::string inherited = AttributesNotSetBy(attributes, ownTag);
            copy.replace(at, reference.size(), inherited);
            at = copy.find(reference, at + inherited.size());
        }
    }

    if (constants != nullptr)
        copy = SubstituteConstants(copy, *constants, std::vector<std::string>(std::begin(kGeometryNames),
                                                                             std::end(kGeometryNames)));
    if (!variables.empty())
        copy = LookupOrSubstitute(copy, variables);
    return std::string(PreviewText::kOpening) + (copy.empty() ? std::string(PreviewText::kMessage) : copy) +
           PreviewText::kClosing;
}

namespace
{
WidgetPreviewer::BuilderFactory& BuilderFactorySlot()
{
    static WidgetPreviewer::BuilderFactory factory;
    return factory;
}
} // namespace

void WidgetPreviewer::SetBuilderFactory(BuilderFactory factory)
{
    BuilderFactorySlot() = std::move(factory);
}

std::unique_ptr<UIBuilder> WidgetPreviewer::MakeBuilder(SmartComponent* root)
{
    std::unique_ptr<UIBuilder> builder;
    if (mPresetManager != nullptr && BuilderFactorySlot())
        builder = BuilderFactorySlot()(mPresetManager, root);
    if (builder == nullptr)
        builder = std::make_unique<BasicUIBuilder>(root, 0);
    return builder;
}

bool WidgetPreviewer::Preview(const std::string& text, const std::vector<std::string>& styles,
                              const Variables& variables)
{
    try
    {
        Clear({});
        if (text.empty())
            return false;
        UIBuilder* editor = mPresetManager != nullptr ? mPresetManager->GetUIBuilder() : nullptr;
        std::unique_ptr<XmlDocument> document;
        try
        {
            const std::string documentText = MakeDocumentText(
                text, styles, variables, editor != nullptr ? &editor->GetShared().mNumericConstants : nullptr);
            document = XmlTools::ParseStringToNewDocument(documentText, false);
        }
        catch (const CException& error)
        {
            const std::string message = error.what();
            Clear(message.empty() ? std::string(PreviewText::kIdle) : message);
            return false;
        }
        // The widget is centred in the preview: its first "x" and "y" after its first attribute.
        if (rapidxml::xml_node<char>* widget = document->root != nullptr ? document->root->first_node() : nullptr)
        {
            bool x = false;
            bool y = false;
            rapidxml::xml_attribute<char>* attribute = widget->first_attribute();
            for (attribute = attribute != nullptr ? attribute->next_attribute() : nullptr; attribute != nullptr;
                 attribute = attribute->next_attribute())
            {
                const std::string_view name(attribute->name(), attribute->name_size());
                if (!x && name == "x")
                {
                    attribute->name("center-x");
                    attribute->value("PW/2");
                    x = true;
                }
                else if (!y && name == "y")
                {
                    attribute->name("center-y");
                    attribute->value("PH/2");
                    y = true;
                }
            }
        }
        auto root = std::make_unique<SmartComponent>("Widget Preview");
        root->setBounds(mContainer->getLocalBounds());
        std::unique_ptr<UIBuilder> builder = MakeBuilder(root.get());
        const ScopedResourcesFolder keep;
        if (builder->BuildUI(mLayoutPath, {}, {}, true, document->root) == 0)
        {
            KLOG("gui", kLogError, "Widget preview: ", builder->GetLastError());
            builder.reset();
            Clear(PreviewText::kFailed);
            return false;
        }
        mBuilder = std::move(builder);
        mRoot = root.get();
        for (const auto& entry : mRoot->GetChildEntries())
            if (entry.child != nullptr && entry.name != "Toolbar_bottom_BG")
                KLOG("gui", kLogNotice, "Widget preview: ", entry.name, " ", entry.child->getWidth(), "x",
                     entry.child->getHeight());
        mContainer->addAndMakeVisible(*mRoot);
        mContainer->AddChildComponent(root.release());
        mContainer->repaint();
        return true;
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Widget preview: ", error.what());
        Clear(PreviewText::kFailed);
        return false;
    }
}

// ----- WidgetEditorPanel -----

WidgetEditorPanel::WidgetEditorPanel(IPresetManager* presetManager, SmartComponent* panelComponent,
                                     WidgetEditor* widgetEditor)
    : ISmartComponentListener("Widget Editor Catalog Listener"), mModuleName(Debug::GetModuleName()),
      mPresetManager(presetManager), mPanelComponent(panelComponent), mWidgetEditor(widgetEditor)
{
}

SmartComponent* WidgetEditorPanel::FindComponent(const std::string& name) const
{
    SmartComponent* found = nullptr;
    if (mWidgetEditor != nullptr && mWidgetEditor->GetWindow() != nullptr
        && mWidgetEditor->GetWindow()->GetBuilder() != nullptr)
        found = mWidgetEditor->GetWindow()->GetBuilder()->GetShared().FindComponent(name);
    else if (mWidgetEditor != nullptr)
        found = mWidgetEditor->GetChildComponent(name, true);
    RequireComponent(found, name);
    return found;
}

void WidgetEditorPanel::RequireComponent(const void* component, const std::string& name)
{
    if (component == nullptr)
        throw CException("Component \"" + name + "\" not found.", "WidgetEditorPanel", __LINE__);
}

void WidgetEditorPanel::Init()
{
    mSidePanel = FindComponent("side-panel");
}

void WidgetEditorPanel::SetShown(bool shown)
{
    if (mSidePanel != nullptr)
        mSidePanel->Close();
    if (shown)
        mPanelComponent->Open();
    else
        mPanelComponent->Close();
}

// ----- WidgetEditorAdvancedPanel -----

WidgetEditorAdvancedPanel::~WidgetEditorAdvancedPanel()
{
    if (mComponentEditor != nullptr)
        mComponentEditor->RemoveListener(static_cast<juce::TextEditor::Listener*>(this));
    if (mStyleEditor != nullptr)
        mStyleEditor->RemoveListener(static_cast<juce::TextEditor::Listener*>(this));
    for (Button* button : {mComponentSave, mStylePrevious, mStyleNext, mStyleSave, mEraseAll})
        if (button != nullptr)
            button->RemoveListener(static_cast<ISmartComponentListener*>(this));
    mPreviewer.reset();
}

void WidgetEditorAdvancedPanel::Init()
{
    WidgetEditorPanel::Init();
    mModuleName = mModuleName.empty() ? Debug::GetModuleName() : mModuleName;
    mPreviewContainer = FindComponent("widget-previewer");
    mPreviewer = std::make_unique<WidgetPreviewer>(mPresetManager, mPreviewContainer);
    const auto codeBox = [this](const char* name) {
        auto* box = dynamic_cast<CodeBox*>(FindComponent(name));
        RequireComponent(box, name);
        return box;
    };
    const auto button = [this](const char* name) {
        auto* found = dynamic_cast<Button*>(FindComponent(name));
        RequireComponent(found, name);
        return found;
    };
    mComponentEditor = codeBox("component-editor");
    mComponentFileName = FindComponent("component-editor-filename");
    mComponentSave = button("component-editor-save");
    mStyleEditor = codeBox("style-editor");
    mStyleCount = FindComponent("style-editor-button-notifications");
    mStyleFileName = FindComponent("style-editor-filename");
    mStylePrevious = button("style-editor-previous");
    mStyleNext = button("style-editor-next");
    mStyleSave = button("style-editor-save");
    mEraseAll = button("erase-all-button");

    mPreviewContainer->SetTextColour(juce::Colour(0xFFD3D3D3u));
    mComponentEditor->AddListener(static_cast<juce::TextEditor::Listener*>(this));
    mStyleEditor->AddListener(static_cast<juce::TextEditor::Listener*>(this));
    for (Button* each : {mComponentSave, mStylePrevious, mStyleNext, mStyleSave, mEraseAll})
        each->AddListener(static_cast<ISmartComponentListener*>(this));
    Clear();
    ClearPreview();
}

std::string WidgetEditorPanel::ResourcesFolder() const
{
    if (!mResourcesFolder.empty())
        return mResourcesFolder;
    if (mWidgetEditor != nullptr && mWidgetEditor->GetWindow() != nullptr)
        return mWidgetEditor->GetWindow()->GetResourcesFolder();
    return Resources::GetInstance()->GetResourcesFolder();
}

void WidgetEditorAdvancedPanel::ClearPreview()
{
    if (mPreviewer != nullptr)
        mPreviewer->Clear(PreviewText::kIdle);
}

void WidgetEditorAdvancedPanel::Inspect(juce::Component* component)
{
    try
    {
        if (component != nullptr)
        {
            Clear();
            ClearPreview();
            LoadComponent(component->getName().toStdString());
            KLOG("gui", kLogNotice, "Widget editor: ", component->getName().toStdString(),
                 mComponentFound ? " found in " + mComponentFile : std::string(" not found"), " with ",
                 mStyleTexts.size(), " styles");
            Refresh();
            PreviewTexts(mLoopVariables);
        }
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Widget editor: ", error.what());
        if (mPreviewer != nullptr)
            mPreviewer->Clear(error.what());
    }
    mPanelComponent->repaint();
}

void WidgetEditorAdvancedPanel::LoadComponent(const std::string& name)
{
    std::unique_ptr<XmlDocument> holder;
    const auto found = XMLUtils::FindNamedNode(ResourcesFolder(), mModuleName + "_gui.xml", name, "components", holder,
                                               LayoutContext(mPresetManager));
    mComponentFound = found.node != nullptr;
    mComponentFile = found.node != nullptr ? found.fileName : std::string();
    mLoopVariables = found.loopValues;
    if (found.node == nullptr)
        return;
    mComponentText = XmlTools::PrintToString(*found.node);
    CollectPredefinedStyles(*found.node);
}

void WidgetEditorAdvancedPanel::CollectPredefinedStyles(const rapidxml::xml_node<char>& element)
{
    const auto& context = LayoutContext(mPresetManager);
    const auto visit = [&](const rapidxml::xml_node<char>& node) {
        std::string name = XmlTools::GetPredefinedStyleName(&node);
        std::vector<std::string> chain;
        while (!name.empty())
        {
            if (std::find(chain.begin(), chain.end(), name) != chain.end())
            {
                mStyleWarning = "The style chain of \"" + chain.front() + "\" loops back to \"" + name + "\"";
                KLOG("gui", kLogError, "Widget editor: ", mStyleWarning);
                break;
            }
            chain.push_back(name);
            std::unique_ptr<XmlDocument> holder;
            const auto found = XMLUtils::FindNamedNode(ResourcesFolder(), mModuleName + "_gui.xml", name,
                                                       "predefined-styles", holder, context);
            if (found.node != nullptr)
            {
                const std::string text = XmlTools::PrintToString(*found.node);
                bool known = false;
                for (std::size_t i = 0; i < mStyleTexts.size() && i < mStyleFiles.size(); ++i)
                    known = known || (mStyleTexts[i] == text && mStyleFiles[i] == found.fileName);
                // A style that several elements use is shown once.
                if (!known)
                {
                    mStyleTexts.push_back(text);
                    mStyleFiles.push_back(found.fileName);
                }
                name = XMLUtils::AttributeText(found.node->first_attribute("title"));
            }
            const auto colon = name.find(':');
            if (colon == std::string::npos)
                break;
            name = name.substr(colon + 1);
        }
    };
    std::vector<const rapidxml::xml_node<char>*> pending {&element};
    while (!pending.empty())
    {
        const auto* node = pending.back();
        pending.pop_back();
        visit(*node);
        std::vector<const rapidxml::xml_node<char>*> children;
        for (const auto* child = node->first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void WidgetEditorAdvancedPanel::Refresh()
{
    mComponentEditor->SetHighlightedText(mComponentText);
    if (mComponentFound)
    {
        mComponentFileName->SetText(mComponentFile);
        mComponentSave->setVisible(true);
    }
    if (!mStyleTexts.empty())
    {
        mStyleEditor->SetHighlightedText(mStyleTexts.front());
        mStyleCount->SetText(mStyleWarning.empty() ? std::to_string(mStyleTexts.size())
                                                   : std::to_string(mStyleTexts.size()) + " - " + mStyleWarning);
        mStyleCount->setVisible(true);
        if (mStyleTexts.size() >= 2)
        {
            mStylePrevious->setVisible(true);
            mStyleNext->setVisible(true);
        }
        if (!mStyleFiles.empty())
        {
            mStyleFileName->SetText(mStyleFiles.front());
            mStyleSave->setVisible(true);
        }
    }
    else if (!mStyleWarning.empty())
    {
        mStyleCount->SetText(mStyleWarning);
        mStyleCount->setVisible(true);
    }
    mEraseAll->setVisible(true);
}

void WidgetEditorAdvancedPanel::Clear()
{
    mComponentEditor->SetHighlightedText({});
    mStyleEditor->SetHighlightedText({});
    mComponentFileName->SetText({});
    mStyleFileName->SetText({});
    for (SmartComponent* each : std::initializer_list<SmartComponent*> {mStyleCount, mStylePrevious, mStyleNext,
                                                                       mComponentSave, mStyleSave, mEraseAll})
        each->setVisible(false);
    mStyleTexts.clear();
    mComponentText.clear();
    mStyleFiles.clear();
    mStyleWarning.clear();
    mCurrentStyle = 0;
}

void WidgetEditorAdvancedPanel::SetWidget(const std::string& text, const std::vector<std::string>& styles)
{
    mComponentText = text;
    mStyleTexts = styles;
    mCurrentStyle = 0;
    Refresh();
    PreviewTexts({});
}

void WidgetEditorAdvancedPanel::PreviewTexts(const std::map<std::string, std::string>& variables)
{
    mPreviewer->SetLayoutPath(ResourcesFolder() + mModuleName + "_gui.xml");
    mPreviewer->Preview(mComponentText, mStyleTexts, variables);
}

void WidgetEditorAdvancedPanel::textEditorReturnKeyPressed(juce::TextEditor&)
{
    try
    {
        if (mCurrentStyle < mStyleTexts.size())
        {
            mStyleTexts[mCurrentStyle] = ComponentText(mStyleEditor->GetEditor());
            mStyleEditor->SetHighlightedText(mStyleTexts[mCurrentStyle]);
        }
        mComponentText = ComponentText(mComponentEditor->GetEditor());
        mComponentEditor->SetHighlightedText(mComponentText);
        PreviewTexts(mLoopVariables);
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Widget editor: ", error.what());
    }
}

void WidgetEditorAdvancedPanel::ShowStyle()
{
    if (mCurrentStyle < mStyleTexts.size())
        mStyleEditor->SetHighlightedText(mStyleTexts[mCurrentStyle]);
    if (mCurrentStyle < mStyleFiles.size())
        mStyleFileName->SetText(mStyleFiles[mCurrentStyle]);
}

void WidgetEditorAdvancedPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    try
    {
        if (component == mEraseAll)
        {
            Clear();
            ClearPreview();
            mPanelComponent->repaint();
        }
        else if (component == mStylePrevious)
        {
            if (mCurrentStyle == 0)
                return;
            --mCurrentStyle;
            ShowStyle();
        }
        else if (component == mStyleNext)
        {
            if (mCurrentStyle + 1 >= mStyleTexts.size())
                return;
            ++mCurrentStyle;
            ShowStyle();
        }
        else if (component == mComponentSave)
            Save(false);
        else if (component == mStyleSave)
            Save(true);
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Widget editor: ", error.what());
    }
}

bool WidgetEditorAdvancedPanel::Save(bool style)
{
    std::string file;
    if (style)
        file = mCurrentStyle < mStyleFiles.size() ? mStyleFiles[mCurrentStyle] : std::string();
    else
        file = mComponentFound ? mComponentFile : std::string();
    SmartComponent* label = style ? mStyleFileName : mComponentFileName;
    bool saved = false;
    if (file.empty())
        mSaveResult = "Not saved: this text has no layout file";
    else if (!IsInsideFolder(file))
        mSaveResult = "Not saved: " + file + " is not a file of the resources folder";
    else
    {
        std::string error;
        try
        {
            const std::string text = ComponentText(style ? mStyleEditor->GetEditor() : mComponentEditor->GetEditor());
            const auto document = XmlTools::ParseStringToNewDocument(text, false);
            saved = XmlTools::ReplaceElementInSection(ResourcesFolder() + file,
                                                      style ? "predefined-styles" : "components", document->root,
                                                      error);
        }
        catch (const std::exception& exception)
        {
            error = exception.what();
        }
        mSaveResult = saved ? "Saved in " + file : "Not saved in " + file + ": " + error;
    }
    KLOG("gui", saved ? kLogNotice : kLogError, "Widget editor: ", mSaveResult);
    label->SetText(saved ? file + " (saved)" : mSaveResult);
    return saved;
}

// ----- Templates -----

TemplateFileTexts SplitTemplateFile(const std::string& text)
{
    TemplateFileTexts result;
    std::size_t separator = text.find(">,");
    if (separator == std::string::npos)
    {
        result.widget = text;
        return result;
    }
    result.widget = text.substr(0, separator + 1);
    std::size_t start = text.find('<', separator + 2);
    while (start != std::string::npos)
    {
        separator = text.find(">,", start);
        if (separator == std::string::npos)
        {
            result.styles.push_back(text.substr(start));
            break;
        }
        result.styles.push_back(text.substr(start, separator + 1 - start));
        start = text.find('<', separator + 2);
    }
    return result;
}

std::unique_ptr<WidgetTemplateCatalog> ReadTemplateCatalog(const std::string& folder)
{
    namespace fs = std::filesystem;
    auto catalog = std::make_unique<WidgetTemplateCatalog>();
    catalog->groupSizes.push_back(0);
    std::vector<fs::path> categories;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_directory())
            categories.push_back(entry.path());
    std::sort(categories.begin(), categories.end());
    auto& groups = catalog->groupSizes;
    auto& entries = catalog->templates;
    for (std::size_t k = 0; k < categories.size(); ++k)
    {
        groups.push_back(0);
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(categories[k], error))
        {
            const std::string name = entry.path().filename().string();
            const auto dot = name.rfind('.');
            if (entry.is_regular_file() && (dot == std::string::npos ? name : name.substr(dot + 1)) == "xml")
                files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
        {
            TemplateFileTexts texts = SplitTemplateFile(XmlTools::ReadWholeFile((categories[k] / file).string()));
            if (texts.widget.empty())
                continue;
            if (groups[k + 1] == 0)
            {
                WidgetTemplate category;
                category.group = 0;
                category.name = categories[k].filename().string();
                category.xml = texts.widget;
                category.styles = texts.styles;
                category.index = static_cast<int64_t>(k);
                entries.insert(entries.begin() + groups[0], std::move(category));
                ++groups[0];
            }
            WidgetTemplate entry;
            entry.group = static_cast<int64_t>(k) + 1;
            entry.name = file.substr(0, file.size() - 4);
            entry.xml = std::move(texts.widget);
            entry.styles = std::move(texts.styles);
            const int64_t end = std::accumulate(groups.begin(), groups.begin() + static_cast<long>(k) + 2, int64_t {0});
            entries.insert(entries.begin() + end, std::move(entry));
            ++groups[k + 1];
        }
    }
    return catalog;
}

// ----- WidgetTemplateComponent -----

WidgetTemplateComponent::WidgetTemplateComponent(WidgetTemplate* entry, IPresetManager* presetManager)
    : SmartComponent("Widget Template Component"), ISmartComponentListener("Widget Template Component Listener"),
      mEntry(entry), mTitle(std::make_unique<SmartComponent>("Widget Template Title Component")),
      mPreview(std::make_unique<SmartComponent>("Widget Template Preview Component"))
{
    AddListener(static_cast<ISmartComponentListener*>(this));
    mBorder = true;
    mBorderResize = false;
    mBorderThickness = 1.5f;
    mCornerSize = 2.0f;
    mRoundedCorners = 15;
    ADrawable::mBackgroundGradient.direction = {0.0f, 0.0f, 0.0f, 1.0f};
    SmartComponent::mBackgroundGradient = true;
    SetHover(false);
    for (SmartComponent* child : {mTitle.get(), mPreview.get()})
    {
        child->setVisible(true);
        addAndMakeVisible(*child);
    }
    mPreview->setInterceptsMouseClicks(false, false);
    mPreview->SetTextColour(juce::Colour(0xFFD3D3D3u));
    mPreviewer = std::make_unique<WidgetPreviewer>(presetManager, mPreview.get());
    mTitle->SetTextColour(AColour::ParseHexColour("AAAAAA"));
    try
    {
        // The condensed tile face is not packaged here; the shipped Inter stands in.
        juce::Font font = AFont::GetInstance()->GetFont("Inter-Regular.otf");
        font.setHeight(16.0f);
        mTitle->SetFont(font);
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogWarning, "Widget catalog: ", error.what());
    }
    mTitle->mTextCase = 1;
    mTitle->setInterceptsMouseClicks(false, false);
}

WidgetTemplateComponent::~WidgetTemplateComponent()
{
    mPreviewer.reset();
    RemoveListener(static_cast<ISmartComponentListener*>(this));
}

void WidgetTemplateComponent::SetHover(bool hover)
{
    const auto colour = [hover](uint32_t argb) {
        const juce::Colour stored(argb);
        return hover ? stored.brighter(0.4f) : stored;
    };
    mBackgroundColour = colour(kNormalBackground);
    ADrawable::mBackgroundGradient.stops = {{1.0f, colour(kGradientColour)}};
    SetBorderColour(colour(kBorderColour));
    repaint();
}

void WidgetTemplateComponent::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&)
{
    SetHover(true);
}

void WidgetTemplateComponent::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    SetHover(false);
}

// ----- WidgetEditorCatalogPanel -----

WidgetEditorCatalogPanel::WidgetEditorCatalogPanel(IPresetManager* presetManager, SmartComponent* panelComponent,
                                                   WidgetEditor* widgetEditor)
    : WidgetEditorPanel(presetManager, panelComponent, widgetEditor)
{
}

std::string WidgetEditorCatalogPanel::GetTemplateFolder() const
{
    return !mTemplateFolder.empty() ? mTemplateFolder
                                    : ResourcesFolder() + "gui_xml" + "/" + "widgetEditorTemplatesGenerated" + "/";
}

WidgetEditorCatalogPanel::~WidgetEditorCatalogPanel()
{
    for (Button* button : {mPrevious, mNext, mBack})
        if (button != nullptr)
            button->RemoveListener(this);
    DetachTiles();
    mCatalog.reset();
}

void WidgetEditorCatalogPanel::DetachTiles()
{
    if (mCatalog == nullptr)
        return;
    for (auto& entry : mCatalog->templates)
        if (entry.tile != nullptr)
        {
            if (mContainer != nullptr)
            {
                mContainer->RemoveChildComponent(entry.tile.get());
                mContainer->removeChildComponent(entry.tile.get());
            }
            entry.tile->RemoveListener(this);
        }
}

void WidgetEditorCatalogPanel::Init()
{
    WidgetEditorPanel::Init();
    const auto button = [this](const char* name) {
        auto* found = dynamic_cast<Button*>(FindComponent(name));
        RequireComponent(found, name);
        found->AddListener(this);
        return found;
    };
    mPrevious = button("catalog-templates-previous-button");
    mNext = button("catalog-templates-next-button");
    mBack = button("catalog-templates-back-button");
}

void WidgetEditorCatalogPanel::SetShown(bool shown)
{
    WidgetEditorPanel::SetShown(shown);
    if (!shown)
        return;
    if (mContainer != nullptr)
        Layout();
    else
        LoadTemplates();
}

void WidgetEditorCatalogPanel::LoadTemplates()
{
    std::unique_ptr<WidgetTemplateCatalog> catalog;
    std::string message;
    try
    {
        catalog = ReadTemplateCatalog(GetTemplateFolder());
    }
    catch (const std::exception& error)
    {
        message = "Templates not available: " + std::string(error.what());
        KLOG("gui", kLogError, "Widget catalog: ", message);
        catalog = std::make_unique<WidgetTemplateCatalog>();
        catalog->groupSizes.push_back(0);
    }
    DetachTiles();
    mCatalog = std::move(catalog);
    mContainer = mPanelComponent->GetChildComponent("catalog-templates", true);
    RequireComponent(mContainer, "catalog-templates");
    mContainer->SetText(message);
    for (auto& entry : mCatalog->templates)
    {
        entry.tile = std::make_unique<WidgetTemplateComponent>(&entry, mPresetManager);
        entry.tile->GetPreviewer().SetLayoutPath(ResourcesFolder() + mModuleName + "_gui.xml");
        entry.tile->AddListener(this);
    }
    mCurrentGroup = 0;
    mPage = 0;
    Layout();
}

void WidgetEditorCatalogPanel::Layout()
{
    if (mCatalog == nullptr || mContainer == nullptr)
        return;
    const auto& groups = mCatalog->groupSizes;
    mItemCount = mCurrentGroup >= 0 && static_cast<std::size_t>(mCurrentGroup) < groups.size() ? groups[mCurrentGroup] : 0;
    mPageCount = (mItemCount + mPageSize - 1) / mPageSize;
    const int64_t columns = std::min(mItemCount, mMaxColumns);
    const int64_t side = mItemCount != 0 ? mContainer->getWidth() / columns - mTileMargin : 0;
    const int64_t before = std::accumulate(groups.begin(), groups.begin() + std::min<int64_t>(mCurrentGroup, groups.size()),
                                           int64_t {0});
    const int64_t first = before + mPageSize * mPage;
    const int64_t end = mPage + 1 == mPageCount ? before + mItemCount : first + mPageSize;
    int64_t shown = 0;
    for (std::size_t i = 0; i < mCatalog->templates.size(); ++i)
    {
        WidgetTemplate& entry = mCatalog->templates[i];
        WidgetTemplateComponent* tile = entry.tile.get();
        if (tile == nullptr)
            continue;
        tile->setVisible(false);
        mContainer->RemoveChildComponent(tile);
        mContainer->removeChildComponent(tile);
        const auto index = static_cast<int64_t>(i);
        if (index < first || index >= end)
            continue;
        // Row by row, each tile in the middle of its cell.
        const int64_t cell = mContainer->getWidth() / std::max<int64_t>(columns, 1);
        const int x = static_cast<int>((shown % columns) * cell + (cell - side) / 2);
        const int y = static_cast<int>((shown / columns) * (side + mTileMargin) + mTileMargin / 2);
        ++shown;
        tile->setBounds(x, y, static_cast<int>(side), static_cast<int>(side));
        const int w = tile->getWidth();
        const int h = tile->getHeight();
        tile->GetPreview().setBounds(w / 2 - w / 3, 5 * h / 9 - w / 3, 2 * w / 3, 2 * w / 3);
        tile->GetTitle().setBounds(w / 2 - 60, 0, 120, 50);
        tile->GetPreviewer().Preview(entry.xml, entry.styles, {});
        tile->GetTitle().SetText(entry.name);
        tile->setVisible(true);
        mContainer->addAndMakeVisible(*tile);
        mContainer->AddChildComponent(tile);
        tile->repaint();
    }
    mPrevious->setVisible(mPage != 0);
    mNext->setVisible(mPage + 1 < mPageCount);
    mBack->setVisible(mCurrentGroup != 0);
    mContainer->UpdateAfterChildrenLoading();
    mContainer->repaint();
}

std::vector<WidgetTemplateComponent*> WidgetEditorCatalogPanel::GetShownTiles() const
{
    std::vector<WidgetTemplateComponent*> tiles;
    if (mCatalog != nullptr)
        for (const auto& entry : mCatalog->templates)
            if (entry.tile != nullptr && entry.tile->isVisible() && entry.tile->getParentComponent() == mContainer)
                tiles.push_back(entry.tile.get());
    return tiles;
}

void WidgetEditorCatalogPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    try
    {
        if (component == nullptr || mCatalog == nullptr)
            return;
        if (component == mPrevious)
        {
            if (mPage > 0)
                --mPage;
        }
        else if (component == mNext)
        {
            // Only to a page that exists.
            if (mPage + 1 < mPageCount)
                ++mPage;
        }
        else if (component == mBack)
        {
            mCurrentGroup = 0;
            mPage = 0;
            mPageCount = 1;
        }
        else if (auto* tile = dynamic_cast<WidgetTemplateComponent*>(component))
        {
            WidgetTemplate* entry = tile->GetEntry();
            if (mCurrentGroup == 0)
            {
                mCurrentGroup = entry->index + 1;
                mPage = 0;
            }
            else if (mWidgetEditor != nullptr && mWidgetEditor->GetAdvancedPanel() != nullptr)
            {
                // Copies: the catalog's layout below may rebuild the tiles' previews.
                const std::string xml = entry->xml;
                const std::vector<std::string> styles = entry->styles;
                mWidgetEditor->GetAdvancedPanel()->SetShown(true);
                SetShown(false);
                mWidgetEditor->GetAdvancedPanel()->SetWidget(xml, styles);
                return;
            }
        }
        else
            return;
        Layout();
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Widget catalog: ", error.what());
    }
}

} // namespace Korvane::JuceKorvaneLib::Debug
