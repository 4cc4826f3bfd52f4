// The parameter document: once-per-process load, root, processors, constants, item lists,
// generated series and mapping tables.

#include "content/ContentLoaderTestSupport.h"

#include "Params/ParamItemList.h"

#include <PathFunctions.h>

#include <thread>

using namespace ContentLoaderTesting;

namespace
{
class ContentLoaderDocument : public LoaderTest
{
};

TEST_F(ContentLoaderDocument, PathIsReadOncePerProcessAndAFailureIsRemembered)
{
    const std::string path = Write("once.xml", "<rootnode version=\"1.0.0\"><vst/></rootnode>");
    EXPECT_EQ(LoadPath(path), 2); // no "internal" section
    // Even a repaired file is not read again: the first result stands.
    Write("once.xml", Doc("", ""));
    EXPECT_EQ(LoadPath(path), 2);

    const std::string good = Write("good.xml", Doc("<param name=\"Cutoff\"/>", ""));
    EXPECT_EQ(LoadPath(good), 1);
    const std::size_t count = Table().mVstParamDescriptors.size();
    EXPECT_EQ(LoadPath(good), 1);
    EXPECT_EQ(Table().mVstParamDescriptors.size(), count);
}

TEST_F(ContentLoaderDocument, ConcurrentLoadsOfOnePathReadItOnce)
{
    const std::string path = Write("shared.xml", Doc("<block name=\"V\" nbblock=\"50\"><param name=\"P\"/></block>", ""));
    std::vector<int32_t> results(6, 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = LoadPath(path); });
    for (auto& thread : threads)
        thread.join();
    for (int32_t result : results)
        EXPECT_EQ(result, 1);
    EXPECT_EQ(Table().mVstParamDescriptors.size(), 52u + 94u + 2080u);
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->GetCount(), 1u);
}

TEST_F(ContentLoaderDocument, MissingOrMalformedFileFails)
{
    EXPECT_EQ(LoadPath((mFolder / "absent.xml").string()), 2);
    EXPECT_EQ(LoadText("<rootnode version=\"1.0.0\"><vst>"), 2);
    EXPECT_EQ(LoadText("<other version=\"1.0.0\"/>"), 2);
}

TEST_F(ContentLoaderDocument, VersionPartsMustStayBelow128)
{
    struct Case
    {
        const char* version;
        int32_t result;
        const char* message;
    };
    for (const Case& c : {Case {"1.2.127", 1, ""}, Case {"1.128.0", 2, "Version minor should be inferior to 127"},
                          Case {"128.0.0", 2, "Version major should be inferior to 127"},
                          Case {"0.0.200", 2, "Version bugfix should be inferior to 127"}})
    {
        SetUp();
        LogCapture log;
        EXPECT_EQ(LoadText(Doc("", "", "", std::string("version=\"") + c.version + "\"")), c.result) << c.version;
        EXPECT_TRUE(log.Contains(c.message)) << c.version;
        if (c.result == 1)
        {
            EXPECT_EQ(Table().mVersion.mMajor, 1);
            EXPECT_EQ(Table().mVersion.mMinor, 2);
            EXPECT_EQ(Table().mVersion.mBugfix, 127);
            EXPECT_EQ(Table().mInstrumentVersionGenerated, "");
        }
        TearDown();
    }
}

TEST_F(ContentLoaderDocument, SingleProcessorIsMainAndNamesItsLibrary)
{
    ASSERT_EQ(LoadText(Doc("", "")), 1);
    const auto& records = ProcessorDescriptors::GetInstance()->GetDescriptors();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mLibPath, "Processors/libengine.so");
    EXPECT_EQ(records[0].mProcessorInstanceName, "Engine");
    EXPECT_EQ(records[0].mProcessorId, 0);
    EXPECT_TRUE(records[0].mIsMainProcessor);
}

TEST_F(ContentLoaderDocument, ProcessorErrors)
{
    {
        LogCapture log;
        const std::string twoWithoutMain =
            "<rootnode version=\"1.0.0\"><processor instance=\"A\" libname=\"a\" libpath=\"p\"/>"
            "<processor instance=\"B\" libname=\"b\" libpath=\"p\"/><vst/><internal/></rootnode>";
        EXPECT_EQ(LoadText(twoWithoutMain), 2);
        EXPECT_TRUE(log.Contains("ProcessorDescriptors: main processor not found."));
        EXPECT_TRUE(log.Contains("No main processor !"));
    }
    TearDown();
    SetUp();
    {
        LogCapture log;
        const std::string duplicate =
            "<rootnode version=\"1.0.0\"><processor instance=\"A\" libname=\"a\" libpath=\"p\" is_main=\"1\"/>"
            "<processor instance=\"A\" libname=\"b\" libpath=\"p\"/><vst/><internal/></rootnode>";
        EXPECT_EQ(LoadText(duplicate), 2);
        EXPECT_TRUE(log.Contains("Duplicate processor name A"));
    }
}

TEST_F(ContentLoaderDocument, ConstantsAreCheckedAndUsable)
{
    struct Case
    {
        const char* constants;
        const char* message;
    };
    const Case bad[] = {
        {"<double name=\"\" value=\"1\"/>", "Constants can't begin with a '-' or a number: "},
        {"<double name=\"-x\" value=\"1\"/>", "Constants can't begin with a '-' or a number: -x"},
        {"<double name=\"2x\" value=\"1\"/>", "Constants can't begin with a '-' or a number: 2x"},
        {"<double name=\"a+b\" value=\"1\"/>", "Invalid arithmetic constant name \"a+b\""},
        {"<double name=\"A\" value=\"1\"/><double name=\"A\" value=\"2\"/>", "Arithmetic constant \"A\" already exists !"},
        {"<string name=\"Osc\" value=\"x\"/><string name=\"Osc2\" value=\"y\"/>",
         "Conflict in constant names (one is a substring of the other): Osc2 vs Osc "},
        {"<integer name=\"I\" value=\"1\"/>", "Couldn't parse constants node."},
    };
    for (const Case& c : bad)
    {
        SetUp();
        LogCapture log;
        EXPECT_EQ(LoadText(Doc("", "", std::string("<constants>") + c.constants + "</constants>")), 2) << c.constants;
        EXPECT_TRUE(log.Contains(c.message)) << c.constants << "\n" << log.All();
        TearDown();
    }

    const char* good = "<constants><double name=\"Base\" value=\"20\"/><double name=\"Top\" value=\"Base*1000\"/>"
                       "<double name=\"Base\" value=\"99\" ignore-if-exists=\"1\"/></constants>";
    SetUp();
    const ParamDescriptor* d = LoadVstParam(
        "<param name=\"Cutoff\" mapping=\"Exp(3)\" mapping-min=\"Base\" mapping-max=\"Top\"/>", good);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->mMapping.mMin, 20.0f);
    EXPECT_FLOAT_EQ(d->mMapping.mMax, 20000.0f);
}

TEST_F(ContentLoaderDocument, ItemListsSharedJoinedAndChecked)
{
    const char* lists = "<item_list name=\"Waves\"><item text=\"Saw\"/><item text=\"Square\"/></item_list>"
                        "<item_list name=\"Alias\"><item_list name=\"Waves\"/></item_list>"
                        "<item_list name=\"More\"><item_list name=\"Waves\"/><item text=\"Noise\"/></item_list>";
    ASSERT_EQ(LoadText(Doc("<param name=\"W\"><item_list name=\"More\"/></param>", "", lists)), 1);
    const ParamDescriptor* w = Find("W");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->mIsDiscrete);
    EXPECT_EQ(*w->mItemList, (std::vector<std::string> {"Saw", "Square", "Noise"}));

    struct Case
    {
        std::string lists;
        const char* message;
    };
    const Case bad[] = {
        {"<item_list name=\"L\"><item text=\"a\"/></item_list><item_list name=\"L\"><item text=\"b\"/></item_list>",
         "Duplicated Item List name L"},
        {"<item_list name=\"L\"><item_list name=\"Nope\"/></item_list>", "Item List Nope not existing"},
        {"<item_list name=\"L\"><item text=\"a\" processorvalue=\"2.5\"/></item_list>",
         "L uses a non int discrete value"},
        {"<item_list name=\"L\"><item text=\"" + std::string(257, 'x') + "\"/></item_list>", "Item too long "},
        {"<item_list name=\"P\"><item text=\"a\" processorvalue=\"3\"/></item_list>"
         "<item_list name=\"L\"><item_list name=\"P\"/><item text=\"b\"/></item_list>",
         "Can't use item_list with processor_value attributes when it's not the only node."},
    };
    for (const Case& c : bad)
    {
        SetUp();
        LogCapture log;
        EXPECT_EQ(LoadText(Doc("", "", c.lists)), 2) << c.lists;
        EXPECT_TRUE(log.Contains(c.message)) << c.message << "\n" << log.All();
        TearDown();
    }
}

TEST_F(ContentLoaderDocument, ItemsWithoutValueAfterValuedItemsGetTheirPosition)
{
    LogCapture log;
    const char* lists = "<item_list name=\"L\"><item text=\"a\" processorvalue=\"5\"/><item text=\"b\" "
                        "processorvalue=\"7\"/><item text=\"c\"/></item_list>";
    ASSERT_EQ(LoadText(Doc("", "", lists)), 1);
    EXPECT_TRUE(log.Contains("uses item without specifying the value for the processor"));
    const ParamItemList& list = *Table().mItemLists.front();
    EXPECT_EQ(list.mProcessorValues, (std::vector<int32_t> {5, 7, 2}));
    EXPECT_FALSE(list.mFlag);
}

TEST_F(ContentLoaderDocument, GeneratedSeriesAreBuiltOnceAndKeyedByTheirAttributes)
{
    const char* lists = "<item_list name=\"Voices\"><item text=\"Voice \" from=\"1\" to=\"16\"/></item_list>"
                        "<item_list name=\"Again\"><item text=\"Voice \" from=\"1\" to=\"16\"/></item_list>"
                        "<item_list name=\"Down\"><item from=\"16\" to=\"1\"/></item_list>"
                        "<item_list name=\"Frac\"><item from=\"0\" nb=\"5\" step=\"0.25\"/></item_list>"
                        "<item_list name=\"Int\"><item from=\"0\" nb=\"3\"/></item_list>"
                        "<item_list name=\"Half\"><item from=\"1.5\" nb=\"2\"/></item_list>"
                        "<item_list name=\"Hundred\"><item from=\"0\" nb=\"2\" first-processor-value=\"100\"/>"
                        "</item_list>"
                        "<item_list name=\"Joined\"><item from=\"0\" to=\"1\"/><item from=\"5\" to=\"7\"/></item_list>";
    int32_t result = 0;
    auto loader = LoadKeepingLoader(Doc("", "", lists), result);
    ASSERT_EQ(result, 1);
    auto& named = loader->GetContext().mNamedItemLists;
    auto list = [&](const char* name) -> const ParamItemList& { return *named.at(name); };

    EXPECT_EQ(named.at("__From1_To16_Voice "), named.at("Voices"));
    EXPECT_EQ(named.at("Voices"), named.at("Again")); // the same record, built once
    EXPECT_EQ(list("Voices").mItems.front(), "Voice 1");
    EXPECT_EQ(list("Voices").mItems.back(), "Voice 16");
    EXPECT_EQ(list("Voices").mProcessorValues.back(), 15);
    EXPECT_EQ(list("Down").mItems, (std::vector<std::string> {"16", "15", "14", "13", "12", "11", "10", "9", "8", "7",
                                                              "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(named.at("__From0.000000_Step0.250000_Nb5"), named.at("Frac"));
    EXPECT_EQ(list("Frac").mItems, (std::vector<std::string> {"0", "0.25", "0.5", "0.75", "1"}));
    EXPECT_EQ(named.at("__From0_Step1_Nb3"), named.at("Int"));
    EXPECT_EQ(list("Int").mItems, (std::vector<std::string> {"0", "1", "2"}));
    EXPECT_EQ(named.at("__From1.500000_Step1.000000_Nb2"), named.at("Half"));
    EXPECT_EQ(list("Half").mItems, (std::vector<std::string> {"1.5", "2.5"}));
    EXPECT_EQ(list("Hundred").mProcessorValues, (std::vector<int32_t> {100, 101}));
    EXPECT_EQ(list("Joined").mItems, (std::vector<std::string> {"0", "1", "5", "6", "7"}));
    EXPECT_EQ(list("Joined").mProcessorValues, (std::vector<int32_t> {0, 1, 2, 3, 4}));
}

TEST_F(ContentLoaderDocument, SeriesErrorsAndUnboundedCountsAreRefused)
{
    struct Case
    {
        const char* item;
        const char* message;
    };
    const Case bad[] = {
        {"<item from=\"0\" to=\"3\" nb=\"2\"/>", "L: 'to' and 'nb' are mutually exclusive."},
        {"<item from=\"0\" to=\"3\" step=\"2\"/>", "L: 'to' and 'step' can't be used together."},
        {"<item from=\"0\"/>", "L: 'from' requires 'to' or 'nb'."},
        // Sizes refused before anything is allocated.
        {"<item from=\"0\" nb=\"-1\"/>", "L: 'nb' must be between 0 and"},
        {"<item from=\"0\" nb=\"10^300\"/>", "L: 'nb' must be between 0 and"},
        {"<item from=\"0\" nb=\"4000000000\"/>", "L: 'nb' must be between 0 and"},
        {"<item from=\"0\" to=\"2000000000\"/>", "has more than"},
        {"<item from=\"-2000000000\" to=\"2000000000\"/>", "has more than"},
    };
    for (const Case& c : bad)
    {
        SetUp();
        LogCapture log;
        EXPECT_EQ(LoadText(Doc("", "", std::string("<item_list name=\"L\">") + c.item + "</item_list>")), 2)
            << c.item;
        EXPECT_TRUE(log.Contains(c.message)) << c.item << "\n" << log.All();
        TearDown();
    }
}

TEST_F(ContentLoaderDocument, MappingTablesBecomeCustomCurves)
{
    const char* tables = "<mapping-table name=\"Steps\" values=\"0.0f, 0.5f, 1.0f\"/>";
    const ParamDescriptor* d = LoadVstParam("<param name=\"P\" mapping-table=\"Steps\"/>", tables);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mMapping.GetAlternative(), 16);
    EXPECT_TRUE(d->mMapping.HasOwnRange());
    EXPECT_FLOAT_EQ(d->mMapping.mMax, 1.0f);
    EXPECT_EQ(Table().mCustomMappings.count("Steps"), 1u);

    for (const char* bad : {"<mapping-table name=\"T\" values=\"1;2\"/>", "<mapping-table name=\"T\" values=\"2 1\"/>",
                            "<mapping-table name=\"T\" values=\"1\"/><mapping-table name=\"T\" values=\"1\"/>"})
    {
        SetUp();
        LogCapture log;
        EXPECT_EQ(LoadText(Doc("", "", bad)), 2) << bad;
        TearDown();
    }
}

TEST_F(ContentLoaderDocument, MandatoryChecks)
{
    // PresetLoading is never saved and ignored on load, whatever the document says.
    ASSERT_EQ(LoadText(Doc("", "<param name=\"PresetLoading\" savedinstate=\"1\"/>")), 1);
    const ParamDescriptor* loading = Find("PresetLoading");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->mFlags & (kSavedInState | kSavedInPreset | kIgnoreOnLoad), uint64_t {kIgnoreOnLoad});

    {
        SetUp();
        LogCapture log;
        std::string notes = "<block name=\"KeyboardNote\" nbblock=\"127\" underscore=\"false\"><param name=\"\"/></block>";
        EXPECT_EQ(LoadText(Doc("", notes)), 2);
        EXPECT_TRUE(log.Contains("128 need to be defined"));
        TearDown();
    }
    {
        // The wrapper library's own test program needs no host controls; a plug-in does.
        SetUp();
        ASSERT_TRUE(Korvane::IsWrapperLibTestBinary());
        const std::string noControls = "<rootnode version=\"1.0.0\"><processor instance=\"E\" libname=\"e\" "
                                       "libpath=\".\"/><vst/><internal/></rootnode>";
        EXPECT_EQ(LoadText(noControls), 1);
        TearDown();
    }
}
} // namespace
