#pragma once
// The "signal_dispatcher" action: re-emits what reaches its slots on the slots of other objects,
// by index, to all, with the slot's number appended, through an index table, without arguments,
// or as the AND or OR of several inputs.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{

/// A dispatcher of one of 23 modes (its "slot_transfered"). Built in three stages: construction
/// (name, mode, generated-slot count, index table; slot "Enable"), the targets appended to
/// `mTargets`, then CheckAndRecordSlots, which connects the targets and registers the mode's
/// slots. It is never copied or moved afterwards: its slots refer to it. No emission happens while
/// it is disabled. Message thread only.
class SignalDispatcher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;

    /// The largest "nb-generated-slots": every generated slot is registered by name.
    static constexpr uint32_t kMaxGeneratedSlots = 4096;

    /// One target: the slot table of a component or action (none: a placeholder that only takes
    /// a position), the slot text to call, and the dispatcher's signal connected to it.
    struct SignalTarget
    {
        DeclarativeUI::Slots* target = nullptr;
        std::string componentName;
        std::string slotText;
        /// A signal of the mode's target signature (SignalOf<N>); none for a placeholder, before
        /// the connection and after a failed one.
        std::shared_ptr<void> signal;
    };

    SignalDispatcher(const std::string& name, const std::string& type, uint32_t nbGeneratedSlots,
                     std::vector<std::string> arguments);
    ~SignalDispatcher() override;

    /// "signal_dispatcher": mode, count, index table, targets, then the incoming connection.
    static std::unique_ptr<SignalDispatcher> Create(const Node& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);
    static void Register();

    /// Validates the configuration of the mode, connects the targets and registers the mode's
    /// slots. Throws CException for every violation (after logging each failed connection).
    void CheckAndRecordSlots();

    /// Emits the text to every target (mode "SignalAllString"), while enabled.
    void SendStringToChildren(const std::string& text);
    /// Emits () or (value) to every target, while enabled (modes "SignalAllVoid" and "SignalAllInt").
    void SendVoidToChildren();
    void SendIntToChildren(int value);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    const std::string& GetType() const { return mType; }
    bool IsEnabled() const { return mEnabled; }

    std::vector<SignalTarget> mTargets;

private:
    enum class Mode;
    /// The mode of a mode name; throws for a name that is none of the 23.
    Mode ModeOf(const std::string& type) const;
    template <int N>
    void ConnectChildrenSlots();
    template <int N, typename... Args>
    void EmitAt(std::size_t index, const Args&... args);
    template <int N, typename... Args>
    void EmitAll(const Args&... args);
    void RegisterModeSlots(Mode mode);
    void Combine(int index, int value, bool orMode);
    void Reindex(int index, const char* kind, const std::function<void(int)>& emit);

    std::string mType;
    uint32_t mNbGeneratedSlots = 0;
    bool mEnabled = true;
    std::vector<std::string> mArguments;
    std::vector<int32_t> mCombineValues;
    bool mAlwaysEvaluateAndSignal = false;
    int32_t mLastInt = 0;
    std::string mLastString;
    std::pair<double, double> mLastDoublePair {0.0, 0.0};
    double mLastDouble = 0.0;
    bool mHasLastValue = false;
    /// Signals of failed connections: still registered by name, so they stay alive (unconnected).
    std::vector<std::shared_ptr<void>> mUnconnectedSignals;
};

} // namespace Korvane::JuceKorvaneLib
