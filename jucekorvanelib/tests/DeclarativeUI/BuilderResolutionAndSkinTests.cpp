// Resolutions (list, choice by name, step and display, scale, size parameter) and skins.

#include "BuilderTestLayouts.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
const std::string kComponents = R"(<components x="0" y="0"><label title="L" x="0" y="0" w="1" h="1"/></components>)";

class ResolutionTest : public ::testing::Test
{
protected:
    void Make(int slot)
    {
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setBounds(5, 6, 10, 10);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, mRoot.get(), slot);
    }
    int Build(const std::string& resolutions, const std::string& constants = {})
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout("<constants>" + constants + "</constants>" +
                                                                 "<resolutions>" + resolutions + "</resolutions>" +
                                                                 kComponents)));
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

const std::string kThree = R"(<r name="90%" w="900" h="450"/><r name="100%" w="1000" h="500" path="img100"/>
                              <r name="110%" w="1100" h="550"/>)";

TEST_F(ResolutionTest, LastResolutionIsTheReferenceOfTheScale)
{
    Make(0);
    ASSERT_EQ(Build(kThree), 1) << mBuilder->GetLastError();
    const auto& list = mBuilder->GetShared().mResolutions;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].imageFolder, "img100");
    EXPECT_EQ(list[0].imageFolder, "90%");
    mBuilder->SetResolution("110%");
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mScale, 1.0f);
    EXPECT_EQ(mRoot->getBounds(), juce::Rectangle<int>(0, 0, 1100, 550));
    mBuilder->SetResolution("90%");
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mScale, 90.0f / 110.0f);
    EXPECT_EQ(mRoot->getWidth(), 900);
}

TEST_F(ResolutionTest, PercentagesKeepEveryDigitAndAZeroReferenceNeverDivides)
{
    EXPECT_EQ(UIBuilder::ResolutionPercentage("110%"), 110);
    EXPECT_EQ(UIBuilder::ResolutionPercentage("110"), 110);
    EXPECT_EQ(UIBuilder::ResolutionPercentage("x110"), -1);
    EXPECT_EQ(UIBuilder::ResolutionPercentage("99999999999999%"), 2147483647);

    Make(0);
    ASSERT_EQ(Build(R"(<r name="100" w="1000" h="500"/><r name="200" w="2000" h="1000"/>)"), 1);
    mBuilder->SetResolution("100");
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mScale, 0.5f);

    ASSERT_EQ(Build(R"(<r name="50%" w="500" h="250"/><r name="0%" w="10" h="10"/>)"), 1);
    mBuilder->SetResolution("50%");
    EXPECT_TRUE(std::isfinite(mBuilder->GetShared().mScale));
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mScale, 0.5f);
    EXPECT_EQ(mRoot->getWidth(), 500);
}

TEST_F(ResolutionTest, UnknownResolutionTakesTheReferenceSizeAndScale)
{
    Make(0);
    ASSERT_EQ(Build(kThree), 1);
    mBuilder->SetResolution("90%");
    mBuilder->SetResolution("300%");
    EXPECT_EQ(mRoot->getBounds(), juce::Rectangle<int>(0, 0, 1100, 550));
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mScale, 1.0f);
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "300%");
    // Not in the list: a step down goes to the last one.
    EXPECT_TRUE(mBuilder->SetPreviousResolution());
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "110%");
}

TEST_F(ResolutionTest, ZoomStepsStopAtTheEnds)
{
    Make(0);
    ASSERT_EQ(Build(kThree), 1);
    mBuilder->SetResolution("110%");
    EXPECT_FALSE(mBuilder->SetNextResolution());
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "110%");
    EXPECT_TRUE(mBuilder->SetPreviousResolution());
    EXPECT_TRUE(mBuilder->SetPreviousResolution());
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "90%");
    EXPECT_FALSE(mBuilder->SetPreviousResolution());
    EXPECT_TRUE(mBuilder->SetNextResolution());
    EXPECT_EQ(mRoot->getWidth(), 1000);
}

TEST_F(ResolutionTest, OtherSlotsRecordTheNameButKeepTheirSize)
{
    Make(1);
    ASSERT_EQ(Build(kThree), 1);
    mBuilder->SetResolution("90%");
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "90%");
    EXPECT_EQ(mRoot->getWidth(), 10);
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mScale, 1.0f);
}

TEST_F(ResolutionTest, ListenersAreToldAndNestedChoicesIgnored)
{
    Make(0);
    ASSERT_EQ(Build(kThree), 1);
    struct Nested : IResolutionListener
    {
        UIBuilder* builder = nullptr;
        int calls = 0;
        void OnResolutionChanged() override
        {
            ++calls;
            builder->SetResolution("90%");
        }
    } listener;
    listener.builder = mBuilder.get();
    mBuilder->AddResolutionListener(&listener);
    mBuilder->SetResolution("100%");
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "100%");
    mBuilder->RemoveResolutionListener(&listener);
}

TEST_F(ResolutionTest, SizeParameterFollowsTheChoiceAndMustMatchTheList)
{
    Make(0);
    mBuilder->parameters[7] = {"Size", {"90%", "100%", "110%"}, 0.0f, 0};
    const std::string size = R"(<string name="__SIZE__" param="Size"/>)";
    ASSERT_EQ(Build(kThree, size), 1) << mBuilder->GetLastError();
    mBuilder->SetResolution("110%");
    EXPECT_FLOAT_EQ(mBuilder->parameters[7].value, 1.0f);
    mBuilder->SetResolution("100%");
    EXPECT_FLOAT_EQ(mBuilder->parameters[7].value, 0.5f);

    ASSERT_EQ(Build(kThree + R"(<r name="120%" w="1" h="1"/>)", size), 0);
    EXPECT_EQ(mBuilder->GetLastError().rfind(
                  "The resolutions node doesn't match the size parameter: The number of resolutions is not the same.", 0),
              0u);
    mBuilder->parameters[7].values = {"90%", "105%", "110%"};
    ASSERT_EQ(Build(kThree, size), 0);
    EXPECT_EQ(mBuilder->GetLastError().rfind(
                  "The resolutions node doesn't match the size parameter: Got \"105%\" in param, \"100%\" in resolution node.", 0),
              0u);
}

TEST_F(ResolutionTest, DisplayChoiceUsesTheScaleForTheWidthOnly)
{
    Make(0);
    ASSERT_EQ(Build(kThree), 1);
    mBuilder->ChooseResolutionForDisplay(1050, 1000, 1.0);
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "100%");
    mBuilder->ChooseResolutionForDisplay(600, 1000, 2.0);
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "110%");
    mBuilder->ChooseResolutionForDisplay(100, 100, 1.0);
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "90%");
}

TEST_F(ResolutionTest, BadSizesAreErrors)
{
    Make(0);
    EXPECT_EQ(Build(R"(<r name="1%" w="0/0" h="1"/>)"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("out of range"), std::string::npos) << mBuilder->GetLastError();
    EXPECT_EQ(Build(R"(<r name="1%" w="-5" h="1"/>)"), 0);
    EXPECT_EQ(Build(R"(<r w="5" h="1"/>)"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (name) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(ResolutionTest, XmlFileReplacesTheListAndEndsTheSection)
{
    Make(0);
    mFolder.Write("res.xml", BuilderTest::Layout(R"(<resolutions><r name="50%" w="5" h="5"/></resolutions>)"));
    ASSERT_EQ(Build(R"(<r name="90%" w="9" h="9"/><xmlfile filename="res.xml"/><r name="70%" w="7" h="7"/>)"), 1)
        << mBuilder->GetLastError();
    ASSERT_EQ(mBuilder->GetShared().mResolutions.size(), 1u);
    EXPECT_EQ(mBuilder->GetShared().mResolutions[0].name, "50%");
}

// ----- Skins -----

class SkinTest : public ResolutionTest
{
protected:
    void WriteSkins()
    {
        mFolder.Write("gui_xml/skins/a.xml",
                      BuilderTest::Layout(R"(<skin display-name="Dark"><subskin filename="b"/></skin>)"));
        mFolder.Write("gui_xml/skins/b.xml", BuilderTest::Layout(R"(<skin/>)"));
        mFolder.Write("gui_xml/skins/notes.txt", "not a skin");
    }
    int BuildWithDefault() { return Build("", R"(<string name="__SKIN__" value="a"/>)"); }
};

TEST_F(SkinTest, SubSkinsAreNoChoiceAndSelectTheirSkin)
{
    WriteSkins();
    Make(0);
    mPresets.gui["__SKIN__"] = "b";
    ASSERT_EQ(BuildWithDefault(), 1) << mBuilder->GetLastError();
    const auto& skins = mBuilder->GetShared().mSkins;
    ASSERT_EQ(skins.size(), 1u);
    EXPECT_EQ(skins[0].fileName, "a");
    EXPECT_EQ(skins[0].displayName, "Dark");
    EXPECT_EQ(skins[0].subSkin, "b");
    EXPECT_EQ(mBuilder->GetShared().mCurrentSkin, "a");
    EXPECT_EQ(mBuilder->GetShared().mStringConstants.at("__SKIN__"), "a");
}

TEST_F(SkinTest, AStoredSkinThatVanishedFallsBackToTheDefault)
{
    WriteSkins();
    Make(0);
    mPresets.gui["__SKIN__"] = "gone";
    ASSERT_EQ(BuildWithDefault(), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetShared().mCurrentSkin, "a");
    EXPECT_EQ(mBuilder->GetShared().mStringConstants.at("__SKIN__"), "a");
}

TEST_F(SkinTest, OtherSlotTakesTheOnlySkin)
{
    WriteSkins();
    Make(1);
    mPresets.gui["__SKIN__"] = "gone";
    ASSERT_EQ(Build(""), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetShared().mCurrentSkin, "a");
}

TEST_F(SkinTest, SubSkinWithoutFileNameIsAnError)
{
    mFolder.Write("gui_xml/skins/c.xml", BuilderTest::Layout(R"(<skin><subskin/></skin>)"));
    Make(0);
    EXPECT_EQ(Build(""), 0);
    EXPECT_EQ(mBuilder->GetLastError().rfind("Missing attribut filename which is mandatory for subskin", 0), 0u);
}

TEST_F(SkinTest, ChangeSkinStoresOnlyAnotherKnownSkin)
{
    mFolder.Write("gui_xml/skins/a.xml", BuilderTest::Layout("<skin/>"));
    mFolder.Write("gui_xml/skins/b.xml", BuilderTest::Layout("<skin/>"));
    Make(0);
    ASSERT_EQ(BuildWithDefault(), 1) << mBuilder->GetLastError();
    mBuilder->ChangeSkin("a", false);
    mBuilder->ChangeSkin("zzz", false);
    EXPECT_EQ(mPresets.gui.count("__SKIN__"), 1u); // the layout's default stored by the constants reader
    mPresets.gui.clear();
    mBuilder->ChangeSkin("a", false);
    mBuilder->ChangeSkin("zzz", false);
    EXPECT_TRUE(mPresets.gui.empty());
    mBuilder->ChangeSkin("b", false);
    EXPECT_EQ(mPresets.gui["__SKIN__"], "b");
}

TEST_F(SkinTest, NoSkinsFolderLeavesTheMacroUndefined)
{
    Make(0);
    ASSERT_EQ(Build(""), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetShared().mStringConstants.count("__SKIN__"), 0u);
    EXPECT_TRUE(mBuilder->GetShared().mSkins.empty());
}
} // namespace
