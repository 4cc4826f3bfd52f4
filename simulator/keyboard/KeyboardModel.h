#pragma once
// A simulated controller keyboard of the maker, for tests: it decodes what the plug-in sends it
// (screen messages into named screen fields, LED values and colours into LED states), reports
// malformed SysEx, logs every frame, and on command turns its encoder, presses its buttons and
// moves its knobs (MIDI control changes for the host). One model per instance.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Korvane::Simulator
{
class KeyboardModel
{
public:
    enum class Kind
    {
        Compact,         ///< "Clavix Solo mk3": command messages, four screen buttons
        ThirdGeneration, ///< "Clavix mk3": property messages of its SysEx UI
        LineScreen       ///< the others: line messages and plain texts
    };
    using Message = std::vector<uint8_t>;

    /// The CC numbers of the keyboard's controls on channel 1 (the factory MIDI layouts "Clavix"
    /// and "Pellorn 3" of the plug-in give them their parameters).
    static constexpr int kFirstScreenButtonCC = 20;
    static constexpr int kEncoderCC = 28;
    static constexpr int kValidateCC = 29;
    static constexpr int kBackCC = 30;
    static constexpr int kShiftCC = 31;
    static constexpr int kSaveCC = 85;
    static constexpr int kUndoCC = 87;
    static constexpr int kRedoCC = 88;
    static constexpr int kKnobCCs[8] = {74, 71, 76, 77, 93, 18, 19, 16};

    explicit KeyboardModel(std::string modelName);

    const std::string& GetModelName() const { return mModelName; }
    Kind GetKind() const { return mKind; }

    /// One message from the plug-in (the keyboard's MIDI input).
    void HandleMidi(const uint8_t* data, std::size_t size);
    /// A control command ("turn 2", "press 1", "release validate", "click back", "knob 3 64",
    /// "field main.1", "fields", "mark", "status"); answers the reply text ("error: ..." on failure).
    std::string HandleCommand(const std::string& command);
    /// The control changes the keyboard sent since the last call, in order.
    std::vector<Message> TakeOutgoing();

    /// A named field ("main.1", "header.text", "led.button1", "screen.l1", ...); empty when unknown.
    std::string GetField(const std::string& name) const;
    const std::map<std::string, std::string>& GetFields() const { return mFields; }
    int GetMalformedCount() const { return mMalformed; }
    /// Receives one line per frame in and out and per malformed frame.
    void SetLogger(std::function<void(const std::string&)> logger) { mLog = std::move(logger); }

private:
    void Log(const std::string& line) const;
    void Malformed(const std::string& reason, const uint8_t* data, std::size_t size);
    void Count(const std::string& what);
    void DecodeCommandMessage(const uint8_t* bytes, std::size_t size, const uint8_t* frame, std::size_t frameSize);
    void DecodePropertyMessage(const uint8_t* bytes, std::size_t size, const uint8_t* frame, std::size_t frameSize);
    void DecodeLineMessage(const uint8_t* bytes, std::size_t size);
    void ControlChange(int number, int value);
    void SetFieldNumber(const std::string& name, int value);

    std::string mModelName;
    Kind mKind;
    std::map<std::string, std::string> mFields;
    std::vector<Message> mOutgoing;
    int mMalformed = 0;
    std::function<void(const std::string&)> mLog;
};

/// The bytes of a message as hexadecimal pairs separated by blanks.
std::string HexText(const uint8_t* data, std::size_t size);
} // namespace Korvane::Simulator
