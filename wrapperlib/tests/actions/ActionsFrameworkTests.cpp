// The parameter-action framework: constants of an actions file, dispatch by element name,
// placement of the built objects, nested files and the pre-processor.

#include "actions/ActionsTestSupport.h"
#include "params/ParamsLogCapture.h"

#include "actions/ActionFileParsingHelper.h"
#include "actions/ParamActionBuilder.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "StringFunctions.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::WrapperLib;
using Korvane::JuceKorvaneLib::DeclarativeUI::SShared;

namespace
{
/// Copies one parameter into another with its own origin id; records its life in a journal.
class CopyAction : public IParamAction
{
public:
    CopyAction(IParamActionHost& host, uint32_t source, uint32_t target, std::vector<std::string>& journal,
               std::string tag)
        : mHost(host), mSource(source), mTarget(target), mJournal(journal), mTag(std::move(tag))
    {
        mHost.AddParamListener(mSource, this);
        mHost.AddParamListener(mTarget, this);
        mOrigin = mHost.TakeNextOriginId();
    }
    ~CopyAction() override { mJournal.push_back("destroy " + mTag); }

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override
    {
        if (static_cast<uint32_t>(origin) == mOrigin)
            return;
        mJournal.push_back(mTag + " saw " + std::to_string(id));
        if (id == mSource)
        {
            ParamValue copy(value);
            mHost.SetParamValue(mOrigin, mTarget, copy);
        }
    }

    IParamActionHost& mHost;
    uint32_t mSource;
    uint32_t mTarget;
    std::vector<std::string>& mJournal;
    std::string mTag;
    uint32_t mOrigin = 0;
};

class ActionsFrameworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() /
                  ("qnx_actions_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
        for (uint32_t i = 0; i < 8; ++i)
            mHost.AddParam(i, "P" + std::to_string(i));
        mSlot.mSlot = 0;
        auto copy = [this](const ParamActionCreateArgs& args) -> std::unique_ptr<IParamAction> {
            const std::string source =
                LookupOrSubstitute(XmlTools::GetRequiredStringAttribute(&args.node, "source"), args.shared.mStringConstants);
            const std::string target =
                LookupOrSubstitute(XmlTools::GetRequiredStringAttribute(&args.node, "target"), args.shared.mStringConstants);
            if (source == "none")
                return nullptr;
            return std::make_unique<CopyAction>(args.host, args.nameToId(source), args.nameToId(target), mJournal,
                                                args.elementName + ":" + source + ">" + target);
        };
        mRegistry.Register("copy", ParamActionPlacement::ActionList, copy);
        mRegistry.Register("lock", ParamActionPlacement::LockList, copy);
        mRegistry.Register("limiter", ParamActionPlacement::VoiceLimiter, copy);
        mRegistry.Register("cache", ParamActionPlacement::EngineCache, copy);
    }
    void TearDown() override
    {
        mSlot.Clear();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    std::string Write(const std::string& name, const std::string& body)
    {
        const auto path = mFolder / name;
        std::ofstream(path) << "<rootnode>" << body << "</rootnode>";
        return path.string();
    }
    ParamActionBuilder MakeBuilder()
    {
        ParamActionBuilder builder(mHost, mSlot, mRegistry);
        builder.SetFileFinder([this](const std::string& name, std::string& path) {
            const auto candidate = mFolder / name;
            if (!std::filesystem::exists(candidate))
                return false;
            path = candidate.string();
            return true;
        });
        return builder;
    }
    void Build(const std::string& body) { MakeBuilder().BuildFromFile(Write("main_actions.xml", body)); }
    std::string BuildError(const std::string& body)
    {
        try
        {
            Build(body);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return "";
    }

    std::filesystem::path mFolder;
    ActionsFakeHost mHost;
    SlotParamActions mSlot;
    ParamActionRegistry mRegistry;
    std::vector<std::string> mJournal;
};

/// Parses "<rootnode>body</rootnode>" and reads its constants into `shared`.
bool ReadConstants(const std::string& body, SShared& shared)
{
    auto document = XmlTools::ParseStringToNewDocument("<rootnode>" + body + "</rootnode>", false);
    return ActionFileParsingHelper::ParseActionConstants(*document->document.first_node("rootnode"), shared);
}

std::string ConstantsError(const std::string& body, SShared& shared)
{
    try
    {
        ReadConstants(body, shared);
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return "";
}
} // namespace

TEST(ActionConstantsTest, DoublesAreEvaluatedOnceOverEarlierConstantsAndNeverRedefined)
{
    SShared shared;
    EXPECT_TRUE(ReadConstants(R"(<constants><double name="base" value="3"/><double name="twice" value="2*base"/>
        <string name="OSC" value="Osc1"/></constants><constants><double name="ignored" value="1"/></constants>)",
                              shared));
    EXPECT_DOUBLE_EQ(shared.mNumericConstants.at("twice"), 6.0);
    EXPECT_EQ(shared.mStringConstants.at("OSC"), "Osc1");
    EXPECT_EQ(shared.mNumericConstants.count("ignored"), 0u);

    EXPECT_NE(ConstantsError(R"(<constants><double name="base" value="9"/></constants>)", shared)
                  .find("Arithmetic constant \"base\" already exists !"),
              std::string::npos);
    EXPECT_TRUE(ReadConstants(R"(<constants><double name="base" value="9" ignore-if-exists="1"/>
        <string name="OSC" value="x" ignore-if-exists="1"/></constants>)",
                              shared));
    EXPECT_DOUBLE_EQ(shared.mNumericConstants.at("base"), 3.0);
    EXPECT_DOUBLE_EQ(shared.mNumericConstants.at("twice"), 6.0);
    EXPECT_EQ(shared.mStringConstants.at("OSC"), "Osc1");
    // Only the exact text "1" skips.
    EXPECT_NE(ConstantsError(R"(<constants><double name="base" value="9" ignore-if-exists="true"/></constants>)",
                             shared)
                  .find("already exists"),
              std::string::npos);
}

TEST(ActionConstantsTest, BadNamesAreRefused)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<double name="a-b" value="1"/>)", "Invalid arithmetic constant name \"a-b\": contains reserved characters ( ()*/\\%+-<>=!&|)"},
        {R"(<double name="a b" value="1"/>)", "Invalid arithmetic constant name \"a b\""},
        {R"(<double name="-a" value="1"/>)", "Constants can't begin with a '-' or a number: -a"},
        {R"(<string name="1a" value="1"/>)", "Constants can't begin with a '-' or a number: 1a"},
        {R"(<double value="1"/>)", "Attribute (name) required not defined"},
        {R"(<double name="novalue"/>)", "Attribute (value) required not defined"},
        {R"(<string name="OSC_LEVEL" value="x"/>)", "Conflict in constant names (one is a substring of the other): OSC_LEVEL vs OSC "},
    };
    for (const Case& c : cases)
    {
        SShared shared;
        shared.mStringConstants["OSC"] = "Osc1";
        EXPECT_NE(ConstantsError(std::string("<constants>") + c.body + "</constants>", shared).find(c.message),
                  std::string::npos)
            << c.body;
    }
    SShared shared;
    EXPECT_TRUE(ReadConstants(R"(<constants><double name="_under" value="2"/></constants>)", shared));
    EXPECT_DOUBLE_EQ(shared.mNumericConstants.at("_under"), 2.0);
}

TEST(ActionConstantsTest, AnUnsupportedEntryStopsTheReadingAndKeepsEarlierConstants)
{
    ParamsLogCapture log;
    SShared shared;
    EXPECT_FALSE(ReadConstants(R"(<constants><double name="a" value="1"/><colour name="c" value="2"/>
        <double name="b" value="2"/></constants>)",
                               shared));
    EXPECT_EQ(shared.mNumericConstants.count("a"), 1u);
    EXPECT_EQ(shared.mNumericConstants.count("b"), 0u);
    EXPECT_EQ(log.Count("[XML] Constants Node not supported in param xml: colour title = c"), 1);
}

TEST_F(ActionsFrameworkTest, ActionsAreBuiltInDocumentOrderAndReactToTheirParameters)
{
    Build(R"(<constants><string name="SRC" value="P1"/></constants>
             <copy source="SRC" target="P2"/>
             <for src="N" from="3" to="4"><copy source="PN" target="P5"/></for>
             <if constant="0"><copy source="P0" target="P7"/></if>
             <copy source="none" target="P0"/>)");
    ASSERT_EQ(mSlot.mActions.size(), 3u);
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mActions[0]).mTag, "copy:P1>P2");
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mActions[1]).mTag, "copy:P3>P5");
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mActions[2]).mTag, "copy:P4>P5");
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mActions[0]).mOrigin, 12u);
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mActions[2]).mOrigin, 14u);

    ParamValue value(0.75f);
    mHost.SetParamValue(11, 1, value);
    EXPECT_FLOAT_EQ(mHost.Value(2), 0.75f);
    // The action's own write came back with its origin and was not seen again.
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "copy:P1>P2 saw 2"), 0);

    mJournal.clear();
    mSlot.Clear();
    EXPECT_EQ(mJournal, (std::vector<std::string> {"destroy copy:P4>P5", "destroy copy:P3>P5", "destroy copy:P1>P2"}));
    // Destroyed actions no longer listen.
    mJournal.clear();
    ParamValue other(0.25f);
    mHost.SetParamValue(11, 1, other);
    EXPECT_TRUE(mJournal.empty());
    EXPECT_FLOAT_EQ(mHost.Value(2), 0.75f);
}

TEST_F(ActionsFrameworkTest, PlacementFollowsTheRegisteredKind)
{
    Build(R"(<limiter source="P0" target="P1"/><limiter source="P2" target="P3"/>
             <cache source="P0" target="P1"/><cache source="P4" target="P5"/>
             <lock source="P6" target="P7"/>)");
    ASSERT_NE(mSlot.mVoiceLimiter, nullptr);
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mVoiceLimiter).mTag, "limiter:P0>P1");
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mEngineCache).mTag, "cache:P4>P5");
    ASSERT_EQ(mSlot.mLocks.size(), 1u);
    EXPECT_TRUE(mSlot.mActions.empty());
    // The second limiter and the first cache are gone.
    EXPECT_NE(std::find(mJournal.begin(), mJournal.end(), "destroy limiter:P2>P3"), mJournal.end());
    EXPECT_NE(std::find(mJournal.begin(), mJournal.end(), "destroy cache:P0>P1"), mJournal.end());
}

TEST_F(ActionsFrameworkTest, UnknownNamesGoToTheProductHookThenFail)
{
    mHost.mProduct = [this](SlotParamActions&, const rapidxml::xml_node<char>& node, SShared&,
                            const ParamNameToIdFunction& nameToId) -> std::unique_ptr<IParamAction> {
        if (std::string(node.name()) != "product_link")
            return nullptr;
        return std::make_unique<CopyAction>(mHost, nameToId("P0"), nameToId("P1"), mJournal, "product");
    };
    Build(R"(<constants><double name="x" value="1"/></constants>)");
    EXPECT_TRUE(mSlot.mActions.empty());
    Build(R"(<product_link/>)");
    EXPECT_EQ(mSlot.mActions.size(), 1u);

    ParamsLogCapture log;
    CLog::GetInstance()->SetCategoryLevel("description", 0);
    EXPECT_NE(BuildError("<copy source=\"P0\" target=\"P1\"/><mystery/>").find("Unknown action: mystery"),
              std::string::npos);
    EXPECT_EQ(log.Count("[XML] Error on parse file "), 1);
    EXPECT_NE(BuildError("<array/>").find("<array> and <replace> nodes are not supported in this context. Use <for> instead."),
              std::string::npos);
    // An id that is not a parameter fails the listener registration.
    EXPECT_NE(BuildError("<copy source=\"Nope\" target=\"P1\"/>").find("ParamInterface 4294967295 not found"),
              std::string::npos);
}

TEST_F(ActionsFrameworkTest, NestedFilesShareConstantsAndAMissingOneIsSkipped)
{
    ParamsLogCapture log;
    CLog::GetInstance()->SetCategoryLevel("description", 0);
    Write("inner_actions.xml", R"(<constants><string name="DST" value="P6"/></constants>
                                 <copy source="SRC" target="DST"/>)");
    Build(R"(<constants><string name="SRC" value="P1"/></constants>
             <xmlfile_actions filename="missing_actions.xml"/>
             <xmlfile_actions filename="inner_actions.xml"/>
             <copy source="P2" target="DST"/>)");
    EXPECT_EQ(log.Count("[XML] Could not get file: missing_actions.xml"), 1);
    ASSERT_EQ(mSlot.mActions.size(), 2u);
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mActions[0]).mTag, "copy:P1>P6");
    EXPECT_EQ(static_cast<CopyAction&>(*mSlot.mActions[1]).mTag, "copy:P2>P6");

    // A nested file may not define its includer's constant again.
    Write("clash_actions.xml", R"(<constants><string name="SRC" value="P3"/></constants>)");
    EXPECT_NE(BuildError(R"(<constants><string name="SRC" value="P1"/></constants>
                            <xmlfile_actions filename="clash_actions.xml"/>)")
                  .find("Conflict in constant names"),
              std::string::npos);
    EXPECT_NE(BuildError("<xmlfile_actions/>").find("Attribute (filename) required not defined"), std::string::npos);
}

TEST_F(ActionsFrameworkTest, AFileThatIncludesItselfFailsInsteadOfRecursingForever)
{
    Write("a_actions.xml", R"(<xmlfile_actions filename="b_actions.xml"/>)");
    Write("b_actions.xml", R"(<copy source="P0" target="P1"/><xmlfile_actions filename="a_actions.xml"/>)");
    std::string message;
    try
    {
        MakeBuilder().BuildFromFile((mFolder / "a_actions.xml").string());
    }
    catch (const CException& error)
    {
        message = error.what();
    }
    EXPECT_NE(message.find("includes itself"), std::string::npos) << message;
}
