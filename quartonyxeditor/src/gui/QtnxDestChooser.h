#pragma once
// The combo box that chooses what one destination column of the modulation matrix modulates:
// its items are names of synthesizer parameters, the destination's NRPN number follows the
// choice both ways, an assign mode takes the next parameter touched on the panel, and the items
// of the matrix's own amounts are named after the cell their connection occupies.

#include "gui/QtnxMatrix.h"

#include "DeclarativeUI/MouseEnterGroup.h"
#include "widgets/choices/Combobox.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Korvane::WrapperLib
{
class BaseController;
class OutputMidiManager;
struct ParamDescriptor;
struct SMidiController;
} // namespace Korvane::WrapperLib
namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;
}

namespace Korvane::QuartonyxEditor
{

/// What a chooser asks of the synthesizer's parameters and of the current MIDI configuration.
class IDestinationCatalogue
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    virtual ~IDestinationCatalogue() = default;
    /// The id of a parameter name; kNone when it names no parameter.
    virtual uint32_t FindParamId(const std::string& name) const = 0;
    virtual std::string GetParamName(uint32_t id) const = 0;
    virtual std::string GetDisplayName(uint32_t id) const = 0;
    /// The NRPN number the configuration gives the parameter (the lowest channel, then the lowest
    /// number); -1 when it has none.
    virtual int GetNrpnNumber(uint32_t id) const = 0;
    /// The parameter at an NRPN number on channel 0; kNone when there is none.
    virtual uint32_t GetParamAtNrpn(int number) const = 0;
    /// The destination-number parameter's value as an NRPN number (-1 when it converts to none),
    /// and back (nothing for a number it cannot hold).
    virtual int NumberOfValue(uint32_t numberParamId, float value) const = 0;
    virtual std::optional<float> ValueOfNumber(uint32_t numberParamId, int number) const = 0;
};

/// The catalogue of the plug-in: parameter names and descriptors of the controller's slot 0, NRPN
/// numbers of the synthesizer's MIDI definition (its NRPN actions), else of the current MIDI
/// layout or configuration.
class ControllerDestinationCatalogue : public IDestinationCatalogue
{
public:
    /// `synthOutput` (may be null): the output manager holding the synthesizer's definition.
    ControllerDestinationCatalogue(WrapperLib::BaseController& controller, JuceKorvaneLib::IMidiAssignmentManager* midi,
                                   WrapperLib::OutputMidiManager* synthOutput)
        : mController(controller), mMidi(midi), mSynthOutput(synthOutput)
    {
    }
    uint32_t FindParamId(const std::string& name) const override;
    std::string GetParamName(uint32_t id) const override;
    std::string GetDisplayName(uint32_t id) const override;
    int GetNrpnNumber(uint32_t id) const override;
    uint32_t GetParamAtNrpn(int number) const override;
    int NumberOfValue(uint32_t numberParamId, float value) const override;
    std::optional<float> ValueOfNumber(uint32_t numberParamId, int number) const override;

    /// The 14-bit number of a normalised value through the descriptor's mapping (numbers 8192
    /// and above are the negative half); -1 when the value does not convert.
    static int NumberFromDescriptor(const WrapperLib::ParamDescriptor& descriptor, float value);
    /// The normalised value whose number is `number` (0 … 16383), within 0 … 1.
    static std::optional<float> ValueFromDescriptor(const WrapperLib::ParamDescriptor& descriptor, int number);

private:
    /// The output definition of the synthesizer; null without one.
    const WrapperLib::SMidiController* SynthDefinition() const;

    WrapperLib::BaseController& mController;
    JuceKorvaneLib::IMidiAssignmentManager* mMidi;
    WrapperLib::OutputMidiManager* mSynthOutput;
};

/// "qtnx_dest_chooser". Parameters, in this order: the destination list (discrete, items are
/// parameter names), the destination's NRPN number, the assign parameter (4 bytes: the id of the
/// parameter the user touched) and the assign mode (1 while on). A left click switches assign
/// mode (choosers sharing the mode parameter leave it when another one enters); a right click
/// opens the list. Items whose display name begins with "Amount" stand for the matrix's amounts:
/// they read "No Connection" until the matrix named by "matrix-component" sets their slot, then
/// "Amount <row>.<source letter><column>", and the amount of a connection to the chooser's own
/// destination (the number after the last "_" of its name) is disabled. Message thread.
class QtnxDestChooser : public JuceKorvaneLib::Combobox,
                        public JuceKorvaneLib::MouseEnterGroup,
                        private QtnxMatrix::IListener
{
public:
    static constexpr const char* kElement = "qtnx_dest_chooser";
    static constexpr const char* kNoConnection = "No Connection";

    /// Throws CException with fewer than four parameters or a destination list that is not discrete.
    static std::unique_ptr<QtnxDestChooser> Create(const rapidxml::xml_node<char>& node, const std::string& title,
                                                   JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                   std::shared_ptr<const IDestinationCatalogue> catalogue);
    QtnxDestChooser(const std::string& title, JuceKorvaneLib::DeclarativeUI::SShared& shared,
                    const std::vector<uint32_t>& ids, std::shared_ptr<const IDestinationCatalogue> catalogue);
    ~QtnxDestChooser() override;

    /// The item shown for slot `slot` (0-based) while it connects `source` to `destination`:
    /// "Amount 2.C4" for source 2 and destination 11.
    static std::string AmountItemText(int source, int destination);
    /// The number after the last "_" of a name (the whole name without one); 0 when not a number.
    static int OwnNumber(const std::string& name);
    /// A touched parameter's name as the list names it: "_B" and "_M" endings become "_A", an
    /// "_AUTO" ending goes (any letter case).
    static std::string NormaliseAssignedName(const std::string& name);

    /// The item of the display name "Amount <n>"; -1 (logged) when the list has none.
    int AmountItemIndex(int n) const;
    bool IsAssignMode() const { return mAssignMode; }
    int GetOwnRow() const { return mOwnRow; }
    int GetOwnColumn() const { return mOwnColumn; }
    QtnxMatrix* GetMatrix() const { return mMatrix; }
    juce::Colour GetAssignTextColour() const { return mAssignTextColour; }
    juce::Colour GetHoverTextColour() const { return mHoverTextColour; }
    /// The colour the text is drawn in now.
    juce::Colour GetShownTextColour() const { return mTextColour; }

    void mouseDown(const juce::MouseEvent& event) override;
    bool RegisterSignalImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override {}
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    /// Writes the shown item, then the destination's NRPN number.
    void ApplyDisplayValue() override;
    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void onGroupMouseExit(const juce::MouseEvent& event) override;

private:
    void OnConnectionSet(int slot, int source, int destination) override;
    void OnConnectionRemoved(int slot) override;
    void OnMatrixDestroyed(QtnxMatrix& matrix) override;

    void NameItems();
    void ReadAttributes(const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared);
    /// Selects every item named `name` (without writing the destination number).
    void SelectItemsNamed(const std::string& name);
    void OnAssignParameter();
    void LeaveAssignMode();
    void FollowDestinationNumber();
    void WriteAssignMode(float value);
    void DrawText(juce::Colour colour);
    juce::Colour NormalTextColour() const;
    void SetItemEnabled(int item, bool enabled);

    std::shared_ptr<const IDestinationCatalogue> mCatalogue;
    uint32_t mDestinationNumberParamId = kNoParam;
    uint32_t mAssignParamId = kNoParam;
    uint32_t mAssignModeParamId = kNoParam;
    bool mAssignMode = false;
    bool mWritingAssignMode = false;
    juce::Colour mNormalColour;
    juce::Colour mAssignTextColour {0xFFFF0000u};
    juce::Colour mSavedTextColour {0x00000000u};
    juce::Colour mHoverTextColour {0xFFFFFFFFu};
    std::string mMatrixComponentName;
    QtnxMatrix* mMatrix = nullptr;
    std::unordered_map<std::string, int> mAmountItemIndexes;
    int mOwnRow = 1;
    int mOwnColumn = 1;
    std::unique_ptr<JuceKorvaneLib::DeclarativeUI::VoidSignal> mToggleOnSignal;
    std::unique_ptr<JuceKorvaneLib::DeclarativeUI::VoidSignal> mToggleOffSignal;
};

} // namespace Korvane::QuartonyxEditor
