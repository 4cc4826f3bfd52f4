#include "widgets/keyboards/Keyboard.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"

#include <CException.h>
#include <CLog.h>
#include <Resources.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
constexpr const char* kKbBadName = "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";
constexpr const char* kKbBadPart = "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND_top ";
} // namespace

// ---- Key ----------------------------------------------------------------------------------------------------

KeyboardKey::KeyboardKey(const std::string& name, uint32_t keyNote, IParameterControllerGenerator* generator, uint32_t paramId)
    : ButtonControlled(name, true, generator, paramId), note(keyNote)
{
    if (auto* controller = GetParamController(paramId); controller != nullptr && controller->IsDiscrete())
        throw CException("Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys inactive due to a velocity < 0.5",
                         "KeyboardKey", __LINE__);
    mClickOnMouseDown = true;
    mHoverColour = juce::Colour(kUnsetColour);
    mPlacementMode = 2;
}

void KeyboardKey::mouseDown(const juce::MouseEvent& e) { SmartComponent::mouseDown(e); }
void KeyboardKey::mouseUp(const juce::MouseEvent& e) { SmartComponent::mouseUp(e); }

// ---- Keyboard -----------------------------------------------------------------------------------------------

std::unique_ptr<Keyboard> Keyboard::Create(const Node& node, const std::string& name, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string context = "keyboard " + name;
    const PictureKeyboardAttributes read = ReadPictureKeyboardAttributes(node, name, shared, context);
    const std::string& imgPath = read.imgPath;
    const int nbKeys = read.nbKeys;
    const std::string adjust = Keys::OwnAttribute(node, "adjust-spacing", context, false);

    auto keyboard = std::make_unique<Keyboard>(name, shared.mGenerator);
    keyboard->mFirstParamId = read.firstParamId;
    keyboard->mMidiFirst = read.midiFirst;
    keyboard->mScaleKeysPosX = read.scaleKeysPosX;
    keyboard->mTransparency = read.transparency;
    keyboard->mAdjustSpacing = !adjust.empty() && Keys::ParseWholeNumber(adjust, context, "adjust-spacing") > 0;
    keyboard->mMinimalSpacing = XMLUtils::ReadIntAttribute("minimal-spacing", &node, nullptr, 0, shared.mNumericConstants, 2147483647);
    const double margin = XMLUtils::ReadDoubleAttribute("drag-margin", &node, style, shared.mNumericConstants, 10.0, 2147483647.0);
    keyboard->mDragMargin = std::isfinite(margin) ? static_cast<int>(std::clamp(std::trunc(margin), -2147483648.0, 2147483647.0)) : 10;
    const bool only200p = XMLUtils::ReadBoolAttribute("only-200p-images", &node, style, true, shared.mNumericConstants);

    const std::string path1 = LookupOrSubstitute(imgPath, shared.mStringConstants);
    const std::string path2 = Keys::ReplaceAll(path1, "__SIZE__", KorvaneImageManager::GetInstance()->GetCurrentSize());
    std::string found;
    if (!Resources::GetInstance()->FindFile(path2, found, true, false))
        throw CException(context + ": key picture folder not found: " + path2, "Keyboard", __LINE__);
    const auto at = found.rfind(path2);
    const std::string root = at == std::string::npos ? std::string() : found.substr(0, at);
    const std::string imageFolder = only200p || at == std::string::npos ? found : root + path1;
    keyboard->ScanFolder(found, imageFolder, nbKeys);
    return keyboard;
}

PictureKeyboardAttributes ReadPictureKeyboardAttributes(const Node& node, const std::string& name, SShared& shared,
                                                        const std::string& context)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    PictureKeyboardAttributes read;
    read.firstParamId = parameters.id;
    if (read.firstParamId == SParameterAttribute::kNoParameter && !parameters.ids.empty())
        read.firstParamId = parameters.ids.front();
    read.imgPath = Keys::OwnAttribute(node, "img-path", context, true);
    read.midiFirst = Keys::ParseWholeNumber(Keys::OwnAttribute(node, "midi-first", context, true), context, "midi-first");
    read.nbKeys = Keys::ParseWholeNumber(Keys::OwnAttribute(node, "nb-keys", context, true), context, "nb-keys");
    const std::string scale = Keys::OwnAttribute(node, "scale-keys-pos-x", context, false);
    const std::string transparency = Keys::OwnAttribute(node, "transparency", context, false);
    read.scaleKeysPosX = scale.empty() ? 1.0f : Keys::ParseDecimalNumber(scale, context, "scale-keys-pos-x");
    read.transparency = !transparency.empty() && Keys::ParseWholeNumber(transparency, context, "transparency") > 0;
    return read;
}

Keyboard::Keyboard(const std::string& name, IParameterControllerGenerator* generator)
    : PressHoldingComponent(name), ISmartComponentListener(name + "_Listener"), mGenerator(generator)
{
}

Keyboard::~Keyboard()
{
    RunWidgetGuarded("keyboard", GetComponentName(), "destruction", [&] { ReleaseAllPresses(); });
    for (auto& entry : mKeys)
        for (auto* key : {entry.second.top, entry.second.bottom})
            if (key != nullptr)
                key->RemoveListener(this);
}

void Keyboard::ScanFolder(const std::string& folder, const std::string& imageFolder, int nbKeys)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_directory(error))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    const std::string context = "keyboard " + GetComponentName();
    for (const auto& file : files)
    {
        const std::vector<std::string> pieces = Keys::SplitAtUnderscores(file.stem().string());
        if (pieces.size() < 5)
            continue;
        const std::string shown = file.string();
        if (pieces[0] != "key" || pieces[3] != "bounds")
        {
            mKeys.clear();
            throw CException(kKbBadName + shown, "Keyboard", __LINE__);
        }
        const int note = Keys::ParseWholeNumber(pieces[2], context, "note of " + shown);
        if (note < mMidiFirst || note >= mMidiFirst + nbKeys)
            continue;
        const bool up = pieces[1] == "up";
        if (!up && pieces[1] != "down")
        {
            mKeys.clear();
            throw CException(kKbBadName + shown, "Keyboard", __LINE__);
        }
        const int x = static_cast<int>(static_cast<float>(Keys::ParseWholeNumber(pieces[4], context, "x of " + shown)) * mScaleKeysPosX);
        const std::string path = imageFolder + "/" + file.filename().string();
        KeyInfo& info = mKeys[static_cast<uint32_t>(note)];
        std::string& topImage = up ? info.topUpImage : info.topDownImage;
        std::string& bottomImage = up ? info.bottomUpImage : info.bottomDownImage;
        if (pieces.size() == 7)
        {
            if (up)
                mHasTopBottom = true;
            if (pieces[6] == "bottom")
                bottomImage = path;
            else if (pieces[6] == "top")
                topImage = path;
            else
            {
                mKeys.clear();
                throw CException(kKbBadPart + shown, "Keyboard", __LINE__);
            }
        }
        else
            topImage = path;
        (up ? info.upX : info.downX) = x;
    }
    Keys::CheckKeyTable(mKeys, nbKeys, mMidiFirst, "Keyboard");
}

void Keyboard::InitAsynchronouslyAtTheEnd()
{
    // Presses on the keys about to go are released first.
    ReleaseAllPresses();
    RemoveAllChildComponents();
    // Held here until each key has its bounds and enters the child table, so that a key that
    // cannot be built leaves none behind.
    std::map<uint32_t, std::pair<std::unique_ptr<KeyboardKey>, std::unique_ptr<KeyboardKey>>> built;
    uint32_t index = 0;
    for (auto& entry : mKeys)
    {
        KeyInfo& info = entry.second;
        info.top = info.bottom = nullptr;
        const std::string keyName = GetComponentName() + "_" + std::to_string(entry.first);
        auto& [top, bottom] = built[entry.first];
        top = std::make_unique<KeyboardKey>(keyName, entry.first, mGenerator, mFirstParamId + index);
        top->SetImagePath("img-on", info.topDownImage);
        top->SetImagePath("img-hover-on", info.topDownImage);
        top->SetImagePath("img-off", info.topUpImage);
        top->SetImagePath("img-hover-off", info.topUpImage);
        if (mHasTopBottom && !info.bottomDownImage.empty())
        {
            bottom = std::make_unique<KeyboardKey>(keyName + "_Bottom", entry.first, mGenerator, mFirstParamId + index);
            bottom->SetImagePath("img-on", info.bottomDownImage);
            bottom->SetImagePath("img-hover-on", info.bottomDownImage);
            bottom->SetImagePath("img-off", info.bottomUpImage);
            bottom->SetImagePath("img-hover-off", info.bottomUpImage);
        }
        ++index;
    }
    if (const KeyInfo* lowest = Find(static_cast<uint32_t>(mMidiFirst)))
        mKeyOffsetX = std::min(lowest->downX, lowest->upX);
    const int count = static_cast<int>(mKeys.size());
    int i = 0;
    for (auto& entry : mKeys)
    {
        KeyInfo& info = entry.second;
        info.downX -= mKeyOffsetX;
        info.upX -= mKeyOffsetX;
        auto& parts = built[entry.first];
        for (std::unique_ptr<KeyboardKey>* part : {&parts.first, &parts.second})
        {
            if (*part == nullptr)
                continue;
            KeyboardKey* key = part->get();
            (part == &parts.first ? info.top : info.bottom) = key;
            key->AddListener(this);
            key->setVisible(true);
            addChildComponent(key, mTransparency && i < count / 2 ? -1 : 0);
            int w = 0, h = 0;
            key->GetImageSize("img-off", w, h);
            key->setBounds(info.upX, 0, w, h);
            AddChildComponent(part->release());
        }
        ++i;
    }
    if (mHasTopBottom)
        Keys::BringPerspectiveKeysToFront(mMidiFirst, count, [this](int note, bool bottom) { ToFront(note, bottom); });
    UpdateLayout();
}

void Keyboard::ToFront(int note, bool bottom)
{
    if (note < 0)
        return;
    if (KeyInfo* info = Find(static_cast<uint32_t>(note)))
        if (KeyboardKey* key = bottom ? info->bottom : info->top)
            key->toFront(false);
}

void Keyboard::ApplyBounds(KeyInfo& info, bool pressed)
{
    const juce::Rectangle<int> r = pressed ? juce::Rectangle<int>(info.downLayoutX, 0, info.downWidth, info.downHeight)
                                           : juce::Rectangle<int>(info.upLayoutX, 0, info.upWidth, info.upHeight);
    if (info.top != nullptr)
        info.top->setBounds(r);
    if (mHasTopBottom && info.bottom != nullptr)
        info.bottom->setBounds(r);
}

void Keyboard::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float height = static_cast<float>(getHeight());
    for (auto& entry : mKeys)
    {
        KeyInfo& info = entry.second;
        if (info.top == nullptr || info.top->getWidth() <= 0)
            continue;
        info.downLayoutX = info.upLayoutX = info.top->getX();
        const auto size = [&](const char* image, int& w, int& h) {
            int iw = 0, ih = 0;
            info.top->GetImageSize(image, iw, ih);
            const float s = ih > 0 ? height / static_cast<float>(ih) : 0.0f;
            w = static_cast<int>(static_cast<float>(iw) * s);
            h = static_cast<int>(static_cast<float>(ih) * s);
        };
        size("img-on", info.downWidth, info.downHeight);
        size("img-off", info.upWidth, info.upHeight);
        ApplyBounds(info, info.top->GetToggleState());
    }
    if (!mAdjustSpacing)
        return;
    static constexpr int kPrevious[12] = {1, 0, 2, 0, 2, 1, 0, 2, 0, 2, 0, 2};
    std::vector<std::pair<KeyInfo*, int>> gaps; // (previous white key, gap)
    int smallest = 1000;
    for (auto& entry : mKeys)
    {
        const int d = kPrevious[entry.first % 12];
        KeyInfo& info = entry.second;
        if (d == 0 || info.top == nullptr || info.top->getWidth() <= 0 || entry.first < static_cast<uint32_t>(d))
            continue;
        KeyInfo* previous = Find(entry.first - static_cast<uint32_t>(d));
        if (previous == nullptr)
            continue;
        const int gap = info.downLayoutX - previous->downLayoutX - previous->downWidth;
        gaps.emplace_back(previous, gap);
        smallest = std::min(smallest, gap);
    }
    const int target = std::max(mMinimalSpacing, smallest);
    for (auto& [previous, gap] : gaps)
        if (gap != target)
        {
            previous->downWidth += gap - target;
            previous->upWidth += gap - target;
            ApplyBounds(*previous, previous->top != nullptr && previous->top->GetToggleState());
        }
}

void Keyboard::onSmartComponentToggled(SmartComponent* component)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr)
        return;
    if (KeyInfo* info = Find(key->note))
        ApplyBounds(*info, key->GetToggleState());
}

int Keyboard::GetVelocity(bool isBlackKey, bool plainHeight, const int& y, const int& height)
{
    const float h = static_cast<float>(height);
    const float ratio = h > 0.0f ? (isBlackKey && !plainHeight ? 2.0f * static_cast<float>(y) : static_cast<float>(y)) / h : 1.0f;
    return Keys::VelocityFromRatio(ratio);
}

void Keyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    RunWidgetGuarded("keyboard", GetComponentName(), "key press", [&] {
        auto* key = dynamic_cast<KeyboardKey*>(component);
        if (key == nullptr)
            return;
        const int note = static_cast<int>(key->note);
        const int y = e.getPosition().y;
        const int h = key->getHeight();
        NoteOnMouse(key->note, GetVelocity(!Keys::IsWhite(note), false, y, h), note);
        if (mHasTopBottom)
        {
            auto& record = mPressedNotes[note];
            record.lastX = key->getX() + e.getPosition().x;
            record.lastY = key->getY() + e.getPosition().y;
        }
    });
}

void Keyboard::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    RunWidgetGuarded("keyboard", GetComponentName(), "key release", [&] {
        auto* key = dynamic_cast<KeyboardKey*>(component);
        if (key == nullptr)
            return;
        NoteOffMouse(static_cast<int>(key->note));
        if (mHasTopBottom)
            mPressedNotes.erase(static_cast<int>(key->note));
    });
}

void Keyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& e)
{
    RunWidgetGuarded("keyboard", GetComponentName(), "key drag", [&] {
        auto* from = dynamic_cast<KeyboardKey*>(component);
        if (from == nullptr)
            return;
        const juce::Point<int> point = from->getPosition() + e.getPosition();
        auto* target = dynamic_cast<KeyboardKey*>(getComponentAt(point));
        const int parent = static_cast<int>(from->note);
        const auto record = mPressedNotes.find(parent);
        if (target == nullptr || record == mPressedNotes.end())
            return;
        const auto current = static_cast<uint32_t>(record->second.note);
        const uint32_t next = target->note;
        if (next == current)
            return;
        if (mHasTopBottom)
        {
            const int m = static_cast<int>(std::ceil(GetZoomFactor() * static_cast<float>(mDragMargin)));
            PressedNote& last = record->second;
            const bool sideways = (next > current && point.x > last.lastX + m) || (next < current && point.x < last.lastX - m);
            const bool nextWhite = Keys::IsWhite(static_cast<int>(next));
            const bool currentWhite = Keys::IsWhite(static_cast<int>(current));
            const bool vertical = (nextWhite && !currentWhite && point.y > last.lastY + m) || (!nextWhite && currentWhite && point.y < last.lastY - m);
            if (!sideways && !vertical)
                return;
            last.lastX = point.x;
            last.lastY = point.y;
        }
        KLOG("gui_event", kLogNotice, "Drag kbd - release note ", current);
        NoteOffMouse(parent);
        const int velocity = Keys::VelocityFromHeight(static_cast<float>(e.getPosition().y), static_cast<float>(target->getHeight()));
        KLOG("gui_event", kLogNotice, "Drag event from ", parent, " to ", next, "(velo:", velocity, ")");
        NoteOnMouse(next, velocity, parent);
    });
}

void SendKeyValue(ButtonControlled& key, float value, const char* keyboardKind)
{
    auto* controller = key.GetParamControllerAt(0);
    KLOG("gui_event", kLogNotice, keyboardKind, " key clicked, param:", controller != nullptr ? controller->GetName() : std::string(),
         " velocity:", value);
    if (controller != nullptr)
        controller->BeginEdit();
    key.SetAllParamsValue(true, value);
    if (controller != nullptr)
        controller->EndEdit();
}

void Keyboard::NoteOnMouse(uint32_t inKeyNum, int velocity, int inParentKey)
{
    KeyInfo* info = Find(inKeyNum);
    if (info == nullptr || info->top == nullptr)
    {
        KLOG("midi", kLogError, "Midi Note sent not enabled on Keyboard\n[LOG] ## inKeyNum = ", inKeyNum,
             "\n[LOG] ## inParentKey = ", inParentKey);
        return;
    }
    mPressedNotes[inParentKey].note = static_cast<int>(inKeyNum);
    SendKeyValue(*info->top, Keys::ValueOfVelocity(velocity), "Keyboard");
}

void Keyboard::NoteOffMouse(int inParentKey)
{
    const auto record = mPressedNotes.find(inParentKey);
    KeyInfo* info = record != mPressedNotes.end() && record->second.note >= 0 ? Find(static_cast<uint32_t>(record->second.note)) : nullptr;
    if (info == nullptr || info->top == nullptr)
    {
        KLOG("midi", kLogError, "Midi Note sent not enabled on Keyboard\n[LOG] ## inParentKey = ", inParentKey);
        return;
    }
    SendKeyValue(*info->top, 0.0f, "Keyboard");
    if (!mHasTopBottom)
        mPressedNotes.erase(record);
}

void Keyboard::ReleaseAllPresses()
{
    Keys::ReleaseEachPress(mPressedNotes, [this](int parent) { NoteOffMouse(parent); });
}

} // namespace Korvane::JuceKorvaneLib
