// The multi-column file browser built from its layout elements over a folder of its own: its
// columns, the keys and clicks that move and validate the choice, the bound parameter, Save As
// with its overwrite question, and a deletion the disk refuses.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "support/DataParamBuilder.h"
#include "Samples/SampleWidgetTestSupport.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "dialogs/MessagePopup.h"
#include "widgets/columnbrowser/MCBBrowserItem.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"
#include "widgets/columnbrowser/MCBFileBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kChosen = 40;

/// The test builder with data parameters ("Chosen" holds the selected path).
using DataBuilder = BuilderTest::DataParamBuilder;

const char* const kPopup =
    R"(<message-popup title="MessagePopup" x="0" y="0" w="320" h="140" hide="1">
  <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22"/>
  <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40"/>
  <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
  <button title="MessagePopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
</message-popup>
<text-input-popup title="TextInputPopup" x="0" y="0" w="320" h="140" hide="1">
  <smartcomponent title="TextInputPopup Title" x="10" y="8" w="300" h="22"/>
  <smartcomponent title="TextInputPopup Message" x="10" y="34" w="300" h="20"/>
  <textbox title="TextInputPopup Text Entry" x="10" y="60" w="300" h="20" editable="1"/>
  <button title="TextInputPopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
  <button title="TextInputPopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
</text-input-popup>)";

const char* const kBrowser =
    R"(<MCBFileBrowser title="Files" x="0" y="0" w="400" h="200" root-folder="Seq" wildcards=".mid"
                     uses-sample-folder="1" create-user-directory="1" close-on-return="0" close-on-click="0"
                     default-is-factory="0">
  <multiple_params title="selected-item" param="Chosen"/>
  <MCBBrowserlistcontainer title="Col0" x="0" y="0" w="200" h="200"/>
  <MCBBrowserlistcontainer title="Col1" x="200" y="0" w="200" h="200"/>
  <MCBBrowsertextitem title="Row" x="0" y="0" w="200" h="20" list-names="Col0;Col1">
    <smartcomponent title="Row_DeleteIcon" x="180" y="2" w="16" h="16"/>
  </MCBBrowsertextitem>
  <MCBItemseparator title="Line" x="0" y="0" w="200" h="2" list-names="Col0"/>
</MCBFileBrowser>)";

class ColumnBrowserWidgetTest : public ::testing::Test
{
protected:
    ColumnBrowserWidgetTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        mSamples.root = mFolder.path;
        for (const char* name : {"Seq/bass10.mid", "Seq/Arp.mid", "Seq/Bass2.mid", "Seq/sub/deep.mid"})
        {
            fs::create_directories((fs::path(mFolder.path) / name).parent_path());
            std::ofstream(fs::path(mFolder.path) / name) << "x";
        }
        mBuilder = std::make_unique<DataBuilder>(&mPresets, &mRoot, 0);
        mBuilder->SetSamplesManager(&mSamples);
        mBuilder->data[kChosen] = SampleWidgetSupport::DataParam("Chosen", 256);
    }
    void BuildBrowser()
    {
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(
                                                                std::string(R"(<components x="0" y="0">)") + kPopup +
                                                                kBrowser + "</components>"))),
                  1)
            << mBuilder->GetLastError();
        mBrowser = dynamic_cast<MCBFileBrowser*>(mBuilder->GetShared().FindComponent("Files"));
        ASSERT_NE(mBrowser, nullptr);
    }
    std::vector<std::string> Shown(int64_t column) const
    {
        std::vector<std::string> texts;
        MCBBrowserListContainer* container = mBrowser->GetColumn(column);
        for (std::size_t row = 0; container != nullptr && row < container->GetItemCount(); ++row)
            texts.push_back(container->GetItem(static_cast<int64_t>(row)) != nullptr
                                ? container->GetItem(static_cast<int64_t>(row))->GetShownText()
                                : "?");
        return texts;
    }
    std::string Chosen() { return mBuilder->data[kChosen].data; }
    MessagePopup& Popup() { return *dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("MessagePopup")); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    SampleWidgetSupport::RecordingSamples mSamples;
    ViewComp mRoot;
    std::unique_ptr<DataBuilder> mBuilder;
    MCBFileBrowser* mBrowser = nullptr;
};
} // namespace

TEST_F(ColumnBrowserWidgetTest, ShowsTheFolderInOrderAndKeysValidateTheChoice)
{
    BuildBrowser();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Shown(0), (std::vector<std::string> {"Arp", "Bass2", "bass10", "sub", "User"}));
    EXPECT_TRUE(fs::is_directory(fs::path(mFolder.path) / "Seq/User"));
    EXPECT_EQ(mBrowser->GetSelectedNode()->GetLabel(), "Arp");
    // Down moves the cursor only; Return makes it the choice, written into the parameter.
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mBrowser->GetPreSelectedNode()->GetLabel(), "Bass2");
    EXPECT_EQ(Chosen(), "");
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(fs::path(Chosen()).lexically_normal(), fs::path(mFolder.path) / "Seq/Bass2.mid");
    EXPECT_EQ(mBrowser->GetColumn(0)->GetSelectedRow(), 1);
    // A click on the folder fills the next column; a click on its leaf chooses it.
    EXPECT_TRUE(mBrowser->OnItemClicked(0, 3));
    EXPECT_EQ(Shown(1), (std::vector<std::string> {"deep"}));
    // Right enters the folder, Left comes back, and column 0 has nothing to go back to.
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(mBrowser->GetPreSelectedNode()->GetLabel(), "deep");
    EXPECT_EQ(mBrowser->GetCurrentColumn(), 1);
    EXPECT_FALSE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(mBrowser->GetPreSelectedNode()->GetLabel(), "sub");
    EXPECT_FALSE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    mBrowser->OnItemClicked(1, 0);
    EXPECT_EQ(fs::path(Chosen()).filename(), "deep.mid");
    // The parameter set from outside moves the choice; a path outside the folder does not escape it.
    const std::string arp = (fs::path(mFolder.path) / "Seq/Arp.mid").string();
    mBrowser->SetParamData(kChosen, arp.data(), arp.size(), true);
    EXPECT_EQ(mBrowser->GetSelectedNode()->GetLabel(), "Arp");
    const std::string outside = "/etc/passwd";
    mBrowser->SetParamData(kChosen, outside.data(), outside.size(), true);
    EXPECT_EQ(mBrowser->GetSelectedNode()->GetLabel(), "Arp");
}

TEST_F(ColumnBrowserWidgetTest, SaveAsAnnouncesTheUserFileAndAsksBeforeReplacingIt)
{
    BuildBrowser();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> announced;
    SignalInfo info;
    ASSERT_TRUE(mBrowser->RegisterSignalImpl("SaveFile"));
    ASSERT_TRUE(mBrowser->GetSignal("SaveFile", info));
    boost::any_cast<StringSignal*>(info.value)->connect([&](const std::string& path) {
        announced.push_back(path);
        std::ofstream(path) << "song";
    });
    const fs::path song = fs::path(mFolder.path) / "Seq/User/Song.mid";
    EXPECT_FALSE(mBrowser->SaveAsChecked("../Song"));
    EXPECT_FALSE(mBrowser->SaveAsChecked("CON"));
    EXPECT_TRUE(mBrowser->SaveAsChecked("Song"));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(fs::path(announced[0]).lexically_normal(), song);
    // The second time the popup asks; only its Ok announces again.
    EXPECT_TRUE(mBrowser->SaveAsChecked("Song"));
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(), "File 'Song' already exists. Do you want to replace it?");
    Popup().OnButtonClicked(Popup().GetButton(0));
    EXPECT_EQ(announced.size(), 2u);
    // "Save" announces the chosen user file, never a folder.
    mBrowser->OnItemClicked(0, 4);
    mBrowser->OnItemClicked(1, 0);
    ASSERT_EQ(mBrowser->GetSelectedNode()->GetLabel(), "Song");
    mBrowser->SaveSelectedNode();
    EXPECT_EQ(announced.size(), 3u);
}

TEST_F(ColumnBrowserWidgetTest, ADeletionTheDiskRefusesKeepsTheRowAndSaysSo)
{
    BuildBrowser();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path seq = fs::path(mFolder.path) / "Seq";
    // A folder that still holds a file is not removed (whoever runs the test).
    mBrowser->DeleteItem(0, 3);
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(), "Are you sure you want to remove this file ?");
    Popup().OnButtonClicked(Popup().GetButton(0));
    EXPECT_TRUE(fs::exists(seq / "sub/deep.mid"));
    EXPECT_EQ(Shown(0).size(), 5u);
    EXPECT_NE(Popup().GetMessageComponent()->GetText().find("could not be removed"), std::string::npos);
    // Allowed, the row goes with the file.
    mBrowser->DeleteItem(0, 0);
    Popup().OnButtonClicked(Popup().GetButton(0));
    EXPECT_FALSE(fs::exists(seq / "Arp.mid"));
    EXPECT_EQ(Shown(0), (std::vector<std::string> {"Bass2", "bass10", "sub", "User"}));
}

TEST(ColumnBrowserColumn, AGridKeepsWholeRowsAndItsSeparatorsInsideTheContent)
{
    MCBBrowserListContainer column("Grid", 3);
    column.setSize(300, 100);
    column.UpdateAfterChildrenLoading();
    column.SetItemCount(MCBBrowserListContainer::kFewerByOne);
    EXPECT_EQ(column.GetItemCount(), 0u);
    // Without a row height (no template yet) a page is one row, and nothing divides by zero.
    EXPECT_EQ(column.RowsPerPage(), 1);
    column.SetItemCount(0);
    EXPECT_EQ(column.GetContent()->getHeight(), 0);
    auto item = std::make_unique<MCBBrowserItem>("Cell", nullptr, "Template_Item");
    item->setSize(100, 20);
    column.SetItemTemplate(std::move(item));
    auto line = std::make_unique<MCBSeparator>("Line", nullptr);
    line->setSize(100, 2);
    column.SetSeparatorTemplate(std::move(line));
    auto bar = std::make_unique<MCBSeparator>("Bar", nullptr);
    bar->mVertical = true;
    bar->setSize(4, 20);
    column.SetSeparatorTemplate(std::move(bar));
    column.SetItemCount(7);
    // Seven items in rows of three take three whole rows.
    EXPECT_EQ(column.GetContent()->getHeight(), 3 * 20 + 2 * 2);
    EXPECT_EQ(column.GetItem(4)->getBounds(), juce::Rectangle<int>(104, 22, 100, 20));
    EXPECT_EQ(column.GetItem(3)->getBounds(), juce::Rectangle<int>(0, 22, 100, 20));
    int horizontal = 0, vertical = 0;
    for (const auto& entry : column.GetContent()->GetChildEntries())
        if (auto* separator = dynamic_cast<MCBSeparator*>(entry.child.get()))
        {
            (separator->mVertical ? vertical : horizontal) += 1;
            EXPECT_GE(separator->getY(), 0) << separator->GetComponentName();
            EXPECT_LE(separator->getBottom(), column.GetContent()->getHeight()) << separator->GetComponentName();
        }
    EXPECT_EQ(horizontal, 2); // before items 3 and 6
    EXPECT_EQ(vertical, 4);   // between the items of each row
    EXPECT_NE(column.GetContent()->GetChildComponent("Line_2", false), nullptr);
    column.SetItemCount(MCBBrowserListContainer::kFewerByOne);
    EXPECT_EQ(column.GetItemCount(), 6u);
}
