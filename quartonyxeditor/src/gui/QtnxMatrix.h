#pragma once
// The editor's view of the synthesizer's modulation matrix: 12 sources by 32 destinations, up to
// 64 connections, each a slot of three parameters (connection map, amount A, amount B).

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <array>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamManager;
}
namespace Korvane::JuceKorvaneLib
{
class Button;
class ISlider;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::QuartonyxEditor
{

/// "qtnx_matrix". The layout supplies its pieces as children: under P + "Matrix_Amounts_Display"
/// a button per cell (names with "Src_<s>" and "Dest_<d>") and an amount display per slot
/// ("Nb_<k>"), under P + "Matrix_Amounts_Storage" an amount panel per slot ("Nb_<k>") holding
/// a mute button (P + "Matrix_Amounts_Nb_..._Mute") and a remove button (P +
/// "Matrix_Amounts_Nb_..._Remove"); P is "children-name-prefix". A click on an empty cell takes
/// the first free slot, writes its connection map, counts the slots in use and asks the
/// synthesizer for the new connection's amounts (A, then B); a click on a used cell (or on its
/// amount display) shows its panel beside the cell, which stays free to be dragged; the panels
/// close when the pointer leaves the matrix. Mute sets both layers' amounts to 0 % and keeps the
/// connection (a second click gives the amounts back); Remove frees the slot. The slots follow
/// their map parameters whatever changes them. Names whose numbers lie outside the tables are
/// skipped (logged). Message thread.
class QtnxMatrix : public JuceKorvaneLib::DeclarativeUI::SmartComponent,
                   public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener,
                   public JuceKorvaneLib::DeclarativeUI::IViewControlled,
                   private juce::Timer
{
public:
    static constexpr const char* kElement = "qtnx_matrix";
    static constexpr int kSources = 12;
    static constexpr int kDestinations = 32;
    static constexpr int kSlots = 64;
    /// The map value of a freed slot.
    static constexpr float kFreeValue = 8191.0f / 16384.0f;
    /// How long the matrix waits for one amount answer before it gives the request up.
    static constexpr int kAnswerTimeoutMs = 2000;
    /// How long the answer of a request given up (timed out, or replaced by a newer one) may still
    /// arrive: answers come in the order of the requests, so the next answers in that time are
    /// the old ones and are skipped.
    static constexpr int kStaleAnswerMs = 4000;
    /// What the answer parameter holds while an answer is awaited (between two 14-bit steps).
    static constexpr float kNoAnswerValue = 0.5f / 16383.0f;

    /// Hears slots being set and cleared (the destination choosers). A listener removes itself
    /// before it goes; the matrix tells its listeners when it goes first.
    class IListener
    {
    public:
        virtual void OnConnectionSet(int slot, int source, int destination) = 0;
        virtual void OnConnectionRemoved(int slot) = 0;
        virtual void OnMatrixDestroyed(QtnxMatrix&) {}

    protected:
        ~IListener() = default;
    };

    /// Throws CException when "children-name-prefix" is missing. `manager` (may be null) takes
    /// the amounts that arrive from the synthesizer.
    static std::unique_ptr<QtnxMatrix> Create(const rapidxml::xml_node<char>& node, const std::string& title,
                                              JuceKorvaneLib::DeclarativeUI::SShared& shared, WrapperLib::IParamManager* manager);
    QtnxMatrix(const std::string& title, JuceKorvaneLib::DeclarativeUI::SShared& shared, const std::vector<uint32_t>& ids,
               std::string prefix, WrapperLib::IParamManager* manager);
    ~QtnxMatrix() override;

    void AddMatrixListener(IListener* listener);
    void RemoveMatrixListener(IListener* listener);
    /// Occupies a slot with a cell (writing its map parameter when `send`).
    void SetConnection(int slot, int source, int destination, bool send);
    /// The number after the first `marker` in `name`, up to the next "_"; -1 when there is none.
    static int ParseIndexAfterMarker(const std::string& name, const std::string& marker);
    /// The map value of a cell: 0.5 + (source × 128 + destination) / 16384.
    static float EncodeConnection(int source, int destination);
    /// The cell of a map value; false for a free slot.
    static bool DecodeConnection(float value, int& source, int& destination);
    /// The request code's value: k × (1/8191).
    static float RequestValue(int code);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    std::pair<int, int> GetConnection(int slot) const { return mConnections.at(static_cast<std::size_t>(slot)); }
    float GetConnectionRatio() const { return mConnectionRatio; }
    bool IsAmountRequestPending() const { return mAmountRequestPending; }
    bool IsRequestForB() const { return mRequestIsB; }
    int GetRequestedConnection() const { return mRequestedConnection; }
    /// Clicks a cell or a mute button as the user would.
    void ClickCell(int source, int destination);
    /// Mutes a slot (both layers' amounts to 0 %, the earlier ones kept), or gives a muted
    /// slot its amounts back.
    void ClickMute(int slot);
    void ClickRemove(int slot);
    bool IsMuted(int slot) const { return IsSlotInRange(slot) && mMuted[static_cast<std::size_t>(slot)].muted; }
    /// Closes every open amount panel.
    void ClosePanels();
    /// Gives up a pending amount request (its answer did not come in time).
    void ExpireRequest();

private:
    void timerCallback() override;
    void ClassifyParameters();
    void Count();
    void FreeSlot(int slot, bool send);
    void ShowPanel(int slot, JuceKorvaneLib::DeclarativeUI::SmartComponent& cell);
    void ShowMuteState(int slot);
    /// Writes a value to one of the matrix's parameters inside a gesture of its own.
    void Write(uint32_t id, float value);
    float ValueOf(uint32_t id);
    void Request(int code);
    void OnAnswer();
    void AbandonPendingRequest();
    void OnMapChanged(int slot);
    static bool IsCellInRange(int source, int destination);
    static bool IsSlotInRange(int slot) { return slot >= 0 && slot < kSlots; }

    std::string mPrefix;
    WrapperLib::IParamManager* mParamManager;
    std::array<uint32_t, kSlots> mConnectionMapIds {};
    std::array<uint32_t, kSlots> mConnectionAmtAIds {};
    std::array<uint32_t, kSlots> mConnectionAmtBIds {};
    uint32_t mCnxCounterId = kNoParam;
    uint32_t mSendAmountId = kNoParam;
    uint32_t mRequestAmountId = kNoParam;
    float mConnectionRatio = 0.0f;
    bool mRequestIsB = false;
    int mRequestedConnection = 0;
    bool mAmountRequestPending = false;
    std::array<std::pair<int, int>, kSlots> mConnections {};
    std::array<std::array<JuceKorvaneLib::Button*, kDestinations>, kSources> mCellButtons {};
    std::array<JuceKorvaneLib::ISlider*, kSlots> mAmountDisplays {};
    std::array<JuceKorvaneLib::DeclarativeUI::SmartComponent*, kSlots> mAmountPanels {};
    std::array<JuceKorvaneLib::DeclarativeUI::SmartComponent*, kSlots> mMuteButtons {};
    std::array<JuceKorvaneLib::DeclarativeUI::SmartComponent*, kSlots> mRemoveButtons {};
    /// A muted slot's layer amounts from before the mute (normalised).
    struct Muted
    {
        bool muted = false;
        float a = 0.5f;
        float b = 0.5f;
    };
    std::array<Muted, kSlots> mMuted {};
    /// Closes the panels once the pointer has left the matrix and everything in it.
    class LeaveWatch : public juce::MouseListener
    {
    public:
        explicit LeaveWatch(QtnxMatrix& matrix) : mMatrix(matrix) {}
        void mouseExit(const juce::MouseEvent& e) override;

    private:
        QtnxMatrix& mMatrix;
    };
    LeaveWatch mLeaveWatch {*this};
    std::set<IListener*> mListeners;
    bool mSyncing = false;
    bool mResettingAnswer = false;
    std::deque<juce::uint32> mStaleAnswersUntil;
};

} // namespace Korvane::QuartonyxEditor
