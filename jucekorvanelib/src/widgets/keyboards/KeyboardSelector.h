#pragma once
// The keyboard zone selector: a drawn piano on which the first and last note of a zone, its root
// and its fading widths are chosen, or (with "is-real-kbd") a playable keyboard.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/PressHoldingComponent.h"

#include <rapidxml.hpp>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The attributes of "keyboardselector" (node, else its predefined style).
struct KeyboardSelectorAttributes
{
    int nbKeys = 0;
    int firstKey = 0;
    float blackHeight = 0.5f;
    float blackWidth = 0.7f;
    int blackHReduc = 1;
    bool fillBlackNotes = true;
    bool blackActiveContour = true;
    juce::Colour whiteInactive, whiteActive, blackInactive, blackActive;
    juce::Colour whitePressedActive, whitePressedInactive, blackPressedActive, blackPressedInactive;
    juce::Colour rootInactive, rootActive;
    juce::Colour cBorderColor {0u};
    juce::Colour fadingColor {0x00FFFFFFu};
    juce::Colour fadingBarColor {0x00FFFFFFu};
    bool isRealKbd = false;
    bool dontDisplayIfAllRangeAvailable = false;
    bool selectorMouseInteraction = true;
    bool constantSpacedNotes = false;
};

/// "keyboardselector": notes first-key … first-key + nb-keys − 1 (first and last white). The roles
/// "FirstNote", "LastNote", "RootNote", "LowFading", "HighFading" hold notes as note / 127
/// (read back as value × 128); "NotePressed" and the ids after it hold each key's pressed state.
/// The widget shows the model and writes only what the user chose: a stored zone that is
/// inverted, or fading widths that overlap, are shown corrected and never written back (keeping
/// them consistent is the model's job: the parameter actions' zone constraint). Mouse edits and
/// key presses are one host gesture per write. Listeners hear each handled zone mouse event and
/// each applied parameter change. Message thread only.
class KeyboardSelector : public PressHoldingComponent, public DeclarativeUI::IViewControlled, public KeyboardSelectorAttributes
{
public:
    enum Role
    {
        kFirstNote = 0,
        kLastNote,
        kRootNote,
        kLowFading,
        kHighFading,
        kNotePressed,
        kRoleCount
    };
    enum MouseMode
    {
        kFirstEdge = 0,
        kLastEdge = 1,
        kRoot = 2,
        kLowFade = 3,
        kHighFade = 4,
        kZoneMove = 7
    };

    /// Observers of the zone editing, not owned: each removes itself before it goes.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /// After each zone mouse event that was handled; `buttonDown`: a mouse button is down.
        virtual void ZoneMouseEvent(bool buttonDown, KeyboardSelector& selector) = 0;
        /// After the widget applied a change of one of its parameters.
        virtual void ZoneUpdated(KeyboardSelector& selector) = 0;
    };

    /// Throws CException for the configuration errors (see the element's messages).
    static std::unique_ptr<KeyboardSelector> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);
    KeyboardSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::array<uint32_t, kRoleCount>& roles, const KeyboardSelectorAttributes& attributes);
    ~KeyboardSelector() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void InitAfterAllGUILoaded() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    void ComputeKeyBounds();
    void ComputeRootMarkerBounds();
    /// The note under a mouse x (127 right of the keys).
    int NoteAt(float x) const;
    void SetActiveZone(int first, int last);
    /// Releases the key held in real-keyboard mode.
    void ReleaseHeldKey();
    /// Adds a listener once (null is ignored).
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    static bool IsWhite(int note) { return ((0xAB5 >> (note % 12)) & 1) != 0; }
    static int NoteOfValue(float value);

    uint32_t RoleId(int role) const { return mRoles[static_cast<std::size_t>(role)]; }
    bool HasRole(int role) const { return RoleId(role) != kNoParam; }
    const juce::Rectangle<int>& KeyBounds(int note) const { return mKeyBounds[static_cast<std::size_t>(note)]; }
    juce::Rectangle<int> GetRootMarkerBounds() const { return mRootMarkerBounds; }
    bool IsPressed(int note) const { return note >= 0 && note < 128 && mPressedNotes[static_cast<std::size_t>(note)]; }
    int GetMouseMode() const { return mMouseMode; }

    int mFirstNote = 0;
    int mLastNote = 127;
    int mLowFadingNote = 0;
    int mHighFadingNote = 127;
    int mRootNote = 255;
    int mNbWhiteKeys = 0;
    float mFadingBarRatio = 0.0f;
    int mPressedKey = 255;

private:
    void EndPresses() override
    {
        ReleaseHeldKey();
        mZoneDragArmed = false;
    }
    void ZoneMouse(const juce::MouseEvent& e, bool drag);
    void RealKeyboardPress(const juce::MouseEvent& e);
    void Write(uint32_t id, float value);
    /// Writes a role's note (as note / 127) when it differs from the parameter; true when it did.
    bool WriteNote(int role, int note);
    int RoleNote(int role, int absent) const;
    void EmitZone(int first, int last);
    void EmitRoot(int note);
    void PaintWhiteKeys(juce::Graphics& g);
    void PaintBlackKeys(juce::Graphics& g);
    void PaintRootMarker(juce::Graphics& g);
    void PaintFading(juce::Graphics& g);
    void BlackKey(juce::Graphics& g, int b, bool active, int contour);
    int LastKey() const { return firstKey + nbKeys - 1; }

    std::array<uint32_t, kRoleCount> mRoles;
    int mUpdatingParamId = -1;
    int mMouseMode = 0;
    bool mZoneDragArmed = false;
    int mLastDragNote = 0;
    std::bitset<128> mPressedNotes;
    std::array<juce::Rectangle<int>, 128> mKeyBounds {};
    juce::Rectangle<int> mRootMarkerBounds;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int>> mActiveZoneDragged;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mRootNoteDragged;
    /// Calls every listener; one removed meanwhile is not called.
    void CallListeners(const std::function<void(Listener&)>& call);

    std::vector<Listener*> mListeners;
};

} // namespace Korvane::JuceKorvaneLib
