// The modulation matrix view: connection codes, clicks on cells and mutes, the connection
// counter, the amount request and its answers, and the slots following their map parameters.

#include "../../jucekorvanelib/tests/SliderTestSupport.h"

#include "gui/QtnxMatrix.h"

#include "widgets/Button.h"

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::QuartonyxEditor::QtnxMatrix;

namespace
{
class MatrixBuilder : public SliderTest::Builder
{
public:
    using Builder::Builder;
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        if (std::string(node.name(), node.name_size()) == QtnxMatrix::kElement)
            return QtnxMatrix::Create(node, title, GetShared(), nullptr);
        return Builder::CreateCustomComponent(node, title);
    }
};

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

    QtnxMatrix* BuildMatrix(const std::string& attributes = "children-name-prefix=\"M_\"")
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
                      + "_Mute\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></smartcomponent>";
        }
        if (Build("<qtnx_matrix title=\"Matrix\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" param=\"CnxCounter\" " + attributes + ">" + params
                  + "<smartcomponent title=\"M_Matrix_Amounts_Display\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + cells + displays
                  + "</smartcomponent><smartcomponent title=\"M_Matrix_Amounts_Storage\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + panels
                  + "</smartcomponent></qtnx_matrix>")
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
    EXPECT_EQ(panel->getPosition(), juce::Point<int>(105 - 30, 105 - 20)) << "centred on the cell";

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
    // Edge cells: the panel stays inside the matrix.
    matrix->ClickCell(11, 31);
    EXPECT_EQ(Child("Panel Nb_1")->getPosition(), juce::Point<int>(400 - 60, 300 - 40));
    matrix->ClickCell(0, 0);
    EXPECT_EQ(Child("Panel Nb_2")->getPosition(), juce::Point<int>(0, 0));
    for (const uint32_t id : {Map(0), Map(1), Map(2), 40u, 42u})
        EXPECT_EQ(P(id).writesOutsideGestures, 0) << id;
    matrix->RemoveMatrixListener(&listener);
}

TEST_F(MatrixTest, MutesFreeSlotsForReuseAndTheMapParametersLeadTheView)
{
    auto* matrix = BuildMatrix();
    ASSERT_NE(matrix, nullptr) << mBuilder->GetLastError();
    RecordingListener listener;
    matrix->AddMatrixListener(&listener);
    matrix->ClickCell(2, 11);
    matrix->ClickCell(5, 5);
    EXPECT_EQ(matrix->GetConnection(1), std::make_pair(5, 5));
    auto* mute = Child("M_Matrix_Amounts_Nb_0_Mute");
    ASSERT_NE(mute, nullptr);
    matrix->onSmartComponentClicked(mute, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f,
                                                           0.0f, 0.0f, 0.0f, mute, mute, juce::Time(), {}, juce::Time(), 1, false));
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
