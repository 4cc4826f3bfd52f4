// Reading of the tutorial files: one tutorial per file, every faulty file logged and left out.

#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/files/PresetFolders.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <GuiSharedConstants.h>
#include <PathFunctions.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/XmlDocument.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace Korvane::JuceKorvaneLib
{
namespace
{
namespace fs = std::filesystem;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

constexpr const char* kLogCategory = "gui";

void TutorialReaderLog(const std::string& message)
{
    KLOG(kLogCategory, kLogError, "TutorialAction [GetTutosAndParams] ", message);
}

std::string TutorialRawAttribute(const Node& node, const char* name, bool& present)
{
    const Attribute* attribute = node.first_attribute(name);
    present = attribute != nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

bool TutorialHasAttribute(const Node& node, const char* name) { return node.first_attribute(name) != nullptr; }

/// The leading decimal integer of the text; 0 when there is none.
int TutorialPlainInteger(const std::string& text)
{
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return value < 0 ? INT_MIN : INT_MAX;
    return static_cast<int>(value);
}

/// The leading decimal integer; text that does not start with one, or one outside 32 bits, throws.
int TutorialStrictInteger(const std::string& text, const char* attribute)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value > INT_MAX || value < INT_MIN)
        KORVANE_THROW(std::string("attribute ") + attribute + " is not a number: " + text);
    return static_cast<int>(value);
}

int TutorialExpressionInteger(const Node& node, const char* name, DeclarativeUI::SShared& shared)
{
    return XMLUtils::ReadIntAttribute(name, &node, nullptr, 0, shared.mNumericConstants, INT_MAX);
}

void ReadSignal(const Node& element, DeclarativeUI::SShared& shared, TutorialAction::Action& action)
{
    TutorialAction::PreSignal signal;
    signal.dest = XMLUtils::GetRequiredAttributeString("dest", &element, nullptr, shared.mStringConstants, "set");
    signal.slot = XMLUtils::GetRequiredAttributeString("slot", &element, nullptr, shared.mStringConstants, "set");
    signal.value = XMLUtils::GetAttributeString("value", &element, nullptr, shared.mStringConstants, "");
    action.preSignals.push_back(std::move(signal));
}

struct FileReading
{
    TutorialAction::Tutorial tutorial;
    std::size_t stepIndex = 0;
    bool error = false;
};

/// Reads one "screen" element into the step under construction. False when it stopped early.
bool ReadScreen(const Node& element, FileReading& reading, DeclarativeUI::SShared& shared)
{
    TutorialAction::Tutorial& tutorial = reading.tutorial;
    TutorialAction::Screen screen;
    TutorialAction::Action& step = tutorial.actions[reading.stepIndex];
    bool present = false;

    const std::string cond = TutorialRawAttribute(element, "cond", present);
    if (present)
    {
        if (cond == "next")
            screen.condition = TutorialAction::Next;
        else if (cond.empty())
            screen.condition = TutorialAction::None;
        else
        {
            TutorialReaderLog("Tutorials - The specified condition is unknown" + cond + " " + tutorial.name);
            reading.error = true;
            return false;
        }
    }

    screen.title = tutorial.name;
    const std::string title = TutorialRawAttribute(element, "title", present);
    if (present)
    {
        screen.title = LookupOrSubstitute(title, shared.mStringConstants);
        screen.texts.push_back({TextStyleNameToIndex.at("title"), screen.title});
    }

    if (TutorialHasAttribute(element, "preset"))
    {
        const std::string preset = XMLUtils::GetAttributeString("preset", &element, nullptr, shared.mStringConstants, "");
        std::string fullPath;
        // An empty text names the presets root itself: the step loads no preset.
        if (!preset.empty() && !TutorialAction::ResolveStepPreset(preset, GetPresetsRootFolder(), fullPath))
        {
            TutorialReaderLog("Tutorials - Preset not found  : " + preset + " " + tutorial.name);
            reading.error = true;
            return false;
        }
        step.preset = preset;
    }

    const std::string text = TutorialRawAttribute(element, "text", present);
    if (present)
        screen.texts.push_back({2, text});
    const std::string components = TutorialRawAttribute(element, "components", present);
    if (present)
        screen.components = components;

    for (const Node* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (TutorialExpressionInteger(*child, "hide", shared) > 0)
            continue;
        const std::string_view name = XMLUtils::NodeName(*child);
        if (name == "body")
        {
            bool hasStyle = false;
            const std::string style = TutorialRawAttribute(*child, "style", hasStyle);
            const auto found = TextStyleNameToIndex.find(style);
            if (!hasStyle || found == TextStyleNameToIndex.end())
            {
                TutorialReaderLog("Tutorials - Style doesn't exists  : " + style + " " + tutorial.name);
                reading.error = true;
                continue;
            }
            const char* source = style == "image" ? "path" : "text";
            screen.texts.push_back(
                {found->second, XMLUtils::GetRequiredAttributeString(source, child, nullptr, shared.mStringConstants)});
        }
        else if (name == "signal")
            ReadSignal(*child, shared, step);
    }

    for (const Node* child = element.first_node("zone"); child != nullptr; child = child->next_sibling("zone"))
    {
        if (!TutorialHasAttribute(*child, "x") || !TutorialHasAttribute(*child, "y") ||
            !TutorialHasAttribute(*child, "w") || !TutorialHasAttribute(*child, "h"))
        {
            TutorialReaderLog("Tutorials - A zone is missing a mandatory argument for step " + screen.title + " " +
                              tutorial.name);
            reading.error = true;
            break;
        }
        if (TutorialExpressionInteger(*child, "hide", shared) != 0)
            continue;
        TutorialAction::Zone zone;
        zone.rect = {TutorialPlainInteger(TutorialRawAttribute(*child, "x", present)),
                     TutorialPlainInteger(TutorialRawAttribute(*child, "y", present)),
                     TutorialPlainInteger(TutorialRawAttribute(*child, "w", present)),
                     TutorialPlainInteger(TutorialRawAttribute(*child, "h", present))};
        zone.id = TutorialRawAttribute(*child, "id", present);
        const std::string parent = TutorialRawAttribute(*child, "parent", present);
        if (present)
        {
            zone.parent = parent;
            const std::string offset = TutorialRawAttribute(*child, "offset-y", present);
            if (present)
                zone.offsetY = TutorialStrictInteger(offset, "offset-y");
        }
        screen.zones.push_back(std::move(zone));
    }

    for (const Node* child = element.first_node("tooltip"); child != nullptr;
         child = child->next_sibling("tooltip"))
    {
        bool hasId = false;
        bool hasText = false;
        const std::string id = TutorialRawAttribute(*child, "id", hasId);
        std::string tipText = TutorialRawAttribute(*child, "text", hasText);
        if (!hasId || !hasText)
        {
            TutorialReaderLog("Tutorials - A tooltip is missing a mandatory argument for step " + screen.title + " " +
                              tutorial.name);
            reading.error = true;
            break;
        }
        ReplaceAll(tipText, "\\n", "\n");
        TutorialAction::Tooltip tooltip;
        tooltip.id = id;
        tooltip.text = tipText;
        auto& entry = screen.tooltips[id];
        if (TutorialHasAttribute(*child, "x") && TutorialHasAttribute(*child, "y") && TutorialHasAttribute(*child, "w"))
        {
            tooltip.rect = {TutorialPlainInteger(TutorialRawAttribute(*child, "x", present)),
                            TutorialPlainInteger(TutorialRawAttribute(*child, "y", present)),
                            TutorialPlainInteger(TutorialRawAttribute(*child, "w", present)), 1};
        }
        else
        {
            if (std::any_of(entry.begin(), entry.end(), [](const TutorialAction::Tooltip& t) { return t.noCoords; }))
            {
                TutorialReaderLog("Tutorials - This tooltip already has empty coords " + screen.title + " " +
                                  tutorial.name);
                reading.error = true;
            }
            tooltip.noCoords = true;
        }
        entry.push_back(std::move(tooltip));
    }

    if (screen.condition != TutorialAction::Next)
    {
        TutorialReaderLog("Tutorials - No condition has been specified to go to the next step : " + screen.title +
                          " " + tutorial.name);
        reading.error = true;
    }
    step.screen = std::move(screen);
    ++reading.stepIndex;
    return true;
}

/// Reads one file; answers whether its tutorial is accepted. Exceptions leave to the caller.
bool ReadTutorialFile(const TutorialAction::TutorialFile& file, FileReading& reading, bool& categoryFound,
                      std::vector<uint32_t>& paramIds, DeclarativeUI::SShared& shared, std::string& previousCategory)
{
    reading.tutorial.name = file.name;
    reading.tutorial.path = file.path;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    if (!XmlTools::ParseFile(file.path, document, buffer, false))
        return false;
    const Node* root = document->first_node("rootnode");
    if (root == nullptr)
        return false;

    std::string previousName;
    for (const Node* element = root->first_node(); element != nullptr; element = element->next_sibling())
    {
        if (element->type() != rapidxml::node_element)
            continue;
        if (TutorialExpressionInteger(*element, "skip", shared) > 0)
            continue;
        const std::string name(XMLUtils::NodeName(*element));
        if (previousName == "set" && name != "screen")
        {
            TutorialReaderLog("Tutorials - The node 'Set' isn't followed by a node 'Screen'");
            reading.error = true;
            continue;
        }
        reading.tutorial.actions.resize(reading.stepIndex + 1);
        if (name == "set")
            TutorialAction::GetTutoAction(*element, paramIds, shared, reading.tutorial.actions[reading.stepIndex]);
        else if (name == "category")
        {
            reading.tutorial.category =
                XMLUtils::GetRequiredAttributeString("title", element, nullptr, {}, "category");
            categoryFound = true;
        }
        else if (name == "screen")
        {
            if (!ReadScreen(*element, reading, shared))
                continue;
        }
        previousName = name;
    }
    if (reading.tutorial.category.empty())
        reading.tutorial.category = previousCategory.empty() ? "Main Panel" : previousCategory;
    previousCategory = reading.tutorial.category;
    return !reading.error;
}
} // namespace

bool TutorialAction::ResolveStepPreset(const std::string& preset, const std::string& presetsRoot,
                                       std::string& fullPath)
{
    if (preset.empty() || presetsRoot.empty())
        return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(presetsRoot), error);
    if (error)
        return false;
    // The text is appended to the root as written (the root ends with its separator or the
    // text starts with one); an absolute text on its own counts only inside the root too.
    std::string rootText = presetsRoot;
    if (!rootText.empty() && rootText.back() != '/' && preset.front() != '/')
        rootText += '/';
    for (const std::string& candidate : {rootText + preset, preset})
    {
        const fs::path resolved = fs::weakly_canonical(fs::path(candidate), error);
        if (error || !fs::exists(resolved, error))
            continue;
        const auto mismatch = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
        if (mismatch.first != root.end())
            continue;
        fullPath = resolved.string();
        return true;
    }
    return false;
}

void TutorialAction::GetTutoAction(const Node& set, std::vector<uint32_t>& paramIds, DeclarativeUI::SShared& shared,
                                   Action& action)
{
    std::vector<std::pair<std::string, uint32_t>> settings;
    DeclarativeUI::UIBuilderUtils::PreprocessNode(
        set, shared, nullptr, 0,
        [&](const Node& element) {
            if (XMLUtils::NodeName(element) != "multiple_params")
                return;
            const auto record = DeclarativeUI::ParametersAttributes::GetParamIdsFromNode(
                element, "tutorial", element.first_attribute("param"), shared);
            const std::string title =
                XMLUtils::GetRequiredAttributeString("title", &element, nullptr, shared.mStringConstants, "title");
            if (record.id != DeclarativeUI::SParameterAttribute::kNoParameter)
                settings.emplace_back(title, record.id);
        },
        0);
    for (const auto& [text, id] : settings)
    {
        const auto colon = text.find(':');
        if (colon != std::string::npos)
        {
            const std::string mode = text.substr(0, colon);
            const float value = std::strtof(text.c_str() + colon + 1, nullptr);
            action.paramSettings.push_back({id, value, mode == "SetToMapped"});
        }
        paramIds.push_back(id);
    }
    for (const Node* child = set.first_node("signal"); child != nullptr; child = child->next_sibling("signal"))
        ReadSignal(*child, shared, action);
}

void TutorialAction::GetTutosAndParams(std::vector<TutorialFile>& files, std::vector<Tutorial>& tutorials,
                                       bool& categoryFound, std::vector<uint32_t>& paramIds,
                                       DeclarativeUI::SShared& shared)
{
    KLOG(kLogCategory, kLogNotice, "TutorialAction [GetTutosAndParams] Parsing tutorials");
    categoryFound = false;
    std::string previousCategory;
    if (files.empty())
        return;
    std::sort(files.begin(), files.end(), [](const TutorialFile& a, const TutorialFile& b) {
        return a.name != b.name ? a.name < b.name : a.path < b.path;
    });
    for (const TutorialFile& file : files)
    {
        FileReading reading;
        try
        {
            if (ReadTutorialFile(file, reading, categoryFound, paramIds, shared, previousCategory))
                tutorials.push_back(std::move(reading.tutorial));
        }
        catch (const std::exception& e)
        {
            TutorialReaderLog("Tutorials - Error parsing the XML document " + file.name + "\n" + e.what());
        }
    }
}

std::vector<TutorialAction::TutorialFile> TutorialAction::ListTutorialFiles(const std::string& folder)
{
    std::vector<TutorialFile> files;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return files;
    std::set<std::string> seen;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        const std::string path = it->path().string();
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".xml") != 0 || !seen.insert(path).second)
            continue;
        const std::string fileName = it->path().filename().string();
        files.push_back({fileName.substr(0, fileName.size() - 4), path});
    }
    return files;
}

std::vector<TutorialAction::TutorialFile> TutorialAction::ListTutorialFiles(const std::string& shipped,
                                                                          const std::string& user)
{
    std::vector<TutorialFile> files = ListTutorialFiles(shipped);
    std::vector<TutorialFile> own = user == shipped ? std::vector<TutorialFile>() : ListTutorialFiles(user);
    std::set<std::string> ownNames;
    for (const TutorialFile& file : own)
        ownNames.insert(file.name);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const TutorialFile& file) { return ownNames.count(file.name) != 0; }),
                files.end());
    files.insert(files.end(), own.begin(), own.end());
    return files;
}

std::string TutorialAction::GetUserTutorialsFolder()
{
    return GetUserDataHome() + "/Korvane/Tutorials";
}

std::vector<TutorialAction::CategoryGroup> TutorialAction::GroupByCategory(const std::vector<Tutorial>& tutorials)
{
    std::vector<CategoryGroup> groups;
    for (const Tutorial& tutorial : tutorials)
    {
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const CategoryGroup& g) { return g.category == tutorial.category; });
        if (found == groups.end())
            groups.push_back({tutorial.category, {tutorial.name}});
        else
            found->names.push_back(tutorial.name);
    }
    return groups;
}

std::string TutorialAction::GetDisplayTitle(const std::string& name)
{
    const auto underscore = name.find('_');
    if (underscore == std::string::npos)
        return name;
    const std::string first = name.substr(0, underscore);
    const auto nextUnderscore = name.find('_', underscore + 1);
    const std::string second = name.substr(underscore + 1, nextUnderscore == std::string::npos
                                                                ? std::string::npos
                                                                : nextUnderscore - underscore - 1);
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(first.c_str(), &end, 10);
    const bool numeric = end != first.c_str() && errno != ERANGE && number <= INT_MAX && number >= INT_MIN;
    return numeric ? second : first;
}

} // namespace Korvane::JuceKorvaneLib
