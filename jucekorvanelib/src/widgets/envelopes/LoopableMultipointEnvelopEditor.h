#pragma once
// The multi-segment envelope editor with a loop ("loopablemultisegment"): a loop start and a
// loop end (the sustain point) shown as two pins over a coloured region.

#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/LooperPin.h"

#include <memory>

namespace Korvane::JuceKorvaneLib
{

/// The loop lives in two list parameters found by name ("Loop Start", "Sustain Point"), shown
/// while "Display Sust Point" is on; with the loop hidden the sustain point shows its image.
/// The loop always keeps 0 <= start <= end < active points, the end above the start unless
/// "support-empty-loop", and below the last point unless "loop-on-last-point": a value outside
/// is corrected before anything is written. Message thread only.
class LoopableMultipointEnvelopEditor : public BasicMultiPointEnvelopEditor, public LooperPin::Owner, public LooperPinAttributes
{
public:
    static std::unique_ptr<LoopableMultipointEnvelopEditor> Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& name, DeclarativeUI::SShared& shared);
    static void Register();

    LoopableMultipointEnvelopEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                    const std::vector<uint32_t>& paramIds);
    ~LoopableMultipointEnvelopEditor() override;

    void ReadAttributes(const DeclarativeUI::SParameterAttribute& parameters, const rapidxml::xml_node<char>& node,
                        DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintDebugOutline(juce::Graphics& g) override;

    // LooperPin::Owner
    void OnPinPressed(int kind) override;
    void OnPinReleased(int kind) override;
    void OnPinDragged(int kind, int x, int y) override;
    virtual void LoopEndChanged();
    virtual void SetSustainPoint(int index, bool writeParam);
    void ShowLoop(bool on);

    int AddPoint(int x, int y, bool writeParams, float leftCurve, float rightCurve) override;
    void RemovePoint(int index, bool writeParams) override;
    void SetNbPoints(int n) override;
    void NotifyPointMoved(int index) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void SetStatus(int status) override;

    int GetLoopStart() const { return mLoopStart; }
    int GetLoopEnd() const { return mLoopEnd; }
    bool IsLoopShown() const { return mLoopShown; }
    LooperPin& GetStartPin() const { return *mStartPin; }
    LooperPin& GetEndPin() const { return *mEndPin; }

protected:
    /// The largest index the loop end may take.
    int LastLoopEnd() const;
    /// The smallest distance between start and end (0 with empty loops, else 1).
    int LoopGap() const { return supportEmptyLoop ? 0 : 1; }
    void WriteLoopStart();
    void WriteLoopEnd();
    int IndexOfParam(uint32_t id);
    void PlacePins();

    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    int mDraggedPin = -1;
    uint32_t mLoopStartParam = kNoParam;
    uint32_t mSustainPointParam = kNoParam;
    uint32_t mDisplaySustainParam = kNoParam;
    int mLoopStart = 0;
    int mLoopEnd = 1;
    bool mLoopShown = false;
    /// Set while the editor writes a loop parameter.
    bool mWritingLoop = false;
};

} // namespace Korvane::JuceKorvaneLib
