#pragma once
// The drawn piano keyboard: four key pictures stretched into a piano layout, one parameter per key.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/PressHoldingComponent.h"
#include "widgets/keyboards/KeyboardCommon.h"

#include <rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "soft-keyboard": position j shows the note first-midi-note + offset + j and stands for the
/// parameter of key index offset + j, so a parameter always means the same note. A press sets the
/// key's parameter to velocity / 127, a release sets it to 0 and a drag moves the press from key
/// to key; each write is its own host gesture. A press is remembered by the mouse that made it, so
/// its release reaches the key that sounds even when the offset changed meanwhile; presses still
/// held when the keyboard is disabled, hidden or destroyed are released. Message thread only.
class SoftKeyboard : public PressHoldingComponent, public DeclarativeUI::IViewControlled, public IKeyboard
{
public:
    struct KeyRange
    {
        int x0 = 0;
        int x1 = 0;
    };

    /// Throws CException for a missing or malformed attribute and for a picture not found.
    static std::unique_ptr<SoftKeyboard> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~SoftKeyboard() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    int GetVelocity(bool isBlackKey, bool plainHeight, const int& y, const int& height) override;
    bool RegisterSlotImpl(const std::string& name) override;

    /// The keys shown: `nbKeys` positions from `firstNote`, all released.
    void SetKeys(int firstNote, int nbKeys);
    /// Shows the notes `offset` keys higher; the ranges follow at the next layout.
    void SetStartNoteOffset(int offset);
    /// The key index under a point of the component, -1 for none.
    int FindKey(juce::Point<float> at) const;
    /// Whether a key index has a parameter and an active note.
    bool Reacts(int keyIndex) const;
    /// Releases every press still held (each key's parameter to 0).
    void ReleaseAllPresses();

    int NbKeys() const { return static_cast<int>(mKeyRanges.size()); }
    const std::vector<KeyRange>& GetKeyRanges() const { return mKeyRanges; }
    bool IsPressed(int position) const { return position >= 0 && position < NbKeys() && mPressed[position]; }
    int GetBlackKeyHeight() const { return mBlackKeyHeight; }
    int GetStartNoteOffset() const { return mStartNoteOffset; }
    std::size_t GetPressCount() const { return mMousePresses.size(); }

    float mInvDesignWidth = 1.0f;
    std::vector<uint32_t> mParamIds;
    int mFirstMidiNote = 0;
    int mFirstActiveMidiNote = 0;
    int mStartNoteOffset = 0;
    int mWhiteMargin = 0;
    int mNbWhiteKeys = 0;
    int mNbBlackKeys = 0;

private:
    void EndPresses() override { ReleaseAllPresses(); }
    bool IsBlackPosition(int position) const { return !Keys::IsWhite(mFirstMidiNote + mStartNoteOffset + position); }
    void Write(int keyIndex, float value);
    /// The start key of the press of the event's mouse, -1 for none.
    int PressStartOf(const juce::MouseEvent& e) const;

    std::vector<bool> mPressed;
    std::vector<KeyRange> mKeyRanges;
    int mBlackKeyHeight = 0;
    /// Key index where a press began -> key index that sounds for it (-1: none).
    std::map<int, int> mMousePresses;
    /// Mouse source -> key index where its press began.
    std::map<int, int> mPressBySource;
};

} // namespace Korvane::JuceKorvaneLib
