#pragma once
// The perspective keyboard: each key shows one of up to eight pictures chosen by its own state
// and the state of its left neighbours.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/PressHoldingComponent.h"
#include "widgets/buttons/ButtonControlled.h"
#include "widgets/keyboards/KeyboardCommon.h"

#include <rapidxml.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// One part (upper or lower) of a key of `EightPositionsKeyboard`. Its picture index is its own
/// state + 2 × black key to the left held + 4 × white key to the left held; it never changes its
/// parameter by itself.
class EightPositionsKeyboardKey : public ButtonControlled
{
public:
    /// Throws CException when the parameter is discrete.
    EightPositionsKeyboardKey(const std::string& name, uint32_t note, DeclarativeUI::IParameterControllerGenerator* generator,
                              uint32_t paramId);
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void PaintContent(juce::Graphics& g) override;
    bool GetShouldSaveBounds() const override { return false; }

    int ComputePosition() const { return (GetToggleState() ? 1 : 0) + 2 * (mLeftBlackDown ? 1 : 0) + 4 * (mLeftWhiteDown ? 1 : 0); }
    /// The loadable path of a position's picture ("__SIZE__" put back); empty, with a log line,
    /// for a position without one.
    std::string GetKeyPositionImagePath(int position) const;
    void UpdatePositionImage();
    /// Recomputes the position; loads its picture when it changed or none is loaded.
    void RefreshPosition();

    uint32_t note;
    int mPosition = 0;
    bool mLeftWhiteDown = false;
    bool mLeftBlackDown = false;
    std::vector<std::string> mPositionPaths;
    juce::Image mCurrentImage;
};

/// "eight-positions-keyboard": the folder "img-path" (found by its "info.txt") holds one folder
/// key_<note> per note with pictures [lower_]pos_<n>_x_<x>; all keys stand in one inner component
/// scaled to the keyboard's width. A press sets the note's parameter to velocity / 127 and its
/// release to 0, each one host gesture; a drag moves the note from key to key. Folders are read
/// in name order, so the same folder always gives the same keys; a folder that is not a key's is
/// logged and skipped. Presses still held when the keyboard is disabled, hidden or destroyed are
/// released. Message thread only.
class EightPositionsKeyboard : public PressHoldingComponent, public DeclarativeUI::ISmartComponentListener, public IKeyboard
{
public:
    struct KeyInfo
    {
        std::array<std::string, 8> lowerImagePaths, upperImagePaths;
        std::array<int, 8> x {}, width {}, lowerHeight {}, upperHeight {};
        EightPositionsKeyboardKey* lowerKey = nullptr;
        EightPositionsKeyboardKey* upperKey = nullptr;
    };
    using PressedNote = Keys::PressedNote;

    /// Throws CException for a missing or malformed attribute, a folder without "info.txt", a badly
    /// named picture, a key count other than "nb-keys" or a lowest note other than "midi-first".
    static std::unique_ptr<EightPositionsKeyboard> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                          DeclarativeUI::SShared& shared);
    EightPositionsKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator);
    ~EightPositionsKeyboard() override;

    /// Reads the key folders below `folder` (picture paths with `sizeFolder` as "__SIZE__").
    void FillMapKeysInfos(const std::string& folder, const std::string& sizeFolder, int nbKeys);

    void UpdateAfterChildrenLoading() override;
    void InitAsynchronouslyAtTheEnd() override;
    void UpdateLayout() override { ApplyScale(); }
    void PropagateLayout() override { ApplyScale(); }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentToggled(DeclarativeUI::SmartComponent* component) override;
    int GetVelocity(bool isBlackKey, bool plainHeight, const int& y, const int& height) override;

    void NoteOnMouse(uint32_t inKeyNum, int velocity, int inParentKey);
    void NoteOffMouse(int inParentKey);
    void ReleaseAllPresses();
    void UpdateKeyBounds(uint32_t note);
    void ApplyScale();

    const std::map<uint32_t, KeyInfo>& GetKeys() const { return mKeys; }
    DeclarativeUI::SmartComponent& GetTransformed() { return mTransformed; }
    const std::unordered_map<int, PressedNote>& GetPressedNotes() const { return mPressedNotes; }

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    uint32_t mFirstParamId = 0;
    int mMidiFirst = 0;
    bool mTransparency = false;
    float mWidthScale = 1.0f;
    float mScaleKeysPosX = 1.0f;
    int mTotalWidth = -1;
    float mBlackKeyRatio = 1.0f;
    bool mHasBlackKeyRatio = false;
    int mBlockKeyHeight = 0;

private:
    void EndPresses() override { ReleaseAllPresses(); }
    KeyInfo* Find(uint32_t note) { return Keys::FindKey(mKeys, note); }
    void SetLeftFlag(uint32_t note, bool black, bool down);
    void ToFront(int note, bool lower);

    DeclarativeUI::SmartComponent mTransformed;
    std::map<uint32_t, KeyInfo> mKeys;
    std::unordered_map<int, PressedNote> mPressedNotes;
};

} // namespace Korvane::JuceKorvaneLib
