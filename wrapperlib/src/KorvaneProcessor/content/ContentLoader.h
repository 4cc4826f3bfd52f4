#pragma once
// Reader of an instrument's parameter XML into its descriptor table and the processor list.

#include "KorvaneProcessor/content/MultiThreadLoader.h"

#include <xml/XmlDocument.h>
#include <math/ConstantsMap.h>
#include <math/mapping/PotardMappingHolder.h>

#include <rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{
class ParameterDescriptors;
struct ParamDescriptor;
struct ParamItemList;

/// Appends the items of `source` to `target`, the source's processor values shifted by the
/// number of values the target held. Both lists must have automatic values.
void AppendItemList(ParamItemList& target, const ParamItemList& source);

/// Reads the parameter XML of one instrument, once per process (through MultiThreadLoader::Load):
/// processors, constants, item lists, mapping tables, the "vst" and "internal" sections with
/// their blocks, conditions and included files, and the reserved parameters that every
/// instrument has. A derived loader may give its own curves (CreateMappingFromName, InitCustomMappings)
/// and its own parameters-parsing helper.
class ContentLoader : public Korvane::MultiThreadLoader
{
public:
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    /// State shared by the readers during one read.
    struct ParsingContext
    {
        std::unordered_map<std::string, ParamItemList*> mNamedItemLists;
        Korvane::ConstantsMap mConstants;
        std::map<std::string, std::string> mStringConstants;
        /// Included documents by canonical path; emptied at the end of every read.
        std::map<std::string, std::unique_ptr<Korvane::XmlDocument>> mIncludedDocuments;
        std::string mCurrentFile;
        ParameterDescriptors* mDescriptors = nullptr;
        ContentLoader* mLoader = nullptr;
        /// Canonical paths of the files being read, outermost first: an include of one of
        /// them is a cycle.
        std::vector<std::string> mIncludeStack;
        /// Canonical folder that included files must stay inside.
        std::string mContentRoot;

        ParsingContext();
        ~ParsingContext();
        ParsingContext(const ParsingContext&) = delete;
        ParsingContext& operator=(const ParsingContext&) = delete;
    };

    /// Per-read settings of the two parameter sections.
    class ParametersParsingHelper
    {
    public:
        ParametersParsingHelper(ParameterDescriptors* descriptors, bool isVstSection, bool isMainContent,
                                bool allowAssignableInternalParam, bool midiAssignableByDefault);
        virtual ~ParametersParsingHelper();

        /// Called with every descriptor read from a "param" element, before it is inserted.
        virtual void OnParamRead(ParamDescriptor& descriptor, const Node* element);

        /// Inserts a descriptor into the vst or internal array with the next id. Refuses (instead
        /// of letting the array grow under the pointers the table keeps) a descriptor beyond
        /// the reserved room, and an automatable vst parameter after a read-only one.
        void AddParamDescriptor(ParamDescriptor&& descriptor);
        void AddParamDescriptor(const ParamDescriptor& descriptor);

        ParameterDescriptors* mDescriptors;
        std::unordered_map<const Node*, std::size_t> mParamCountByNode;
        bool mIsVstSection;
        bool mIsMainContent;
        bool mPreviousVstAutomatable = true;
        bool mAllowAssignableInternalParam;
        bool mMidiAssignableByDefault;
        std::string mMainProcessorInstance;

    private:
        void CheckAndPrepare(ParamDescriptor& descriptor);
    };

    /// What a level of the parameter walk passes to the levels below it.
    struct WalkLevel
    {
        std::string namePrefix;
        std::string displayPrefix;
        std::string procPrefix;
        bool underscore = true;
        bool noProcPrefix = false;
        std::string parentGroup;
        std::string group;
    };

    ContentLoader(uint32_t instrumentId, bool isMainContent, const std::vector<std::string>& midiControllerNames);
    ~ContentLoader() override;

    /// The instrument's table; throws std::out_of_range when the instrument has none.
    ParameterDescriptors& GetInstrumentDescriptors();

    // ----- Extension points -----

    /// The curve of a mapping tag (range 0..1, precision -1); the context is not used here.
    virtual MappingTools::PotardMappingHolder CreateMappingFromName(const std::string& tag, ParsingContext& context);
    /// Called after the mapping tables are read: a derived loader registers its own curves here.
    virtual void InitCustomMappings(ParsingContext& context);
    virtual std::unique_ptr<ParametersParsingHelper> CreateParametersParsingHelper(
        ParameterDescriptors* descriptors, bool isVstSection, bool isMainContent, bool allowAssignableInternalParam,
        bool midiAssignableByDefault);

    // ----- Document-level readers -----

    void ReadProcessorNode(const Node* element, bool onlyProcessor);
    bool ParseConstants(const Node* firstSibling, ParsingContext& context);
    void ReadItemLists(const Node* element, ParsingContext& context, bool clear);
    ParamItemList* ReadUnversionnedItemList(const Node* element, ParsingContext& context, std::string_view listName,
                                            bool requireProcessorValues);
    void ReadMappingTables(const Node* element, ParsingContext& context);
    ParamItemList* GetPrecomputedFromToList(ParamItemList* target, const Node* element, std::string_view contextName,
                                            ParsingContext& context, int32_t& nextProcessorValue);

    // ----- Sections, reserved parameters, includes -----

    void ReadParameterSections();
    std::size_t CountParameters(const Node* node, std::unordered_map<const Node*, std::size_t>& counts,
                                ParsingContext& context);
    Korvane::XmlDocument& OpenIncludedFile(const Attribute* attributes, ParsingContext& context,
                                           std::string& canonicalPath);
    void ReadSectionParams(const Node* section, ParsingContext& context, ParametersParsingHelper& helper);
    void AddInternalParameters(ParametersParsingHelper& helper);
    void InitProgramChangeDescriptor(ParamDescriptor& descriptor, ParametersParsingHelper& helper, int channel);
    static std::string ExpandIdxTokens(const std::string& text, const std::string& paramName, int delta);

    // ----- The walk and the "param" element -----

    void ReadAndInsertParamsTags(const Node* element, ParsingContext& context, ParametersParsingHelper& helper,
                                 const WalkLevel& level);
    ParamDescriptor ReadParam(const Node* node, ParsingContext& context, bool isVst, const std::string& namePrefix,
                              const std::string& displayPrefix, const std::string& procPrefix, bool underscore,
                              bool noProcPrefix, const std::string& parentGroup, const std::string& group,
                              const std::string& mainProcessorInstance, bool allowAssignableInternal,
                              bool midiAssignableByDefault);
    std::optional<MappingTools::PotardMappingHolder> ReadMappingAttributes(
        std::string_view elementName, const Attribute* mapping, const Attribute* mappingMin,
        const Attribute* mappingMax, const Attribute* precision, const Attribute* precisionFinetune,
        const Attribute* flipped, const Attribute* mappingTable, const std::string& paramName,
        ParsingContext& context);
    std::optional<MappingTools::PotardMappingHolder> ReadMappingNode(const Node* element, const std::string& paramName,
                                                                     ParsingContext& context);

    // ----- Limits that keep bad input from allocating without bound -----

    /// Largest data block a "datasize" may ask for.
    static constexpr int64_t kMaxDataSize = 16 * 1024 * 1024;
    /// Largest number of items of one generated series.
    static constexpr int64_t kMaxSeriesItems = 1 << 20;
    /// Largest number of parameters a section may count.
    static constexpr std::size_t kMaxParameterCount = 1 << 22;

    // ----- Read-only state -----

    uint32_t GetInstrumentId() const { return mInstrumentId; }
    bool IsMainContent() const { return mIsMainContent; }
    const std::string& GetHostKind() const { return mHostKind; }
    const std::string& GetMainProcessorInstance() const { return mMainProcessorInstance; }
    bool HasTesserineParams() const { return mTesserineParams; }
    ParsingContext& GetContext() { return mContext; }

protected:
    int32_t ReadContent(const std::string& hostKind) override;

    uint32_t mInstrumentId;
    bool mIsMainContent;
    std::vector<std::string> mMidiControllerNames;
    ParsingContext mContext;
    Node* mRootNode = nullptr;
    std::string mHostKind;
    std::string mMainProcessorInstance;
    bool mTesserineParams = true;
    bool mAllowAssignableInternalParam = false;
    bool mMidiAssignableByDefault = true;

private:
    bool CheckMandatoryParameters();
    void ReadBlock(const Node* block, ParsingContext& context, ParametersParsingHelper& helper,
                   const WalkLevel& level);
    void ReadInclude(const Node* include, ParsingContext& context, ParametersParsingHelper& helper,
                     const WalkLevel& level);
    void ReadParamValue(ParamDescriptor& descriptor, const Node* node, const Attribute* const* attributes,
                        ParsingContext& context, bool isVst);
    void ReadParamDefaults(ParamDescriptor& descriptor, const Attribute* const* attributes, ParsingContext& context);
    void ReadParamAudioSample(ParamDescriptor& descriptor, const Attribute* const* attributes);
    void ReadMappingRoles(ParamDescriptor& descriptor, const Attribute* const* attributes, ParsingContext& context);
    void ReadParamCurve(ParamDescriptor& descriptor, const Node* node, const Attribute* const* attributes,
                        ParsingContext& context);
    void ReadMappingRole(const Attribute* role, int bit, ParamDescriptor& descriptor,
                         const Attribute* const* attributes, ParsingContext& context);
    int EvaluateIfConstant(const Node* element, ParsingContext& context);
};
} // namespace Korvane::WrapperLib
