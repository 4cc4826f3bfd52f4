// The modulation matrix view: connection codes, clicks on cells and mutes, the connection
// counter, the amount request and its answers, and the slots following their map parameters;
// the destination choosers beside it.

#include "../../jucekorvanelib/tests/widgets/sliders/SliderTestSupport.h"

#include "gui/QtnxDestChooser.h"
#include "gui/QtnxMatrix.h"

#include "Params/ParamDescriptor.h"

#include "widgets/buttons/Button.h"

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::QuartonyxEditor::IDestinationCatalogue;
using Korvane::QuartonyxEditor::QtnxDestChooser;
using Korvane::QuartonyxEditor::QtnxMatrix;

namespace
{
/// The synthesizer's parameters as the choosers' lists name them: ids from 1000 in this order.
class FakeCatalogue : public IDestinationCatalogue
{
public:
    struct Entry
    {
        std::string name, display;
        int nrpn;
    };
    std::vector<Entry> entries {{"Cutoff_A", "Part A: Cutoff", 24}, {"Cutoff_B", "Part B: Cutoff", 1048},
                                {"Reso_A", "Part B: Reso", 25},     {"Amt_1", "Amount 1", -1},
                                {"Amt_2", "Amount 2", -1},          {"Amt_4", "Amount 4", -1},
                                {"Ladder_Drive_A", "Ladder Drive", 40}};
    uint32_t FindParamId(const std::string& name) const override
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return 1000u + static_cast<uint32_t>(i);
        return kNone;
    }
    const Entry* At(uint32_t id) const { return id >= 1000u && id - 1000u < entries.size() ? &entries[id - 1000u] : nullptr; }
    std::string GetParamName(uint32_t id) const override { return At(id) ? At(id)->name : std::string(); }
    std::string GetDisplayName(uint32_t id) const override { return At(id) ? At(id)->display : std::string(); }
    int GetNrpnNumber(uint32_t id) const override { return At(id) ? At(id)->nrpn : -1; }
    uint32_t GetParamAtNrpn(int number) const override
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].nrpn == number)
                return 1000u + static_cast<uint32_t>(i);
        return kNone;
    }
    int NumberOfValue(uint32_t, float value) const override { return static_cast<int>(std::lround(value * 16383.0f)); }
    std::optional<float> ValueOfNumber(uint32_t, int number) const override { return static_cast<float>(number) / 16383.0f; }
};

/// The widgets bound to each parameter; shared by the builder and the controllers, which may
/// outlive it.
using ViewRegistry = std::multimap<uint32_t, IViewControlled*>;

/// A controller that tells every widget bound to its parameter, as the plug-in's do.
class SharedParamController : public SliderTest::ParamController
{
public:
    SharedParamController(uint32_t id, SliderTest::Param* param, IViewControlled* view, std::shared_ptr<ViewRegistry> views);
    ~SharedParamController() override;
    void SetValue(bool notify, float value) override
    {
        SliderTest::ParamController::SetValue(notify, value);
        TellOthers();
    }
    void SetData(const void* data, std::size_t length, bool notify) override
    {
        SliderTest::ParamController::SetData(data, length, notify);
        TellOthers();
    }

private:
    void TellOthers();
    std::shared_ptr<ViewRegistry> mViews;
    IViewControlled* mOwnView;
};

class MatrixBuilder : public SliderTest::Builder
{
public:
    using Builder::Builder;
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        const std::string element(node.name(), node.name_size());
        if (element == QtnxMatrix::kElement)
            return QtnxMatrix::Create(node, title, GetShared(), nullptr);
        if (element == QtnxDestChooser::kElement)
            return QtnxDestChooser::Create(node, title, GetShared(), catalogue);
        return Builder::CreateCustomComponent(node, title);
    }
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent* component, IViewControlled* view) override
    {
        if (!shareNotifications)
            return Builder::CreateParamController(id, component, view);
        const auto found = params.find(id);
        return std::make_unique<SharedParamController>(id, found != params.end() ? &found->second : nullptr, view, views);
    }
    bool shareNotifications = false;
    std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
    std::shared_ptr<ViewRegistry> views = std::make_shared<ViewRegistry>();
};

SharedParamController::SharedParamController(uint32_t id, SliderTest::Param* param, IViewControlled* view,
                                             std::shared_ptr<ViewRegistry> views)
    : ParamController(id, param, view), mViews(std::move(views)), mOwnView(view)
{
    if (view != nullptr)
        mViews->emplace(id, view);
}

SharedParamController::~SharedParamController()
{
    auto [begin, end] = mViews->equal_range(mParamId);
    for (auto it = begin; it != end; ++it)
        if (it->second == mOwnView)
        {
            mViews->erase(it);
            break;
        }
}

void SharedParamController::TellOthers()
{
    std::vector<IViewControlled*> others;
    auto [begin, end] = mViews->equal_range(mParamId);
    for (auto it = begin; it != end; ++it)
        if (it->second != mOwnView)
            others.push_back(it->second);
    for (auto* view : others)
        view->UpdateViewFromModel(mParamId);
}

struct RecordingListener : QtnxMatrix::IListener
{
    void OnConnectionSet(int slot, int source, int destination) override
    {
        events.push_back("set " + std::to_string(slot) + " " + std::to_string(source) + "," + std::to_string(destination));
    }
    void OnConnectionRemoved(int slot) override { events.push_back("removed " + std::to_string(slot)); }
    void OnMatrixDestroyed(QtnxMatrix&) override { events.push_back("destroyed"); }
    std::vector<std::string> events;
};

/// Four slots (parameters 20..35), the counter, the answer and the request; cells (2,11),
/// (0,0), (11,31) and (5,5) with an out-of-range button besides.
class MatrixTest : public SliderTest::SliderFixture
{
protected:
    MatrixTest()
    {
        auto params = mBuilder->params;
        mBuilder = std::make_unique<MatrixBuilder>(&mPresets, &mRoot);
        mBuilder->params = params;
        for (int slot = 0; slot < 4; ++slot)
        {
            P(Map(slot)).name = "Matrix_ConnectionMap_" + std::to_string(slot);
            P(Map(slot)).value = QtnxMatrix::kFreeValue;
            P(AmountA(slot)).name = "Matrix_ConnectionAmt_" + std::to_string(slot) + "_A";
            P(AmountB(slot)).name = "Matrix_ConnectionAmt_" + std::to_string(slot) + "_B";
        }
        P(40).name = "CnxCounter";
        P(41).name = "SendAmountModulationConnectionAmt";
        P(42).name = "RequestAmountModulationConnectionAmt";
    }
    static uint32_t Map(int slot) { return 20u + static_cast<uint32_t>(slot); }
    static uint32_t AmountA(int slot) { return 24u + static_cast<uint32_t>(slot); }
    static uint32_t AmountB(int slot) { return 28u + static_cast<uint32_t>(slot); }

    QtnxMatrix* BuildMatrix(const std::string& attributes = "children-name-prefix=\"M_\"", const std::string& beside = "")
    {
        std::string params;
        for (int slot = 0; slot < 4; ++slot)
            params += "<multiple_params param=\"Matrix_ConnectionMap_" + std::to_string(slot) + "\"/><multiple_params param=\"Matrix_ConnectionAmt_"
                      + std::to_string(slot) + "_A\"/><multiple_params param=\"Matrix_ConnectionAmt_" + std::to_string(slot) + "_B\"/>";
        params += "<multiple_params param=\"SendAmountModulationConnectionAmt\"/><multiple_params param=\"RequestAmountModulationConnectionAmt\"/>";
        std::string cells;
        for (const auto& [s, d, x, y] : {std::array<int, 4> {2, 11, 100, 100}, {0, 0, 0, 0}, {11, 31, 390, 290}, {5, 5, 50, 50}, {12, 0, 60, 60}})
            cells += "<button title=\"M_Matrix_Amounts_Display_Src_" + std::to_string(s) + "_Dest_" + std::to_string(d) + "\" x=\""
                     + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"10\" h=\"10\"/>";
        std::string displays, panels;
        for (int slot = 0; slot < 4; ++slot)
        {
            const std::string n = std::to_string(slot);
            displays += "<softbar title=\"Amount Nb_" + n + "\" param=\"Matrix_ConnectionAmt_" + n + "_A\" x=\"0\" y=\"0\" w=\"10\" h=\"4\" hide=\"1\"/>";
            panels += "<smartcomponent title=\"Panel Nb_" + n + "\" x=\"0\" y=\"0\" w=\"60\" h=\"40\" hide=\"1\"><button title=\"M_Matrix_Amounts_Nb_" + n
                      + "_Mute\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/><button title=\"M_Matrix_Amounts_Nb_" + n
                      + "_Remove\" x=\"20\" y=\"0\" w=\"10\" h=\"10\"/></smartcomponent>";
        }
        if (Build("<qtnx_matrix title=\"Matrix\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" param=\"CnxCounter\" " + attributes + ">" + params
                  + "<smartcomponent title=\"M_Matrix_Amounts_Display\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + cells + displays
                  + "</smartcomponent><smartcomponent title=\"M_Matrix_Amounts_Storage\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + panels
                  + "</smartcomponent></qtnx_matrix>" + beside)
            == 0)
            return nullptr;
        return Find<QtnxMatrix>("Matrix");
    }
    SmartComponent* Child(const std::string& name) { return mRoot.GetChildComponent(name, true); }
};
} // namespace

TEST(MatrixCodes, CellsEncodeAndDecodeAsTheSynthesizerStoresThem)
{
    const struct
    {
        int source, destination;
        float value;
    } cells[] = {{0, 0, 0.5f}, {2, 11, 0.5f + 267.0f / 16384.0f}, {11, 31, 0.5f + 1439.0f / 16384.0f}};
    for (const auto& c : cells)
    {
        EXPECT_FLOAT_EQ(QtnxMatrix::EncodeConnection(c.source, c.destination), c.value);
        int s = -1, d = -1;
        ASSERT_TRUE(QtnxMatrix::DecodeConnection(c.value, s, d));
        EXPECT_EQ(s, c.source);
        EXPECT_EQ(d, c.destination);
    }
    int s = -1, d = -1;
    EXPECT_FALSE(QtnxMatrix::DecodeConnection(QtnxMatrix::kFreeValue, s, d));
    EXPECT_FALSE(QtnxMatrix::DecodeConnection(0.0f, s, d));
    EXPECT_FLOAT_EQ(QtnxMatrix::RequestValue(64), 64.0f / 8191.0f);
    EXPECT_EQ(QtnxMatrix::ParseIndexAfterMarker("Matrix_ConnectionAmt_12_A", "Matrix_ConnectionAmt_"), 12);
    EXPECT_EQ(QtnxMatrix::ParseIndexAfterMarker("X_Src_3_Dest_30", "Dest_"), 30);
    EXPECT_EQ(QtnxMatrix::ParseIndexAfterMarker("X_Src_", "Src_"), -1);
    EXPECT_EQ(QtnxMatrix::ParseIndexAfterMarker("Panel", "Nb_"), -1);
}

TEST_F(MatrixTest, ACellClickConnectsTheFirstFreeSlotAndAsksForItsAmounts)
{
    auto* matrix = BuildMatrix();
    ASSERT_NE(matrix, nullptr) << mBuilder->GetLastError();
    RecordingListener listener;
    matrix->AddMatrixListener(&listener);
    EXPECT_EQ(P(40).writes, 0) << "opening the view writes nothing";

    matrix->ClickCell(2, 11);
    EXPECT_FLOAT_EQ(P(Map(0)).value, 0.5f + 267.0f / 16384.0f);
    EXPECT_FLOAT_EQ(P(40).value, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(P(42).value, 0.0f) << "request code 0: amount A of slot 0";
    EXPECT_TRUE(matrix->IsAmountRequestPending());
    EXPECT_EQ(listener.events, (std::vector<std::string> {"set 0 2,11"}));
    auto* display = Child("Amount Nb_0");
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(display->getPosition(), juce::Point<int>(100, 100)) << "over its cell";
    auto* panel = Child("Panel Nb_0");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getPosition(), juce::Point<int>(110 + 2, 105 - 20)) << "beside the cell, which stays in view";

    // The first answer is amount A and asks for B; the second is amount B and ends the request.
    P(41).value = 0.3f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountA(0)).value, 0.3f);
    EXPECT_TRUE(matrix->IsRequestForB());
    EXPECT_FLOAT_EQ(P(42).value, 64.0f / 8191.0f);
    P(41).value = 0.6f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountB(0)).value, 0.6f);
    EXPECT_FALSE(matrix->IsAmountRequestPending());
    P(41).value = 0.9f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountA(0)).value, 0.3f) << "an answer nobody asked for changes nothing";

    // A click on the used cell shows its panel and makes no second connection.
    matrix->ClickCell(2, 11);
    EXPECT_EQ(matrix->GetConnection(1), std::make_pair(-1, -1));
    // Edge cells: the panel stays inside the matrix, on the cell's left where the right is short.
    matrix->ClickCell(11, 31);
    EXPECT_EQ(Child("Panel Nb_1")->getPosition(), juce::Point<int>(390 - 2 - 60, 300 - 40));
    matrix->ClickCell(0, 0);
    EXPECT_EQ(Child("Panel Nb_2")->getPosition(), juce::Point<int>(12, 0));
    // The pointer leaving the matrix closes the panels.
    matrix->ClosePanels();
    EXPECT_FALSE(Child("Panel Nb_2")->isVisible());
    for (const uint32_t id : {Map(0), Map(1), Map(2), 40u, 42u})
        EXPECT_EQ(P(id).writesOutsideGestures, 0) << id;
    matrix->RemoveMatrixListener(&listener);
}

TEST_F(MatrixTest, MuteKeepsTheConnectionAndRemoveFreesTheSlotForReuse)
{
    auto* matrix = BuildMatrix();
    ASSERT_NE(matrix, nullptr) << mBuilder->GetLastError();
    RecordingListener listener;
    matrix->AddMatrixListener(&listener);
    matrix->ClickCell(2, 11);
    matrix->ClickCell(5, 5);
    EXPECT_EQ(matrix->GetConnection(1), std::make_pair(5, 5));
    const auto click = [](SmartComponent* button) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, button, button,
                                juce::Time(), {}, juce::Time(), 1, false);
    };

    // Mute: both layers at 0 %, the connection stays; again: the amounts come back.
    P(AmountA(0)).value = 0.8f;
    P(AmountB(0)).value = 0.1f;
    auto* mute = Child("M_Matrix_Amounts_Nb_0_Mute");
    ASSERT_NE(mute, nullptr);
    matrix->onSmartComponentClicked(mute, click(mute));
    EXPECT_TRUE(matrix->IsMuted(0));
    EXPECT_FLOAT_EQ(P(AmountA(0)).value, 0.5f);
    EXPECT_FLOAT_EQ(P(AmountB(0)).value, 0.5f);
    EXPECT_EQ(matrix->GetConnection(0), std::make_pair(2, 11));
    EXPECT_FLOAT_EQ(P(Map(0)).value, QtnxMatrix::EncodeConnection(2, 11)) << "muting sends no free slot";
    matrix->onSmartComponentClicked(mute, click(mute));
    EXPECT_FALSE(matrix->IsMuted(0));
    EXPECT_FLOAT_EQ(P(AmountA(0)).value, 0.8f);
    EXPECT_FLOAT_EQ(P(AmountB(0)).value, 0.1f);
    // An amount changed while muted (dragged, loaded) ends the mute: unmuting would undo it.
    matrix->ClickMute(0);
    P(AmountA(0)).value = 0.7f;
    matrix->UpdateViewFromModel(AmountA(0));
    EXPECT_FALSE(matrix->IsMuted(0));
    matrix->ClickMute(0);
    matrix->UpdateViewFromModel(AmountA(0));
    EXPECT_TRUE(matrix->IsMuted(0)) << "the mute's own 0 % keeps it";

    auto* remove = Child("M_Matrix_Amounts_Nb_0_Remove");
    ASSERT_NE(remove, nullptr);
    matrix->onSmartComponentClicked(remove, click(remove));
    EXPECT_FALSE(matrix->IsMuted(0));
    EXPECT_FLOAT_EQ(P(Map(0)).value, QtnxMatrix::kFreeValue);
    EXPECT_FLOAT_EQ(P(40).value, 1.0f / 64.0f);
    EXPECT_FALSE(Child("Amount Nb_0")->isVisible());
    matrix->ClickCell(0, 0);
    EXPECT_EQ(matrix->GetConnection(0), std::make_pair(0, 0)) << "the freed slot is taken again";

    // The parameters lead: a preset's map value moves the slot, a free value frees it.
    listener.events.clear();
    P(Map(1)).value = QtnxMatrix::EncodeConnection(11, 31);
    matrix->UpdateViewFromModel(Map(1));
    EXPECT_EQ(matrix->GetConnection(1), std::make_pair(11, 31));
    P(Map(1)).value = 0.5f + (12.0f * 128.0f) / 16384.0f;
    matrix->UpdateViewFromModel(Map(1));
    EXPECT_EQ(matrix->GetConnection(1), std::make_pair(11, 31)) << "source 12 does not exist: the view stays";
    P(Map(1)).value = 0.2f;
    matrix->UpdateViewFromModel(Map(1));
    EXPECT_EQ(matrix->GetConnection(1), std::make_pair(-1, -1));
    EXPECT_EQ(listener.events, (std::vector<std::string> {"set 1 11,31", "removed 1"}));

    // A request left unanswered is given up: a late answer lands nowhere.
    matrix->ClickCell(5, 5);
    matrix->ExpireRequest();
    P(41).value = 0.7f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountA(1)).value, 0.0f);

    // Every slot used: clicks on empty cells do nothing.
    for (int slot = 0; slot < QtnxMatrix::kSlots; ++slot)
        matrix->SetConnection(slot, slot % QtnxMatrix::kSources, slot % QtnxMatrix::kDestinations, false);
    EXPECT_FLOAT_EQ(matrix->GetConnectionRatio(), 1.0f);
    const float before = P(Map(0)).value;
    matrix->ClickCell(11, 0);
    EXPECT_FLOAT_EQ(P(Map(0)).value, before);

    matrix->RemoveMatrixListener(&listener);
}

TEST_F(MatrixTest, ListenersHearTheMatrixGoAndTheLayoutIsChecked)
{
    RecordingListener listener;
    {
        auto* matrix = BuildMatrix();
        ASSERT_NE(matrix, nullptr) << mBuilder->GetLastError();
        matrix->AddMatrixListener(&listener);
        matrix->AddMatrixListener(&listener);
        Build("");
    }
    EXPECT_EQ(listener.events, (std::vector<std::string> {"destroyed"}));
    EXPECT_EQ(BuildMatrix(""), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (children-name-prefix) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(MatrixTest, TheAnswerOfARequestGivenUpIsSkippedAndNeverLandsInALaterSlot)
{
    auto* matrix = BuildMatrix();
    ASSERT_NE(matrix, nullptr) << mBuilder->GetLastError();
    // A second connection before the first one's answer came: slot 1 is asked for now.
    matrix->ClickCell(2, 11);
    matrix->ClickCell(5, 5);
    EXPECT_EQ(matrix->GetRequestedConnection(), 1);
    EXPECT_FLOAT_EQ(P(42).value, 1.0f / 8191.0f);
    // The first request's answer arrives first and is skipped; the next one is slot 1's.
    P(41).value = 0.3f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountA(1)).value, 0.0f);
    EXPECT_FLOAT_EQ(P(AmountA(0)).value, 0.0f);
    EXPECT_FALSE(matrix->IsRequestForB());
    P(41).value = 0.4f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountA(1)).value, 0.4f);
    EXPECT_TRUE(matrix->IsRequestForB());
    // A request that timed out: its late answer is skipped as well.
    matrix->ExpireRequest();
    EXPECT_FALSE(matrix->IsAmountRequestPending());
    P(41).value = 0.7f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountB(1)).value, 0.0f);
    matrix->ClickCell(0, 0);
    P(41).value = 0.8f;
    matrix->UpdateViewFromModel(41);
    EXPECT_FLOAT_EQ(P(AmountA(2)).value, 0.8f);
}

// ---- Destination choosers ------------------------------------------------------------------------

namespace
{
/// Choosers over the list (50 or 55), the destination number (51 or 56), the shared assign
/// parameter (52, 4 bytes) and assign mode (53), beside the matrix of four slots.
class DestChooserTest : public MatrixTest
{
protected:
    DestChooserTest()
    {
        static_cast<MatrixBuilder&>(*mBuilder).shareNotifications = true;
        for (const uint32_t id : {50u, 55u})
            P(id).items = {"None", "Cutoff_A", "Reso_A", "Amt_1", "Amt_2", "Amt_4", "Unknown", "Ladder_Drive_A"};
        P(50).name = "Dest List 1";
        P(55).name = "Dest List 2";
        P(51).name = "Dest Number 1";
        P(56).name = "Dest Number 2";
        P(52).name = "MatrixAssign";
        P(52).data = {0xFF, 0xFF, 0xFF, 0xFF};
        P(53).name = "Assign Mode";
        P(53).items = {"Off", "On"};
    }
    static std::string Chooser(const std::string& title, int n, const std::string& attributes = "")
    {
        return "<qtnx_dest_chooser title=\"" + title + "\" x=\"0\" y=\"310\" w=\"80\" h=\"20\" param=\"Dest List " + std::to_string(n)
               + "\" text-assign-color=\"FFFF8000\" dest-hover-text-color=\"FF00FF00\" " + attributes
               + "><multiple_params param=\"Dest Number " + std::to_string(n)
               + "\"/><multiple_params param=\"MatrixAssign\"/><multiple_params param=\"Assign Mode\"/></qtnx_dest_chooser>";
    }
    QtnxDestChooser* FindChooser(const std::string& title) { return dynamic_cast<QtnxDestChooser*>(Child(title)); }
    static std::string Shown(QtnxDestChooser& chooser, int item)
    {
        const auto found = chooser.mItemTexts.find(item);
        return found != chooser.mItemTexts.end() ? found->second : chooser.GetItems().at(static_cast<std::size_t>(item));
    }
    static void LeftClick(QtnxDestChooser& chooser)
    {
        const auto time = juce::Time::getCurrentTime();
        const juce::Point<float> at(5.0f, 5.0f);
        chooser.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                           juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &chooser,
                                           &chooser, time, at, time, 1, false));
    }
    static void Touch(QtnxDestChooser& chooser, uint32_t id)
    {
        chooser.GetParamController(52)->SetData(&id, sizeof id, true);
    }
    static float Number(int number) { return static_cast<float>(number) / 16383.0f; }

    /// The choosers refresh on the message thread: this thread is it while a test runs.
    juce::ScopedJuceInitialiser_GUI mJuce;
};
} // namespace

TEST(DestChooserNames, OwnDestinationAmountTextsAndAssignedNames)
{
    const std::pair<const char*, int> own[] = {{"Dest_13", 13}, {"12", 12}, {"Dest", 0}, {"Dest_x", 0}, {"Dest_", 0}};
    for (const auto& [name, number] : own)
        EXPECT_EQ(QtnxDestChooser::OwnNumber(name), number) << name;
    EXPECT_EQ(QtnxDestChooser::AmountItemText(0, 0), "Amount 1.A1");
    EXPECT_EQ(QtnxDestChooser::AmountItemText(2, 11), "Amount 2.C4");
    EXPECT_EQ(QtnxDestChooser::AmountItemText(11, 31), "Amount 4.L8");
    const std::pair<const char*, const char*> assigned[] = {{"Cutoff_B", "Cutoff_A"}, {"Cutoff_b", "Cutoff_A"}, {"Cutoff_M", "Cutoff_A"},
                                                            {"Cutoff_AUTO", "Cutoff"}, {"Cutoff_auto", "Cutoff"}, {"Cutoff_A", "Cutoff_A"},
                                                            {"B", "B"}};
    for (const auto& [name, normalised] : assigned)
        EXPECT_EQ(QtnxDestChooser::NormaliseAssignedName(name), normalised) << name;
}

TEST(DestChooserNumbers, TheDestinationNumberConvertsBothWaysThroughItsDescriptor)
{
    Korvane::WrapperLib::ParamDescriptor descriptor;
    Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(descriptor.mMapping, "linear", 1, 0.0f, 1.0f);
    using Catalogue = Korvane::QuartonyxEditor::ControllerDestinationCatalogue;
    for (const int number : {0, 24, 1048, 5000, 8191})
    {
        const auto value = Catalogue::ValueFromDescriptor(descriptor, number);
        ASSERT_TRUE(value.has_value()) << number;
        EXPECT_GE(*value, 0.0f);
        EXPECT_LE(*value, 1.0f);
        EXPECT_EQ(Catalogue::NumberFromDescriptor(descriptor, *value), number);
    }
    EXPECT_FLOAT_EQ(*Catalogue::ValueFromDescriptor(descriptor, 12000), 0.0f) << "the negative half lies below this range";
    EXPECT_FALSE(Catalogue::ValueFromDescriptor(descriptor, 16384).has_value());
    EXPECT_FALSE(Catalogue::ValueFromDescriptor(descriptor, -1).has_value());
    EXPECT_EQ(Catalogue::NumberFromDescriptor(descriptor, 1.5f), -1);
}

TEST_F(DestChooserTest, ItemsShowDisplayNamesAndAmountsFollowTheMatrixWithoutItsOwnDestination)
{
    // Slot 0 was connected before the panel was built.
    P(Map(0)).value = QtnxMatrix::EncodeConnection(11, 31);
    auto* matrix = BuildMatrix("children-name-prefix=\"M_\"", Chooser("Dest_13", 1, "matrix-component=\"Matrix\""));
    ASSERT_NE(matrix, nullptr) << mBuilder->GetLastError();
    auto* chooser = FindChooser("Dest_13");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetMatrix(), matrix);
    EXPECT_EQ(chooser->GetOwnRow(), 2);
    EXPECT_EQ(chooser->GetOwnColumn(), 6);
    const std::vector<std::string> shown = {"None", "Cutoff", "Part B: Reso", "Amount 4.L8", "No Connection", "No Connection",
                                            "Unknown", "Ladder Drive"};
    for (int item = 0; item < static_cast<int>(shown.size()); ++item)
        EXPECT_EQ(Shown(*chooser, item), shown[static_cast<std::size_t>(item)]) << item;

    matrix->ClickCell(2, 11);
    EXPECT_EQ(Shown(*chooser, 4), "Amount 2.C4") << "slot 1";
    // A connection to the chooser's own destination (2.6) cannot modulate its own amount here.
    matrix->SetConnection(3, 4, 13, true);
    EXPECT_EQ(Shown(*chooser, 5), "Amount 2.E6");
    EXPECT_TRUE(chooser->IsItemDisabled(5));
    matrix->ClickRemove(3);
    EXPECT_EQ(Shown(*chooser, 5), "No Connection");
    EXPECT_FALSE(chooser->IsItemDisabled(5));
    // Slot 2 has no item in this list: skipped, nothing else renamed.
    matrix->SetConnection(2, 5, 5, true);
    EXPECT_EQ(Shown(*chooser, 3), "Amount 4.L8");
    EXPECT_EQ(chooser->AmountItemIndex(3), -1);

    // The matrix going first leaves the chooser working without it.
    mRoot.DeleteChildComponent(matrix);
    EXPECT_EQ(chooser->GetMatrix(), nullptr);
    EXPECT_EQ(Build(Chooser("Dest_1", 1, "matrix-component=\"Nowhere\"")), 1) << mBuilder->GetLastError();
    ASSERT_NE(FindChooser("Dest_1"), nullptr);
    EXPECT_EQ(FindChooser("Dest_1")->GetMatrix(), nullptr);
    EXPECT_EQ(Shown(*FindChooser("Dest_1"), 3), "No Connection");
}

TEST_F(DestChooserTest, AChoiceWritesItsNrpnNumberAndTheNumberChoosesTheItem)
{
    ASSERT_EQ(Build(Chooser("Dest_0", 1)), 1) << mBuilder->GetLastError();
    auto* chooser = FindChooser("Dest_0");
    ASSERT_NE(chooser, nullptr);
    P(51).value = Number(3000);

    chooser->ApplyMenuResult(2);
    EXPECT_FLOAT_EQ(P(50).value, 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(P(51).value, Number(24));
    EXPECT_EQ(P(51).writesOutsideGestures, 0);
    // "None", an amount without a number and a name that is no parameter keep the number.
    for (const int result : {1, 4, 7})
    {
        chooser->ApplyMenuResult(result);
        EXPECT_FLOAT_EQ(P(51).value, Number(24)) << result;
    }
    EXPECT_EQ(chooser->GetText(), "Unknown");

    // The synthesizer's number chooses the item; a number of no parameter changes nothing.
    chooser->GetParamController(51)->SetValue(true, Number(25));
    EXPECT_FLOAT_EQ(P(50).value, 2.0f / 7.0f);
    EXPECT_EQ(chooser->GetText(), "Part B: Reso");
    chooser->GetParamController(51)->SetValue(true, Number(3000));
    EXPECT_FLOAT_EQ(P(50).value, 2.0f / 7.0f);

    // The last item at 1.0, shown under the synthesizer's name.
    chooser->GetParamController(50)->SetValue(true, 1.0f);
    EXPECT_EQ(chooser->GetText(), "Ladder Disto");
    chooser->ApplyDisplayValue();
    EXPECT_FLOAT_EQ(P(51).value, Number(40));
    EXPECT_EQ(P(50).writesOutsideGestures, 1) << "only the test's own write";

    P(57).name = "Three";
    EXPECT_EQ(Build("<qtnx_dest_chooser title=\"Short\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" param=\"Dest List 1\">"
                    "<multiple_params param=\"Dest Number 1\"/><multiple_params param=\"Three\"/></qtnx_dest_chooser>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("must have 4 parameters"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(DestChooserTest, AssignModeTakesTheTouchedParameterAndOnlyTheLastClickedChooserKeepsIt)
{
    ASSERT_EQ(Build(Chooser("Dest_0", 1) + Chooser("Dest_1", 2)), 1) << mBuilder->GetLastError();
    auto* first = FindChooser("Dest_0");
    auto* second = FindChooser("Dest_1");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    const juce::Colour normal = first->GetShownTextColour();

    LeftClick(*first);
    EXPECT_TRUE(first->IsAssignMode());
    EXPECT_FLOAT_EQ(P(53).value, 1.0f);
    EXPECT_EQ(first->GetShownTextColour(), juce::Colour(0xFFFF8000u));
    // The B layer of Cutoff touched: the list's Cutoff_A is chosen and its number written.
    Touch(*first, 1001u);
    EXPECT_FLOAT_EQ(P(50).value, 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(P(51).value, Number(24));
    EXPECT_FLOAT_EQ(P(55).value, 0.0f) << "the other chooser is not in assign mode";
    EXPECT_TRUE(first->IsAssignMode()) << "assign mode stays on";
    const int writes = P(50).writes;
    Touch(*first, 0xFFFFFFFFu);
    EXPECT_EQ(P(50).writes, writes);

    // The mouse over it changes nothing in assign mode; leaving draws the assign colour again.
    first->onGroupMouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                              0.0f, 0.0f, first, first, juce::Time(), {}, juce::Time(), 0, false));
    EXPECT_EQ(first->GetShownTextColour(), juce::Colour(0xFFFF8000u));

    LeftClick(*second);
    EXPECT_FALSE(first->IsAssignMode());
    EXPECT_EQ(first->GetShownTextColour(), normal);
    EXPECT_TRUE(second->IsAssignMode());
    EXPECT_FLOAT_EQ(P(53).value, 1.0f);
    Touch(*second, 1002u);
    EXPECT_FLOAT_EQ(P(55).value, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(P(50).value, 1.0f / 7.0f) << "the first one left assign mode";

    LeftClick(*second);
    EXPECT_FALSE(second->IsAssignMode());
    EXPECT_FLOAT_EQ(P(53).value, 0.0f);
    EXPECT_EQ(P(53).openEdits, 0);

    second->onGroupMouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                               0.0f, 0.0f, second, second, juce::Time(), {}, juce::Time(), 0, false));
    EXPECT_EQ(second->GetShownTextColour(), juce::Colour(0xFF00FF00u));
}
