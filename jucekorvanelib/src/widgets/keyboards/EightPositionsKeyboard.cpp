#include "widgets/keyboards/EightPositionsKeyboard.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "images/ImageStripFile.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/keyboards/Keyboard.h"
#include "widgets/WidgetGuard.h"

#include <CException.h>
#include <CLog.h>
#include <Resources.h>
#include <StringFunctions.h>

#include <algorithm>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
constexpr const char* kEpBadName = "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";
constexpr const char* kEpSize = "__SIZE__";

std::vector<std::filesystem::path> EpSortedEntries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}
} // namespace

// ---- Key ----------------------------------------------------------------------------------------------------

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& name, uint32_t keyNote, IParameterControllerGenerator* generator,
                                                     uint32_t paramId)
    : ButtonControlled(name, true, generator, paramId), note(keyNote)
{
    if (auto* controller = GetParamController(paramId); controller != nullptr && controller->IsDiscrete())
        throw CException("Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part of the keys "
                         "inactive due to a velocity < 0.5",
                         "EightPositionsKeyboardKey", __LINE__);
    mClickOnMouseDown = true;
    mHoverColour = juce::Colour(kUnsetColour);
}

void EightPositionsKeyboardKey::mouseDown(const juce::MouseEvent& e) { SmartComponent::mouseDown(e); }
void EightPositionsKeyboardKey::mouseUp(const juce::MouseEvent& e) { SmartComponent::mouseUp(e); }

std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(int position) const
{
    if (position < 0 || position >= static_cast<int>(mPositionPaths.size()))
    {
        KLOG("internal", kLogError, "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths size : ",
             mPositionPaths.size(), " , position : ", position);
        return {};
    }
    const std::string& path = mPositionPaths[static_cast<std::size_t>(position)];
    if (path.empty())
        KLOG("internal", kLogError, "[EightPositionsKeyboard] Position path is an empty string");
    return Keys::ReplaceAll(path, kEpSize, KorvaneImageManager::GetInstance()->GetCurrentSize());
}

void EightPositionsKeyboardKey::UpdatePositionImage()
{
    const std::string path = GetKeyPositionImagePath(mPosition);
    mCurrentImage = path.empty() ? juce::Image() : KorvaneImageManager::GetInstance()->LoadImage(path);
    repaint();
}

void EightPositionsKeyboardKey::RefreshPosition()
{
    const int position = ComputePosition();
    if (position != mPosition || mCurrentImage.isNull())
    {
        mPosition = position;
        UpdatePositionImage();
    }
}

bool EightPositionsKeyboardKey::hitTest(int x, int y)
{
    KLOG("gui_event", kLogNotice, "Down  on component ", GetComponentName());
    if (mCurrentImage.isValid())
    {
        if (getWidth() <= 0 || getHeight() <= 0)
            return false;
        const int px = static_cast<int>(static_cast<double>(x) * mCurrentImage.getWidth() / getWidth());
        const int py = static_cast<int>(static_cast<double>(y) * mCurrentImage.getHeight() / getHeight());
        if (px < 0 || py < 0 || px >= mCurrentImage.getWidth() || py >= mCurrentImage.getHeight())
            return false;
        return mCurrentImage.getPixelAt(px, py).getAlpha() >= 64;
    }
    return mBackgroundColour.getAlpha() != 0;
}

void EightPositionsKeyboardKey::PaintContent(juce::Graphics& g)
{
    if (mCurrentImage.isValid())
        g.drawImage(mCurrentImage, 0, 0, getWidth(), getHeight(), 0, 0, mCurrentImage.getWidth(), mCurrentImage.getHeight());
}

// ---- Keyboard -----------------------------------------------------------------------------------------------

std::unique_ptr<EightPositionsKeyboard> EightPositionsKeyboard::Create(const Node& node, const std::string& name, SShared& shared)
{
    const std::string context = "eight-positions-keyboard " + name;
    const PictureKeyboardAttributes read = ReadPictureKeyboardAttributes(node, name, shared, context);
    const std::string& imgPath = read.imgPath;
    const int nbKeys = read.nbKeys;

    auto keyboard = std::make_unique<EightPositionsKeyboard>(name, shared.mGenerator);
    keyboard->mFirstParamId = read.firstParamId;
    keyboard->mMidiFirst = read.midiFirst;
    keyboard->mScaleKeysPosX = read.scaleKeysPosX;
    keyboard->mTransparency = read.transparency;
    const std::string size = KorvaneImageManager::GetInstance()->GetCurrentSize();
    const std::string path2 = Keys::ReplaceAll(LookupOrSubstitute(imgPath, shared.mStringConstants), kEpSize, size);
    std::string found;
    if (!Resources::GetInstance()->FindFile(path2 + "/info.txt", found, true, false))
        throw CException(context + ": key folder without info.txt: " + path2, "EightPositionsKeyboard", __LINE__);
    keyboard->FillMapKeysInfos(std::filesystem::path(found).parent_path().string(), size, nbKeys);
    keyboard->mPlacementMode = 2;
    const std::string block = Keys::OwnAttribute(node, "block-key-height", context, false);
    if (!block.empty())
    {
        keyboard->mBlockKeyHeight = Keys::ParseWholeNumber(block, context, "block-key-height");
        keyboard->mHasBlackKeyRatio = true;
    }
    return keyboard;
}

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& name, IParameterControllerGenerator* generator)
    : PressHoldingComponent(name), ISmartComponentListener(name + "_Listener"), mGenerator(generator), mTransformed(name + "_Transformed")
{
}

EightPositionsKeyboard::~EightPositionsKeyboard()
{
    RunWidgetGuarded("eight-positions-keyboard", GetComponentName(), "destruction", [&] { ReleaseAllPresses(); });
    for (auto& entry : mKeys)
        for (auto* key : {entry.second.upperKey, entry.second.lowerKey})
            if (key != nullptr)
                key->RemoveListener(this);
}

void EightPositionsKeyboard::FillMapKeysInfos(const std::string& folder, const std::string& sizeFolder, int nbKeys)
{
    mKeys.clear();
    const std::string context = "eight-positions-keyboard " + GetComponentName();
    for (const auto& directory : EpSortedEntries(folder))
    {
        std::error_code error;
        if (!std::filesystem::is_directory(directory, error))
            continue;
        const auto name = Keys::SplitAtUnderscores(directory.filename().string());
        if (name[0] != "key" || name.size() < 2)
        {
            KLOG("gui", kLogError, "Folder found in EightPositionsKeyboard path is not a key : ", directory.string());
            continue;
        }
        const int note = Keys::ParseWholeNumber(name[1], context, "note of " + directory.string());
        if (note < mMidiFirst || note >= mMidiFirst + nbKeys)
            continue;
        for (const auto& picture : EpSortedEntries(directory))
        {
            const auto pieces = Keys::SplitAtUnderscores(picture.stem().string());
            const std::string shown = picture.string();
            int n = 0;
            int x = 0;
            bool lower = false;
            if (pieces.size() >= 5 && pieces[1] == "pos" && pieces[3] == "x")
            {
                lower = pieces[0] == "lower";
                n = Keys::ParseWholeNumber(pieces[2], context, "position of " + shown);
                x = Keys::ParseWholeNumber(pieces[4], context, "x of " + shown);
            }
            else if (pieces.size() >= 4 && pieces[0] == "pos" && pieces[2] == "x")
            {
                n = Keys::ParseWholeNumber(pieces[1], context, "position of " + shown);
                x = Keys::ParseWholeNumber(pieces[3], context, "x of " + shown);
            }
            else
            {
                mKeys.clear();
                throw CException(kEpBadName + shown, "EightPositionsKeyboard", __LINE__);
            }
            if (n < 1 || n > 8)
            {
                mKeys.clear();
                throw CException(context + ": picture position outside 1..8: " + shown, "EightPositionsKeyboard", __LINE__);
            }
            KeyInfo& info = mKeys[static_cast<uint32_t>(note)];
            const std::string stored = sizeFolder.empty() ? shown : Keys::ReplaceAll(shown, sizeFolder, kEpSize);
            (lower ? info.lowerImagePaths : info.upperImagePaths)[static_cast<std::size_t>(n - 1)] = stored;
            info.x[static_cast<std::size_t>(n - 1)] = x;
        }
    }
    Keys::CheckKeyTable(mKeys, nbKeys, mMidiFirst, "EightPositionsKeyboard");
}

void EightPositionsKeyboard::UpdateAfterChildrenLoading()
{
    if (mHasBlackKeyRatio && getHeight() > 0)
        mBlackKeyRatio = static_cast<float>(mBlockKeyHeight) / static_cast<float>(getHeight());
}

void EightPositionsKeyboard::InitAsynchronouslyAtTheEnd()
{
    ReleaseAllPresses();
    for (auto& entry : mKeys)
        entry.second.upperKey = entry.second.lowerKey = nullptr;
    mTransformed.RemoveAllChildComponents();
    // Held until they enter the inner component's table, so that a key that cannot be built
    // leaves none behind.
    std::map<uint32_t, std::pair<std::unique_ptr<EightPositionsKeyboardKey>, std::unique_ptr<EightPositionsKeyboardKey>>> built;
    int total = 0;
    uint32_t index = 0;
    for (auto& entry : mKeys)
    {
        KeyInfo& info = entry.second;
        const std::string base = GetComponentName() + "_" + std::to_string(entry.first) + "_";
        auto& [upper, lower] = built[entry.first];
        if (Keys::IsWhite(static_cast<int>(entry.first)) && !info.lowerImagePaths[0].empty())
            lower = std::make_unique<EightPositionsKeyboardKey>(base + "Lower", entry.first, mGenerator, mFirstParamId + index);
        upper = std::make_unique<EightPositionsKeyboardKey>(base + "Upper", entry.first, mGenerator, mFirstParamId + index);
        for (std::size_t i = 0; i < 8 && !info.upperImagePaths[i].empty(); ++i)
        {
            upper->mPositionPaths.push_back(info.upperImagePaths[i]);
            if (const auto size = ReadImageFileSize(upper->GetKeyPositionImagePath(static_cast<int>(i))))
            {
                info.width[i] = static_cast<int>(size->first);
                info.upperHeight[i] = static_cast<int>(size->second);
                total = std::max(total, info.x[i] + info.width[i]);
            }
            if (lower != nullptr && !info.lowerImagePaths[i].empty())
            {
                lower->mPositionPaths.push_back(info.lowerImagePaths[i]);
                if (const auto size = ReadImageFileSize(lower->GetKeyPositionImagePath(static_cast<int>(lower->mPositionPaths.size()) - 1)))
                {
                    info.width[i] = static_cast<int>(size->first);
                    info.lowerHeight[i] = static_cast<int>(size->second);
                }
            }
        }
        ++index;
    }
    mTotalWidth = total;
    mTransformed.setVisible(true);
    if (mTransformed.getParentComponent() != this)
        addAndMakeVisible(mTransformed);
    const int count = static_cast<int>(mKeys.size());
    int k = 0;
    for (auto& entry : mKeys)
    {
        auto& parts = built[entry.first];
        for (std::unique_ptr<EightPositionsKeyboardKey>* part : {&parts.first, &parts.second})
        {
            if (*part == nullptr)
                continue;
            EightPositionsKeyboardKey* key = part->get();
            (part == &parts.first ? entry.second.upperKey : entry.second.lowerKey) = key;
            key->AddListener(this);
            key->setVisible(true);
            mTransformed.addChildComponent(key, mTransparency && k < count / 2 ? -1 : 0);
            UpdateKeyBounds(entry.first);
            mTransformed.AddChildComponent(part->release());
        }
        ++k;
    }
    const float zoom = GetZoomFactor();
    mTransformed.setBounds(0, 0, std::max(0, mTotalWidth), static_cast<int>(static_cast<float>(getHeight()) / (zoom > 0.0f ? zoom : 1.0f)));
    ApplyScale();
    Keys::BringPerspectiveKeysToFront(mMidiFirst, count, [this](int note, bool lower) { ToFront(note, lower); });
    mPlacementMode = 1;
}

void EightPositionsKeyboard::ToFront(int note, bool lower)
{
    if (note < 0)
        return;
    if (KeyInfo* info = Find(static_cast<uint32_t>(note)))
        if (auto* key = lower ? info->lowerKey : info->upperKey)
            key->toFront(false);
}

void EightPositionsKeyboard::UpdateKeyBounds(uint32_t note)
{
    KeyInfo* info = Find(note);
    if (info == nullptr || info->upperKey == nullptr)
        return;
    info->upperKey->RefreshPosition();
    if (info->lowerKey != nullptr)
        info->lowerKey->RefreshPosition();
    const auto i = static_cast<std::size_t>(std::clamp(info->upperKey->mPosition, 0, 7));
    info->upperKey->setBounds(info->x[i], 0, info->width[i], info->upperHeight[i]);
    if (info->lowerKey != nullptr)
        info->lowerKey->setBounds(info->x[i], 0, info->width[i], info->lowerHeight[i]);
}

void EightPositionsKeyboard::ApplyScale()
{
    if (mTotalWidth < 1)
        return;
    for (auto& entry : mKeys)
    {
        UpdateKeyBounds(entry.first);
        for (auto* key : {entry.second.upperKey, entry.second.lowerKey})
            if (key != nullptr)
                key->UpdatePositionImage();
    }
    mWidthScale = static_cast<float>(getWidth()) / static_cast<float>(mTotalWidth);
    const float s = mWidthScale * mScaleKeysPosX;
    mTransformed.setTransform(juce::AffineTransform::scale(s, s));
    mTransformed.repaint();
    repaint();
}

void EightPositionsKeyboard::SetLeftFlag(uint32_t note, bool black, bool down)
{
    KeyInfo* info = Find(note);
    if (info == nullptr)
        return;
    for (auto* key : {info->upperKey, info->lowerKey})
        if (key != nullptr)
        {
            bool& flag = black ? key->mLeftBlackDown : key->mLeftWhiteDown;
            if (flag != down)
            {
                flag = down;
                key->RefreshPosition();
            }
        }
    UpdateKeyBounds(note);
}

void EightPositionsKeyboard::onSmartComponentToggled(SmartComponent* component)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (key == nullptr)
        return;
    const uint32_t n = key->note;
    const bool state = key->GetToggleState();
    key->RefreshPosition();
    UpdateKeyBounds(n);
    if (Find(n + 1) == nullptr)
        return;
    if (!Keys::IsWhite(static_cast<int>(n)))
    {
        SetLeftFlag(n + 1, true, state);
        return;
    }
    const uint32_t neighbour = Keys::IsWhite(static_cast<int>(n + 1)) ? n + 1 : n + 2;
    if (Find(neighbour) != nullptr)
        SetLeftFlag(neighbour, false, state);
}

int EightPositionsKeyboard::GetVelocity(bool isBlackKey, bool plainHeight, const int& y, const int& height)
{
    const float h = static_cast<float>(height) * (isBlackKey && !plainHeight ? mBlackKeyRatio : 1.0f);
    return Keys::VelocityFromHeight(static_cast<float>(y), h);
}

void EightPositionsKeyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    RunWidgetGuarded("eight-positions-keyboard", GetComponentName(), "key press", [&] {
        auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
        if (key == nullptr)
            return;
        const int n = static_cast<int>(key->note);
        const bool black = !Keys::IsWhite(n);
        if (black && !mHasBlackKeyRatio)
        {
            // The black key's length: the first clear row (from row 10) below its opaque part.
            float ratio = 1.0f;
            const juce::Image& image = key->mCurrentImage;
            if (image.isValid())
            {
                bool seen = false;
                for (int y = 0; y < image.getHeight(); ++y)
                {
                    bool opaque = false;
                    for (int x = 0; x < image.getWidth() && !opaque; ++x)
                        opaque = image.getPixelAt(x, y).getAlpha() != 0;
                    if (y >= 10 && !opaque && seen)
                    {
                        ratio = static_cast<float>(y) / static_cast<float>(image.getHeight());
                        break;
                    }
                    seen = seen || opaque;
                }
            }
            mBlackKeyRatio = ratio;
            mHasBlackKeyRatio = true;
        }
        NoteOnMouse(key->note, GetVelocity(black, false, e.getPosition().y, key->getHeight()), n);
        auto& record = mPressedNotes[n];
        record.lastX = e.getPosition().x + key->getX();
        record.lastY = e.getPosition().y + key->getY();
    });
}

void EightPositionsKeyboard::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    RunWidgetGuarded("eight-positions-keyboard", GetComponentName(), "key release", [&] {
        auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
        if (key == nullptr)
            return;
        NoteOffMouse(static_cast<int>(key->note));
        mPressedNotes.erase(static_cast<int>(key->note));
    });
}

void EightPositionsKeyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& e)
{
    RunWidgetGuarded("eight-positions-keyboard", GetComponentName(), "key drag", [&] {
        auto* from = dynamic_cast<EightPositionsKeyboardKey*>(component);
        if (from == nullptr)
            return;
        const float s = mScaleKeysPosX * mWidthScale;
        const juce::Point<int> inner = from->getPosition() + e.getPosition();
        const juce::Point<int> p(static_cast<int>(static_cast<float>(inner.x) * s), static_cast<int>(static_cast<float>(inner.y) * s));
        auto* target = dynamic_cast<EightPositionsKeyboardKey*>(getComponentAt(p));
        const int parent = static_cast<int>(from->note);
        const auto record = mPressedNotes.find(parent);
        if (target == nullptr || record == mPressedNotes.end())
            return;
        const auto current = static_cast<uint32_t>(record->second.note);
        const uint32_t next = target->note;
        const int x = inner.x;
        const int y = inner.y - target->getY();
        PressedNote& last = record->second;
        const bool nextWhite = Keys::IsWhite(static_cast<int>(next));
        const bool currentWhite = Keys::IsWhite(static_cast<int>(current));
        const bool allowed = (next > current && x > last.lastX) || (next < current && x < last.lastX) ||
                             (next != current && nextWhite && !currentWhite && y > last.lastY) ||
                             (next != current && !nextWhite && currentWhite && y < last.lastY);
        if (!allowed || next == current)
            return;
        last.lastX = inner.x;
        last.lastY = inner.y;
        KLOG("gui_event", kLogNotice, "Drag kbd - release note ", current);
        NoteOffMouse(parent);
        const float h = static_cast<float>(target->getHeight()) * (nextWhite ? 1.0f : mBlackKeyRatio);
        const int velocity = Keys::VelocityFromHeight(static_cast<float>(y), h);
        KLOG("gui_event", kLogNotice, "Drag event from ", parent, " to ", next, "(velo:", velocity, ")");
        NoteOnMouse(next, velocity, parent);
    });
}


void EightPositionsKeyboard::NoteOnMouse(uint32_t inKeyNum, int velocity, int inParentKey)
{
    KeyInfo* info = Find(inKeyNum);
    if (info == nullptr || info->upperKey == nullptr)
    {
        KLOG("midi", kLogError, "Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## inKeyNum = ", inKeyNum,
             "\n[LOG] ## inParentKey = ", inParentKey);
        return;
    }
    mPressedNotes[inParentKey].note = static_cast<int>(inKeyNum);
    SendKeyValue(*info->upperKey, Keys::ValueOfVelocity(velocity), "EightPositionsKeyboard");
}

void EightPositionsKeyboard::NoteOffMouse(int inParentKey)
{
    const auto record = mPressedNotes.find(inParentKey);
    const uint32_t key = record != mPressedNotes.end() ? static_cast<uint32_t>(record->second.note) : 0xFFFFFFFFu;
    KeyInfo* info = Find(key);
    if (info == nullptr || info->upperKey == nullptr)
    {
        KLOG("midi", kLogError, "Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## key = ", key);
        return;
    }
    SendKeyValue(*info->upperKey, 0.0f, "EightPositionsKeyboard");
}

void EightPositionsKeyboard::ReleaseAllPresses()
{
    Keys::ReleaseEachPress(mPressedNotes, [this](int parent) { NoteOffMouse(parent); });
}

} // namespace Korvane::JuceKorvaneLib
