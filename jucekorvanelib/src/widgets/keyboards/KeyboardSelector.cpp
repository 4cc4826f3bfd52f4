#include "widgets/keyboards/KeyboardSelector.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
const std::vector<std::string> kKsRoleNames = {"FirstNote", "LastNote", "RootNote", "LowFading", "HighFading", "NotePressed"};
constexpr int kKsToNextWhite[12] = {2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 1};
/// Centre of the first black key, in white-key widths, by the first key's letter (C D E F G A B).
constexpr float kKsFirstBlackCentre[7] = {0.95f, 1.05f, 1.9f, 0.9f, 1.0f, 1.1f, 1.95f};

int KsLetter(int note)
{
    static constexpr int kLetters[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    return kLetters[note % 12];
}

juce::Rectangle<int> KsSpan(float x0, float x1, float h)
{
    const int left = static_cast<int>(std::floor(x0));
    return {left, 0, std::max(0, static_cast<int>(std::ceil(x1)) - left), static_cast<int>(std::ceil(h))};
}
} // namespace

std::unique_ptr<KeyboardSelector> KeyboardSelector::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    KeyboardSelectorAttributes a;
    a.nbKeys = XMLUtils::ReadRequiredBoundedIntAttribute<int>("nb-keys", &node, style, numbers, 128, name);
    a.firstKey = XMLUtils::ReadIntAttribute("first-key", &node, style, 0, numbers, 127);
    a.blackHReduc = XMLUtils::ReadIntAttribute("black-h-reduc", &node, style, 1, numbers, 255);
    if (a.nbKeys < 1 || a.firstKey < 0 || a.blackHReduc < 0)
        throw CException(name + ": nb-keys, first-key and black-h-reduc must be positive", "KeyboardSelector", __LINE__);
    if (!IsWhite(a.firstKey))
        throw CException(name + ": first key must be white", "KeyboardSelector", __LINE__);
    if (!IsWhite((a.firstKey + a.nbKeys - 1) % 256))
        throw CException(name + ": last key must be white", "KeyboardSelector", __LINE__);
    if (a.firstKey + a.nbKeys > 128)
        throw CException(name + ": keys must be in [0,127]", "KeyboardSelector", __LINE__);
    const auto colour = [&](const char* attribute, bool required, juce::Colour fallback) {
        const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style);
        if (required)
            RequireAttribute(found, "KeyboardSelector", __LINE__, attribute, name);
        return found != nullptr ? AColour::GetColourFromAttribute(found, shared) : fallback;
    };
    a.whiteInactive = colour("white-inactive", true, {});
    a.whiteActive = colour("white-active", true, {});
    a.blackInactive = colour("black-inactive", true, {});
    a.blackActive = colour("black-active", true, {});
    a.cBorderColor = colour("c-border-color", false, juce::Colour(0u));
    a.whitePressedActive = colour("white-pressed-active", false, a.whiteInactive.interpolatedWith(a.whiteActive, 0.7f));
    a.whitePressedInactive = colour("white-pressed-inactive", false, a.whiteInactive.interpolatedWith(a.whiteActive, 0.3f));
    a.blackPressedActive = colour("black-pressed-active", false, a.blackInactive.interpolatedWith(a.blackActive, 0.7f));
    a.blackPressedInactive = colour("black-pressed-inactive", false, a.blackInactive.interpolatedWith(a.blackActive, 0.3f));
    a.fadingColor = colour("fading-color", false, juce::Colour(0x00FFFFFFu));
    a.fadingBarColor = colour("fading-bar-color", false, a.fadingColor);
    a.rootInactive = colour("root-inactive", false, a.whiteActive);
    a.rootActive = colour("root-active", false, a.whiteInactive);
    a.blackHeight = XMLUtils::ReadFloatAttribute("black-height", &node, style, numbers, 0.5f, 1.0f);
    a.blackWidth = XMLUtils::ReadFloatAttribute("black-width", &node, style, numbers, 0.7f, 1.0f);
    a.fillBlackNotes = XMLUtils::ReadBoolAttribute("fill-black-notes", &node, style, true, numbers);
    a.blackActiveContour = XMLUtils::ReadBoolAttribute("black-active-contour", &node, style, true, numbers);
    a.isRealKbd = XMLUtils::ReadBoolAttribute("is-real-kbd", &node, style, false, numbers);
    a.dontDisplayIfAllRangeAvailable = XMLUtils::ReadBoolAttribute("dontDisplayIfAllRangeAvailable", &node, style, a.isRealKbd, numbers);
    a.selectorMouseInteraction = XMLUtils::ReadBoolAttribute("selector-mouse-interaction", &node, style, true, numbers);
    a.constantSpacedNotes = XMLUtils::ReadBoolAttribute("constant-spaced-notes", &node, style, false, numbers);

    std::vector<uint32_t> mapped;
    IViewControlledWithParamList::MapParamIdsByName(mapped, nullptr, kKsRoleNames.size(), kKsRoleNames, parameters.ids, parameters.names);
    std::array<uint32_t, kRoleCount> roles {};
    std::copy(mapped.begin(), mapped.end(), roles.begin());
    const auto given = [&](int role) { return roles[static_cast<std::size_t>(role)] != kNoParam; };
    if (a.isRealKbd && !given(kNotePressed))
        throw CException(name + ": Can't be real kbd if no note linked", "KeyboardSelector", __LINE__);
    if (given(kLowFading) != given(kHighFading))
        throw CException(name + ": You need to provide both 2 fading parameters or none", "KeyboardSelector", __LINE__);
    if (given(kNotePressed) && (parameters.ids.empty() || parameters.ids.back() != roles[kNotePressed]))
        throw CException(name + ": NotePressed must be the last parameter.", "KeyboardSelector", __LINE__);
    if (given(kFirstNote) != given(kLastNote))
        throw CException(name + ": KeyboardSelector require both FirstNote and LastNote parameters, or none of them.",
                         "KeyboardSelector", __LINE__);
    return std::make_unique<KeyboardSelector>(name, shared.mGenerator, roles, a);
}

namespace
{
std::vector<uint32_t> KsControlledIds(const std::array<uint32_t, KeyboardSelector::kRoleCount>& roles, int nbKeys)
{
    std::vector<uint32_t> ids;
    for (const uint32_t id : roles)
        if (id != DeclarativeUI::IViewControlled::kNoParam)
            ids.push_back(id);
    const uint32_t pressed = roles[KeyboardSelector::kNotePressed];
    if (pressed != DeclarativeUI::IViewControlled::kNoParam)
        for (int i = 1; i < nbKeys; ++i)
            ids.push_back(pressed + static_cast<uint32_t>(i));
    return ids;
}
} // namespace

KeyboardSelector::KeyboardSelector(const std::string& name, IParameterControllerGenerator* generator,
                                   const std::array<uint32_t, kRoleCount>& roles, const KeyboardSelectorAttributes& attributes)
    : PressHoldingComponent(name), IViewControlled(generator, KsControlledIds(roles, attributes.nbKeys), this), KeyboardSelectorAttributes(attributes),
      mRoles(roles)
{
    for (int n = firstKey; n <= LastKey(); ++n)
        mNbWhiteKeys += IsWhite(n) ? 1 : 0;
    if (HasRole(kLowFading))
        mFadingBarRatio = 0.2f;
    for (const uint32_t id : KsControlledIds(roles, nbKeys))
        UpdateViewFromModel(id);
}

KeyboardSelector::~KeyboardSelector()
{
    RunWidgetGuarded("keyboardselector", GetComponentName(), "destruction", [&] { ReleaseHeldKey(); });
}

int KeyboardSelector::NoteOfValue(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value * 128.0f), 0.0f, 127.0f));
}

int KeyboardSelector::RoleNote(int role, int absent) const
{
    if (!HasRole(role))
        return absent;
    auto* controller = const_cast<KeyboardSelector*>(this)->GetParamController(RoleId(role));
    return controller != nullptr ? NoteOfValue(controller->GetValue()) : absent;
}

void KeyboardSelector::Write(uint32_t id, float value)
{
    auto* controller = GetParamController(id);
    if (controller != nullptr)
        controller->BeginEdit();
    SetParamValue(id, true, value);
    if (controller != nullptr)
        controller->EndEdit();
}

bool KeyboardSelector::WriteNote(int role, int note)
{
    if (!HasRole(role))
        return false;
    const float value = static_cast<float>(note) * (1.0f / 127.0f);
    auto* controller = GetParamController(RoleId(role));
    if (controller != nullptr && controller->GetValue() == value)
        return false;
    Write(RoleId(role), value);
    return true;
}

void KeyboardSelector::UpdateViewFromModel(uint32_t paramId)
{
    if (static_cast<int>(paramId) == mUpdatingParamId || GetParamIdxFromId(paramId) < 0)
        return;
    const int previous = mUpdatingParamId;
    mUpdatingParamId = static_cast<int>(paramId);
    auto* controller = GetParamController(paramId);
    const float v = controller != nullptr ? controller->GetValue() : 0.0f;
    // The shown zone: an inverted pair shows the changed bound on both sides; overlapping fades
    // stop where the other starts. Nothing is written back.
    int first = RoleNote(kFirstNote, 0);
    int last = RoleNote(kLastNote, 127);
    if (last < first)
    {
        if (paramId == RoleId(kLastNote))
            first = last;
        else
            last = first;
    }
    mFirstNote = first;
    mLastNote = last;
    if (paramId == RoleId(kRootNote))
    {
        mRootNote = NoteOfValue(v);
        ComputeRootMarkerBounds();
    }
    else if (paramId == RoleId(kFirstNote) || paramId == RoleId(kLastNote) || paramId == RoleId(kLowFading) || paramId == RoleId(kHighFading))
    {
        const int lowEnd = std::min(127, first + RoleNote(kLowFading, 0));
        const int highStart = std::max(0, last - RoleNote(kHighFading, 0));
        mLowFadingNote = lowEnd;
        mHighFadingNote = highStart;
        if (highStart < lowEnd)
        {
            if (paramId == RoleId(kHighFading))
                mHighFadingNote = lowEnd;
            else
                mLowFadingNote = highStart;
        }
    }
    else if (HasRole(kNotePressed) && paramId >= RoleId(kNotePressed) && paramId < RoleId(kNotePressed) + static_cast<uint32_t>(nbKeys))
    {
        const int note = firstKey + static_cast<int>(paramId - RoleId(kNotePressed));
        if (note >= 0 && note < 128)
            mPressedNotes[static_cast<std::size_t>(note)] = v > 0.0f;
    }
    repaint();
    CallListeners([&](Listener& listener) { listener.ZoneUpdated(*this); });
    mUpdatingParamId = previous;
}

void KeyboardSelector::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void KeyboardSelector::RemoveListener(Listener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void KeyboardSelector::CallListeners(const std::function<void(Listener&)>& call)
{
    const std::vector<Listener*> listeners = mListeners;
    for (Listener* listener : listeners)
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            call(*listener);
}

bool KeyboardSelector::RegisterSignalImpl(const std::string& name)
{
    if (name == "ActiveZoneDragged")
    {
        if (mActiveZoneDragged == nullptr)
            mActiveZoneDragged = std::make_unique<SignalOf<e_void_int_int>>();
        RegisterSignal(name, e_void_int_int, mActiveZoneDragged.get());
        return true;
    }
    if (name == "RootNoteDragged")
    {
        if (mRootNoteDragged == nullptr)
            mRootNoteDragged = std::make_unique<SignalOf<e_void_int>>();
        RegisterSignal(name, e_void_int, mRootNoteDragged.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool KeyboardSelector::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetActiveZone")
    {
        RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int first, int last) { SetActiveZone(first, last); });
        return true;
    }
    if (name == "SetActiveNote")
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int note) { SetActiveZone(note, note); });
        return true;
    }
    const auto colourSlot = [&](auto apply) {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, apply](const std::string& text) {
            apply(ParseColourText(text));
            repaint();
        });
        return true;
    };
    if (name == "SetBlackActiveColor")
        return colourSlot([this](juce::Colour c) { blackActive = c; });
    if (name == "SetWhiteActiveColor")
        return colourSlot([this](juce::Colour c) { whiteActive = c; });
    if (name == "SetAllPressedColor")
        return colourSlot([this](juce::Colour c) { whitePressedActive = whitePressedInactive = blackPressedActive = blackPressedInactive = c; });
    return SmartComponent::RegisterSlotImpl(name);
}

void KeyboardSelector::SetActiveZone(int first, int last)
{
    first = std::clamp(first, 0, 127);
    last = std::clamp(last, 0, 127);
    mFirstNote = first;
    mLastNote = last;
    if (HasRole(kFirstNote))
        Write(RoleId(kFirstNote), static_cast<float>(first) * (1.0f / 127.0f));
    if (HasRole(kLastNote))
        Write(RoleId(kLastNote), static_cast<float>(last) * (1.0f / 127.0f));
    repaint();
}

void KeyboardSelector::EmitZone(int first, int last)
{
    if (mActiveZoneDragged != nullptr)
        (*mActiveZoneDragged)(first, last);
}

void KeyboardSelector::EmitRoot(int note)
{
    if (mRootNoteDragged != nullptr)
        (*mRootNoteDragged)(note);
}

void KeyboardSelector::InitAfterAllGUILoaded() { EmitZone(127, 0); }

// ---- Geometry ----------------------------------------------------------------------------------------------

void KeyboardSelector::UpdateLayout()
{
    ComputeKeyBounds();
    ComputeRootMarkerBounds();
    repaint();
}

void KeyboardSelector::ComputeKeyBounds()
{
    mKeyBounds.fill({});
    const float W = static_cast<float>(getWidth());
    const float keyH = (1.0f - mFadingBarRatio) * static_cast<float>(getHeight());
    const int end = firstKey + nbKeys;
    if (constantSpacedNotes)
    {
        const float c = W / static_cast<float>(std::max(1, nbKeys));
        for (int i = 0; i < nbKeys; ++i)
            mKeyBounds[static_cast<std::size_t>(firstKey + i)] = KsSpan(static_cast<float>(i) * c, static_cast<float>(i + 1) * c, keyH);
        return;
    }
    const float c = W / static_cast<float>(std::max(1, mNbWhiteKeys));
    int previousRight = -1;
    int k = 0;
    for (int n = firstKey; n < end; n += kKsToNextWhite[n % 12], ++k)
    {
        auto r = KsSpan(static_cast<float>(k) * c, static_cast<float>(k) * c + c - 1.0f, keyH);
        if (previousRight >= 0 && r.getX() > previousRight)
            r.setLeft(previousRight);
        previousRight = r.getRight();
        mKeyBounds[static_cast<std::size_t>(n)] = r;
    }
    const int letter = KsLetter(firstKey);
    int b = firstKey + (letter == 2 || letter == 6 ? 2 : 1);
    float centre = kKsFirstBlackCentre[letter] * c;
    const int bw = static_cast<int>(blackWidth * c);
    while (b < end)
    {
        mKeyBounds[static_cast<std::size_t>(b)] =
            KsSpan(centre - static_cast<float>(bw) / 2.0f, centre + static_cast<float>(bw) / 2.0f, keyH * blackHeight);
        const int pitch = b % 12;
        const bool wide = pitch == 3 || pitch == 10; // after D sharp and A sharp
        centre += (wide ? 1.85f : 1.1f) * c;
        b += wide ? 3 : 2;
    }
}

void KeyboardSelector::ComputeRootMarkerBounds()
{
    mRootMarkerBounds = {};
    if (!HasRole(kRootNote) || mRootNote < firstKey || mRootNote > LastKey())
        return;
    const float W = static_cast<float>(getWidth());
    const float h = (1.0f - mFadingBarRatio) * static_cast<float>(getHeight());
    const float f = blackHeight;
    const float markerH = 0.15f * h;
    const float markerW = 0.7f * W / static_cast<float>(std::max(1, mNbWhiteKeys));
    const auto& key = KeyBounds(mRootNote);
    float cx = static_cast<float>(key.getX() + key.getWidth() / 2);
    if (f > 0.5f && IsWhite(mRootNote))
    {
        const int below = mRootNote > firstKey ? KeyBounds(mRootNote - 1).getRight() : 0;
        const int above = mRootNote < LastKey() ? KeyBounds(mRootNote + 1).getX() : getWidth();
        cx = static_cast<float>((below + above) / 2);
    }
    const float y = f <= 0.5f ? ((1.0f - f) * h - markerH) * 0.5f + f * h : ((f + mFadingBarRatio) * h - markerH) * 0.5f;
    const int left = static_cast<int>(std::floor(cx - markerW / 2.0f));
    const int top = static_cast<int>(std::floor(y));
    mRootMarkerBounds = {left, top, static_cast<int>(std::ceil(cx - markerW / 2.0f + markerW)) - left,
                         static_cast<int>(std::ceil(y + markerH)) - top};
}

int KeyboardSelector::NoteAt(float x) const
{
    for (int n = firstKey; n <= LastKey(); ++n)
    {
        const auto& r = KeyBounds(n);
        if (static_cast<float>(r.getRight()) < x)
            continue;
        if (IsWhite(n) && n < LastKey() && static_cast<float>(KeyBounds(n + 1).getX()) < x)
            return n + 1;
        return n;
    }
    return 127;
}

// ---- Mouse --------------------------------------------------------------------------------------------------

void KeyboardSelector::ZoneMouse(const juce::MouseEvent& e, bool drag)
{
    if (!selectorMouseInteraction)
        return;
    const float x = e.position.x;
    const float y = e.position.y;
    const int n = NoteAt(x);
    const int before = mMouseMode;
    const bool keep = drag && (mMouseMode <= kHighFade || mMouseMode == kZoneMove);
    if (!keep)
    {
        if (HasRole(kRootNote) && mRootMarkerBounds.expanded(5).contains(juce::roundToInt(x), juce::roundToInt(y)))
            mMouseMode = kRoot;
        else if (y < mFadingBarRatio * static_cast<float>(getHeight()) && HasRole(kLowFading) && HasRole(kHighFading))
            mMouseMode = std::abs(static_cast<float>(KeyBounds(mLowFadingNote).getX()) - x) <
                                 std::abs(static_cast<float>(KeyBounds(mHighFadingNote).getRight()) - x)
                             ? kLowFade
                             : kHighFade;
        else if (n < mFirstNote)
            mMouseMode = kFirstEdge;
        else if (n > mLastNote)
            mMouseMode = kLastEdge;
        else
        {
            const int lo = std::max(mFirstNote, firstKey);
            const int hi = std::min(mLastNote, firstKey + nbKeys);
            const int dl = n - lo;
            const int dh = hi - n;
            if (dl < 7 && dh >= 7)
                mMouseMode = kFirstEdge;
            else if (dl >= 7 && dh < 7)
                mMouseMode = kLastEdge;
            else if (dl >= 7 && dh >= 7)
                mMouseMode = kZoneMove;
            else
            {
                const int third = (mLastNote - mFirstNote) / 3;
                mMouseMode = n - mFirstNote <= third ? kFirstEdge : (mLastNote - n <= third ? kLastEdge : kZoneMove);
            }
        }
    }
    switch (mMouseMode)
    {
        case kFirstEdge:
        case kLowFade: setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor); break;
        case kLastEdge:
        case kHighFade: setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor); break;
        case kRoot: setMouseCursor(juce::MouseCursor::DraggingHandCursor); break;
        default: setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor); break;
    }
    if (e.mods.isAnyMouseButtonDown() && isEnabled())
    {
        if (mMouseMode == kZoneMove)
        {
            if (mZoneDragArmed)
            {
                const int delta = std::clamp(n - mLastDragNote, -mFirstNote, 127 - mLastNote);
                if (delta == 0)
                    return;
                const int first = mFirstNote + delta;
                const int last = mLastNote + delta;
                if (WriteNote(kFirstNote, first) || !drag)
                    EmitZone(mFirstNote, mLastNote);
                if (WriteNote(kLastNote, last) || !drag)
                    EmitZone(mFirstNote, mLastNote);
            }
            mLastDragNote = n;
        }
        else if (mMouseMode <= kHighFade && HasRole(mMouseMode))
        {
            const int value = mMouseMode <= kRoot ? n : (mMouseMode == kLowFade ? std::max(n - mFirstNote, 0) : std::max(mLastNote - n, 0));
            const bool wrote = WriteNote(mMouseMode, value);
            if (wrote || !drag)
            {
                if (mMouseMode == kFirstEdge || mMouseMode == kLastEdge)
                    EmitZone(mFirstNote, mLastNote);
                else if (mMouseMode == kRoot)
                    EmitRoot(mRootNote);
            }
        }
    }
    const bool buttonDown = e.mods.isAnyMouseButtonDown();
    CallListeners([&](Listener& listener) { listener.ZoneMouseEvent(buttonDown, *this); });
    if (before != mMouseMode && (before == kLowFade || before == kHighFade || mMouseMode == kLowFade || mMouseMode == kHighFade))
        repaint();
}

void KeyboardSelector::RealKeyboardPress(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    const int n = NoteAt(e.position.x);
    if (n == mPressedKey)
        return;
    ReleaseHeldKey();
    // A press right of the last key plays nothing: no parameter outside the keyboard's own.
    if (n < firstKey || n > LastKey())
        return;
    mPressedKey = n;
    Write(RoleId(kNotePressed) + static_cast<uint32_t>(n - firstKey), 1.0f);
}

void KeyboardSelector::ReleaseHeldKey()
{
    if (mPressedKey == 255 || !HasRole(kNotePressed))
        return;
    const int held = mPressedKey;
    mPressedKey = 255;
    Write(RoleId(kNotePressed) + static_cast<uint32_t>(held - firstKey), 0.0f);
}

void KeyboardSelector::mouseMove(const juce::MouseEvent& e)
{
    RunWidgetGuarded("keyboardselector", GetComponentName(), "mouse move", [&] {
        if (!isRealKbd)
            ZoneMouse(e, false);
        SmartComponent::mouseMove(e);
    });
}

void KeyboardSelector::mouseExit(const juce::MouseEvent& e)
{
    mMouseMode = kZoneMove;
    repaint();
    SmartComponent::mouseExit(e);
}

void KeyboardSelector::mouseDown(const juce::MouseEvent& e)
{
    RunWidgetGuarded("keyboardselector", GetComponentName(), "mouse down", [&] {
        if (isRealKbd)
            RealKeyboardPress(e);
        else
        {
            ZoneMouse(e, false);
            if (mMouseMode == kZoneMove)
                mZoneDragArmed = true;
        }
        SmartComponent::mouseDown(e);
    });
}

void KeyboardSelector::mouseDrag(const juce::MouseEvent& e)
{
    RunWidgetGuarded("keyboardselector", GetComponentName(), "mouse drag", [&] {
        if (isRealKbd)
            RealKeyboardPress(e);
        else
            ZoneMouse(e, true);
        SmartComponent::mouseDrag(e);
    });
}

void KeyboardSelector::mouseUp(const juce::MouseEvent&)
{
    RunWidgetGuarded("keyboardselector", GetComponentName(), "mouse up", [&] {
        if (isRealKbd)
        {
            ReleaseHeldKey();
            return;
        }
        if (mMouseMode == kFirstEdge || mMouseMode == kLastEdge)
            EmitZone(127, 0);
        else if (mMouseMode == kZoneMove)
        {
            mZoneDragArmed = false;
            EmitZone(127, 0);
        }
        else if (mMouseMode == kRoot)
            EmitRoot(255);
    });
}

// ---- Painting -----------------------------------------------------------------------------------------------

void KeyboardSelector::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (dontDisplayIfAllRangeAvailable && mFirstNote <= firstKey && mLastNote >= firstKey + nbKeys)
        return;
    g.saveState();
    g.addTransform(juce::AffineTransform::translation(0.0f, static_cast<float>(getHeight()) * mFadingBarRatio));
    g.excludeClipRegion({0, -2, getWidth(), 2});
    PaintBlackKeys(g);
    PaintWhiteKeys(g);
    g.restoreState();
    PaintFading(g);
    PaintRootMarker(g);
}

void KeyboardSelector::BlackKey(juce::Graphics& g, int b, bool active, int contour)
{
    const auto r = KeyBounds(b);
    const bool pressed = IsPressed(b);
    const juce::Colour fill = pressed ? (active ? blackPressedActive : blackPressedInactive) : (active ? blackActive : blackInactive);
    if (fillBlackNotes)
    {
        g.setColour(fill);
        g.fillRect(r);
    }
    else
    {
        g.setColour(active ? blackActive : blackInactive);
        g.drawRect(r, 1);
        g.setColour(pressed ? fill : (active ? whiteActive : whiteInactive));
        g.fillRect(r.getX() + 1, r.getY() + blackHReduc, std::max(0, r.getWidth() - 2), std::max(0, r.getHeight() - 2 * blackHReduc));
    }
    g.excludeClipRegion({r.getX(), r.getY() - 1, r.getWidth(), r.getHeight() + 2});
    if (contour == 0 || !blackActiveContour)
        return;
    juce::RectangleList<int> ring(r.expanded(1));
    ring.subtract(r);
    if (contour > 0 && b < LastKey())
        ring.subtract(KeyBounds(b + 1).translated(1, 0));
    if (contour < 0 && b > firstKey)
        ring.subtract(KeyBounds(b - 1));
    g.setColour(active ? whiteActive : whiteInactive);
    for (const auto& part : ring)
    {
        g.fillRect(part);
        g.excludeClipRegion(part);
    }
}

void KeyboardSelector::PaintBlackKeys(juce::Graphics& g)
{
    const bool inverted = mLastNote < mFirstNote;
    for (int b = firstKey; b <= LastKey(); ++b)
    {
        if (IsWhite(b))
            continue;
        if (inverted)
        {
            BlackKey(g, b, false, 0);
            continue;
        }
        const bool active = b >= mFirstNote && b <= std::min(mLastNote, LastKey());
        int contour = 0; // +1: open towards the key above, -1: towards the key below
        if (!active && b + 1 == mFirstNote)
            contour = -1;
        else if (active && b == mFirstNote)
            contour = 1;
        else if (active && b == mLastNote)
            contour = -1;
        else if (!active && b == mLastNote + 1)
            contour = 1;
        BlackKey(g, b, active, contour);
    }
}

void KeyboardSelector::PaintWhiteKeys(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const int keyH = static_cast<int>((1.0f - mFadingBarRatio) * static_cast<float>(getHeight()));
    const auto isActive = [this](int k) { return k >= mFirstNote && k <= mLastNote; };
    // The zone's outline, rounded inwards to white keys.
    if (mFirstNote >= firstKey && mLastNote >= mFirstNote)
    {
        int lo = mFirstNote;
        while (lo <= mLastNote && !IsWhite(lo))
            ++lo;
        int hi = std::min(mLastNote, LastKey());
        while (hi >= lo && !IsWhite(hi))
            --hi;
        if (lo <= hi)
        {
            const float x0 = static_cast<float>(KeyBounds(lo).getX());
            const float x1 = static_cast<float>(KeyBounds(hi).getRight());
            const int left = static_cast<int>(std::floor(x0));
            const int width = static_cast<int>(std::ceil(x1)) - left;
            g.setColour(blackActive);
            g.fillRect(left, 0, width, 1);
            g.fillRect(left, std::max(0, keyH - 1), width, 1);
            g.excludeClipRegion({left, 0, width, 1});
            g.excludeClipRegion({left, std::max(0, keyH - 1), width, 1});
        }
    }
    int previousWhite = -1;
    for (int k = firstKey; k <= LastKey(); ++k)
    {
        if (!IsWhite(k))
            continue;
        const auto r = KeyBounds(k);
        const bool active = isActive(k);
        const bool pressed = IsPressed(k);
        g.setColour(pressed ? (active ? whitePressedActive : whitePressedInactive) : (active ? whiteActive : whiteInactive));
        g.fillRect(r.getX() + 1, r.getY(), std::max(0, r.getWidth() - 1), r.getHeight());
        if (cBorderColor.getARGB() != 0 && k % 12 == 0)
            g.setColour(cBorderColor);
        else
            g.setColour(active || (previousWhite >= 0 && isActive(previousWhite)) ? blackActive : blackInactive);
        g.fillRect(r.getX(), r.getY(), 1, r.getHeight());
        previousWhite = k;
    }
    g.setColour(isActive(LastKey()) ? blackActive : blackInactive);
    g.fillRect(static_cast<int>(W) - 1, 0, 1, keyH);
    g.setColour(blackInactive);
    g.fillRect(0, 0, static_cast<int>(W), 1);
    g.fillRect(0, keyH - 1, static_cast<int>(W), 1);
}

void KeyboardSelector::PaintFading(juce::Graphics& g)
{
    if (!HasRole(kLowFading))
        return;
    const float H = static_cast<float>(getHeight());
    const int barH = static_cast<int>(mFadingBarRatio * H);
    const float top = static_cast<float>(barH);
    const auto& first = KeyBounds(mFirstNote);
    float xFirst = static_cast<float>(first.getX() - (IsWhite(mFirstNote) ? 0 : 1));
    if (IsWhite(mFirstNote) && mFirstNote > 0 && !IsWhite(mFirstNote - 1))
        xFirst = static_cast<float>(KeyBounds(mFirstNote - 1).getRight() + 1);
    float xLow = static_cast<float>(KeyBounds(mLowFadingNote).getX());
    if (IsWhite(mLowFadingNote) && mLowFadingNote > 0 && !IsWhite(mLowFadingNote - 1))
        xLow = static_cast<float>(KeyBounds(mLowFadingNote - 1).getRight());
    g.setColour(fadingColor);
    if (mFirstNote != mLowFadingNote)
    {
        juce::Path wedge;
        wedge.addTriangle(xFirst, top, xLow, top, xFirst, H);
        g.fillPath(wedge);
    }
    float xHigh = static_cast<float>(KeyBounds(mHighFadingNote).getRight());
    if (IsWhite(mHighFadingNote) && mHighFadingNote <= 126 && !IsWhite(mHighFadingNote + 1))
        xHigh = static_cast<float>(KeyBounds(mHighFadingNote + 1).getX());
    float xLast = static_cast<float>(KeyBounds(mLastNote).getRight() + 1);
    if (IsWhite(mLastNote) && mLastNote <= 126 && !IsWhite(mLastNote + 1))
        xLast = static_cast<float>(KeyBounds(mLastNote + 1).getX() - 1);
    if (xHigh != xLast)
    {
        juce::Path wedge;
        wedge.addTriangle(xHigh, top, xLast, top, xLast, H);
        g.fillPath(wedge);
    }
    const bool highlighted = mMouseMode == kLowFade || mMouseMode == kHighFade;
    g.setColour(highlighted ? fadingBarColor.interpolatedWith(juce::Colours::white, 0.2f) : fadingBarColor);
    g.fillRect(xLow, 0.0f, xHigh - xLow, static_cast<float>(barH - 1));
}

void KeyboardSelector::PaintRootMarker(juce::Graphics& g)
{
    if (!HasRole(kRootNote) || mRootMarkerBounds.isEmpty())
        return;
    const int below = mRootNote > 0 ? mRootNote - 1 : mRootNote;
    const int upper = std::min(mRootNote + 1, LastKey());
    const auto inZone = [this](int n) { return n >= mFirstNote && n <= mLastNote; };
    const int offset = static_cast<int>(static_cast<float>(getHeight()) * mFadingBarRatio);
    for (const bool zoneSide : {false, true})
    {
        juce::RectangleList<int> excluded;
        for (int n = below; n <= upper; ++n)
            if (inZone(n) == zoneSide)
                excluded.add(KeyBounds(n).translated(0, offset));
        for (int n = below; n <= upper; ++n)
            if (!IsWhite(n) && inZone(n) != zoneSide)
                excluded.subtract(KeyBounds(n).translated(0, offset));
        g.saveState();
        for (const auto& r : excluded)
            g.excludeClipRegion(r);
        g.setColour(zoneSide ? rootInactive : rootActive);
        g.fillRect(mRootMarkerBounds);
        g.restoreState();
    }
    g.excludeClipRegion(mRootMarkerBounds);
}

} // namespace Korvane::JuceKorvaneLib
