// The bank lists and their menu (delete, rename, export, import an image) over a real library,
// and the types list with the subtype sub-lists of its types.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/PopupTestElements.h"
#include "PresetBrowserTestSupport.h"

#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/SmartFilledBank.h"
#include "PresetBrowser/filters/SmartFilledTypes.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"

#include <testing/HostileInputs.h>
#include "widgets/buttons/Button.h"
#include "widgets/lists/ZoomableComponent.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;
namespace fs = std::filesystem;

namespace
{
std::string PopupChildren(const std::string& name, const std::string& body = "")
{
    return "<smartcomponent title=\"" + name + " Title\" x=\"10\" y=\"5\" w=\"280\" h=\"20\"/>"
           "<smartcomponent title=\"" + name + " Message\" x=\"10\" y=\"30\" w=\"280\" h=\"40\" fontsize=\"13\"/>" +
           body +
           "<button title=\"" + name + " Buttons 1\" x=\"200\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
           "<button title=\"" + name + " Buttons 2\" x=\"110\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>";
}

const std::string kPopups =
    "<message-popup title=\"MessagePopup\" x=\"50\" y=\"50\" w=\"300\" h=\"120\" hide=\"1\">" + PopupChildren("MessagePopup")
    + "</message-popup><text-input-popup title=\"TextInputPopup\" x=\"50\" y=\"50\" w=\"300\" h=\"120\" hide=\"1\">"
    + PopupChildren("TextInputPopup",
                    "<test-textentry title=\"TextInputPopup Text Entry\" x=\"10\" y=\"72\" w=\"280\" h=\"12\"/>")
    + "</text-input-popup>";

/// A library of two user banks (Pads, Bass) and one factory bank, with the lists built beside the
/// GUI's two popups.
class BankListTest : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        PresetBrowserTest::SetUp();
        Tests::EnsureJuce();
        PopupTest::RegisterElements();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(800, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, mRoot.get(), 0);
        mImages = mFolder.path + "/packs";
        GetBankListServices().mPackImageFolder = [this] { return mImages; };
        GetBankListServices().mMenuRunner = [this](const juce::PopupMenu& menu) {
            mMenus.emplace_back();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
                mMenus.back().push_back(it.getItem().text.toStdString());
            return mChoice;
        };
    }
    void TearDown() override
    {
        GetBankListServices() = {};
        mBuilder.reset();
        mRoot.reset();
        PresetBrowserTest::TearDown();
    }
    void WriteFactoryPresets() override { WriteLibraryPreset("Factory", MakeId("Factory", "Old Brass", "Brass & Winds")); }

    template <typename List>
    List* BuildBound(const std::string& element, SmartFilledController& controller, const std::string& extra = "")
    {
        const std::string list = "<" + element + " title=\"Banks\" x=\"0\" y=\"0\" w=\"600\" h=\"60\" item-h=\"40\" "
                                 "elem-by-row=\"3\" padding=\"10\" " + extra + "/>";
        const int built = mBuilder->BuildUI(
            mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + kPopups + list + "</components>")));
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        auto* made = dynamic_cast<List*>(mBuilder->GetShared().FindComponent("Banks"));
        if (made != nullptr)
        {
            made->mController = &controller;
            controller.AddView(made);
            controller.UpdateViews();
        }
        return made;
    }
    EditableButton* ItemNamed(SimpleFilledComponent& list, const std::string& text)
    {
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->GetFullText() == text)
                return list.GetItem(i);
        return nullptr;
    }
    static void RightClick(SimpleFilledComponent& list, EditableButton& item)
    {
        const juce::MouseEvent event = Tests::MouseEventOn(item).withNewPosition(juce::Point<float>(2.0f, 2.0f));
        list.onSmartComponentClicked(&item, juce::MouseEvent(event.source, event.position,
                                                              juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                                              0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &item, &item, event.eventTime,
                                                              event.mouseDownPosition, event.mouseDownTime, 1, false));
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(mBuilder->GetShared().FindComponent(name));
    }
    std::vector<std::string> Rows(const std::string& sql) { return Texts(mBrowser->GetDatabase(), sql); }
    static void Click(Button& button) { button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    std::string mImages;
    int mChoice = 0;
    std::vector<std::vector<std::string>> mMenus;
};

void WritePng(const std::string& path, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::red);
    g.setColour(juce::Colours::blue);
    g.fillRect((width - std::min(width, height)) / 2, 0, 1, height); // the first column of the centred square
    const juce::File file(path);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
}
} // namespace

TEST_F(BankListTest, TheMenuOffersEveryOperationOnAUserBankAndNothingOnAFactoryBank)
{
    auto* list = BuildBound<SmartFilledBankList>("smartfilledbanklist", mBrowser->GetPacksController());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(ItemNamed(*list, "Pads"), nullptr);
    ASSERT_NE(ItemNamed(*list, "Factory"), nullptr);
    RightClick(*list, *ItemNamed(*list, "Factory"));
    EXPECT_TRUE(mMenus.empty()) << "no menu on a factory bank";
    RightClick(*list, *ItemNamed(*list, "Pads"));
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0], (std::vector<std::string> {"Delete bank Pads", "Rename bank Pads", "Export bank Pads",
                                                    "Import image"}));
    // A bank that is no user bank (and no factory name) only offers its deletion.
    EXPECT_EQ(list->BuildBankMenu("Someone Else").getNumItems(), 1);
    EXPECT_EQ(list->BuildBankMenu("Tesserine Factory").getNumItems(), 0);
    for (const std::string& factory : GetFactoryBankNames())
        EXPECT_EQ(list->BuildBankMenu(factory).getNumItems(), 0) << factory;
}

TEST_F(BankListTest, DeletingAsksFirstAndRemovesTheBanksFolderAndRows)
{
    auto* list = BuildBound<SmartFilledBankList>("smartfilledbanklist", mBrowser->GetPacksController());
    ASSERT_NE(list, nullptr);
    mChoice = SmartFilledBankList::kDeleteItem;
    RightClick(*list, *ItemNamed(*list, "Bass"));
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Delete");
    EXPECT_EQ(popup->GetMessageComponent()->GetText(),
              "Are you sure you want to delete bank Bass ? This will delete any presets it contains. This process "
              "cannot be undone.");
    EXPECT_TRUE(fs::exists(UserFolder() / "Bass"));
    Click(*popup->GetButton(0));
    EXPECT_FALSE(fs::exists(UserFolder() / "Bass"));
    EXPECT_TRUE(fs::exists(UserFolder() / "Pads"));
    EXPECT_TRUE(Rows("SELECT pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Bass'").empty());
}

TEST_F(BankListTest, RenamingMovesTheFolderRowsAndImageOrShowsTheRefusal)
{
    auto* list = BuildBound<SmartFilledBankList>("smartfilledbanklist", mBrowser->GetPacksController());
    ASSERT_NE(list, nullptr);
    WritePng(mImages + "/Pads.png", 8, 8);
    auto* input = Find<TextInputPopup>("TextInputPopup");
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(input, nullptr);
    mChoice = SmartFilledBankList::kRenameItem;

    // A factory bank's name in any case, and another user bank's name in another case, are refused.
    const std::pair<std::string, std::string> refused[] = {
        {"Factory", "Factory is a reserved bank name"},
        {"factory 3.0", "factory 3.0 is a reserved bank name"},
        {"FACTORY 2.0", "FACTORY 2.0 is a reserved bank name"},
        {"bass", "A bank named Bass already exists."},
    };
    for (const auto& [name, message] : refused)
    {
        SCOPED_TRACE(name);
        RightClick(*list, *ItemNamed(*list, "Pads"));
        ASSERT_TRUE(input->isVisible());
        EXPECT_EQ(input->GetEditor()->getText(), "Pads");
        EXPECT_EQ(input->GetMaximumLength(), 24);
        input->GetEditor()->setText(name, false);
        input->ConfirmAsTyped();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Operation canceled");
        EXPECT_EQ(popup->GetMessageComponent()->GetText(), message);
        EXPECT_TRUE(fs::exists(UserFolder() / "Pads"));
        EXPECT_FALSE(fs::exists(UserFolder() / name));
        popup->Close();
    }

    RightClick(*list, *ItemNamed(*list, "Pads"));
    input->GetEditor()->setText("Soft Pads", false);
    input->ConfirmAsTyped();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(fs::exists(UserFolder() / "Pads"));
    EXPECT_TRUE(fs::exists(UserFolder() / "Soft Pads" / "Warm Glass"));
    EXPECT_TRUE(fs::exists(mImages + "/Soft Pads.png"));
    EXPECT_FALSE(fs::exists(mImages + "/Pads.png"));
    EXPECT_EQ(Rows("SELECT pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Soft Pads' "
                   "ORDER BY pi.name"),
              (std::vector<std::string> {"Airy_1", "Warm Glass"}));
}

TEST_F(BankListTest, AnImportedImageIsTheCentredSquareWrittenAsTheBanksImage)
{
    auto* grid = BuildBound<SmartFilledBankImage>("smartfilledbankimage", mBrowser->GetPacksController());
    ASSERT_NE(grid, nullptr);
    const std::string source = mFolder.path + "/photo.png";
    WritePng(source, 300, 200);
    WritePng(mImages + "/Pads.png", 4, 4);
    GetBankListServices().mChooseImageFile = [&] { return source; };
    mChoice = SmartFilledBankImage::kImportImageItem;
    RightClick(*grid, *ItemNamed(*grid, "Pads"));
    const juce::Image stored = juce::ImageFileFormat::loadFrom(juce::File(mImages + "/Pads.png"));
    ASSERT_TRUE(stored.isValid());
    EXPECT_EQ(stored.getWidth(), 200);
    EXPECT_EQ(stored.getHeight(), 200);
    EXPECT_EQ(stored.getPixelAt(0, 10), juce::Colours::blue) << "the square starts 50 pixels in";
    EXPECT_EQ(stored.getPixelAt(1, 10), juce::Colours::red);

    // Cancelled, unreadable, or a bank name that is no plain file name: nothing is written.
    GetBankListServices().mChooseImageFile = [] { return std::string(); };
    RightClick(*grid, *ItemNamed(*grid, "Pads"));
    EXPECT_FALSE(grid->ImportBankImage("Pads", mFolder.path + "/missing.png"));
    EXPECT_FALSE(grid->ImportBankImage("../escape", source));
    EXPECT_FALSE(grid->ImportBankImage("..", source));
    EXPECT_FALSE(fs::exists(mFolder.path + "/escape.png"));
    EXPECT_FALSE(fs::exists(mFolder.path + "/...png"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mImages))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> {"Pads.png"}) << "no temporary file is left behind";
}

TEST_F(BankListTest, AnImageThatCannotBeWrittenSaysSoInTheEditorAndTheLog)
{
    auto* grid = BuildBound<SmartFilledBankImage>("smartfilledbankimage", mBrowser->GetPacksController());
    ASSERT_NE(grid, nullptr);
    const std::string source = mFolder.path + "/photo.png";
    WritePng(source, 300, 200);
    // The user's image folder cannot be made (a file stands where its parent should be).
    std::ofstream(mFolder.path + "/not-a-folder") << "x";
    mImages = mFolder.path + "/not-a-folder/packs";
    QnxTest::LogCapture log({"preset"});
    EXPECT_FALSE(grid->ImportBankImage("Pads", source));
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Operation canceled");
    EXPECT_EQ(popup->GetMessageComponent()->GetText().rfind("The image of the bank Pads could not be written: ", 0), 0u)
        << popup->GetMessageComponent()->GetText();
    EXPECT_TRUE(log.Contains("| error   | could not find bank image for : " + mImages + "/Pads.png")) << log.All();
}

TEST_F(BankListTest, ADamagedImageIsRefusedWithAMessageAndTheBanksImageStays)
{
    auto* grid = BuildBound<SmartFilledBankImage>("smartfilledbankimage", mBrowser->GetPacksController());
    ASSERT_NE(grid, nullptr);
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    WritePng(mImages + "/Pads.png", 4, 4);
    const std::string before = juce::File(mImages + "/Pads.png").loadFileAsString().toStdString();
    // The chooser asks for PNG files, but the bytes decide: a GIF that overran the toolkit's
    // decoder is refused as well.
    for (const char* damaged : {"png_refused.png", "png_bad_zlib_check.png", "jpeg_refused.jpg", "gif_lzw_code_size_13.gif"})
    {
        std::string source = QnxTest::HostileInputPath(damaged);
        GetBankListServices().mChooseImageFile = [source] { return source; };
        mChoice = SmartFilledBankImage::kImportImageItem;
        RightClick(*grid, *ItemNamed(*grid, "Pads"));
        ASSERT_TRUE(popup->isVisible()) << damaged;
        EXPECT_EQ(popup->GetMessageComponent()->GetText().rfind(std::string("The image ") + damaged + " could not be read (damaged", 0), 0u)
            << popup->GetMessageComponent()->GetText();
        popup->Close();
        EXPECT_EQ(juce::File(mImages + "/Pads.png").loadFileAsString().toStdString(), before) << damaged;
    }
}

TEST_F(BankListTest, ActionsOfAListGoneMeanwhileDoNothing)
{
    auto* list = BuildBound<SmartFilledBankList>("smartfilledbanklist", mBrowser->GetPacksController());
    ASSERT_NE(list, nullptr);
    mChoice = SmartFilledBankList::kDeleteItem;
    RightClick(*list, *ItemNamed(*list, "Bass"));
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_TRUE(popup->isVisible());
    // The GUI is rebuilt while the confirmation shows: the list it came from is gone.
    mRoot->DeleteChildComponent(list);
    Click(*popup->GetButton(0));
    EXPECT_TRUE(fs::exists(UserFolder() / "Bass"));
}

// ----- Types with their subtypes -----

class TypesListTest : public BankListTest
{
protected:
    SmartFilledTypes* BuildTypes()
    {
        const std::string list = "<smartfilledtypes title=\"Types\" x=\"0\" y=\"0\" w=\"600\" h=\"300\" item-h=\"60\" "
                                 "elem-by-row=\"2\" padding=\"10\" display-title-out-of-element=\"1\" "
                                 "title-bounds=\"5,5,100,20\"/>";
        const int built = mBuilder->BuildUI(
            mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + kPopups + list + "</components>")));
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        auto* types = Find<SmartFilledTypes>("Types");
        if (types != nullptr)
        {
            types->mController = &mBrowser->GetTypesController();
            mBrowser->GetTypesController().AddView(types);
            mBrowser->GetTypesController().UpdateViews();
        }
        return types;
    }
};

TEST_F(TypesListTest, EachTypeGetsOneSubListBoundToTheSubtypesController)
{
    SmartFilledTypes* types = BuildTypes();
    ASSERT_NE(types, nullptr);
    EXPECT_FALSE(types->GetArrowKeyNavigation());
    const std::vector<std::string> names = types->GetNames();
    ASSERT_NE(std::find(names.begin(), names.end(), "Pad"), names.end());
    SmartFilledComponent* pads = types->GetSubList("Pad");
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->GetComponentName(), "Types subtypes filter Pad");
    ASSERT_NE(types->GetSubListContainer("Pad"), nullptr);
    EXPECT_EQ(pads->mController, &mBrowser->GetSubtypesController());
    const std::vector<std::string> padSubtypes = pads->GetNames();
    EXPECT_NE(std::find(padSubtypes.begin(), padSubtypes.end(), "Ambient Pad"), padSubtypes.end());
    EXPECT_EQ(pads->GetData().itemHeight, SmartFilledTypes::kSubListItemHeight);
    EXPECT_EQ(pads->GetData().elemByRow, 0);

    // Refreshing again makes no second sub-list and keeps one pair per type.
    mBrowser->GetTypesController().UpdateViews();
    mBrowser->GetTypesController().UpdateViews();
    EXPECT_EQ(types->GetSubList("Pad"), pads);
    const auto& views = mBrowser->GetSubtypesController().mTypeViews;
    EXPECT_EQ(std::count_if(views.begin(), views.end(), [](const auto& entry) { return entry.first == "Pad"; }), 1);

    // A type no longer available hides its sub-list and container.
    mBrowser->GetTypesController().SetAvailableItems({"Bass"});
    mBrowser->GetTypesController().UpdateViews();
    EXPECT_FALSE(types->GetSubListContainer("Pad")->isVisible());
    EXPECT_FALSE(pads->isVisible());
}

TEST_F(TypesListTest, TabWalksTheTypesAndArrowsEnterTheCurrentTypesSubList)
{
    SmartFilledTypes* types = BuildTypes();
    ASSERT_NE(types, nullptr);
    ASSERT_GE(types->GetCount(), 2u);
    // Shift+Tab on the first type stays there; Tab moves on only when the next type holds the focus.
    EXPECT_TRUE(types->keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(types->GetCurrentType(), 0);
    EXPECT_TRUE(types->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_EQ(types->GetCurrentType(), 0);
    // A type item gaining the focus becomes the current type.
    types->OnItemFocusGained(types->GetItem(1));
    EXPECT_EQ(types->GetCurrentType(), 1);
    // The arrows enter the current type's sub-list: down its first item, up its last.
    const auto& views = mBrowser->GetSubtypesController().mTypeViews;
    ASSERT_GT(views.size(), 1u);
    auto* subList = dynamic_cast<SimpleFilledComponent*>(views[1].second);
    ASSERT_NE(subList, nullptr);
    subList->FillWithNames({"One", "Two", "Three"}, false, true);
    EXPECT_TRUE(types->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(subList->GetFocusedIndex(), 0u);
    EXPECT_TRUE(types->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(subList->GetFocusedIndex(), 2u);
    // With a modifier the list's own key handling runs.
    types->keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(subList->GetFocusedIndex(), 2u);
}
