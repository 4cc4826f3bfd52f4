#pragma once
// The image keyboard: one picture per note and state from a folder, each key a parameter-bound
// button of its own.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/PressHoldingComponent.h"
#include "widgets/buttons/ButtonControlled.h"
#include "widgets/keyboards/KeyboardCommon.h"

#include <rapidxml.hpp>

#include <map>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// One key of `Keyboard`: shows its parameter (pressed above 0) and never changes it by itself;
/// the keyboard plays it. Its stored bounds are absolute pixels times the zoom factor.
class KeyboardKey : public ButtonControlled
{
public:
    /// Throws CException when the parameter is discrete.
    KeyboardKey(const std::string& name, uint32_t note, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    uint32_t note;
};

/// Writes a key's parameter as one host gesture, with the keyboards' log line.
void SendKeyValue(ButtonControlled& key, float value, const char* keyboardKind);

/// What both picture keyboards read from their element.
struct PictureKeyboardAttributes
{
    uint32_t firstParamId = 0;
    std::string imgPath;
    int midiFirst = 0;
    int nbKeys = 0;
    float scaleKeysPosX = 1.0f;
    bool transparency = false;
};
/// Reads the first key's parameter, then "img-path", "midi-first" and "nb-keys" (required),
/// "scale-keys-pos-x" and "transparency". Throws CException naming `context` for a missing or
/// malformed one.
PictureKeyboardAttributes ReadPictureKeyboardAttributes(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared, const std::string& context);

/// "keyboard": the keys come from the picture folder "img-path" (key_<up|down>_<note>_bounds_<x>_<end>
/// [_top|_bottom]), are built once the whole layout is loaded and stand where their file names put
/// them. A press sets the key's parameter to velocity / 127 and its release to 0, each one host
/// gesture; a drag moves the sounding note from key to key (with a hysteresis for split keys).
/// Presses still held when the keyboard is disabled, hidden or destroyed are released. Message
/// thread only.
class Keyboard : public PressHoldingComponent, public DeclarativeUI::ISmartComponentListener, public IKeyboard
{
public:
    struct KeyInfo
    {
        std::string topDownImage, bottomDownImage;
        int downX = -1;
        std::string topUpImage, bottomUpImage;
        int upX = -1;
        KeyboardKey* top = nullptr;
        KeyboardKey* bottom = nullptr;
        int downLayoutX = 0, upLayoutX = 0, downWidth = 0, downHeight = 0, upWidth = 0, upHeight = 0;
    };
    using PressedNote = Keys::PressedNote;

    /// Throws CException for a missing or malformed attribute, a badly named picture, a picture
    /// count that differs from "nb-keys" or a lowest note other than "midi-first".
    static std::unique_ptr<Keyboard> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                            DeclarativeUI::SShared& shared);
    Keyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator);
    ~Keyboard() override;

    /// Reads the picture folder into the key table (sorted by file name, so that the later of two
    /// pictures for one note and state always wins). Throws as Create.
    void ScanFolder(const std::string& folder, const std::string& imageFolder, int nbKeys);

    void InitAsynchronouslyAtTheEnd() override;
    void UpdateLayout() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentToggled(DeclarativeUI::SmartComponent* component) override;
    int GetVelocity(bool isBlackKey, bool plainHeight, const int& y, const int& height) override;

    /// Plays `inKeyNum` for the press that began on `inParentKey`.
    void NoteOnMouse(uint32_t inKeyNum, int velocity, int inParentKey);
    /// Releases the note that sounds for the press that began on `inParentKey`.
    void NoteOffMouse(int inParentKey);
    /// Releases every held press.
    void ReleaseAllPresses();

    const std::map<uint32_t, KeyInfo>& GetKeys() const { return mKeys; }
    const std::map<int, PressedNote>& GetPressedNotes() const { return mPressedNotes; }
    bool HasTopBottom() const { return mHasTopBottom; }

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    uint32_t mFirstParamId = 0;
    int mMidiFirst = 0;
    int mKeyOffsetX = 0;
    bool mTransparency = false;
    bool mAdjustSpacing = false;
    int mMinimalSpacing = 0;
    float mScaleKeysPosX = 1.0f;
    bool mHasTopBottom = false;
    int mDragMargin = 10;

private:
    void EndPresses() override { ReleaseAllPresses(); }
    void ApplyBounds(KeyInfo& info, bool pressed);
    KeyInfo* Find(uint32_t note) { return Keys::FindKey(mKeys, note); }
    /// Brings the top (or bottom) part of a note to the front, when it exists.
    void ToFront(int note, bool bottom);

    std::map<uint32_t, KeyInfo> mKeys;
    std::map<int, PressedNote> mPressedNotes;
};

} // namespace Korvane::JuceKorvaneLib
