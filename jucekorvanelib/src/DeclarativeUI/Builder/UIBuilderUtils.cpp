#include "DeclarativeUI/Builder/UIBuilderUtils.h"

#include "DeclarativeUI/Builder/ComponentTemplate.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/LayoutXmlStore.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>

namespace Korvane::JuceKorvaneLib::DeclarativeUI::UIBuilderUtils
{
namespace
{
using Attribute = rapidxml::xml_attribute<char>;

constexpr const char* kReservedCharacters = " ()*/\\%+-<>=!&|";

std::string_view Name(const Node& node) { return {node.name(), node.name_size()}; }

const Attribute* Own(const Node& node, std::string_view name)
{
    return XMLUtils::FindAttributeWithFallback(name, &node, nullptr);
}

std::string Text(const Attribute* attribute) { return XMLUtils::AttributeText(attribute); }

std::string TitleOf(const Node& node) { return Text(Own(node, "title")); }

/// Evaluates an "if" condition and truncates it toward zero; a value that is not a finite
/// number within the 32-bit range is an error, never an undefined conversion.
int32_t EvaluateCondition(const Node& node, SShared& shared)
{
    const Attribute* constant = Own(node, "constant");
    RequireAttribute(constant, KORVANE_FILE, __LINE__, "constant");
    const std::string text = LookupOrSubstitute(Text(constant), shared.mStringConstants);
    const double value = ArithmeticExpression::Evaluate(text, shared.mNumericConstants);
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
        KORVANE_THROW("<if>: constant " + text + " is not a number within the integer range.");
    return static_cast<int32_t>(value);
}

/// Restores a value when the scope ends, also when an exception leaves it.
template <typename T>
class Restore
{
public:
    Restore(T& variable, T value) : mVariable(variable), mSaved(variable) { mVariable = value; }
    ~Restore() { mVariable = mSaved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& mVariable;
    T mSaved;
};

class DepthGuard
{
public:
    DepthGuard(SShared& shared, const Node& node) : mShared(shared)
    {
        if (++mShared.mWalkDepth > SShared::kMaxWalkDepth)
        {
            --mShared.mWalkDepth;
            KORVANE_THROW("Layout nested too deeply (more than " + std::to_string(SShared::kMaxWalkDepth) +
                          " levels) at <" + std::string(Name(node)) + "> title = " + TitleOf(node));
        }
    }
    ~DepthGuard() { --mShared.mWalkDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    SShared& mShared;
};

void WalkWith(const Node& with, SShared& shared, const char* filter, std::size_t filterLength,
              const NodeCallback& callback, uint32_t flags)
{
    XMLUtils::WithLists lists;
    for (int i = 1;; ++i)
    {
        const std::string suffix = i == 1 ? std::string() : std::to_string(i);
        const std::string srcName = "src" + suffix;
        const std::string stringName = "string" + suffix;
        const std::string doubleName = "double" + suffix;
        const Attribute* src = Own(with, srcName);
        if (src == nullptr)
            break;
        const Attribute* text = Own(with, stringName);
        const Attribute* number = Own(with, doubleName);
        if (text == nullptr && number == nullptr)
            KORVANE_THROW("<with>: " + srcName + " needs " + stringName + " or " + doubleName + ".");
        if (text != nullptr && number != nullptr)
            KORVANE_THROW("<with>: " + srcName + " can't have both " + stringName + " and " + doubleName + ".");
        if (text != nullptr)
            lists.strings.emplace_back(Text(src), LookupOrSubstitute(Text(text), shared.mStringConstants));
        else
            lists.numbers.emplace_back(
                Text(src), ArithmeticExpression::Evaluate(LookupOrSubstitute(Text(number), shared.mStringConstants),
                                                          shared.mNumericConstants));
    }
    XMLUtils::DefineWithConstants(lists, shared.mStringConstants, shared.mNumericConstants);
    struct Cleanup
    {
        SShared& shared;
        const XMLUtils::WithLists& lists;
        ~Cleanup()
        {
            for (const auto& entry : lists.strings)
                shared.mStringConstants.erase(entry.first);
            for (const auto& entry : lists.numbers)
            {
                shared.mNumericConstants.erase(entry.first);
                shared.mStringConstants.erase(entry.first);
            }
        }
    } cleanup {shared, lists};
    PreprocessNode(with, shared, filter, filterLength, callback, flags);
}

void WalkFor(const Node& parent, const Node& loop, SShared& shared, const char* filter, std::size_t filterLength,
             const NodeCallback& callback, uint32_t flags)
{
    std::optional<CTiming> timing;
    if ((flags & PreprocessFlags::TimeExpansions) != 0 && Own(loop, "title") != nullptr)
        timing.emplace("Build Array " + TitleOf(loop) + " - parent : " + TitleOf(parent), kLogInfo, true, "timing", 6);
    std::vector<XMLUtils::ForSource> sources = XMLUtils::ExpandForNode(loop, shared);
    ConstantsMap* numbers = (flags & PreprocessFlags::NumericLoopValues) != 0 ? &shared.mNumericConstants : nullptr;
    for (;;)
    {
        bool all = true;
        for (auto& source : sources)
            all = XMLUtils::AdvanceForSource(source, shared.mStringConstants, numbers) && all;
        if (!all)
        {
            // Sources that did not end with the others still hold their constants.
            for (auto& source : sources)
            {
                shared.mStringConstants.erase(source.name);
                if (numbers != nullptr && !source.letters)
                    numbers->erase(source.name);
            }
            break;
        }
        PreprocessNode(loop, shared, filter, filterLength, callback, flags);
    }
}

void WalkTemplate(const Node& instance, SShared& shared, const char* filter, std::size_t filterLength,
                  const NodeCallback& callback, uint32_t flags)
{
    const std::string id(Name(instance).substr(9));
    const auto found = shared.mTemplates.find(id);
    if (found == shared.mTemplates.end())
        KORVANE_THROW("template: invalid id: '" + id + "' not found in the component template map");
    for (const std::string& active : shared.mTemplateStack)
        if (active == id)
            KORVANE_THROW("template: '" + id + "' instantiates itself");
    const ComponentTemplate& definition = found->second;
    TemplateInstance binding(instance);
    binding.Bind(shared, definition.attributes);
    struct Unbind
    {
        TemplateInstance& binding;
        SShared& shared;
        const ComponentTemplate& definition;
        ~Unbind()
        {
            shared.mTemplateStack.pop_back();
            binding.Unbind(shared, definition.attributes);
        }
    };
    shared.mTemplateStack.push_back(id);
    Unbind unbind {binding, shared, definition};
    Restore<bool> expansion(shared.mTemplateExpansion, true);
    PreprocessNode(*definition.content, shared, filter, filterLength, callback, flags);
}

void LogMessage(const Node& message, SShared& shared)
{
    if (!CLog::GetInstance()->IsEnabled("gui", 3, kLogNotice))
        return;
    const std::string text = LookupOrSubstitute(Text(Own(message, "text")), shared.mStringConstants);
    std::string line = "[XML][DEBUG] Message node " + TitleOf(message) + ": " + text;
    if (Own(message, "eval") != nullptr)
    {
        const double value = ArithmeticExpression::Evaluate(text, shared.mNumericConstants);
        line += ". Evaluated to: " +
                (std::isfinite(value) && std::fabs(value) < 9.2e18 ? std::to_string(static_cast<long long>(value))
                                                                     : std::string("nan"));
    }
    KLOG("gui", kLogNotice, line);
}
} // namespace

void PreprocessNode(const Node& node, SShared& shared, const char* filter, std::size_t filterLength,
                    const NodeCallback& callback, uint32_t flags)
{
    DepthGuard depth(shared, node);
    const std::string_view wanted = filterLength != 0 ? std::string_view(filter, filterLength) : std::string_view();

    bool replacement = false;
    bool hasFor = false;
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = Name(*child);
        replacement = replacement || name == "replace" || name == "group";
        hasFor = hasFor || name == "for";
    }
    if (replacement)
    {
        if ((flags & PreprocessFlags::NoArrayOrReplace) != 0)
            KORVANE_THROW("<array> and <replace> nodes are not supported in this context. Use <for> instead.");
        if (hasFor)
            KORVANE_THROW("Can't mix <for> and <replace> inside the same node");
        XMLUtils::ExpandReplaceNode(node, shared, wanted, callback, (flags & PreprocessFlags::NumericLoopValues) != 0);
        return;
    }

    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
        {
            const bool text = child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata;
            if (text && wanted.empty() && (flags & PreprocessFlags::KeepText) != 0)
                callback(*child);
            continue;
        }
        const std::string_view name = Name(*child);
        if (name == "for")
            WalkFor(node, *child, shared, filter, filterLength, callback, flags);
        else if (name.size() > 9 && name.substr(0, 9) == "template:")
            WalkTemplate(*child, shared, filter, filterLength, callback, flags);
        else if (name == "if")
        {
            const int32_t value = EvaluateCondition(*child, shared);
            const bool walk = Own(*child, "positive_or_negative") != nullptr ? value > 0 : value == 1;
            if (walk)
                PreprocessNode(*child, shared, filter, filterLength, callback, flags);
        }
        else if (name == "with")
            WalkWith(*child, shared, filter, filterLength, callback, flags);
        else if (name == "array")
        {
            if ((flags & PreprocessFlags::NoArrayOrReplace) != 0)
                KORVANE_THROW("<array> and <replace> nodes are not supported in this context. Use <for> instead.");
            std::optional<CTiming> timing;
            if ((flags & PreprocessFlags::TimeExpansions) != 0 && Own(*child, "title") != nullptr)
                timing.emplace("Build Array " + TitleOf(*child) + " - parent : " + TitleOf(node), kLogInfo, true,
                               "timing", 6);
            XMLUtils::ExpandReplaceNode(*child, shared, wanted, callback,
                                        (flags & PreprocessFlags::NumericLoopValues) != 0);
        }
        else if (name == "message")
            LogMessage(*child, shared);
        else if (name == "attribute")
            continue;
        else if (wanted.empty() || name == wanted)
            callback(*child);
    }
}

const Node* GetPredefinedStyle(const Attribute* attribute, const std::map<std::string, Node*>& styles,
                               const std::map<std::string, std::string>& constants)
{
    if (attribute == nullptr)
        return nullptr;
    const std::string written = Text(attribute);
    const auto direct = styles.find(written);
    if (direct != styles.end())
        return direct->second;
    const auto substituted = styles.find(LookupOrSubstitute(written, constants));
    if (substituted != styles.end())
        return substituted->second;
    throw CException("Style " + written + " not existing", "UIBuilderUtils", __LINE__);
}

const Node* GetPredefinedStyle(const Attribute* attribute, const SShared& shared)
{
    return GetPredefinedStyle(attribute, shared.mPredefinedStyles, shared.mStringConstants);
}

const Node* GetPredefinedStyleOf(const Node& node, const SShared& shared)
{
    return GetPredefinedStyle(Own(node, "predefined-style"), shared);
}

bool IsMainViewOnlyComponent(std::string_view name)
{
    return name == "Tutorial" || name == "ProjectSavePopup" || name == "Toolbar_Preset_Lib" ||
           name == "Smart_preset_browser" || name == "Toolbar_MidiConfig_AssignOn";
}

namespace
{
/// The "val" of the child at the parameter's current discrete index.
std::string ValueChosenByParameter(const Node& entry, const std::string& name, SShared& shared,
                                   ILayoutReaderHost& host)
{
    const SParameterAttribute attributes = ParametersAttributes::GetParametersAttributes(entry, name, shared, "param");
    const ILayoutReaderHost::DiscreteParameter parameter = host.DescribeDiscreteParameter(attributes.id);
    std::vector<std::string> values;
    for (const Node* child = entry.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const Attribute* val = Own(*child, "val");
        RequireAttribute(val, KORVANE_FILE, __LINE__, "val");
        values.push_back(Text(val));
    }
    if (static_cast<int>(values.size()) != parameter.count)
        KORVANE_THROW("Number of values node of constant " + name +
                      " doesn't match with nb of discrete values of param " + parameter.name + " : " +
                      std::to_string(values.size()) + " vs " + std::to_string(parameter.count) + " ");
    const int index = parameter.index < 0 ? 0 : std::min(parameter.index, parameter.count - 1);
    return values[static_cast<std::size_t>(index)];
}

bool SkinExists(const SShared& shared, const std::string& name)
{
    for (const auto& skin : shared.mSkins)
        if (skin.fileName == name)
            return true;
    return false;
}

void ReadStringConstant(const Node& entry, const std::string& name, SShared& shared, ILayoutReaderHost& host)
{
    const bool ignoreIfExists = Text(Own(entry, "ignore-if-exists")) == "1";
    if (shared.mStringConstants.count(name) != 0 && (name == "__SKIN__" || ignoreIfExists))
        return;
    for (const auto& existing : shared.mStringConstants)
        if (StringsOverlap(name, existing.first))
            KORVANE_THROW("Conflict in constant names (one is a substring of the other): " + name + " vs " +
                          existing.first + " ");
    if (StringsOverlap(name, "BLOCK_IDX"))
        KORVANE_THROW("Constant " + name + " conflicts with macro BLOCK_IDX reserved by ParamBlockSelector.");
    if (name == "__SKIN__")
    {
        if (shared.mSkins.empty())
        {
            KLOG("gui", kLogNotice, "[UIBuilder] Found __SKIN__ macro definition but no skins are available. Let's ignore it.");
            return;
        }
        if (!shared.mCurrentSkin.empty())
            return;
        const Attribute* value = Own(entry, "value");
        RequireAttribute(value, KORVANE_FILE, __LINE__, "value");
        const std::string skin = LookupOrSubstitute(Text(value), shared.mStringConstants);
        shared.mCurrentSkin = skin;
        shared.mStringConstants["__SKIN__"] = skin;
        if (!SkinExists(shared, skin))
            KORVANE_THROW("[UIBuilder] Default value for __SKIN__ macro is not a valid skin (" + skin + ")");
        if (shared.mSlotIndex == 0 && shared.mPresetManager != nullptr)
            shared.mPresetManager->SetGuiValue("__SKIN__", skin, true, 0);
        return;
    }
    if (name == "__SIZE__")
    {
        const SParameterAttribute attributes =
            ParametersAttributes::GetParametersAttributes(entry, name, shared, "param");
        shared.mSizeParamId = static_cast<int32_t>(attributes.id);
        host.OnSizeParameterChosen();
        return;
    }
    std::string text;
    if (Own(entry, "param") != nullptr)
        text = ValueChosenByParameter(entry, name, shared, host);
    else
    {
        const Attribute* value = Own(entry, "value");
        RequireAttribute(value, KORVANE_FILE, __LINE__, "value");
        text = Text(value);
    }
    shared.mStringConstants.emplace(name, LookupOrSubstitute(text, shared.mStringConstants));
}
} // namespace

bool ReadConstantsEntry(const Node& entry, SShared& shared, ILayoutReaderHost& host)
{
    const std::string_view element = Name(entry);
    if (element == "xmlfile")
    {
        host.ReadXmlFileNode(entry);
        return true;
    }
    const Attribute* nameAttribute = Own(entry, "name");
    RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, "name");
    const std::string name = Text(nameAttribute);
    if (name.empty() || name[0] == '-' || std::isdigit(static_cast<unsigned char>(name[0])))
        KORVANE_THROW("Constants can't begin with a '-' or a number: " + name);
    const bool ignoreIfExists = Text(Own(entry, "ignore-if-exists")) == "1";

    if (element == "double")
    {
        if (ignoreIfExists && shared.mNumericConstants.count(name) != 0)
            return true;
        double value = 0.0;
        if (Own(entry, "param") != nullptr)
            value = ArithmeticExpression::Evaluate(ValueChosenByParameter(entry, name, shared, host),
                                                   shared.mNumericConstants);
        else
        {
            const Attribute* text = Own(entry, "value");
            RequireAttribute(text, KORVANE_FILE, __LINE__, "value");
            value = ArithmeticExpression::Evaluate(Text(text), shared.mNumericConstants);
        }
        if (ArithmeticExpression::FindTokenEnd(name) != name.size())
            KORVANE_THROW("Invalid arithmetic constant name \"" + name + "\": contains reserved characters (" +
                          kReservedCharacters + ")");
        if (!shared.mNumericConstants.emplace(name, value).second)
            KORVANE_THROW("Arithmetic constant \"" + name + "\" already exists !");
        return true;
    }
    if (element == "color")
    {
        if (ignoreIfExists && shared.mColourConstants.count(name) != 0)
            return true;
        for (const auto& existing : shared.mColourConstants)
            if (StringsOverlap(name, existing.first))
                KORVANE_THROW("Conflict in color constant names (one is a substring of the other): " + name + " vs " +
                              existing.first + " ");
        const Attribute* value = Own(entry, "value");
        RequireAttribute(value, KORVANE_FILE, __LINE__, "value");
        shared.mColourConstants.emplace(name, AColour::ParseColour(shared, Text(value)));
        return true;
    }
    if (element == "string")
    {
        ReadStringConstant(entry, name, shared, host);
        return true;
    }
    KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [BuildConstantsAndMacrosNode] ",
         "[XML] Constants Node not existing ", element, " title = ", name);
    return false;
}

const Node* ReadPredefinedStyle(const Node& node, SShared& shared, LayoutXmlStore& store)
{
    const Attribute* titleAttribute = Own(node, "title");
    RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
    const std::string title = LookupOrSubstitute(Text(titleAttribute), shared.mStringConstants);
    std::string name = title;
    std::string parent;
    const auto colon = title.find(':');
    if (colon != std::string::npos && colon != 0 && colon != title.size() - 1)
    {
        name = title.substr(0, colon);
        parent = title.substr(colon + 1);
    }
    // Styles are registered as elements of the builder's documents; the readers only read them.
    Node* styleNode = const_cast<Node*>(&node);
    if (!parent.empty())
    {
        const auto base = shared.mPredefinedStyles.find(parent);
        if (base == shared.mPredefinedStyles.end())
            KORVANE_THROW("Style    " + parent + " not found in predefined styles so " + name + " can't inherits from");
        auto& document = store.NewDocument();
        const std::map<std::string, std::string> noSubstitution;
        Node* copy = XmlTools::CloneNodeWithSubstitution(document, Name(*base->second), &document, base->second,
                                                         noSubstitution);
        // The style's own attributes come after the inherited ones and replace those of the same name.
        for (const Attribute* attribute = node.first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            const std::string attributeName(attribute->name(), attribute->name_size());
            while (Attribute* same = copy->first_attribute(attributeName.c_str(), attributeName.size()))
                copy->remove_attribute(same);
            XmlTools::AppendAttribute(document, copy, attributeName,
                                      std::string_view(attribute->value(), attribute->value_size()));
        }
        for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                XmlTools::CloneNodeWithSubstitution(document, Name(*child), copy, child, noSubstitution);
        while (Attribute* ownTitle = copy->first_attribute("title", 5))
            copy->remove_attribute(ownTitle);
        store.RecordCopy(copy);
        styleNode = copy;
    }
    if (!shared.mPredefinedStyles.emplace(name, styleNode).second)
        KORVANE_THROW("Style    " + name + " already found    in predefined styles");
    return styleNode;
}

void BuildPredefinedStylesNode(const Node& node, SShared& shared, LayoutXmlStore& store, ILayoutReaderHost& host)
{
    DepthGuard depth(shared, node);
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = Name(*child);
        if (name == "predefined-style")
            ReadPredefinedStyle(*child, shared, store);
        else if (name == "predef-xml-file")
            host.ReadPredefinedStylesFile(*child);
        else if (name == "if")
        {
            const Attribute* constant = Own(*child, "constant");
            RequireAttribute(constant, KORVANE_FILE, __LINE__, "constant", "if");
            const int32_t value = EvaluateCondition(*child, shared);
            const bool signedTest = Own(*child, "positive_or_negative") != nullptr;
            if (signedTest && value > 0)
                BuildPredefinedStylesNode(*child, shared, store, host);
            else if (value == 1)
                BuildPredefinedStylesNode(*child, shared, store, host);
            else if (value != 0)
                KORVANE_THROW("<if>: constant must evaluate to 0 or 1.");
        }
        else if (name == "for")
        {
            std::vector<XMLUtils::ForSource> sources = XMLUtils::ExpandForNode(*child, shared);
            for (;;)
            {
                bool all = true;
                for (auto& source : sources)
                    all = XMLUtils::AdvanceForSource(source, shared.mStringConstants, nullptr) && all;
                if (!all)
                {
                    for (auto& source : sources)
                        shared.mStringConstants.erase(source.name);
                    break;
                }
                auto& document = store.NewDocument();
                const Node* copy =
                    XmlTools::CloneNodeWithSubstitution(document, "for", &document, child, shared.mStringConstants);
                store.RecordCopy(copy);
                BuildPredefinedStylesNode(*copy, shared, store, host);
            }
        }
        else if (name == "array")
        {
            for (const XMLUtils::Duplicate& duplicate : XMLUtils::ReplaceNodeGetListOfAliasMap(*child, shared))
            {
                XMLUtils::ApplyAliasMap(duplicate.aliases, shared.mStringConstants);
                const Node* styles = duplicate.node->first_node("predefined-styles");
                XmlTools::RequireNode(styles, KORVANE_FILE, __LINE__, "predefined-styles");
                auto& document = store.NewDocument();
                const Node* copy = XmlTools::CloneNodeWithSubstitution(document, "predefined-styles", &document,
                                                                       styles, shared.mStringConstants);
                store.RecordCopy(copy);
                BuildPredefinedStylesNode(*copy, shared, store, host);
            }
        }
        else
            KORVANE_THROW("predefined-styles    - Node not existing    " + std::string(name));
    }
}

void CleanPredefinedStylesFromNode(const Node& node, SShared& shared)
{
    PreprocessNode(node, shared, nullptr, 0, [&](const Node& child) {
        const std::string_view name = Name(child);
        if (name == "predefined-style")
        {
            const Attribute* title = Own(child, "title");
            RequireAttribute(title, KORVANE_FILE, __LINE__, "title");
            std::string style = LookupOrSubstitute(Text(title), shared.mStringConstants);
            const auto colon = style.find(':');
            if (colon != std::string::npos && colon != 0 && colon != style.size() - 1)
                style.resize(colon);
            shared.mPredefinedStyles.erase(style);
        }
        else if (name != "predef-xml-file")
            KORVANE_THROW("predefined-styles    - Node not existing    " + std::string(name));
    }, 0);
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI::UIBuilderUtils
