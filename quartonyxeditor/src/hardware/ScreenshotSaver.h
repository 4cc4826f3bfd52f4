#pragma once
// The layout action that saves a picture of the synthesizer's screen, sent as a stream of
// parameter changes.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::QuartonyxEditor
{

/// "screenshotsaver": bound to two parameters, a trigger and a stream. A change of the trigger
/// to 1 starts a capture; each change of the stream to v carries two 4-bit grey pixels in the
/// low byte of trunc(v × 4096) (high nibble first), filling a 256 × 64 picture row by row. The
/// last pixel writes the picture as "QuartonyxScreen_<date-time>.png" into the output folder
/// (the user's desktop). Signals "textChanged" (string) and "isTransfering" (int) report the
/// transfer; 10 seconds without a stream change ends it as failed, and so does a loss of
/// incoming messages during the capture (see SetLossCounter). Message thread only.
class ScreenshotSaver : public JuceKorvaneLib::DeclarativeUI::IViewControlled,
                        public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener,
                        public juce::Timer,
                        public JuceKorvaneLib::DeclarativeUI::Slots,
                        public JuceKorvaneLib::DeclarativeUI::Signals
{
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 64;
    static constexpr int kTimeoutMs = 10000;
    /// Shown when part of the stream was lost on the way in (nothing is written).
    static constexpr const char* kLostDataText = "Screenshot transfer incomplete: nothing saved";

    ScreenshotSaver(const std::string& name, JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator* generator,
                    uint32_t triggerId, uint32_t streamId);
    ~ScreenshotSaver() override;

    /// Throws CException "The ScreenshotSaver action <name> must be used with two parameters
    /// (screenshot trigger, stream)." unless the node names exactly two parameters.
    static std::unique_ptr<ScreenshotSaver> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   JuceKorvaneLib::DeclarativeUI::SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void timerCallback() override;
    bool RegisterSignalImpl(const std::string& name) override;

    /// Counts the incoming messages lost so far: a capture during which it grows is not
    /// written (part of the stream is missing) and ends as failed. None: nothing is checked.
    void SetLossCounter(std::function<uint64_t()> counter) { mLossCounter = std::move(counter); }
    /// Where pictures are written (the user's desktop unless set).
    void SetOutputFolder(const juce::File& folder) { mFolder = folder; }
    /// The picture of the last capture (none before the first trigger).
    const juce::Image& GetImage() const { return mImage; }
    bool IsCapturing() const { return mRow < kHeight; }
    /// The last file written (empty before the first).
    const juce::File& GetLastFile() const { return mLastFile; }

private:
    void PaintPixel(int level);
    void WriteFile();
    void Report(const std::string& text, int transferring);

    std::string mName;
    uint32_t mTriggerId;
    uint32_t mStreamId;
    int mRow = kHeight;
    int mColumn = kWidth;
    juce::Image mImage; ///< none before the first capture
    juce::File mFolder;
    juce::File mLastFile;
    std::function<uint64_t()> mLossCounter;
    uint64_t mLossAtStart = 0;
    std::unique_ptr<JuceKorvaneLib::DeclarativeUI::StringSignal> mTextChanged;
    std::unique_ptr<JuceKorvaneLib::DeclarativeUI::IntSignal> mIsTransferring;
};

} // namespace Korvane::QuartonyxEditor
