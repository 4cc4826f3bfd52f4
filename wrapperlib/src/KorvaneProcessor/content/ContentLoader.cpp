#include "KorvaneProcessor/content/ContentLoader.h"
#include "Params/InternalParamIds.h"

#include "KorvaneProcessor/content/ContentLoaderXmlNames.h"
#include "KorvaneProcessor/content/ParamAttributeIndex.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "actions/ISamplesManager.h"
#include "VST3/host/HostType.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/XmlAttributeRange.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <math/mapping/PotardMappingUtils.h>
#include <math/mapping/TablePotardMapping.h>
#include <xml/xml_tools.h>

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <mutex>
#include <sstream>

namespace Korvane::WrapperLib
{
namespace Xml = ContentLoaderXml;
using MappingTools::PotardMappingHolder;

namespace
{
constexpr std::size_t kReservedVstCount = 94;
constexpr std::size_t kMidiCCHelperCount = 16 * 130;
constexpr std::size_t kReservedInternalCount = 60;
constexpr int kHostStudioOne = 38;



using Node = ContentLoader::Node;
using Attribute = ContentLoader::Attribute;

std::string_view NameOf(const Node* node)
{
    return std::string_view(node->name(), node->name_size());
}

std::string_view ValueOf(const Attribute* attribute)
{
    return attribute == nullptr ? std::string_view() : std::string_view(attribute->value(), attribute->value_size());
}

std::string StringOf(const Attribute* attribute)
{
    return std::string(ValueOf(attribute));
}

bool NameIs(const Node* node, const char* name)
{
    return NameOf(node) == name;
}

const Attribute* FindAttribute(const Node* node, const char* name)
{
    return node->first_attribute(name, std::strlen(name));
}

const Node* FindChild(const Node* node, const char* name)
{
    return node->first_node(name, std::strlen(name));
}

/// Required attribute: throws "<context>: Attribute (<name>) required not defined".
const Attribute* Require(const Node* node, const char* name, std::string_view context = {})
{
    const Attribute* attribute = FindAttribute(node, name);
    Korvane::RequireAttribute(attribute, __FILE__, __LINE__, name, context);
    return attribute;
}

double Evaluate(std::string_view text, const Korvane::ConstantsMap& constants)
{
    return Korvane::ArithmeticExpression::Evaluate(text, constants);
}

/// Converts a double to an integer of type T, refusing what T cannot hold.
int64_t TruncateToInt64(double value)
{
    if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18)
        return value < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(value);
}

/// "integer" form: standard string-to-int of the text (throws the standard conversion errors).
int ReadInteger(std::string_view text)
{
    return std::stoi(std::string(text));
}

/// "number" form: the C conversion, 0 when the text does not start with a number.
double ReadNumber(std::string_view text)
{
    return std::strtod(std::string(text).c_str(), nullptr);
}

/// C integer conversion: leading digits, 0 when there are none.
long ReadCInteger(std::string_view text)
{
    return std::strtol(std::string(text).c_str(), nullptr, 10);
}

/// The host code of the program that loaded the plug-in.
int32_t CurrentHostType()
{
    return static_cast<int32_t>(GetCurrentHostType());
}

std::string FileNameOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsInsideFolder(const boost::filesystem::path& path, const boost::filesystem::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    {
        if (f->empty() || f->string() == ".")
            continue;
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}
} // namespace

// ================================================================================================
// Parsing context and parameters-parsing helper
// ================================================================================================

ContentLoader::ParsingContext::ParsingContext()
{
    mNamedItemLists.max_load_factor(1.0f);
}

ContentLoader::ParsingContext::~ParsingContext() = default;

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(ParameterDescriptors* descriptors, bool isVstSection,
                                                                bool isMainContent, bool allowAssignableInternalParam,
                                                                bool midiAssignableByDefault)
    : mDescriptors(descriptors),
      mParamCountByNode(101),
      mIsVstSection(isVstSection),
      mIsMainContent(isMainContent),
      mAllowAssignableInternalParam(allowAssignableInternalParam),
      mMidiAssignableByDefault(midiAssignableByDefault)
{
    mParamCountByNode.max_load_factor(1.0f);
}

ContentLoader::ParametersParsingHelper::~ParametersParsingHelper() = default;

void ContentLoader::ParametersParsingHelper::OnParamRead(ParamDescriptor&, const Node*) {}

void ContentLoader::ParametersParsingHelper::CheckAndPrepare(ParamDescriptor& d)
{
    if (d.mDisplayName.empty())
        d.mDisplayName = d.mName;
    // The table keeps pointers into its arrays: they were reserved from the counting pass and
    // must not grow. A walk that adds more than was counted is an error of the reader.
    auto& target = mIsVstSection ? mDescriptors->mVstParamDescriptors : mDescriptors->mInternalParamDescriptors;
    if (target.size() >= target.capacity())
        KORVANE_THROW("Parameter " + d.mName + " exceeds the number of parameters counted for the "
                      + (mIsVstSection ? std::string("vst") : std::string("internal")) + " section ("
                      + std::to_string(target.capacity()) + ").");
    if (mIsVstSection)
    {
        if ((d.mVstFlags & kVstCanAutomate) != 0)
        {
            if (!mPreviousVstAutomatable)
                KORVANE_THROW("Parameter " + d.mName
                              + " can't be automatable because the previous parameter  is non automatable.");
        }
        else
            mPreviousVstAutomatable = false;
    }
}

void ContentLoader::ParametersParsingHelper::AddParamDescriptor(ParamDescriptor&& descriptor)
{
    CheckAndPrepare(descriptor);
    if (mIsVstSection)
    {
        const auto id = static_cast<uint32_t>(mDescriptors->mVstParamDescriptors.size());
        mDescriptors->AddDescriptor(ParameterDescriptors::Target::kVst, std::move(descriptor), id);
    }
    else
    {
        const auto id = static_cast<uint32_t>(mDescriptors->mInternalParamDescriptors.size()) | InternalParamIds::kInternalFlag;
        mDescriptors->AddDescriptor(ParameterDescriptors::Target::kInternal, std::move(descriptor), id);
    }
}

void ContentLoader::ParametersParsingHelper::AddParamDescriptor(const ParamDescriptor& descriptor)
{
    ParamDescriptor copy(descriptor);
    AddParamDescriptor(std::move(copy));
}

// ================================================================================================
// Loader
// ================================================================================================

ContentLoader::ContentLoader(uint32_t instrumentId, bool isMainContent,
                             const std::vector<std::string>& midiControllerNames)
    : mInstrumentId(instrumentId), mIsMainContent(isMainContent), mMidiControllerNames(midiControllerNames)
{
    mContext.mLoader = this;
    mContext.mDescriptors = InstrumentParamDescArray::GetOrCreateDescriptors(instrumentId);
}

ContentLoader::~ContentLoader() = default;

ParameterDescriptors& ContentLoader::GetInstrumentDescriptors()
{
    return InstrumentParamDescArray::GetDescriptors(mInstrumentId);
}

PotardMappingHolder ContentLoader::CreateMappingFromName(const std::string& tag, ParsingContext&)
{
    PotardMappingHolder holder;
    MappingTools::PotardMappingUtils::CreateMappingFromName(holder, tag, -1, 0.0f, 1.0f);
    return holder;
}

void ContentLoader::InitCustomMappings(ParsingContext&) {}

std::unique_ptr<ContentLoader::ParametersParsingHelper> ContentLoader::CreateParametersParsingHelper(
    ParameterDescriptors* descriptors, bool isVstSection, bool isMainContent, bool allowAssignableInternalParam,
    bool midiAssignableByDefault)
{
    return std::make_unique<ParametersParsingHelper>(descriptors, isVstSection, isMainContent,
                                                     allowAssignableInternalParam, midiAssignableByDefault);
}

int32_t ContentLoader::ReadContent(const std::string& hostKind)
{
    mHostKind = hostKind;
    mContext.mCurrentFile = mPath;
    Korvane::CTiming timing("Read Parameter XML " + FileNameOfPath(mPath), 1, true, "timing", 6);
    InstrumentParamDescArray::CreateDescriptors(mInstrumentId);

    if (mPath.empty())
    {
        KLOG("description", 2, "[XML] File not initialized, unlock and exit.");
        return kFailed;
    }
    KLOG("description", 2, "Parsing processor contents file ", mPath);

    std::unique_ptr<rapidxml::xml_document<char>> document;
    std::string buffer;
    try
    {
        // Step 6 to 12: everything that may throw ends the read here.
        mRootNode = XmlTools::LoadRootNode(mPath, document, buffer, false);
        XmlTools::RequireNode(mRootNode, __FILE__, __LINE__, Xml::kRootNode);

        // Includes are confined to the folder of the main file, and may not lead back to it.
        boost::system::error_code ec;
        const boost::filesystem::path canonicalMain = boost::filesystem::canonical(mPath, ec);
        if (!ec)
        {
            mContext.mIncludeStack.assign(1, canonicalMain.string());
            mContext.mContentRoot = canonicalMain.parent_path().string();
        }

        int major = 0, minor = 0, bugfix = 0;
        XmlTools::ReadVersionAttribute(mRootNode, major, minor, bugfix);
        if (major >= 128 || major < 0)
            KORVANE_THROW("Version major should be inferior to 127");
        if (minor >= 128 || minor < 0)
            KORVANE_THROW("Version minor should be inferior to 127");
        if (bugfix >= 128 || bugfix < 0)
            KORVANE_THROW("Version bugfix should be inferior to 127");
        ParameterDescriptors& table = GetInstrumentDescriptors();
        table.mVersion.mMajor = static_cast<uint8_t>(major);
        table.mVersion.mMinor = static_cast<uint8_t>(minor);
        table.mVersion.mBugfix = static_cast<uint8_t>(bugfix);
        table.mVersionText = StringOf(FindAttribute(mRootNode, Xml::kVersion));

        table.mInstrumentVersionGenerated = StringOf(FindAttribute(mRootNode, Xml::kInstrumentVersionGenerated));
        if (const Attribute* a = FindAttribute(mRootNode, Xml::kTesserineParams))
            mTesserineParams = XmlTools::GetRequiredBoolAttribute(a, Xml::kRootNode);
        if (const Attribute* a = FindAttribute(mRootNode, Xml::kAllowAssignableInternalParam))
            mAllowAssignableInternalParam = XmlTools::GetRequiredBoolAttribute(a, Xml::kRootNode);
        if (const Attribute* a = FindAttribute(mRootNode, Xml::kMidiAssignableByDefault))
            mMidiAssignableByDefault = XmlTools::GetRequiredBoolAttribute(a, Xml::kRootNode);

        // Processors and the main processor.
        const Node* firstProcessor = FindChild(mRootNode, Xml::kProcessor);
        const Node* lastProcessor = mRootNode->last_node(Xml::kProcessor, std::strlen(Xml::kProcessor));
        if (mIsMainContent && firstProcessor != nullptr)
        {
            for (const Node* p = firstProcessor; p != nullptr;
                 p = p->next_sibling(Xml::kProcessor, std::strlen(Xml::kProcessor)))
                ReadProcessorNode(p, firstProcessor == lastProcessor);
        }
        if (firstProcessor != nullptr && firstProcessor == lastProcessor)
            mMainProcessorInstance = StringOf(Require(firstProcessor, Xml::kInstance));
        else
        {
            ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
            const ProcessorDescriptor* main = nullptr;
            for (const ProcessorDescriptor& record : processors.GetDescriptors())
                if (record.mIsMainProcessor)
                {
                    main = &record;
                    break;
                }
            if (main == nullptr)
            {
                KLOG("description", 4, "ProcessorDescriptors: main processor not found.");
                main = &processors.GetDefaultDescriptor();
            }
            mMainProcessorInstance = main->mProcessorInstanceName;
        }

        mContext.mConstants.clear();
        if (!ParseConstants(mRootNode->first_node(), mContext))
            KORVANE_THROW("[Param XML] Couldn't parse constants node.");

        mContext.mDescriptors = &GetInstrumentDescriptors();

        ReadItemLists(mRootNode, mContext, true);
        ReadMappingTables(mRootNode, mContext);
        InitCustomMappings(mContext);
        ReadParameterSections();
    }
    catch (const std::exception& e)
    {
        KLOG("description", 4, "[XML] Error on parse file ", mPath, " : ", e.what());
        mContext.mIncludedDocuments.clear();
        mContext.mIncludeStack.clear();
        mRootNode = nullptr;
        return kFailed;
    }
    catch (...)
    {
        KLOG("description", 4, "[XML] Error on parse file ", mPath);
        mContext.mIncludedDocuments.clear();
        mContext.mIncludeStack.clear();
        mRootNode = nullptr;
        return kFailed;
    }

    mRootNode = nullptr;
    document.reset();

    const bool checked = CheckMandatoryParameters();
    mContext.mIncludedDocuments.clear();
    mContext.mIncludeStack.clear();
    if (!checked)
    {
        KLOG("description", 2, "[XML] CheckKorvaneMandatoryParameterDescriptors failed, exit.", mPath);
        return kFailed;
    }
    return kLoaded;
}

bool ContentLoader::CheckMandatoryParameters()
{
    KLOG("description", 1, "[XML] Check Internal Params Mandatory.");
    ParameterDescriptors& table = GetInstrumentDescriptors();
    auto markUnsaved = [&table](uint32_t id) {
        table.GetDescriptorForKorvaneMandatoryParameter(id); // throws for an id out of range
        ParamDescriptor& d = table.GetDescriptor(id);
        d.mFlags &= ~(kSavedInState | kSavedInPreset | kIgnoreOnLoad);
        d.mFlags |= kIgnoreOnLoad;
    };
    auto find = [&table](const char* name) -> std::optional<uint32_t> {
        auto it = table.mNameToId.find(name);
        if (it == table.mNameToId.end())
            return std::nullopt;
        return it->second;
    };

    if (auto id = find("PresetLoading"))
        markUnsaved(*id);

    struct Series
    {
        const char* first;
        const char* base;
    };
    for (const Series& series : {Series {"KeyboardNote1", "KeyboardNote"}, Series {"NoteColor1", "NoteColor"}})
    {
        if (auto id = find(series.first))
        {
            for (uint32_t j = 0; j < 128; ++j)
            {
                const ParamDescriptor& d = table.GetDescriptor(*id + j);
                if (d.mName != std::string(series.base) + std::to_string(j + 1))
                {
                    KLOG("description", 4, "[XML] One parameter ", series.base, " is defined - 128 need to be defined",
                         " to handle the keyboard gui automatically");
                    return false;
                }
            }
        }
    }

    if (mIsMainContent && !Korvane::IsWrapperLibTestBinary())
    {
        for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
        {
            auto id = find(name);
            if (!id)
            {
                KLOG("description", 4, "[XML] Cannot find mandatory parameter ", name);
                return false;
            }
            markUnsaved(*id);
        }
    }
    return true;
}

// ================================================================================================
// Processors, constants, item lists, mapping tables
// ================================================================================================

void ContentLoader::ReadProcessorNode(const Node* element, bool onlyProcessor)
{
    const std::string instance = StringOf(Require(element, Xml::kInstance));
    const std::string libName = StringOf(Require(element, Xml::kLibName));
    const std::string libPath = StringOf(Require(element, Xml::kLibPath));
    // Shared libraries of this platform.
    const std::string path = libPath + "/" + "lib" + libName + ".so";
    bool isMain = onlyProcessor;
    if (const Attribute* a = FindAttribute(element, Xml::kIsMain))
        isMain = XmlTools::GetRequiredBoolAttribute(a, Xml::kProcessor);

    ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    for (const ProcessorDescriptor& record : processors.GetDescriptors())
        if (record.mProcessorInstanceName == instance)
            KORVANE_THROW("Duplicate processor name " + instance);
    if (instance.empty())
    {
        KLOG("description", 4, "empty id or type of descriptor");
        KLOG("description", 4, "processor descriptor could not be added", "\n[LOG] ## ", "instance_name", " = ",
             instance);
    }
    else
        processors.AddDescriptor(path, instance, isMain);
    KLOG("description", 1, "Processor : id=", instance, ", name=", path);
}

bool ContentLoader::ParseConstants(const Node* firstSibling, ParsingContext& context)
{
    const Node* constants = firstSibling;
    while (constants != nullptr && !(constants->type() == rapidxml::node_element && NameIs(constants, Xml::kConstants)))
        constants = constants->next_sibling();
    if (constants == nullptr)
        return true;

    for (const Node* child = constants->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string name = StringOf(Require(child, Xml::kName));
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            KORVANE_THROW("Constants can't begin with a '-' or a number: " + name);
        const Attribute* ignore = FindAttribute(child, Xml::kIgnoreIfExists);
        const bool ignoreIfExists = ignore != nullptr && ValueOf(ignore) == "1";

        if (NameIs(child, Xml::kDouble))
        {
            if (ignoreIfExists && context.mConstants.count(name) != 0)
                continue;
            const double value = Evaluate(ValueOf(Require(child, Xml::kValue)), context.mConstants);
            if (Korvane::ArithmeticExpression::FindTokenEnd(name) < name.size())
                KORVANE_THROW("Invalid arithmetic constant name \"" + name
                              + "\": contains reserved characters ( ()*/\\%+-<>=!&|)");
            if (!context.mConstants.emplace(name, value).second)
                KORVANE_THROW("Arithmetic constant \"" + name + "\" already exists !");
        }
        else if (NameIs(child, Xml::kString))
        {
            if (ignoreIfExists && context.mStringConstants.count(name) != 0)
                continue;
            std::string value = Korvane::LookupOrSubstitute(StringOf(Require(child, Xml::kValue)),
                                                            context.mStringConstants);
            for (const auto& existing : context.mStringConstants)
                if (Korvane::StringsOverlap(name, existing.first))
                    KORVANE_THROW("Conflict in constant names (one is a substring of the other): " + name + " vs "
                                  + existing.first + " ");
            context.mStringConstants.emplace(name, std::move(value));
        }
        else
        {
            KLOG("gui", 4, Korvane::FileNameFromPath(__FILE__, "/", 1), ":", __LINE__, " [ParseConstants] ",
                 "[XML] Constants Node not supported in param xml: ", NameOf(child), " title = ", name);
            return false;
        }
    }
    return true;
}

void ContentLoader::ReadItemLists(const Node* element, ParsingContext& context, bool clear)
{
    if (clear && !context.mNamedItemLists.empty())
        context.mNamedItemLists.clear();
    for (const Node* child = FindChild(element, Xml::kItemList); child != nullptr;
         child = child->next_sibling(Xml::kItemList, std::strlen(Xml::kItemList)))
    {
        const std::string name = StringOf(Require(child, Xml::kName));
        if (context.mNamedItemLists.count(name) != 0)
            KORVANE_THROW("Duplicated Item List name " + name);
        ParamItemList* list = ReadUnversionnedItemList(child, context, name, false);
        context.mNamedItemLists[name] = list;
    }
}

ParamItemList* ContentLoader::ReadUnversionnedItemList(const Node* element, ParsingContext& context,
                                                       std::string_view listName, bool requireProcessorValues)
{
    const std::string listText(listName);
    std::size_t childCount = 0;
    bool hasItemList = false;
    bool hasSeries = false;
    for (const Node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        ++childCount;
        if (NameIs(child, Xml::kItemList))
            hasItemList = true;
        else if (FindAttribute(child, Xml::kFrom) != nullptr)
            hasSeries = true;
    }
    const Node* onlyChild = nullptr;
    if (childCount == 1)
        for (onlyChild = element->first_node(); onlyChild->type() != rapidxml::node_element;
             onlyChild = onlyChild->next_sibling())
        {
        }

    if (childCount == 1 && hasItemList)
    {
        const std::string name = StringOf(Require(onlyChild, Xml::kName));
        auto it = context.mNamedItemLists.find(name);
        if (it == context.mNamedItemLists.end())
            KORVANE_THROW("Item List " + name + " not existing");
        return it->second;
    }
    if (childCount == 1 && hasSeries)
    {
        int32_t next = 0;
        return GetPrecomputedFromToList(nullptr, onlyChild, listName, context, next);
    }

    ParamItemList& list = context.mDescriptors->CreateItemList();
    list.mFlag = true;
    list.mItems.reserve(childCount);
    list.mProcessorValues.reserve(childCount);
    int32_t counter = 0;
    for (const Node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NameIs(child, Xml::kItemList))
        {
            if (FindAttribute(child, Xml::kVersion) != nullptr)
                KORVANE_THROW(listText + ": can't have versionned item_list inside another item_list.");
            const std::string name = StringOf(Require(child, Xml::kName));
            auto it = context.mNamedItemLists.find(name);
            if (it == context.mNamedItemLists.end())
                KORVANE_THROW("Item List " + name + " not existing");
            AppendItemList(list, *it->second);
            counter = list.mProcessorValues.empty() ? 0 : list.mProcessorValues.back() + 1;
        }
        else if (NameIs(child, Xml::kItem) && FindAttribute(child, Xml::kFrom) != nullptr)
            GetPrecomputedFromToList(&list, child, listName, context, counter);
        else if (NameIs(child, Xml::kItem))
        {
            const std::string text = StringOf(Require(child, Xml::kText));
            if (text.size() > 256)
                KORVANE_THROW("Item too long " + text);
            list.mItems.push_back(text);
            const Attribute* value = FindAttribute(child, Xml::kProcessorValue);
            if (value != nullptr)
            {
                list.mFlag = false;
                const double v = ReadNumber(ValueOf(value));
                if (v != std::floor(v) || v > std::numeric_limits<int32_t>::max()
                    || v < std::numeric_limits<int32_t>::min())
                {
                    KLOG("description", 4, "Node ", NameOf(child), " in ", listText,
                         " uses a non int discrete value, the items should be mapped to int values for the processor");
                    KORVANE_THROW(listText
                                  + " uses a non int discrete value, the items should be mapped to int values for the "
                                    "processor");
                }
                list.mProcessorValues.push_back(static_cast<int32_t>(v));
            }
            else
            {
                if (!list.mFlag)
                    KLOG("description", 4, "Node ", NameOf(child), " in ", listText,
                         " uses item without specifying the value for the processor", "\n",
                         "If you prefer to have automatic values use just never set the processor value for any of "
                         "the items and values will be starting at zero like an enumeration ");
                list.mProcessorValues.push_back(counter);
            }
            if (requireProcessorValues && !list.mFlag)
                Require(child, Xml::kProcessorValue);
            ++counter;
        }
    }
    return &list;
}

void ContentLoader::ReadMappingTables(const Node* element, ParsingContext& context)
{
    for (const Node* child = FindChild(element, Xml::kMappingTable); child != nullptr;
         child = child->next_sibling(Xml::kMappingTable, std::strlen(Xml::kMappingTable)))
    {
        const std::string name = StringOf(Require(child, Xml::kName));
        const std::string text = StringOf(Require(child, Xml::kValues));
        std::vector<float> values;
        const char* p = text.c_str();
        while (*p != '\0')
        {
            if (*p == 'f' || *p == ',' || *p == ' ' || *p == '\t')
            {
                ++p;
                continue;
            }
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            if (end == p)
                KORVANE_THROW("mapping-table '" + name + "': Can't convert value to float: " + std::string(p));
            values.push_back(v);
            p = end;
        }
        if (context.mDescriptors != nullptr)
        {
            std::unique_ptr<MappingTools::TablePotardMapping> table;
            try
            {
                table = std::make_unique<MappingTools::TablePotardMapping>(std::move(values));
            }
            catch (const std::invalid_argument& e)
            {
                KORVANE_THROW("mapping-table '" + name + "': " + e.what());
            }
            context.mDescriptors->AddCustomMapping(name, std::move(table));
        }
    }
}

// ================================================================================================
// Generated item series and item-list joining
// ================================================================================================

void AppendItemList(ParamItemList& target, const ParamItemList& source)
{
    if (!target.mFlag || !source.mFlag)
        KORVANE_THROW("Can't use item_list with processor_value attributes when it's not the only node.");
    const auto offset = static_cast<int32_t>(target.mProcessorValues.size());
    target.mItems.insert(target.mItems.end(), source.mItems.begin(), source.mItems.end());
    target.mProcessorValues.reserve(target.mProcessorValues.size() + source.mProcessorValues.size());
    for (int32_t v : source.mProcessorValues)
        target.mProcessorValues.push_back(v + offset);
}

ParamItemList* ContentLoader::GetPrecomputedFromToList(ParamItemList* target, const Node* element,
                                                       std::string_view contextName, ParsingContext& context,
                                                       int32_t& nextProcessorValue)
{
    const std::string where(contextName);
    const Attribute* from = FindAttribute(element, Xml::kFrom);
    const Attribute* to = FindAttribute(element, Xml::kTo);
    const Attribute* text = FindAttribute(element, Xml::kText);
    const Attribute* nb = FindAttribute(element, Xml::kNb);
    const Attribute* step = FindAttribute(element, Xml::kStep);
    if (from == nullptr)
        KORVANE_THROW("Internal error in GetPrecomputedFromToList.");

    std::string key;
    bool integral = true;
    int64_t a = 0, b = 0;
    float f = 0.0f;
    double s = 1.0;
    uint64_t count = 0;
    if (to != nullptr)
    {
        if (nb != nullptr)
            KORVANE_THROW(where + ": 'to' and 'nb' are mutually exclusive.");
        if (step != nullptr)
            KORVANE_THROW(where + ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.");
        a = TruncateToInt64(Evaluate(ValueOf(from), context.mConstants));
        b = TruncateToInt64(Evaluate(ValueOf(to), context.mConstants));
        // Refused before anything is allocated: a range wider than a series may be.
        const double width = std::fabs(static_cast<double>(b) - static_cast<double>(a)) + 1.0;
        if (width > static_cast<double>(kMaxSeriesItems))
            KORVANE_THROW(where + ": series from " + std::to_string(a) + " to " + std::to_string(b)
                          + " has more than " + std::to_string(kMaxSeriesItems) + " items.");
        key = "__From" + std::to_string(a) + "_To" + std::to_string(b);
    }
    else if (nb != nullptr)
    {
        f = static_cast<float>(Evaluate(ValueOf(from), context.mConstants));
        if (step != nullptr)
            s = Evaluate(ValueOf(step), context.mConstants);
        const double c = Evaluate(ValueOf(nb), context.mConstants);
        if (!(c >= 0.0) || c > static_cast<double>(kMaxSeriesItems))
            KORVANE_THROW(where + ": 'nb' must be between 0 and " + std::to_string(kMaxSeriesItems) + ", not "
                          + std::string(ValueOf(nb)) + ".");
        count = static_cast<uint64_t>(c);
        integral = s == std::trunc(s) && f == std::trunc(f);
        std::ostringstream k;
        if (integral)
            k << "__From" << static_cast<int64_t>(f) << "_Step" << static_cast<int64_t>(s) << "_Nb" << count;
        else
            k << std::fixed << std::setprecision(6) << "__From" << f << "_Step" << s << "_Nb" << count;
        key = k.str();
    }
    const std::string prefix = StringOf(text);
    if (!prefix.empty())
        key += "_" + prefix;

    auto cached = context.mNamedItemLists.find(key);
    if (cached != context.mNamedItemLists.end() && (to != nullptr || nb != nullptr))
    {
        ParamItemList* result = cached->second;
        if (target != nullptr)
        {
            AppendItemList(*target, *cached->second);
            result = target;
        }
        // A cached series without items leaves the next value as it was.
        if (!result->mProcessorValues.empty())
            nextProcessorValue = result->mProcessorValues.back() + 1;
        return result;
    }

    if (to == nullptr && nb == nullptr)
        KORVANE_THROW(where + ": 'from' requires 'to' or 'nb'.");

    ParamItemList* list = target;
    if (list == nullptr)
    {
        list = &context.mDescriptors->CreateItemList();
        context.mNamedItemLists[key] = list;
    }

    int32_t v = nextProcessorValue;
    if (const Attribute* first = FindAttribute(element, Xml::kFirstProcessorValue))
        v = static_cast<int32_t>(ReadCInteger(ValueOf(first)));

    if (nb != nullptr)
    {
        list->mItems.reserve(list->mItems.size() + count);
        list->mProcessorValues.reserve(list->mProcessorValues.size() + count);
        double x = f;
        for (uint64_t i = 0; i < count; ++i)
        {
            std::ostringstream item;
            item << prefix;
            if (integral)
                item << static_cast<int64_t>(x);
            else
                item << static_cast<float>(x);
            list->mItems.push_back(item.str());
            list->mProcessorValues.push_back(v++);
            x += s;
        }
    }
    else
    {
        const int64_t direction = a <= b ? 1 : -1;
        for (int64_t n = a;; n += direction)
        {
            list->mItems.push_back(prefix + std::to_string(n));
            list->mProcessorValues.push_back(v++);
            if (n == b)
                break;
        }
    }
    nextProcessorValue = v;
    return list;
}

// ================================================================================================
// Sections and reserved parameters
// ================================================================================================

namespace
{
ParamItemList& MakeItems(ParameterDescriptors& table, std::initializer_list<const char*> texts)
{
    ParamItemList& list = table.CreateItemList();
    for (const char* t : texts)
        list.mItems.emplace_back(t);
    return list;
}

ParamItemList& MakeItems(ParameterDescriptors& table, const std::vector<std::string>& texts)
{
    ParamItemList& list = table.CreateItemList();
    list.mItems = texts;
    return list;
}

void SetItems(ParamDescriptor& d, const ParamItemList& list)
{
    d.mIsDiscrete = true;
    d.mItemList = &list.mItems;
}

ParamDescriptor MakeReserved(const char* name, float defaultValue, uint32_t vstFlags, uint64_t flags,
                             const char* displayName = nullptr)
{
    ParamDescriptor d;
    d.mName = name;
    d.mDisplayName = displayName != nullptr ? displayName : name;
    d.mDefaultValue = ParamValue(defaultValue);
    d.mVstFlags = vstFlags;
    d.mFlags = flags;
    d.mProcessorTarget = kNotSentToEngine;
    return d;
}

const char* const kPluginHostNames[] = {
    "Unknown Host", "Ableton Live 6", "Ableton Live 7", "Ableton Live 8", "Ableton Live", "Adobe Audition",
    "Adobe Premiere", "Apple Logic", "Ardour", "Standalone Korvane", "Bitwig Studio", "Cakewalk Sonar 8",
    "Cakewalk Sonar", "ProTools", "DigitalPerformer", "FruityLoops", "Garage Band", "Magix Samplitude",
    "Main Stage", "Pyramix", "Muse Receptor", "Reaper", "Steinberg Cubase 4", "Steinberg Cubase 5",
    "Steinberg Cubase 5 Bridged", "Steinberg Cubase 6", "Steinberg Cubase 7", "Steinberg Cubase",
    "Steinberg Nuendo 3", "Steinberg Nuendo 4", "Steinberg Nuendo 5", "Steinberg Nuendo", "Steinberg Wavelab 5",
    "Steinberg Wavelab 6", "Steinberg Wavelab 7", "Steinberg Wavelab 8", "Steinberg Wavelab", "Steinberg TestHost",
    "Studio One", "Tracktion 3", "Tracktion", "WaveBurner", "VBVSTScanner", "Mixbus", "Reason", "Komplete Kontrol",
    "Maschine", "Waveform"};

/// The file name (without folder and extension) of another instrument of the maker whose
/// hardware controls have no preset stepping: "Previous Preset" and "Next Preset" become unused.
constexpr const char* kInstrumentWithoutPresetStepping = "Clavix Stage";

/// The walk must add exactly the parameters that the counting pass reserved room for.
void CheckWalkAgainstCount(const char* section, std::size_t added, std::size_t counted)
{
    if (added != counted)
        KORVANE_THROW(std::string("The ") + section + " section added " + std::to_string(added)
                      + " parameters but " + std::to_string(counted) + " were counted.");
}

const ProcessorDescriptor& FindMainProcessor(const std::string& instance)
{
    ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    for (const ProcessorDescriptor& record : processors.GetDescriptors())
        if (record.mProcessorInstanceName == instance)
            return record;
    ProcessorDescriptors::LogProcessorNotFound(*CLog::GetInstance(), instance);
    const ProcessorDescriptor& fallback = processors.GetDefaultDescriptor();
    if (fallback.mProcessorInstanceName.empty())
        KORVANE_THROW("No main processor !");
    return fallback;
}

void BindToProcessor(ParamDescriptor& d, const ProcessorDescriptor& processor)
{
    d.mProcessorTarget = 0;
    d.mProcessorInstance = processor.mProcessorId;
    d.mProcessorParamName = d.mName;
}

PotardMappingHolder LinearCurve(float min, float max)
{
    PotardMappingHolder holder;
    MappingTools::PotardMappingUtils::CreateMapping(holder, MappingTools::kMappingLinear, -1, min, max, 1.0f, 0.5f);
    return holder;
}
} // namespace

void ContentLoader::InitProgramChangeDescriptor(ParamDescriptor& descriptor, ParametersParsingHelper& helper,
                                                int channel)
{
    descriptor = ParamDescriptor();
    descriptor.mDefaultValue = ParamValue(0.0f);
    descriptor.mVstFlags = kVstProgramChange;
    descriptor.mProcessorTarget = kNotSentToEngine;
    descriptor.mFlags = kIgnoreOnLoad;
    ParamItemList& list = helper.mDescriptors->CreateItemList();
    list.mItems.reserve(128);
    for (int i = 0; i < 128; ++i)
        list.mItems.push_back(std::to_string(i));
    SetItems(descriptor, list);
    descriptor.mName = "VST_ProgramChange_" + std::to_string(channel);
    descriptor.mDisplayName = descriptor.mName;
}

void ContentLoader::ReadParameterSections()
{
    const Node* vst = FindChild(mRootNode, Xml::kVst);
    XmlTools::RequireNode(vst, __FILE__, __LINE__, Xml::kVst);
    if (vst->next_sibling(Xml::kVst, std::strlen(Xml::kVst)) != nullptr)
        KORVANE_THROW("Only one vst node is allowed");
    const Node* internal = FindChild(mRootNode, Xml::kInternal);
    XmlTools::RequireNode(internal, __FILE__, __LINE__, Xml::kInternal);
    if (internal->next_sibling(Xml::kInternal, std::strlen(Xml::kInternal)) != nullptr)
        KORVANE_THROW("Only one internal node is allowed");

    ParameterDescriptors& table = GetInstrumentDescriptors();
    std::unique_ptr<ParametersParsingHelper> helper = CreateParametersParsingHelper(
        &table, true, mIsMainContent, mAllowAssignableInternalParam, mMidiAssignableByDefault);
    helper->mMainProcessorInstance = mMainProcessorInstance;

    const std::size_t v = CountParameters(vst, helper->mParamCountByNode, mContext);
    const std::size_t i = CountParameters(internal, helper->mParamCountByNode, mContext);
    table.Reserve(v + (helper->mIsMainContent ? kReservedVstCount + kMidiCCHelperCount : kReservedVstCount),
                  i + kReservedInternalCount);

    ReadSectionParams(vst, mContext, *helper);
    CheckWalkAgainstCount("vst", table.mVstParamDescriptors.size(), v);

    if (mIsMainContent && CLog::GetInstance()->IsEnabled("parameters", 10, 1))
    {
        std::string list = "VST Parameters:\n";
        for (std::size_t id = 0; id < table.mVstParamDescriptors.size(); ++id)
        {
            const ParamDescriptor& d = table.mVstParamDescriptors[id];
            if ((d.mVstFlags & kVstCanAutomate) == 0)
                break;
            list += std::to_string(id) + ": " + d.mName + "\n";
        }
        KLOG("parameters", 1, list);
    }

    static const std::pair<const char*, int> kVst3Controllers[] = {
        {"VST3_PitchBend", 129},        {"VST3_AfterTouch", 128},         {"VST3_CtrlSustainOnOff", 64},
        {"VST3_CtrlSustenutoOnOff", 66}, {"VST3_CtrlSoftPedalOnOff", 67}, {"VST3_CtrlExpression", 11},
        {"VST3_CtrlModWheel", 1},       {"VST3_CtrlBreath", 2},           {"VST3_CtrlAllNotesOff", 123},
        {"VST3_CtrlAllSoundsOff", 120}, {"VST3_CtrlOmniModeOff", 124},    {"VST3_CtrlOmniModeOn", 125},
        {"VST3_CtrlPolyModeOnOff", 126}, {"VST3_CtrlPolyModeOn", 127}};
    for (const auto& [name, controller] : kVst3Controllers)
        table.RegisterVst3ControllerParam(name, controller);

    KLOG("description", 1, "[XML] Init Vst Reserved parameters.");
    for (int channel = 0; channel < 16; ++channel)
    {
        ParamDescriptor d;
        InitProgramChangeDescriptor(d, *helper, channel);
        helper->AddParamDescriptor(std::move(d));
    }
    helper->AddParamDescriptor(MakeReserved("Select Preset Timeout", 0.5f, kVstReadOnly, 0x10));
    helper->AddParamDescriptor(MakeReserved("Browse Preset", 0.5f, kVstReadOnly, 0x10010, "Navigate through presets"));
    helper->AddParamDescriptor(MakeReserved("Validate Preset", 0.5f, kVstReadOnly, 0x10010, "Select Preset"));
    helper->AddParamDescriptor(MakeReserved("Browse Filter", 0.5f, kVstReadOnly, 0x10010, "Navigate through filters"));
    helper->AddParamDescriptor(
        MakeReserved("Validate Filter", 0.5f, kVstReadOnly, 0x10010, "Add/Remove selected filter"));
    for (const char* name : {"Select Multi Filter", "Clear Filters", "Active Filter Preset", "Active Filter Category",
                             "Browse Back", "SendValuesToMIDIController"})
        helper->AddParamDescriptor(MakeReserved(name, 0.5f, kVstReadOnly, 0x10));
    const std::string fileStem = boost::filesystem::path(mPath).stem().string();
    if (fileStem == kInstrumentWithoutPresetStepping)
    {
        helper->AddParamDescriptor(MakeReserved("Unused", 0.0f, kVstReadOnly, 0x10, "SendValuesToMIDIController"));
        helper->AddParamDescriptor(MakeReserved("Unused2", 0.0f, kVstReadOnly, 0x10, "SendValuesToMIDIController"));
    }
    else
    {
        helper->AddParamDescriptor(MakeReserved("Previous Preset", 0.0f, kVstReadOnly, 0x10010));
        helper->AddParamDescriptor(MakeReserved("Next Preset", 0.0f, kVstReadOnly, 0x10010));
    }
    for (const char* name : {"HW Controller Shift", "Select ClavixMk2 Filter", "Oct Minus", "Oct Plus"})
        helper->AddParamDescriptor(MakeReserved(name, 0.0f, kVstReadOnly, 0x10));
    helper->AddParamDescriptor(
        MakeReserved("HardwareSaveControl", 0.0f, kVstReadOnly, 0x10010, "Saves the current preset"));
    helper->AddParamDescriptor(MakeReserved("HardwareUndoControl", 0.0f, kVstReadOnly, 0x10010, "Undo the last action"));
    helper->AddParamDescriptor(MakeReserved("HardwareRedoControl", 0.0f, kVstReadOnly, 0x10010, "Redo the last action"));
    for (int n = 1; n <= 8; ++n)
        helper->AddParamDescriptor(
            MakeReserved(("HardwareDisplayControl" + std::to_string(n)).c_str(), 0.0f, kVstReadOnly, 0x10));
    helper->AddParamDescriptor(MakeReserved("HardwareBackControl", 0.0f, kVstReadOnly, 0x10));

    const ProcessorDescriptor& main = FindMainProcessor(helper->mMainProcessorInstance);
    auto addMpe = [&](const std::string& name, float min, int channel, int controller) {
        ParamDescriptor d = MakeReserved(name.c_str(), 0.5f, kVstMidiCcHelper, 0x10);
        BindToProcessor(d, main);
        d.mMapping = LinearCurve(min, 1.0f);
        helper->AddParamDescriptor(std::move(d));
        table.RegisterChannelControllerParam(name, channel, controller);
    };
    for (int c = 0; c < 16; ++c)
        addMpe("MPE_PitchBend_" + std::to_string(c), -1.0f, c, 129);
    for (int c = 0; c < 16; ++c)
        addMpe("MPE_Aftertouch_" + std::to_string(c), 0.0f, c, 128);
    for (int c = 0; c < 16; ++c)
        addMpe("MPE_Brightness_" + std::to_string(c), 0.0f, c, 74);
    addMpe("MPE_GlobalBrightness", 0.0f, -1, 74);
    table.RegisterChannelControllerParam("VST3_PitchBend", -1, 129);
    table.RegisterChannelControllerParam("VST3_AfterTouch", -1, 128);

    if (mIsMainContent)
    {
        table.mFirstMIDIHelper = static_cast<uint32_t>(table.mVstParamDescriptors.size());
        for (int c = 1; c <= 16; ++c)
            for (int n = 0; n <= 129; ++n)
            {
                const std::string name = "MIDI CC helper " + std::to_string(n) + " [" + std::to_string(c) + "]";
                ParamDescriptor d = MakeReserved(name.c_str(), -1.0f, kVstMidiCcHelper, 0);
                d.mResetValue = -1.0f;
                helper->AddParamDescriptor(std::move(d));
            }
    }
    KLOG("description", 1, "[XML] Init Vst Reserved parameters done.");

    helper->mPreviousVstAutomatable = true;
    helper->mIsVstSection = false;
    ReadSectionParams(internal, mContext, *helper);
    CheckWalkAgainstCount("internal", table.mInternalParamDescriptors.size(), i);
    AddInternalParameters(*helper);
}

void ContentLoader::AddInternalParameters(ParametersParsingHelper& helper)
{
    const ProcessorDescriptor& main = FindMainProcessor(helper.mMainProcessorInstance);
    ParameterDescriptors& table = *helper.mDescriptors;
    auto declared = [&table](const char* name) { return table.mNameToId.count(name) != 0; };
    auto internalParam = [](const char* name, float defaultValue, uint64_t flags) {
        return MakeReserved(name, defaultValue, kVstCanAutomate, flags);
    };
    auto dataParam = [](const char* name, std::size_t size, uint8_t fill, uint64_t flags) {
        ParamDescriptor d = MakeReserved(name, 0.0f, kVstCanAutomate, flags);
        std::vector<uint8_t> bytes(size, fill);
        d.mDefaultValue.SetData(bytes.data(), bytes.size());
        return d;
    };
    auto addOptional = [&](ParamDescriptor&& d) {
        if (declared(d.mName.c_str()))
        {
            KLOG("description", 3, "Internal parameter ", d.mName,
                 " is automatically added on the ContentLoader - please remove it from the param xml file");
            return;
        }
        helper.AddParamDescriptor(std::move(d));
    };

    addOptional(internalParam("CPU", 0.0f, 0x8));
    {
        ParamDescriptor d = internalParam("MIDI Channel", 0.0f, 0xD);
        std::vector<std::string> items {"All"};
        for (int c = 1; c <= 16; ++c)
            items.push_back(std::to_string(c));
        SetItems(d, MakeItems(table, items));
        d.mTextDesc = "Defines the instrument input MIDI channel";
        addOptional(std::move(d));
    }
    {
        ParamDescriptor d = internalParam("MIDI Assign", 0.0f, 0x18);
        SetItems(d, MakeItems(table, {"Off", "On"}));
        d.mTextDesc = "Enables the MIDI learn mode";
        addOptional(std::move(d));
    }
    addOptional(dataParam("ParamIdMidiAssignmentChanged", 24, 0, 0x18));
    addOptional(internalParam("CurrentParamIdSelectedForMidiCCAssignment", -1.0f, 0x18));

    if (mTesserineParams)
    {
        for (const char* base : {"__Mapped__", "__HW_Mapped__"})
            for (int n = 0; n < 20; ++n)
            {
                const std::string name = base + std::to_string(n);
                ParamDescriptor d = dataParam(name.c_str(), 4, 0xFF, 0x3);
                d.mMappingFlags |= 1u << 2;
                helper.AddParamDescriptor(std::move(d));
            }
    }
    {
        ParamDescriptor d = MakeReserved("MIDI Controller", 0.5f, kVstReadOnly, 0x10);
        if (mMidiControllerNames.empty())
            SetItems(d, MakeItems(table, {"None"}));
        else
            SetItems(d, MakeItems(table, mMidiControllerNames));
        d.mTextDesc = "Sets the MIDI Controller type for the MIDI mapping";
        helper.AddParamDescriptor(std::move(d));
    }
    {
        ParamDescriptor d = dataParam("MidiControllerName", 32, 0, 0x9);
        d.mVstFlags = kVstReadOnly;
        helper.AddParamDescriptor(std::move(d));
    }
    helper.AddParamDescriptor(dataParam("Hardware Display", 1024, 0, 0x8));
    helper.AddParamDescriptor(internalParam("Preview Mode", 0.0f, 0x8));
    {
        ParamDescriptor d = internalParam("Hardware ClavixMk2 Filter Display", 0.0f, 0x8);
        SetItems(d, MakeItems(table, {"Off", "Btn1", "Btn2", "Btn3", "Btn4", "Btn5", "Btn6", "Btn7", "Btn8", "Btn9"}));
        helper.AddParamDescriptor(std::move(d));
    }
    {
        ParamDescriptor d = internalParam("Hardware ClavixMk2 Filter Mode", 0.0f, 0x8);
        SetItems(d, MakeItems(table, {"Category", "Preset"}));
        helper.AddParamDescriptor(std::move(d));
    }
    {
        ParamDescriptor d = internalParam("MIDITakeOverMode", 1.0f, 0xC);
        d.mDisplayName = "Fader Pick-Up Mode";
        SetItems(d, MakeItems(table, {"None", "Hook", "Scale"}));
        helper.AddParamDescriptor(std::move(d));
    }
    {
        ParamDescriptor d = internalParam("GUI Visible", 0.0f, 0x8);
        BindToProcessor(d, main);
        SetItems(d, MakeItems(table, {"Off", "On"}));
        helper.AddParamDescriptor(std::move(d));
    }
    {
        ParamDescriptor d = internalParam("PluginHostType", 0.0f, 0x8);
        d.mProcessorParamName = d.mName;
        ParamItemList& list = table.CreateItemList();
        for (const char* host : kPluginHostNames)
            list.mItems.emplace_back(host);
        SetItems(d, list);
        helper.AddParamDescriptor(std::move(d));
    }
    auto poly = [&](const char* name, int count) {
        ParamDescriptor d = internalParam(name, 0.0f, 0x8);
        BindToProcessor(d, main);
        ParamItemList& list = table.CreateItemList();
        list.mItems.reserve(count + 1);
        list.mProcessorValues.reserve(count + 1);
        list.mItems.emplace_back("None");
        list.mProcessorValues.push_back(0);
        for (int n = 1; n <= count; ++n)
        {
            list.mItems.push_back(std::to_string(n));
            list.mProcessorValues.push_back(n);
        }
        SetItems(d, list);
        helper.AddParamDescriptor(std::move(d));
    };
    poly("PolyLimiter", 512);
    poly("PolyBudget", 1000);
    {
        ParamDescriptor d = internalParam("PolyMaxAllowedCPU", 0.0f, 0x8);
        BindToProcessor(d, main);
        helper.AddParamDescriptor(std::move(d));
    }
    {
        ParamDescriptor d = internalParam("HardwareMappingChanged", 0.0f, 0x2);
        SetItems(d, MakeItems(table, {"Off", "On"}));
        helper.AddParamDescriptor(std::move(d));
    }
    {
        ParamDescriptor d = internalParam("EnableAccessibility", 1.0f, 0x18);
        d.mProcessorParamName = d.mName;
        SetItems(d, MakeItems(table, {"Off", "On"}));
        helper.AddParamDescriptor(std::move(d));
    }
    helper.AddParamDescriptor(internalParam("WarnSafetyClip", 0.0f, 0x8));
}

// ================================================================================================
// Counting, includes and block indices
// ================================================================================================

int ContentLoader::EvaluateIfConstant(const Node* element, ParsingContext& context)
{
    const Attribute* constant = Require(element, Xml::kConstant, Xml::kIf);
    const std::string text = Korvane::LookupOrSubstitute(StringOf(constant), context.mStringConstants);
    const int64_t v = TruncateToInt64(Evaluate(text, context.mConstants));
    if (v != 0 && v != 1)
        KORVANE_THROW("<if>: constant must evaluate to 0 or 1.");
    return static_cast<int>(v);
}

std::size_t ContentLoader::CountParameters(const Node* node, std::unordered_map<const Node*, std::size_t>& counts,
                                           ParsingContext& context)
{
    auto add = [node](std::size_t& total, std::size_t more) {
        if (more > kMaxParameterCount - total)
            KORVANE_THROW("Too many parameters under " + std::string(NameOf(node)) + ": more than "
                          + std::to_string(kMaxParameterCount));
        total += more;
    };
    std::size_t count = 0;
    for (const Node* child = FindChild(node, Xml::kXmlFileParameters); child != nullptr;
         child = child->next_sibling(Xml::kXmlFileParameters, std::strlen(Xml::kXmlFileParameters)))
    {
        std::string path;
        Korvane::XmlDocument& document = OpenIncludedFile(child->first_attribute(), context, path);
        const std::string saved = context.mCurrentFile;
        context.mCurrentFile = path;
        context.mIncludeStack.push_back(path);
        ParseConstants(document.root->first_node(), context);
        add(count, CountParameters(document.root, counts, context));
        context.mIncludeStack.pop_back();
        context.mCurrentFile = saved;
    }
    for (const Node* child = FindChild(node, Xml::kBlock); child != nullptr;
         child = child->next_sibling(Xml::kBlock, std::strlen(Xml::kBlock)))
    {
        int64_t n = 1;
        if (const Attribute* nb = FindAttribute(child, Xml::kNbBlock))
            n = TruncateToInt64(Evaluate(ValueOf(nb), context.mConstants));
        if (n < 0)
            KORVANE_THROW("Bad nbblock in block " + StringOf(FindAttribute(child, Xml::kName)) + ": "
                          + std::to_string(n));
        const std::size_t inner = CountParameters(child, counts, context);
        if (inner != 0 && static_cast<uint64_t>(n) > kMaxParameterCount / inner)
            KORVANE_THROW("Too many parameters in block " + StringOf(FindAttribute(child, Xml::kName)) + ": "
                          + std::to_string(n) + " x " + std::to_string(inner));
        add(count, static_cast<std::size_t>(n) * inner);
    }
    for (const Node* child = FindChild(node, Xml::kParam); child != nullptr;
         child = child->next_sibling(Xml::kParam, std::strlen(Xml::kParam)))
        add(count, 1);
    for (const Node* child = FindChild(node, Xml::kIf); child != nullptr;
         child = child->next_sibling(Xml::kIf, std::strlen(Xml::kIf)))
    {
        if (EvaluateIfConstant(child, context) == 1)
            add(count, CountParameters(child, counts, context));
    }
    counts[node] = count;
    return count;
}

Korvane::XmlDocument& ContentLoader::OpenIncludedFile(const Attribute* attributes, ParsingContext& context,
                                                      std::string& canonicalPath)
{
    const Attribute* fileName = attributes;
    while (fileName != nullptr && std::string_view(fileName->name(), fileName->name_size()) != Xml::kFilename)
        fileName = fileName->next_attribute();
    Korvane::RequireAttribute(fileName, __FILE__, __LINE__, Xml::kFilename);
    const std::string name = StringOf(fileName);

    const std::size_t slash = context.mCurrentFile.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : context.mCurrentFile.substr(0, slash);
    const boost::filesystem::path path = boost::filesystem::path(folder) / name;
    boost::system::error_code ec;
    const boost::filesystem::file_status status = boost::filesystem::status(path, ec);
    if (ec || status.type() == boost::filesystem::status_error || status.type() == boost::filesystem::file_not_found)
        KORVANE_THROW("xml file '" + path.string() + "' not found.");
    const boost::filesystem::path canonical = boost::filesystem::canonical(path);
    canonicalPath = canonical.string();

    // A parameter file may only bring in files of the content's own folder...
    if (!context.mContentRoot.empty() && !IsInsideFolder(canonical, boost::filesystem::path(context.mContentRoot)))
        KORVANE_THROW("xml file '" + name + "' is outside the resources folder.");
    // ...and never one that is being read: that would include itself without end.
    for (const std::string& open : context.mIncludeStack)
        if (open == canonicalPath)
            KORVANE_THROW("xml file '" + canonicalPath + "' includes itself.");

    std::unique_ptr<Korvane::XmlDocument>& document = context.mIncludedDocuments[canonicalPath];
    if (!document && !Korvane::LoadXmlDocument(canonicalPath, document, false))
    {
        context.mIncludedDocuments.erase(canonicalPath);
        KORVANE_THROW("Failed to parse xml file '" + canonicalPath + "'");
    }
    if (document->root == nullptr)
        KORVANE_THROW("xml file '" + canonicalPath + "' has no root node.");
    return *document;
}

std::string ContentLoader::ExpandIdxTokens(const std::string& text, const std::string& paramName, int delta)
{
    static const std::string kToken = "IDX_";
    std::string result = text;
    std::size_t position = 0;
    while ((position = result.find(kToken, position)) != std::string::npos)
    {
        const std::size_t nameStart = position + kToken.size();
        std::size_t nameEnd = result.find_first_of(" _", nameStart);
        const std::size_t nextToken = result.find(kToken, nameStart);
        if (nextToken < nameEnd)
            nameEnd = nextToken;
        if (nameEnd == std::string::npos)
            nameEnd = result.size();
        const std::string blockName = result.substr(nameStart, nameEnd - nameStart);
        if (blockName.empty())
            KORVANE_THROW("Empty block name in '" + text + "' for parameter " + paramName);

        std::size_t found = std::string::npos;
        for (std::size_t at = paramName.find(blockName); at != std::string::npos;
             at = paramName.find(blockName, at + 1))
        {
            const std::size_t after = at + blockName.size();
            if (after == paramName.size() || std::isdigit(static_cast<unsigned char>(paramName[after])))
            {
                found = after;
                break;
            }
        }
        if (found == std::string::npos)
            KORVANE_THROW("Couldn't find idx in block " + blockName + " for parameter " + paramName);
        std::size_t digitsEnd = found;
        while (digitsEnd < paramName.size() && std::isdigit(static_cast<unsigned char>(paramName[digitsEnd])))
            ++digitsEnd;
        const std::string digits = paramName.substr(found, digitsEnd - found);
        long index = 0;
        try
        {
            if (digits.empty())
                throw std::invalid_argument("no digits");
            index = std::stol(digits);
        }
        catch (const std::exception&)
        {
            KORVANE_THROW("Bad block index for parameter " + paramName + ": " + digits);
        }
        const std::string replacement = std::to_string(index + delta);
        result.replace(position, nameEnd - position, replacement);
        position += replacement.size();
    }
    return result;
}

// ================================================================================================
// The parameter walk
// ================================================================================================

void ContentLoader::ReadSectionParams(const Node* section, ParsingContext& context, ParametersParsingHelper& helper)
{
    ReadAndInsertParamsTags(section, context, helper, WalkLevel());
}

void ContentLoader::ReadAndInsertParamsTags(const Node* element, ParsingContext& context,
                                            ParametersParsingHelper& helper, const WalkLevel& level)
{
    KLOG("description", 1, "ReadAndInsertParamsTags ", NameOf(element), ", inBlockNodeName:", level.namePrefix);
    for (const Node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = NameOf(child);
        if (name == Xml::kIf)
        {
            if (EvaluateIfConstant(child, context) == 1)
                ReadAndInsertParamsTags(child, context, helper, level);
        }
        else if (name == Xml::kParam)
        {
            ParamDescriptor d = ReadParam(child, context, helper.mIsVstSection, level.namePrefix, level.displayPrefix,
                                          level.procPrefix, level.underscore, level.noProcPrefix, level.parentGroup,
                                          level.group, helper.mMainProcessorInstance,
                                          helper.mAllowAssignableInternalParam, helper.mMidiAssignableByDefault);
            if (d.mName == "PluginEnabled")
                KLOG("description", 3,
                     "Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider removing it.");
            helper.OnParamRead(d, child);
            helper.AddParamDescriptor(std::move(d));
        }
        else if (name == Xml::kBlock)
            ReadBlock(child, context, helper, level);
        else if (name == Xml::kXmlFileParameters)
            ReadInclude(child, context, helper, level);
        else if (name == Xml::kConstants || name == Xml::kItemList || name == Xml::kMappingTable)
            continue;
        else
            KORVANE_THROW("Node not enabled " + std::string(name) + " under parent " + std::string(NameOf(element)));
    }
}

namespace
{
const std::vector<std::string>& GetBlockNameList(ContentLoader::ParsingContext& context, const std::string& blockName,
                                                 int64_t count, const std::string& listName)
{
    auto it = context.mNamedItemLists.find(listName);
    if (it == context.mNamedItemLists.end())
        KORVANE_THROW("can't find item_list " + listName + " for block " + blockName);
    const std::vector<std::string>& items = it->second->mItems;
    if (static_cast<int64_t>(items.size()) != count)
        KORVANE_THROW("item_list " + listName + " has " + std::to_string(items.size()) + " values but block "
                      + blockName + " expects " + std::to_string(count));
    return items;
}
} // namespace

void ContentLoader::ReadBlock(const Node* block, ParsingContext& context, ParametersParsingHelper& helper,
                              const WalkLevel& level)
{
    const std::string name = StringOf(Require(block, Xml::kName));
    int64_t n = 1;
    if (const Attribute* nb = FindAttribute(block, Xml::kNbBlock))
        n = TruncateToInt64(Evaluate(ValueOf(nb), context.mConstants));
    if (n < 0)
        KORVANE_THROW("Bad nbblock in block " + name + ": " + std::to_string(n));
    unsigned long first = 1;
    if (const Attribute* fb = FindAttribute(block, Xml::kFirstBlock))
        first = std::stoul(StringOf(fb));

    const Attribute* groupName = FindAttribute(block, Xml::kGroupName);
    const Attribute* parentGroupName = FindAttribute(block, Xml::kParentGroupName);
    bool u = true;
    if (const Attribute* a = FindAttribute(block, Xml::kUnderscore))
        u = XmlTools::GetRequiredBoolAttribute(a, Xml::kBlock);
    if (name.empty() && n == 1 && (groupName != nullptr || parentGroupName != nullptr))
        u = false;
    bool p = false;
    if (const Attribute* a = FindAttribute(block, Xml::kBlockProcNameNoPrefix))
        p = XmlTools::GetRequiredBoolAttribute(a, Xml::kBlock);

    const std::vector<std::string>* nameList = nullptr;
    const std::vector<std::string>* displayList = nullptr;
    if (const Attribute* a = FindAttribute(block, Xml::kNameList))
        nameList = &GetBlockNameList(context, name, n, StringOf(a));
    if (const Attribute* a = FindAttribute(block, Xml::kDisplayNameList))
        displayList = &GetBlockNameList(context, name, n, StringOf(a));
    const std::string procName = StringOf(FindAttribute(block, Xml::kBlockProcName));
    const Attribute* displayName = FindAttribute(block, Xml::kDisplayName);

    for (int64_t i = 0; i < n; ++i)
    {
        const std::string suffix = n == 1 ? std::string() : std::to_string(static_cast<uint64_t>(i) + first);
        const std::string index = std::to_string(i);

        std::string namePart;
        const std::string blockNameAttr = Xml::kBlockPrefix + index + Xml::kBlockNameSuffix;
        if (const Attribute* a = FindAttribute(block, blockNameAttr.c_str()))
            namePart = StringOf(a);
        else if (nameList != nullptr)
            namePart = (*nameList)[static_cast<std::size_t>(i)];
        else
            namePart = name + suffix;

        WalkLevel next;
        next.namePrefix = (level.namePrefix.empty() ? std::string()
                                                    : level.namePrefix + (level.underscore ? "_" : ""))
                          + namePart;

        std::string displayPart;
        const std::string blockDisplayAttr = Xml::kBlockPrefix + index + Xml::kBlockDisplayNameSuffix;
        if (const Attribute* a = FindAttribute(block, blockDisplayAttr.c_str()))
            displayPart = ExpandIdxTokens(StringOf(a), next.namePrefix, 0);
        else if (displayList != nullptr)
            displayPart = (*displayList)[static_cast<std::size_t>(i)];
        else if (displayName != nullptr)
        {
            const std::string e = ExpandIdxTokens(StringOf(displayName), next.namePrefix, 0);
            displayPart = e.empty() ? std::string() : e + suffix;
        }
        else
            displayPart = namePart;

        if (!displayPart.empty())
            next.displayPrefix = (level.displayPrefix.empty() ? std::string()
                                                              : level.displayPrefix + (level.underscore ? " " : ""))
                                 + displayPart;
        else
            next.displayPrefix = level.displayPrefix;

        next.procPrefix = (level.procPrefix.empty() ? std::string() : level.procPrefix + (level.underscore ? "_" : ""))
                          + (procName.empty() ? std::string() : procName + suffix);

        const std::string label = displayPart.empty() ? namePart : displayPart;
        std::string pg = level.parentGroup;
        std::string g = level.group;
        if (parentGroupName == nullptr)
        {
            if (pg.empty())
                pg = groupName != nullptr ? StringOf(groupName) : label;
            else
                g = groupName != nullptr ? StringOf(groupName) : (g.empty() ? label : g);
        }
        else
        {
            pg = StringOf(parentGroupName);
            g = groupName != nullptr ? StringOf(groupName) : label;
            if (pg.empty())
            {
                pg = (level.parentGroup.empty() ? std::string() : level.parentGroup + " ") + g;
                g.clear();
            }
        }
        next.parentGroup = std::move(pg);
        next.group = std::move(g);
        next.underscore = u;
        next.noProcPrefix = p;
        ReadAndInsertParamsTags(block, context, helper, next);
    }
}

void ContentLoader::ReadInclude(const Node* include, ParsingContext& context, ParametersParsingHelper& helper,
                                const WalkLevel& level)
{
    std::string path;
    Korvane::XmlDocument& document = OpenIncludedFile(include->first_attribute(), context, path);
    const std::string saved = context.mCurrentFile;
    context.mCurrentFile = path;
    context.mIncludeStack.push_back(path);
    ReadItemLists(document.root, context, false);
    ReadMappingTables(document.root, context);
    ReadAndInsertParamsTags(document.root, context, helper, level);
    context.mIncludeStack.pop_back();
    context.mCurrentFile = saved;
}

// ================================================================================================
// The "param" element
// ================================================================================================

namespace
{
using AttributeTable = const Attribute* [kParamAttributeCount];

bool ReadBool(const Attribute* a, const std::string& paramName)
{
    return XmlTools::ParseBool(ValueOf(a), paramName, std::string_view(a->name(), a->name_size()));
}

bool ReadBoolOrConstant(const Attribute* a, const std::string& paramName, const Korvane::ConstantsMap& constants)
{
    return XmlTools::GetBoolAttribute(a, paramName, constants);
}

void SetBit(uint64_t& flags, uint64_t bit, bool value)
{
    if (value)
        flags |= bit;
    else
        flags &= ~bit;
}
} // namespace

ParamDescriptor ContentLoader::ReadParam(const Node* node, ParsingContext& context, bool isVst,
                                         const std::string& namePrefix, const std::string& displayPrefix,
                                         const std::string& procPrefix, bool underscore, bool noProcPrefix,
                                         const std::string& parentGroup, const std::string& group,
                                         const std::string& mainProcessorInstance, bool allowAssignableInternal,
                                         bool midiAssignableByDefault)
{
    static std::once_flag indexBuilt;
    std::call_once(indexBuilt, BuildParamAttributeIndex);
    const auto& index = GetParamAttributeIndex();

    // 1. Collect the attributes once; a name met twice keeps the later attribute.
    ParamDescriptor d;
    const Attribute* at[kParamAttributeCount] = {};
    for (const Attribute* a : Korvane::XmlAttributeRange(node, nullptr, 0))
    {
        auto it = index.find(std::string_view(a->name(), a->name_size()));
        if (it != index.end())
            at[it->second] = a;
    }
    const Korvane::ConstantsMap& constants = context.mConstants;

    // 2. Name.
    Korvane::RequireAttribute(at[kPA_name], __FILE__, __LINE__, "name");
    const std::string rawName = StringOf(at[kPA_name]);
    if (namePrefix.empty())
        d.mName = rawName;
    else
        d.mName = namePrefix + ((underscore && !rawName.empty()) ? "_" : "") + rawName;
    const std::string& name = d.mName;

    // 3. Display name, 4. short display name.
    const std::string displayText = at[kPA_display_name] != nullptr
                                        ? ExpandIdxTokens(StringOf(at[kPA_display_name]), name, 0)
                                        : rawName;
    if (!displayPrefix.empty())
        d.mDisplayName = displayPrefix + (displayText.empty() ? "" : " ") + displayText;
    else
        d.mDisplayName = displayText;
    if (at[kPA_short_display_name] != nullptr)
        d.mShortDisplayName = ExpandIdxTokens(StringOf(at[kPA_short_display_name]), name, 0);

    // 5. Groups, 6. description.
    d.mParentGroupName = StringOf(at[kPA_parent_group_name]);
    d.mGroupName = StringOf(at[kPA_group_name]);
    if (d.mParentGroupName.empty())
        d.mParentGroupName = parentGroup;
    if (d.mGroupName.empty())
        d.mGroupName = group;
    d.mTextDesc = StringOf(at[kPA_text_desc]);

    // 7. Processor instance.
    if (mainProcessorInstance.empty())
        Korvane::RequireAttribute(at[kPA_processor_instance], __FILE__, __LINE__, "processor_instance");
    const std::string instance =
        at[kPA_processor_instance] != nullptr ? StringOf(at[kPA_processor_instance]) : mainProcessorInstance;
    {
        const ProcessorDescriptor* found = nullptr;
        for (const ProcessorDescriptor& record : ProcessorDescriptors::GetInstance()->GetDescriptors())
            if (record.mProcessorInstanceName == instance)
            {
                found = &record;
                break;
            }
        if (found == nullptr)
        {
            ProcessorDescriptors::LogProcessorNotFound(*CLog::GetInstance(), instance);
            KORVANE_THROW("Processor name not defined " + instance);
        }
        d.mProcessorInstance = found->mProcessorId;
    }

    // 8. Processor binding, 9. engine updates.
    if (at[kPA_transmittedtoprocessor] != nullptr && !ReadBool(at[kPA_transmittedtoprocessor], name))
        d.mProcessorTarget = kNotSentToEngine;
    else
    {
        if (at[kPA_processor_paramname] != nullptr)
        {
            const std::string t = StringOf(at[kPA_processor_paramname]);
            const std::string s = t.empty() ? std::string() : (underscore ? "_" : "") + t;
            if (!procPrefix.empty())
                d.mProcessorParamName = procPrefix + s;
            else if (!noProcPrefix && !namePrefix.empty())
                d.mProcessorParamName = namePrefix + s;
            else
                d.mProcessorParamName = t;
        }
        else
            d.mProcessorParamName = name;
        if (at[kPA_updatepresetchangefromengine] != nullptr)
            d.mUpdatePresetChangeFromEngine = ReadBool(at[kPA_updatepresetchangefromengine], name);
    }

    // 10. Pre-processor, 11. shared.
    if (at[kPA_preprocessor] != nullptr)
    {
        if (d.mProcessorTarget == kNotSentToEngine)
            KORVANE_THROW(name + ": `preprocessor` param MUST have transmittedtoprocessor=\"1\"");
        if (ReadBool(at[kPA_preprocessor], name))
            d.mProcessorTarget = 1;
    }
    if (at[kPA_shared_by_pre_and_processor] != nullptr)
    {
        if (d.mProcessorTarget == kNotSentToEngine)
            KORVANE_THROW(name + ": `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\"");
        if (ReadBool(at[kPA_shared_by_pre_and_processor], name))
        {
            if (d.mProcessorTarget == 1)
                KORVANE_THROW(name + ": `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive");
            d.mProcessorTarget = 2;
        }
    }

    // 12. Value kind.
    ReadParamValue(d, node, at, context, isVst);

    // 13. Single id.
    if (at[kPA_singleid] != nullptr)
        d.mSingleId = ReadInteger(ExpandIdxTokens(StringOf(at[kPA_singleid]), name, -1));

    // 14. MIDI assignability.
    if ((isVst || allowAssignableInternal) && at[kPA_midiassignable] != nullptr)
        SetBit(d.mFlags, kMidiAssignable, ReadBool(at[kPA_midiassignable], name));
    else
    {
        if (!(isVst || allowAssignableInternal))
        {
            if (at[kPA_midiassignable] != nullptr)
                KORVANE_THROW("An internal parameter cannot be midiassignable : " + name);
            d.mFlags &= ~kMidiAssignable;
        }
        if (!midiAssignableByDefault)
            d.mFlags &= ~kMidiAssignable;
    }

    // 15. MIDI prefix.
    d.mMidiPrefixName = StringOf(at[kPA_midiprefixname]);

    // 16. Mapping roles, 17. value curve.
    ReadMappingRoles(d, at, context);
    ReadParamCurve(d, node, at, context);

    // 18. Default and reset values.
    ReadParamDefaults(d, at, context);

    // 19. Host flags.
    {
        int count = 0;
        for (int a : {kPA_midicc, kPA_vstnoflag, kPA_bypass, kPA_ismetervalue, kPA_isprogramchange})
            if (at[a] != nullptr)
                ++count;
        if (at[kPA_automatable] != nullptr)
        {
            char* end = nullptr;
            const std::string text = StringOf(at[kPA_automatable]);
            if (std::strtol(text.c_str(), &end, 10) == 1 && end != text.c_str())
                ++count;
        }
        if (count > 1)
            KORVANE_THROW("Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.");
        if (!isVst)
        {
            if (count > 0)
                KORVANE_THROW("Internal parameter " + name + " can't have vst flags.");
            d.mVstFlags = 0;
        }
        if (at[kPA_vstnoflag] != nullptr)
        {
            if (ValueOf(at[kPA_vstnoflag]) != "1")
                KORVANE_THROW("Useless parameters vstnoflag");
            d.mVstFlags = 0;
        }
        if (at[kPA_bypass] != nullptr)
        {
            if (ValueOf(at[kPA_bypass]) != "1")
                KORVANE_THROW("Useless parameters bypass");
            d.mVstFlags = kVstBypass;
        }
        if (at[kPA_automatable] != nullptr)
        {
            if (Evaluate(ValueOf(at[kPA_automatable]), constants) != 0.0)
                KLOG("description", 2, "Useless parameters CanAutomate for param ", name);
            else if (CurrentHostType() == kHostStudioOne)
                d.mVstFlags &= ~kVstCanAutomate;
            else
                d.mVstFlags = kVstReadOnly;
        }
        if (at[kPA_midicc] != nullptr)
        {
            if (ValueOf(at[kPA_midicc]) == "0")
                KORVANE_THROW("Useless parameters IsMidiCCHelper");
            d.mVstFlags = kVstMidiCcHelper;
        }
        if (at[kPA_ismetervalue] != nullptr)
        {
            if (ValueOf(at[kPA_ismetervalue]) == "0")
                KORVANE_THROW("Useless parameters metervalue");
            d.mVstFlags = kVstMeterValue;
            d.mFlags &= ~(kSavedInState | kSavedInPreset | kNotSetModified);
            d.mFlags |= kNotSetModified;
        }
        if (at[kPA_isprogramchange] != nullptr && ReadBool(at[kPA_isprogramchange], name))
            d.mVstFlags = kVstProgramChange;
    }

    // 20. Unit.
    d.mUnit = StringOf(at[kPA_unit]);
    if (d.mUnit == "noUnit")
        d.mUnit.clear();

    // 21. Saving and history flags.
    if (at[kPA_savedinpreffile] != nullptr)
    {
        if (ReadBoolOrConstant(at[kPA_savedinpreffile], name, constants))
        {
            d.mFlags &= ~(kSavedInState | kSavedInPreset);
            d.mFlags |= kSavedInPrefFile | kNotSetModified;
        }
        else
            d.mFlags &= ~kSavedInPrefFile;
    }
    if (at[kPA_notsetmodified] != nullptr)
    {
        if (ReadBoolOrConstant(at[kPA_notsetmodified], name, constants))
        {
            d.mFlags &= ~(kSavedInState | kSavedInPreset);
            d.mFlags |= kNotSetModified;
        }
        else
            d.mFlags &= ~kNotSetModified;
    }
    struct BitAttribute
    {
        int attribute;
        uint64_t bit;
    };
    for (const BitAttribute& b : {BitAttribute {kPA_savedinstate, kSavedInState},
                                  BitAttribute {kPA_savedinpreset, kSavedInPreset},
                                  BitAttribute {kPA_savedinpresetifuserchangemacro, kSavedInPresetIfUserChangeMacro},
                                  BitAttribute {kPA_historyignorefromUI, kHistoryIgnoreFromUI},
                                  BitAttribute {kPA_historyignorefromprocessor, kHistoryIgnoreFromProcessor}})
        if (at[b.attribute] != nullptr)
            SetBit(d.mFlags, b.bit, ReadBoolOrConstant(at[b.attribute], name, constants));
    if (at[kPA_ignoreonload] != nullptr)
        SetBit(d.mFlags, kIgnoreOnLoad, ReadBool(at[kPA_ignoreonload], name));
    if (at[kPA_resetonload] != nullptr)
        SetBit(d.mFlags, kResetOnLoad, ReadBool(at[kPA_resetonload], name));
    if (at[kPA_enginelistener] != nullptr)
        d.mEngineListener = ReadBool(at[kPA_enginelistener], name);
    if (at[kPA_can_lose_message_from_processor] != nullptr)
        d.mCanLoseMessageFromProcessor = ReadBool(at[kPA_can_lose_message_from_processor], name);

    // 22. Optimisation flags.
    const std::string optimizeIgnoreMessage = name + ": Can't have optimizeload and ignoreonload on a parameter.";
    if (at[kPA_optimizesaveload] != nullptr)
    {
        if (at[kPA_optimizesave] != nullptr)
            KORVANE_THROW(name + ": Can't have optimizesave if optimizesaveload is present.");
        if (at[kPA_optimizeload] != nullptr)
            KORVANE_THROW(name + ": Can't have optimizeload if optimizesaveload is present.");
        if ((d.mFlags & kIgnoreOnLoad) != 0)
            KORVANE_THROW(optimizeIgnoreMessage);
        const bool v = ReadBool(at[kPA_optimizesaveload], name);
        SetBit(d.mFlags, kOptimizeSave, v);
        SetBit(d.mFlags, kOptimizeLoad, v);
    }
    else
    {
        if (at[kPA_optimizesave] != nullptr)
            SetBit(d.mFlags, kOptimizeSave, ReadBool(at[kPA_optimizesave], name));
        if (at[kPA_optimizeload] != nullptr)
        {
            if ((d.mFlags & kIgnoreOnLoad) != 0)
                KORVANE_THROW(optimizeIgnoreMessage);
            SetBit(d.mFlags, kOptimizeLoad, ReadBool(at[kPA_optimizeload], name));
        }
    }

    // 23. Stream, 24. mono.
    if (at[kPA_stream] != nullptr)
    {
        d.mIsStream = true;
        d.mStreamIndex = ReadInteger(ValueOf(at[kPA_stream]));
        // A stream parameter only tells its widgets that the stream was bound again: nothing of
        // it belongs to a state, a preset, the host's automation or the undo history.
        d.mFlags &= ~(kSavedInState | kSavedInPreset | kSavedInPrefFile | kMidiAssignable);
        d.mFlags |= kNotSetModified | kHistoryIgnoreFromUI | kHistoryIgnoreFromProcessor;
    }
    if (at[kPA_hide_on_mono] != nullptr)
        SetBit(d.mFlags, kHideOnMono, ReadBool(at[kPA_hide_on_mono], name));

    // 25. Audio samples and RPN scale.
    ReadParamAudioSample(d, at);
    if (at[kPA_rpnscalefactor] != nullptr)
    {
        const double v = ReadNumber(ValueOf(at[kPA_rpnscalefactor]));
        if (v != 0.0)
            d.mRpnScaleFactor = static_cast<float>(v);
    }

    // 26. Real-time MIDI and transfer target.
    if (at[kPA_realtimemidi] != nullptr)
        SetBit(d.mFlags, kRealtimeMidi, ReadBoolOrConstant(at[kPA_realtimemidi], name, constants));
    if (at[kPA_param_transfer_target] != nullptr)
        SetBit(d.mFlags, kParamTransferTarget, ReadBoolOrConstant(at[kPA_param_transfer_target], name, constants));
    return d;
}

void ContentLoader::ReadParamValue(ParamDescriptor& d, const Node* node, const Attribute* const* at,
                                   ParsingContext& context, bool isVst)
{
    const std::string& name = d.mName;
    const std::string type = at[kPA_datainittype] != nullptr ? StringOf(at[kPA_datainittype]) : "float";
    bool isData = false;
    if (type == "string")
    {
        if (isVst)
            KORVANE_THROW("Param Data not allowed in vst params " + name);
        const std::string_view text = ValueOf(at[kPA_datainitval]);
        d.mDefaultValue.SetData(text.data(), text.size());
        isData = true;
    }
    else if (at[kPA_datasize] != nullptr)
    {
        if (isVst)
            KORVANE_THROW("Param Data not allowed in vst params " + name);
        const double requested = Evaluate(ValueOf(at[kPA_datasize]), context.mConstants);
        // Refused before anything is allocated.
        if (!(requested >= 0.0) || requested > static_cast<double>(kMaxDataSize))
            KORVANE_THROW(name + ": datasize " + std::string(ValueOf(at[kPA_datasize])) + " must be between 0 and "
                          + std::to_string(kMaxDataSize) + ".");
        const auto size = static_cast<std::size_t>(requested);
        std::vector<uint8_t> bytes(size, 0);
        if (at[kPA_datainitval] != nullptr)
        {
            if (type == "byte")
            {
                const long v = ReadCInteger(ValueOf(at[kPA_datainitval]));
                if (v < 0 || v > 255)
                    KORVANE_THROW(name + ": byte datainitval must be between 0 and 255.");
                std::fill(bytes.begin(), bytes.end(), static_cast<uint8_t>(v));
            }
            else if (type == "float")
            {
                if (size % 4 != 0)
                    KORVANE_THROW(name + ": When using datainitval, the datasize should be a multiple of 4");
                const auto v = static_cast<float>(ReadNumber(ValueOf(at[kPA_datainitval])));
                for (std::size_t i = 0; i < size; i += 4)
                    std::memcpy(bytes.data() + i, &v, 4);
            }
        }
        d.mDefaultValue.SetData(bytes.data(), bytes.size());
        isData = true;
    }

    if (isData)
    {
        if (at[kPA_variablesize] != nullptr && ReadBool(at[kPA_variablesize], name))
        {
            if (d.mProcessorTarget != kNotSentToEngine)
                KORVANE_THROW(name + ": variablesize param MUST have transmittedtoprocessor=\"0\"");
            d.mFlags |= kVariableSize;
        }
        return;
    }

    bool hasItems = false;
    for (const Node* child = node->first_node(); child != nullptr && !hasItems; child = child->next_sibling())
        hasItems = child->type() == rapidxml::node_element && (NameIs(child, Xml::kItem) || NameIs(child, Xml::kItemList));
    if (!hasItems)
        return;

    d.mIsDiscrete = true;
    d.mItemList = nullptr;
    d.mVersionedData.clear();
    bool versioned = false;
    bool plain = false;
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NameIs(child, Xml::kItemList) && FindAttribute(child, Xml::kVersion) != nullptr)
            versioned = true;
        else
            plain = true;
    }
    if (versioned && plain)
        KORVANE_THROW(name + ": can't have versionned item_list and normal items in the same param.");
    if (versioned)
    {
        d.mVersionedData.reserve(3);
        for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string listName = StringOf(Require(child, Xml::kName));
            auto it = context.mNamedItemLists.find(listName);
            if (it == context.mNamedItemLists.end())
                KORVANE_THROW("Item List " + listName + " not existing");
            const std::string version =
                Korvane::LookupOrSubstitute(StringOf(Require(child, Xml::kVersion)), context.mStringConstants);
            if (!d.mVersionedData.empty() && IsVersionLower(version, d.mVersionedData.back().mVersion))
                KORVANE_THROW("Versionned item lists must be ordered by version number");
            VersionedParamData entry;
            entry.mVersion = ParamVersion::FromString(version);
            entry.mItemList = &it->second->mItems;
            entry.mMapping = LinearCurve(0.0f, 1.0f);
            d.mVersionedData.push_back(std::move(entry));
            d.mItemList = &it->second->mItems;
        }
    }
    else
    {
        ParamItemList* list = ReadUnversionnedItemList(node, context, name, d.mProcessorTarget != kNotSentToEngine);
        d.mItemList = &list->mItems;
    }

    const Attribute* defaultItem = FindAttribute(node, Xml::kDefaultItem);
    if (defaultItem != nullptr && d.mItemList != nullptr && !d.mItemList->empty())
    {
        const int64_t i = TruncateToInt64(Evaluate(ValueOf(defaultItem), context.mConstants));
        const auto count = static_cast<int64_t>(d.mItemList->size());
        if (i < 0 || i >= count)
            KORVANE_THROW(name + ": default_item " + std::to_string(i) + " invalid. Parameter has "
                          + std::to_string(count) + " discrete values.");
        const float v = count == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1);
        d.mDefaultValue = ParamValue(v);
        d.mResetValue = v;
    }
    else
        d.mDefaultValue = ParamValue(0.0f);
}

void ContentLoader::ReadParamDefaults(ParamDescriptor& d, const Attribute* const* at, ParsingContext& context)
{
    const std::string& name = d.mName;
    const Attribute* norm = at[kPA_defaultvalnorm];
    const Attribute* normEval = at[kPA_defaultvalnormeval];
    const Attribute* mapped = at[kPA_defaultvalmapped];
    if (norm != nullptr && normEval != nullptr)
        KORVANE_THROW("Param " + name + ": can't have both defaultvalnorm and defaultvalnormeval.");
    if ((norm != nullptr || normEval != nullptr) && mapped != nullptr)
        KORVANE_THROW("Param " + name + ": can't have both defaultvalnorm and defaultvalmapped.");
    std::optional<float> v;
    if (norm != nullptr)
        v = static_cast<float>(ReadNumber(ValueOf(norm)));
    else if (normEval != nullptr)
        v = static_cast<float>(Evaluate(ValueOf(normEval), context.mConstants));
    else if (mapped != nullptr)
    {
        const PotardMappingHolder& curve = d.mMapping;
        float m = static_cast<float>(ReadNumber(ValueOf(mapped)));
        if (!curve.HasOwnRange())
        {
            const float range = curve.mMax - curve.mMin;
            if (range == 0.0f)
                m = 0.0f;
            else
            {
                const float lo = std::min(curve.mMin, curve.mMax);
                const float hi = std::max(curve.mMin, curve.mMax);
                m = (std::clamp(m, lo, hi) - curve.mMin) / range;
            }
        }
        float u = curve.GetMapping()->Unmap(m);
        if (curve.mFlipped)
            u = 1.0f - u;
        v = std::clamp(u, 0.0f, 1.0f);
    }
    if (v)
    {
        d.mDefaultValue = ParamValue(*v);
        d.mResetValue = *v;
    }
    if (at[kPA_resetable] != nullptr)
        d.mResetable = ReadBool(at[kPA_resetable], name);
    if (at[kPA_resetvalnorm] != nullptr)
        d.mResetValue = static_cast<float>(ReadNumber(ValueOf(at[kPA_resetvalnorm])));
}

void ContentLoader::ReadParamAudioSample(ParamDescriptor& d, const Attribute* const* at)
{
    const std::string& name = d.mName;
    if (at[kPA_is_audio_sample_object] != nullptr && ReadBool(at[kPA_is_audio_sample_object], name))
    {
        d.mFlags |= kIsAudioSampleObject | kVariableSize;
        if (d.mProcessorTarget != kNotSentToEngine)
            KORVANE_THROW(name + ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"");
        const ISamplesManager::AudioSample sample("", -1, -1);
        const std::string bytes = ISamplesManager::SaveAudioSample(sample);
        d.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (at[kPA_is_audio_sample_path] != nullptr && ReadBool(at[kPA_is_audio_sample_path], name))
    {
        d.mFlags |= kIsAudioSamplePath;
        const std::vector<uint8_t> zeros(260, 0);
        d.mDefaultValue.SetData(zeros.data(), zeros.size());
    }
}

void ContentLoader::ReadMappingRole(const Attribute* role, int bit, ParamDescriptor& d, const Attribute* const* at,
                                    ParsingContext& context)
{
    const std::string& name = d.mName;
    const std::string roleName(role->name(), role->name_size());
    const uint64_t mask = uint64_t {1} << bit;
    if (ReadBool(role, name))
    {
        d.mMappingFlags |= mask;
        if ((d.mMappingFlags & (uint64_t {1} << 2)) != 0)
            KORVANE_THROW("Param " + name + " can't have is_mapping_param and " + roleName + " at the same time.");
    }
    else
        d.mMappingFlags &= ~mask;
    Korvane::RequireAttribute(at[kPA_mappable_param], __FILE__, __LINE__, "mappable_param");
    d.mMappableParamName = ExpandIdxTokens(StringOf(at[kPA_mappable_param]), name, 0);
    Korvane::RequireAttribute(at[kPA_mapping_index], __FILE__, __LINE__, "mapping_index");
    d.mMappingIndex = static_cast<int32_t>(
        TruncateToInt64(Evaluate(ExpandIdxTokens(StringOf(at[kPA_mapping_index]), name, 0), context.mConstants)));
}

void ContentLoader::ReadMappingRoles(ParamDescriptor& d, const Attribute* const* at, ParsingContext& context)
{
    const std::string& name = d.mName;
    if (at[kPA_mappable] != nullptr)
    {
        SetBit(d.mMappingFlags, 1u << 0, ReadBool(at[kPA_mappable], name));
        Korvane::RequireAttribute(at[kPA_mapping_param], __FILE__, __LINE__, "mapping_param");
        d.mMappingParamName = ExpandIdxTokens(StringOf(at[kPA_mapping_param]), name, 0);
        d.mNbMapping = 1;
        if (at[kPA_nb_mapping] != nullptr)
        {
            const double n = Evaluate(ValueOf(at[kPA_nb_mapping]), context.mConstants);
            d.mNbMapping = n > 0.0 ? static_cast<uint64_t>(n) : 0;
        }
        d.mMappedSlot = -1;
        if (at[kPA_mapped_slot] != nullptr)
            d.mMappedSlot = ReadInteger(ExpandIdxTokens(StringOf(at[kPA_mapped_slot]), name, 0));
        SetBit(d.mMappingFlags, 1u << 1,
               at[kPA_map_assignable] != nullptr ? ReadBool(at[kPA_map_assignable], name) : true);
    }
    if (at[kPA_is_mapping_param] != nullptr)
    {
        const bool v = ReadBool(at[kPA_is_mapping_param], name);
        SetBit(d.mMappingFlags, 1u << 2, v);
        if (v)
        {
            d.mFlags |= kSavedInState | kSavedInPreset;
            const int32_t none = -1;
            d.mDefaultValue.SetData(&none, sizeof(none));
        }
        Korvane::RequireAttribute(at[kPA_mappable_param], __FILE__, __LINE__, "mappable_param");
        d.mMappableParamName = ExpandIdxTokens(StringOf(at[kPA_mappable_param]), name, 0);
    }
    const int roles[] = {kPA_is_mapping_amount_param,     kPA_is_mapping_amount_env_param, kPA_is_mapping_basevalue_param,
                         kPA_is_mapping_totalvalue_param, kPA_is_mapping_minvalue_param,   kPA_is_mapping_maxvalue_param};
    for (int i = 0; i < 6; ++i)
        if (at[roles[i]] != nullptr)
            ReadMappingRole(at[roles[i]], 3 + i, d, at, context);
    if (at[kPA_is_macro_name_param] != nullptr)
    {
        const bool wasMapping = (d.mMappingFlags & ((1u << 2) | (1u << 3))) != 0;
        const bool v = ReadBool(at[kPA_is_macro_name_param], name);
        SetBit(d.mMappingFlags, 1u << 9, v);
        if (v && wasMapping)
            KORVANE_THROW("Param " + name
                          + " can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the "
                            "same time.");
        if (d.mDefaultValue.IsFloat())
            KORVANE_THROW("Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)");
    }
}

void ContentLoader::ReadParamCurve(ParamDescriptor& d, const Node* node, const Attribute* const* at,
                                   ParsingContext& context)
{
    const std::string& name = d.mName;
    std::optional<PotardMappingHolder> curve =
        ReadMappingAttributes(Xml::kParam, at[kPA_mapping], at[kPA_mapping_min], at[kPA_mapping_max],
                              at[kPA_mapping_precision], at[kPA_mapping_precision_finetune], at[kPA_mapping_flipped],
                              at[kPA_mapping_table], name, context);
    if (curve)
    {
        d.mMapping = std::move(*curve);
        if (FindChild(node, Xml::kMapping) != nullptr)
            KORVANE_THROW(name + ": can't have <mapping> child node if the param already has mapping attributes");
        return;
    }
    bool any = false;
    for (const Node* child = FindChild(node, Xml::kMapping); child != nullptr;
         child = child->next_sibling(Xml::kMapping, std::strlen(Xml::kMapping)))
    {
        any = true;
        const Attribute* version = FindAttribute(child, Xml::kVersion);
        Korvane::RequireAttribute(version, __FILE__, __LINE__, Xml::kVersion, name);
        const ParamVersion v =
            ParamVersion::FromString(Korvane::LookupOrSubstitute(StringOf(version), context.mStringConstants));
        std::optional<PotardMappingHolder> entryCurve = ReadMappingNode(child, name, context);
        if (!entryCurve)
            KORVANE_THROW(name + ": missing mapping info in <mapping> child node.");
        if (!d.mVersionedData.empty())
        {
            const ParamVersion& last = d.mVersionedData.back().mVersion;
            if (v < last)
                KORVANE_THROW("Versionned mappings must be ordered by version number");
        }
        VersionedParamData entry;
        entry.mVersion = v;
        entry.mItemList = nullptr;
        entry.mMapping = std::move(*entryCurve);
        d.mVersionedData.push_back(std::move(entry));
    }
    if (any)
        d.mMapping = d.mVersionedData.back().mMapping;
}

std::optional<PotardMappingHolder> ContentLoader::ReadMappingAttributes(
    std::string_view elementName, const Attribute* mapping, const Attribute* mappingMin, const Attribute* mappingMax,
    const Attribute* precision, const Attribute* precisionFinetune, const Attribute* flipped,
    const Attribute* mappingTable, const std::string& paramName, ParsingContext& context)
{
    auto applyCommon = [&](PotardMappingHolder& holder) {
        if (precision != nullptr)
        {
            const auto p = static_cast<int32_t>(ReadCInteger(ValueOf(precision)));
            holder.mPrecision = p;
            holder.mFineTunePrecision = p;
            if (precisionFinetune != nullptr)
            {
                const auto f = static_cast<int32_t>(ReadCInteger(ValueOf(precisionFinetune)));
                if (f != -1)
                    holder.mFineTunePrecision = f;
            }
        }
        if (flipped != nullptr)
            holder.mFlipped = XmlTools::ParseBool(ValueOf(flipped), elementName, Xml::kMappingFlipped);
    };

    if (mapping != nullptr || mappingMin != nullptr || mappingMax != nullptr)
    {
        if (mappingTable != nullptr)
            KORVANE_THROW("mapping-table is not compatible with mapping, mapping-min, and mapping-max.");
        const std::string tag = mapping != nullptr ? StringOf(mapping) : std::string("linear");
        PotardMappingHolder holder;
        if (context.mLoader != nullptr)
            holder = context.mLoader->CreateMappingFromName(tag, context);
        else
            MappingTools::PotardMappingUtils::CreateMappingFromName(holder, tag, -1, 0.0f, 1.0f);
        if (!holder.HasOwnRange())
        {
            Korvane::RequireAttribute(mappingMin, __FILE__, __LINE__, Xml::kMappingMin, paramName);
            Korvane::RequireAttribute(mappingMax, __FILE__, __LINE__, Xml::kMappingMax, paramName);
            holder.mMin = static_cast<float>(Evaluate(ValueOf(mappingMin), context.mConstants));
            holder.mMax = static_cast<float>(Evaluate(ValueOf(mappingMax), context.mConstants));
        }
        applyCommon(holder);
        return holder;
    }
    if (mappingTable != nullptr)
    {
        const std::string tableName = StringOf(mappingTable);
        const MappingTools::IPotardMappingCustom* custom = nullptr;
        if (context.mDescriptors != nullptr)
        {
            auto it = context.mDescriptors->mCustomMappings.find(tableName);
            if (it != context.mDescriptors->mCustomMappings.end())
                custom = it->second.get();
        }
        if (custom == nullptr)
            KORVANE_THROW("mapping-table '" + tableName + "' not found.");
        PotardMappingHolder holder;
        holder.ReferToCustomMapping(*custom);
        applyCommon(holder);
        return holder;
    }
    return std::nullopt;
}

std::optional<PotardMappingHolder> ContentLoader::ReadMappingNode(const Node* element, const std::string& paramName,
                                                                  ParsingContext& context)
{
    return ReadMappingAttributes(NameOf(element), FindAttribute(element, Xml::kMappingAttr),
                                 FindAttribute(element, Xml::kMappingMin), FindAttribute(element, Xml::kMappingMax),
                                 FindAttribute(element, Xml::kMappingPrecision),
                                 FindAttribute(element, Xml::kMappingPrecisionFinetune),
                                 FindAttribute(element, Xml::kMappingFlipped),
                                 FindAttribute(element, Xml::kMappingTableAttr), paramName, context);
}
} // namespace Korvane::WrapperLib
