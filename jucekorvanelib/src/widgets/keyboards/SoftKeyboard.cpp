#include "widgets/keyboards/SoftKeyboard.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
constexpr const char* kSkWhitePressed = "WhitePressed";
constexpr const char* kSkWhiteReleased = "WhiteReleased";
constexpr const char* kSkBlackPressed = "BlackPressed";
constexpr const char* kSkBlackReleased = "BlackReleased";
constexpr const char* kSkOffsetSlot = "SetStartNoteOffset";

/// An expression attribute of the element itself, truncated; the default when absent.
int SkExpression(const Node& node, const char* name, const SShared& shared, int defaultValue)
{
    const double value = XMLUtils::ReadDoubleAttribute(name, &node, nullptr, shared.mNumericConstants, defaultValue, 2147483647.0);
    return std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0)) : defaultValue;
}
} // namespace

std::unique_ptr<SoftKeyboard> SoftKeyboard::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const std::string context = "soft-keyboard " + name;
    uint32_t first = parameters.id;
    if (first == SParameterAttribute::kNoParameter && !parameters.ids.empty())
        first = parameters.ids.front();
    if (first == SParameterAttribute::kNoParameter)
        throw CException(context + ": Attribute (param) required not defined", "SoftKeyboard", __LINE__);

    const int nbKeys = Keys::ParseWholeNumber(Keys::OwnAttribute(node, "nb-keys", context, true), context, "nb-keys");
    if (nbKeys < 0 || nbKeys > 128)
        throw CException(context + ": attribute nb-keys out of 0..128: " + std::to_string(nbKeys), "SoftKeyboard", __LINE__);
    const int handled = std::clamp(SkExpression(node, "nb-keys-handled", shared, nbKeys), 0, 128);
    const int firstNote = Keys::ParseWholeNumber(Keys::OwnAttribute(node, "first-midi-note", context, true), context, "first-midi-note");
    const std::string active = Keys::OwnAttribute(node, "first-active-midi-note", context, false);
    const int firstActive = active.empty() ? firstNote : std::max(firstNote, Keys::ParseWholeNumber(active, context, "first-active-midi-note"));
    const int offset = SkExpression(node, "start-note-offset", shared, 0);
    std::string images[4];
    const char* imageAttributes[4] = {"white-pressed", "white-released", "black-pressed", "black-released"};
    for (int i = 0; i < 4; ++i)
        images[i] = XMLUtils::GetRequiredAttributeString(imageAttributes[i], &node, nullptr, shared.mStringConstants, context);
    const int margin = Keys::ParseWholeNumber(Keys::OwnAttribute(node, "white-margin", context, true), context, "white-margin");

    std::vector<uint32_t> ids;
    for (int i = 0; i < handled; ++i)
        ids.push_back(first + static_cast<uint32_t>(i));
    auto keyboard = std::make_unique<SoftKeyboard>(name, shared.mGenerator, ids);
    keyboard->mFirstActiveMidiNote = firstActive;
    keyboard->mStartNoteOffset = offset;
    keyboard->mWhiteMargin = margin;
    const char* imageNames[4] = {kSkWhitePressed, kSkWhiteReleased, kSkBlackPressed, kSkBlackReleased};
    for (int i = 0; i < 4; ++i)
        if (!keyboard->SetImage(imageNames[i], images[i], true))
            throw CException("Can't find image " + images[i] + " for soft-keyboard " + name, "SoftKeyboard", __LINE__);
    keyboard->SetKeys(firstNote, nbKeys);
    return keyboard;
}

void SoftKeyboard::SetKeys(int firstNote, int nbKeys)
{
    mFirstMidiNote = firstNote;
    mFirstActiveMidiNote = std::max(mFirstActiveMidiNote, firstNote);
    mNbWhiteKeys = 0;
    for (int i = 0; i < nbKeys; ++i)
        mNbWhiteKeys += Keys::IsWhite(firstNote + i) ? 1 : 0;
    mNbBlackKeys = nbKeys - mNbWhiteKeys;
    mPressed.assign(static_cast<std::size_t>(std::max(0, nbKeys)), false);
    mKeyRanges.assign(static_cast<std::size_t>(std::max(0, nbKeys)), KeyRange());
}

SoftKeyboard::SoftKeyboard(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : PressHoldingComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds)
{
}

SoftKeyboard::~SoftKeyboard()
{
    RunWidgetGuarded("soft-keyboard", GetComponentName(), "destruction", [&] { ReleaseAllPresses(); });
}

bool SoftKeyboard::RegisterSlotImpl(const std::string& name)
{
    if (name == kSkOffsetSlot)
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int offset) { SetStartNoteOffset(offset); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void SoftKeyboard::SetStartNoteOffset(int offset)
{
    mStartNoteOffset = offset;
    repaint();
}

void SoftKeyboard::UpdateAfterChildrenLoading()
{
    mInvDesignWidth = getWidth() > 0 ? 1.0f / static_cast<float>(getWidth()) : 1.0f;
    UpdateLayout();
}

void SoftKeyboard::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int width = getWidth();
    const int height = getHeight();
    int W = 0, H = 0, w = 0, h = 0;
    GetImageSize(kSkWhiteReleased, W, H);
    GetImageSize(kSkBlackReleased, w, h);
    mBlackKeyHeight = H > 0 ? static_cast<int>(static_cast<float>(height) * static_cast<float>(h) / static_cast<float>(H)) : 0;
    const float whiteWidth = mNbWhiteKeys > 0 ? static_cast<float>(width) / static_cast<float>(mNbWhiteKeys) : 0.0f;
    const int margin = static_cast<int>(static_cast<float>(mWhiteMargin) * mInvDesignWidth * static_cast<float>(width));
    const int blackWidth = W > 0 ? static_cast<int>(static_cast<float>(w) * whiteWidth / static_cast<float>(W)) : 0;
    const int first = mFirstMidiNote + mStartNoteOffset;
    int n = 0;
    if (NbKeys() > 0 && Keys::IsWhite(first))
    {
        mKeyRanges[0] = {0, std::min(width, static_cast<int>(whiteWidth) - margin)};
        n = 1;
    }
    for (int j = 1; j < NbKeys(); ++j)
    {
        const int note = first + j;
        if (!Keys::IsWhite(note))
            continue;
        const int x0 = static_cast<int>(static_cast<float>(n) * whiteWidth);
        ++n;
        mKeyRanges[static_cast<std::size_t>(j)] = {x0, std::min(width, static_cast<int>(static_cast<float>(n) * whiteWidth) - margin)};
        const int pitch = ((note % 12) + 12) % 12;
        if (pitch == 2 || pitch == 4 || pitch == 7 || pitch == 9 || pitch == 11)
        {
            const float f = (pitch == 2 || pitch == 7) ? 0.6f : (pitch == 9 ? 0.5f : 0.4f);
            const int bx = x0 - static_cast<int>(static_cast<float>(blackWidth) * f);
            mKeyRanges[static_cast<std::size_t>(j - 1)] = {bx, bx + blackWidth};
        }
    }
    repaint();
}

void SoftKeyboard::PaintContent(juce::Graphics& g)
{
    FillBackground(g, false, false, juce::Colour(kUnsetColour), mBackgroundGradient);
    const auto clip = g.getClipBounds();
    const int height = getHeight();
    const auto draw = [&](int j, const char* pressed, const char* released, int keyHeight) {
        const juce::Image image = GetImage(mPressed[static_cast<std::size_t>(j)] ? pressed : released);
        const auto& r = mKeyRanges[static_cast<std::size_t>(j)];
        if (image.isNull() || !clip.intersects(juce::Rectangle<int>(r.x0, 0, image.getWidth(), image.getHeight())))
            return;
        g.drawImage(image, r.x0, 0, r.x1 - r.x0, keyHeight, 0, 0, image.getWidth(), image.getHeight());
    };
    for (int j = 0; j < NbKeys(); ++j)
        if (!IsBlackPosition(j))
            draw(j, kSkWhitePressed, kSkWhiteReleased, height);
    const int first = mFirstMidiNote + mStartNoteOffset;
    if (first < mFirstActiveMidiNote && NbKeys() > 0)
    {
        int xEnd = -1;
        for (int j = 0; j < NbKeys(); ++j)
            if (!IsBlackPosition(j) && (j >= static_cast<int>(mParamIds.size()) || first + j < mFirstActiveMidiNote))
                xEnd = mKeyRanges[static_cast<std::size_t>(j)].x1;
        const int x0 = mKeyRanges[0].x0;
        if (xEnd > x0)
        {
            g.setColour(juce::Colour(0x80000000));
            g.fillRect(x0, 0, xEnd - x0, height);
        }
    }
    for (int j = 0; j < NbKeys(); ++j)
        if (IsBlackPosition(j))
            draw(j, kSkBlackPressed, kSkBlackReleased, mBlackKeyHeight);
}

int SoftKeyboard::FindKey(juce::Point<float> at) const
{
    const int x = juce::roundToInt(at.x);
    const int y = juce::roundToInt(at.y);
    if (x < 0 || y < 0 || x > getWidth() || y > getHeight())
        return -1;
    for (int j = 0; j < NbKeys(); ++j)
    {
        const auto& r = mKeyRanges[static_cast<std::size_t>(j)];
        if (IsBlackPosition(j) && y <= mBlackKeyHeight && r.x0 <= x && x <= r.x1)
            return mStartNoteOffset + j;
    }
    for (int j = 0; j < NbKeys(); ++j)
    {
        const auto& r = mKeyRanges[static_cast<std::size_t>(j)];
        if (!IsBlackPosition(j) && r.x0 <= x && x <= r.x1)
            return mStartNoteOffset + j;
    }
    return -1;
}

bool SoftKeyboard::Reacts(int keyIndex) const
{
    if (keyIndex < 0 || keyIndex >= static_cast<int>(mParamIds.size()))
        return false;
    const int first = mFirstMidiNote + mStartNoteOffset;
    return first >= mFirstActiveMidiNote || first + (keyIndex - mStartNoteOffset) >= mFirstActiveMidiNote;
}

int SoftKeyboard::GetVelocity(bool isBlackKey, bool plainHeight, const int& y, const int& height)
{
    if (isBlackKey && !plainHeight)
        return Keys::VelocityFromHeight(static_cast<float>(y), static_cast<float>(mBlackKeyHeight));
    return Keys::VelocityFromHeight(static_cast<float>(y), static_cast<float>(height));
}

void SoftKeyboard::Write(int keyIndex, float value)
{
    if (keyIndex < 0 || keyIndex >= static_cast<int>(mParamIds.size()))
        return;
    const uint32_t id = mParamIds[static_cast<std::size_t>(keyIndex)];
    auto* controller = GetParamController(id);
    if (controller != nullptr)
        controller->BeginEdit();
    SetParamValue(id, true, value);
    if (controller != nullptr)
        controller->EndEdit();
}

int SoftKeyboard::PressStartOf(const juce::MouseEvent& e) const
{
    const auto found = mPressBySource.find(e.source.getIndex());
    return found != mPressBySource.end() ? found->second : -1;
}

void SoftKeyboard::mouseDown(const juce::MouseEvent& e)
{
    RunWidgetGuarded("soft-keyboard", GetComponentName(), "mouse down", [&] {
        if (!isEnabled())
            return;
        const int index = FindKey(e.mouseDownPosition);
        if (!Reacts(index))
            return;
        // A second press of the same mouse (no release seen) ends the first.
        if (const int previous = PressStartOf(e); previous >= 0)
        {
            Write(mMousePresses[previous], 0.0f);
            mMousePresses.erase(previous);
        }
        const int y = juce::roundToInt(e.mouseDownPosition.y);
        const bool black = !Keys::IsWhite(mFirstMidiNote + index);
        const int velocity = GetVelocity(black, false, y, getHeight());
        mMousePresses[index] = index;
        mPressBySource[e.source.getIndex()] = index;
        Write(index, Keys::ValueOfVelocity(velocity));
    });
}

void SoftKeyboard::mouseUp(const juce::MouseEvent& e)
{
    RunWidgetGuarded("soft-keyboard", GetComponentName(), "mouse up", [&] {
        const int start = PressStartOf(e);
        mPressBySource.erase(e.source.getIndex());
        const auto found = mMousePresses.find(start);
        if (found == mMousePresses.end())
            return;
        const int sounding = found->second;
        mMousePresses.erase(found);
        if (sounding >= 0 && sounding < static_cast<int>(mParamIds.size()))
            Write(sounding, 0.0f);
    });
}

void SoftKeyboard::mouseDrag(const juce::MouseEvent& e)
{
    RunWidgetGuarded("soft-keyboard", GetComponentName(), "mouse drag", [&] {
        const auto found = mMousePresses.find(PressStartOf(e));
        if (found == mMousePresses.end())
            return;
        const int current = FindKey(e.position);
        int& sounding = found->second;
        if (current != sounding && sounding != -1)
        {
            Write(sounding, 0.0f);
            sounding = -1;
        }
        if (current >= 0 && current != sounding && Reacts(current))
        {
            sounding = current;
            Write(current, Keys::ValueOfVelocity(Keys::VelocityFromHeight(e.position.y, static_cast<float>(getHeight()))));
        }
    });
}

void SoftKeyboard::ReleaseAllPresses()
{
    const auto presses = mMousePresses;
    mMousePresses.clear();
    mPressBySource.clear();
    for (const auto& press : presses)
        if (press.second >= 0)
            Write(press.second, 0.0f);
}

void SoftKeyboard::UpdateViewFromModel(uint32_t paramId)
{
    if (mParamIds.empty() || std::find(mParamIds.begin(), mParamIds.end(), paramId) == mParamIds.end())
        return;
    const int k = static_cast<int>(static_cast<int64_t>(paramId) - (static_cast<int64_t>(mParamIds[0]) + mStartNoteOffset));
    if (k < 0 || k >= NbKeys())
        return;
    auto* controller = GetParamController(paramId);
    const float v = controller != nullptr ? std::clamp(controller->GetValue(), 0.0f, 1.0f) : 0.0f;
    const bool pressed = v > 0.0f;
    if (pressed == mPressed[static_cast<std::size_t>(k)])
        return;
    mPressed[static_cast<std::size_t>(k)] = pressed;
    const bool black = IsBlackPosition(k);
    const juce::Image image = GetImage(black ? (pressed ? kSkBlackPressed : kSkBlackReleased) : (pressed ? kSkWhitePressed : kSkWhiteReleased));
    const int x0 = mKeyRanges[static_cast<std::size_t>(k)].x0;
    const int w = std::max(image.getWidth(), mKeyRanges[static_cast<std::size_t>(k)].x1 - x0);
    repaint(juce::Rectangle<int>(x0, 0, w + 1, getHeight()).getIntersection(getLocalBounds()));
}

} // namespace Korvane::JuceKorvaneLib
