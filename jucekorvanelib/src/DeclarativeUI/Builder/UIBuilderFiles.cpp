// Elements that pull further layout files into a build ("xmlfile", "predef-xml-file",
// "template-xml-file", "xmlfile_component") and the "sharedcomponents" section.

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/samples/MultiSampleMemory.h"
#include "widgets/windows/ColorSelector.h"

#include "widgets/tooltips/TextTooltipManager.h"
#include "widgets/tooltips/Tooltip.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/ParamTooltipManager.h"

#include "lookandfeel/ALookAndFeel.h"
#include "namechecks/CaseChecker.h"
#include "DeclarativeUI/SmartComponent.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <Resources.h>
#include <StringFunctions.h>
#include <xml/XmlDocument.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
std::string NormalisedPath(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    return error ? path : canonical.string();
}

std::string FindResource(const std::string& name)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile(name, path, false, true))
        return {};
    return path;
}

/// Files whose actions the GUIs of other slots than the main one do not read.
bool IsMainViewOnlyFile(const std::string& fileName)
{
    static const char* const kFiles[] = {
        "gui_xml/CD7-tutorial-generated.xml",
        "gui_xml/gui-side-panel-generated.xml",
        "gui_xml/gui-preset-info-generated.xml",
        "gui_xml/gui-preset-browser-generated.xml",
        "gui_xml/gui-preset-browser-common-generated.xml",
        "gui_xml/gui-about-generated.xml",
        "gui_xml/gui-tuto-generated.xml",
        "gui_xml/gui-preset-browser-with-info-generated.xml",
        "gui_xml/gui-toolbar-generated.xml",
        "gui_xml/gui-bottom-toolbar-generated.xml",
        "gui_xml/gui-preset-browser-common-overriden.xml",
        "gui_xml/gui-preset-browser-with-info-overriden.xml",
        "gui_xml/gui-preset-info-overriden.xml"};
    return std::any_of(std::begin(kFiles), std::end(kFiles), [&](const char* f) { return fileName == f; });
}
} // namespace

// ----- Include chain -----

UIBuilder::IncludeScope::IncludeScope(UIBuilder& builder, const std::string& path, const std::string& element)
    : mBuilder(builder)
{
    const std::string key = NormalisedPath(path);
    auto& stack = builder.mIncludeStack;
    if (std::find(stack.begin(), stack.end(), key) != stack.end())
    {
        std::string chain;
        for (const auto& file : stack)
            chain += file + " -> ";
        KORVANE_THROW(element + ": include cycle, file " + path + " is already being read (" + chain + key + ")");
    }
    if (static_cast<int>(stack.size()) >= kMaxIncludeDepth)
        KORVANE_THROW(element + ": layout files nested too deeply (more than " + std::to_string(kMaxIncludeDepth) +
                      " levels) at file " + path);
    stack.push_back(key);
}

UIBuilder::IncludeScope::~IncludeScope() { mBuilder.mIncludeStack.pop_back(); }

const UIBuilder::Node* UIBuilder::LoadIncludedFile(const std::string& path, std::unique_ptr<XmlDocument>& owner)
{
    if (!LoadXmlDocument(path, owner, false) || owner->root == nullptr)
        return nullptr;
    const Node* root = owner->document.first_node("rootnode");
    XmlTools::RequireNode(root, KORVANE_FILE, __LINE__, "rootnode in file " + path);
    return root;
}

// ----- xmlfile and predef-xml-file -----

void UIBuilder::ReadFileOfNode(const Node& node, const char* element, bool substituteName,
                               const std::function<void(const Node&, std::unique_ptr<XmlDocument>&)>& read)
{
    const Attribute* fileAttribute = node.first_attribute("filename");
    RequireAttribute(fileAttribute, KORVANE_FILE, __LINE__, "filename");
    std::string fileName = XMLUtils::AttributeText(fileAttribute);
    if (substituteName)
        fileName = LookupOrSubstitute(fileName, mShared.mStringConstants);
    const std::string path = FindResource(fileName);
    KLOG("gui", kLogInfo, "Read xmlfilecomponent ", path);
    if (path.empty())
        return;
    IncludeScope include(*this, path, element);
    std::unique_ptr<XmlDocument> document;
    const Node* root = LoadIncludedFile(path, document);
    XmlTools::RequireNode(root, KORVANE_FILE, __LINE__, "rootnode in file " + path);
    read(*root, document);
}

void UIBuilder::ReadXmlFileNode(const Node& node)
{
    // The document is released once its sections are read.
    ReadFileOfNode(node, "xmlfile", true, [this](const Node& root, std::unique_ptr<XmlDocument>&) {
        if (const Node* constants = root.first_node("constants"))
            BuildConstantsAndMacrosNode(constants, false);
        if (const Node* resolutions = root.first_node("resolutions"))
            BuildResolutionsNode(resolutions);
        if (mShared.mSlotIndex == 0 && !mShared.mSuppressLookAndFeel)
            if (const Node* look = root.first_node("lookandfeel"))
                ALookAndFeel::GetInstance()->InitFromXML(look, mShared);
    });
}

void UIBuilder::ReadPredefinedStylesFile(const Node& node)
{
    // The file name is used as written. Its styles stay registered until the end of the build:
    // the store keeps the document.
    ReadFileOfNode(node, "predef-xml-file", false, [this](const Node& root, std::unique_ptr<XmlDocument>& document) {
        mStore.Keep(std::move(document));
        if (const Node* constants = root.first_node("constants"))
            BuildConstantsAndMacrosNode(constants, true);
        if (const Node* styles = root.first_node("predefined-styles"))
            UIBuilderUtils::BuildPredefinedStylesNode(*styles, mShared, mStore, *this);
    });
}

// ----- templates -----

void UIBuilder::ReadTemplatesNode(const Node& node)
{
    ComponentTemplate::ReadDefinition(node, mShared, [this](const Node& file) { ReadTemplateFile(file); });
}

void UIBuilder::ReadTemplateFile(const Node& node)
{
    const std::string fileName =
        XMLUtils::GetAttributeString("filename", &node, nullptr, mShared.mStringConstants, "");
    const std::string path = FindResource(fileName);
    if (path.empty())
        KORVANE_THROW(std::string("template-xml-file") + ": File " + fileName + " not found");
    IncludeScope include(*this, path, "template-xml-file");
    std::unique_ptr<XmlDocument> document;
    const Node* root = LoadIncludedFile(path, document);
    if (root == nullptr)
        return;
    // Template nodes are used until the end of the build: the store keeps the document.
    mStore.Keep(std::move(document));
    if (const Node* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, true);
    const Node* templates = root->first_node("templates");
    if (templates == nullptr)
        KORVANE_THROW(std::string("template-xml-file") + ": No node " + "templates" + " found");
    ReadTemplatesNode(*templates);
}

// ----- xmlfile_component -----

void UIBuilder::BuildXMLFileComponentNode(SmartComponent& parent, int depth, const Node& node)
{
    const Attribute* titleAttribute = node.first_attribute("title");
    RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
    const std::string title = LookupOrSubstitute(XMLUtils::AttributeText(titleAttribute), mShared.mStringConstants);
    if (node.first_node() != nullptr)
        KORVANE_THROW("XML File component " + title + " Should not have children");
    CTiming timing("XML File component " + title, kLogInfo, true, "timing", 6);
    const std::string fileName =
        XMLUtils::GetAttributeString("filename", &node, nullptr, mShared.mStringConstants, "");
    if (mShared.mSlotIndex != 0 &&
        (fileName == "gui_xml/gui-tuto-instrument-view-generated.xml" || fileName == "gui_xml/gui-macro-generated.xml"))
    {
        parent.AddChildComponent(new SmartComponent(title));
        return;
    }
    std::string path;
    const bool found = Resources::GetInstance()->FindFile(fileName, path, false, true);
    if (found && KorvaneImageManager::GetInstance()->IsCaseCheckEnabled())
        KorvaneImageManager::GetInstance()->CheckOnce(path);
    KLOG("gui", kLogInfo, "Read xmlfilecomponent ", path);
    if (!found)
        KORVANE_THROW("File \"" + fileName + "\" not found. Absolute path : " + path);

    IncludeScope include(*this, path, "xmlfile_component " + title);
    std::unique_ptr<XmlDocument> document;
    const Node* root = LoadIncludedFile(path, document);
    if (root == nullptr)
        XmlTools::RequireNode(root, KORVANE_FILE, __LINE__, "rootnode in file " + path);

    if (const Node* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);
    const Node* styles = root->first_node("predefined-styles");
    if (styles != nullptr)
        UIBuilderUtils::BuildPredefinedStylesNode(*styles, mShared, mStore, *this);
    const Node* templates = root->first_node("templates");
    std::set<std::string> templatesBefore;
    for (const auto& entry : mShared.mTemplates)
        templatesBefore.insert(entry.first);
    // The file's templates and styles never outlive it, also when its build fails.
    struct Forget
    {
        UIBuilder& builder;
        const Node* styles;
        const Node* templates;
        const std::set<std::string>& before;
        bool done = false;
        void Run()
        {
            done = true;
            if (styles != nullptr)
                UIBuilderUtils::CleanPredefinedStylesFromNode(*styles, builder.mShared);
            if (templates != nullptr)
                for (auto it = builder.mShared.mTemplates.begin(); it != builder.mShared.mTemplates.end();)
                    it = before.count(it->first) == 0 ? builder.mShared.mTemplates.erase(it) : std::next(it);
        }
        ~Forget()
        {
            if (done)
                return;
            try
            {
                Run();
            }
            catch (...)
            {
                // The build is already failing; the first error is the one reported.
            }
        }
    } forget {*this, styles, templates, templatesBefore};
    if (templates != nullptr)
        ReadTemplatesNode(*templates);

    if (const Node* components = root->first_node("components"))
    {
        if (components->first_attribute() != nullptr)
        {
            auto holder = std::make_unique<SmartComponent>(title);
            SmartComponent* container = holder.get();
            AttachBuiltComponent(parent, std::move(holder), *components);
            BuildComponentsNode(*components, *container, depth);
            container->UpdateAfterChildrenLoading();
        }
        else
            BuildComponentsNode(*components, parent, depth);
    }
    if (styles != nullptr)
        UIBuilderUtils::CleanPredefinedStylesFromNode(*styles, mShared);
    if (const Node* actions = root->first_node("actions"))
    {
        if (mShared.mSlotIndex != 0 && IsMainViewOnlyFile(fileName))
            parent.AddChildComponent(new SmartComponent(title));
        else
            BuildActionsNode(*actions);
    }
    forget.styles = nullptr;
    forget.Run();
}

// ----- sharedcomponents -----

void UIBuilder::BuildSharedComponentsNode(const Node* node)
{
    mTextTooltipManager.reset();
    mShared.mTextTooltipManager = nullptr;
    mTooltipBubble.reset();
    mParamTooltipManager.reset();
    mShared.mParamTooltipManager = nullptr;
    mMessageManager.reset();
    mShared.mMessageManager = nullptr;
    mMessageManagerParent.clear();
    mHasTextTooltipManager = false;
    if (node == nullptr)
        return;
    UIBuilderUtils::PreprocessNode(*node, mShared, nullptr, 0, [this](const Node& child) {
        const std::string name(XMLUtils::NodeName(child));
        if (mShared.mRecordUsedComponents)
            mShared.mUsedElementNames.insert(name);
        if (name == "messagemanager")
        {
            if (mHasTextTooltipManager)
                KORVANE_THROW("Can't have both \"text_tooltip\" and \"messagemanager\".");
            mHasTextTooltipManager = true;
            mMessageManagerParent = XMLUtils::GetRawAttributeString("parent", &child, nullptr, "");
            const ComponentCreator* creator = ComponentFactory::Components().Find("messagemanager");
            if (creator == nullptr)
            {
                KLOG("gui", kLogWarning, "UIBuilder:", __LINE__, " [BuildSharedComponentsNode] ",
                     "No message manager widget is available; messagemanager ignored");
                return;
            }
            bool buildChildren = false;
            const std::string title = "Message Manager";
            ComponentCreation creation {child, title, mShared, *this, buildChildren};
            mMessageManager = (*creator)(creation);
            mShared.mMessageManager = mMessageManager.get();
            if (mMessageManager)
                mShared.mComponents.emplace(title, mMessageManager.get());
            if (auto* display = dynamic_cast<MessageManager*>(mMessageManager.get()))
            {
                mParamTooltipManager = std::make_unique<ParamTooltipManager>("Tooltip_Listener", display);
                mShared.mParamTooltipManager = mParamTooltipManager.get();
                mTextTooltipManager = std::make_unique<TextTooltipManager>(display);
                mShared.mTextTooltipManager = mTextTooltipManager.get();
            }
        }
        else if (name == "color_selector")
        {
            // A new build replaces the window of the previous one.
            mColorSelector.reset();
            mColorSelector = ColorSelector::CreateShown();
        }
        else if (name == "text_tooltip")
        {
            mHasTextTooltipManager = true;
            mTextTooltipManager.reset();
            mTooltipBubble = std::make_unique<Tooltip>();
            mTextTooltipManager = std::make_unique<TextTooltipManager>(mTooltipBubble.get());
            mShared.mTextTooltipManager = mTextTooltipManager.get();
        }
        else if (name == "predef-xml-file")
            ReadPredefinedStylesFile(child);
        else if (name == "predefined-style")
            UIBuilderUtils::ReadPredefinedStyle(child, mShared, mStore);
        else if (name == "template-xml-file")
            ReadTemplateFile(child);
        else if (name == "multi_sample_memory")
            AddMultiSampleMemory(MultiSampleMemory::Create(child, mShared));
        else if (name == "dialog_midi_assign")
            return;
        else if (!BuildCustomSharedComponent(child))
            KORVANE_THROW("sharedcomponent - Node not existing " + name);
    }, 0);
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
