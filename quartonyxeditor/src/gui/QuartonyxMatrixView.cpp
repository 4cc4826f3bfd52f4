#include "gui/QuartonyxMatrixView.h"

#include "gui/GuiRoot.h"
#include "gui/LibrarianQuestions.h"

#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "dialogs/MessagePopup.h"
#include "PresetBrowser/toolbar/PresetSavePopup.h"
#include "PresetBrowser/toolbar/SavePopupListener.h"
#include "Preset/manager/IPresetManager.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <map>
#include <cmath>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::DeclarativeUI::SmartComponent;
using JuceKorvaneLib::DeclarativeUI::SShared;

namespace
{
constexpr const char* kMatrixColourAttributes[6] = {"pin-color",         "pin-hover-color",         "pin-selected-color",
                                                    "pin-current-color", "pin-current-hover-color", "pin-init-color"};

bool OnMatrixMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}
} // namespace

// ----- the base -----

QuartonyxMatrixViewBase::QuartonyxMatrixViewBase(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    using namespace JuceKorvaneLib::DeclarativeUI;
    RegisterSignal("SelectionChanged", e_void_int, &mSelectionChanged);
    RegisterSignal("should-show-playlist", e_void_int, &mShouldShowPlaylist);
    RegisterSlot<void()>("ResetSelection", e_void_void, [this] { ResetSelection(); });
    RegisterSlot<void(int)>("SwitchPage", e_void_int, [this](int page) { SwitchPage(page); });
    RegisterSlot<void()>("DeleteCurrent", e_void_void, [this] { InitCurrentSelection(); });
}

QuartonyxMatrixViewBase::~QuartonyxMatrixViewBase() = default;

std::string QuartonyxMatrixViewBase::PinName(const std::string& matrix, int pin)
{
    return matrix + " Pin " + std::to_string(pin / kColumns) + "_" + std::to_string(pin % kColumns);
}

void QuartonyxMatrixViewBase::ReadPinColours(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const rapidxml::xml_node<char>* style = JuceKorvaneLib::DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    std::array<juce::Colour, 6> colours;
    for (std::size_t k = 0; k < 6; ++k)
    {
        const rapidxml::xml_attribute<char>* attribute = node.first_attribute(kMatrixColourAttributes[k]);
        if (attribute == nullptr && style != nullptr)
            attribute = style->first_attribute(kMatrixColourAttributes[k]);
        RequireAttribute(attribute, __FILE__, __LINE__, kMatrixColourAttributes[k], GetComponentName());
        colours[k] = JuceKorvaneLib::AColour::GetColourFromAttribute(attribute, shared);
    }
    SetPinColours(colours);
}

void QuartonyxMatrixViewBase::SetPinColours(const std::array<juce::Colour, 6>& colours)
{
    mPinColour = colours[0];
    mPinHoverColour = colours[1];
    mPinSelectedColour = colours[2];
    mPinCurrentColour = colours[3];
    mPinCurrentHoverColour = colours[4];
    mPinInitColour = colours[5];
}

void QuartonyxMatrixViewBase::UpdateAfterChildrenLoading()
{
    std::vector<SmartComponent*> children;
    CollectChildComponents(children, true);
    for (int pin = 0; pin < kPins; ++pin)
    {
        const std::string name = PinName(GetComponentName(), pin);
        const auto found = std::find_if(children.begin(), children.end(),
                                        [&](SmartComponent* child) { return child->GetComponentName() == name; });
        auto* button = found == children.end() ? nullptr : dynamic_cast<JuceKorvaneLib::Button*>(*found);
        if (button == nullptr)
            KORVANE_THROW(GetComponentName() + ": the pin \"" + name + "\" is missing or is not a button");
        mPins[static_cast<std::size_t>(pin)] = button;
        // The grid paints the pins over them (they draw no background of their own): a pin takes
        // the mouse over its whole rectangle, not only where it is opaque.
        button->mAlphaHitTest = false;
        // A pin's click comes with the release, as the grid's other clicks do: a press on a
        // selected slot may start the drag of the whole selection, which a click on the press
        // would first have cut down to the pressed slot.
        button->mClickOnMouseDown = false;
        button->AddListener(this);
    }
    UpdateView();
}

void QuartonyxMatrixViewBase::SwitchPage(int page)
{
    if (page < 0 || static_cast<uint32_t>(page) == mPage)
        return;
    mPage = static_cast<uint32_t>(page);
    UpdateView();
}

void QuartonyxMatrixViewBase::ResetSelection()
{
    if (mEmitting)
        return;
    mSelection.clear();
    mAnchor.reset();
    UpdateView();
}

void QuartonyxMatrixViewBase::EmitSelectionChanged()
{
    mEmitting = true;
    mSelectionChanged(GetSelectionCount());
    mEmitting = false;
}

void QuartonyxMatrixViewBase::UpdateView()
{
    if (!OnMatrixMessageThread())
    {
        // The colours are worked out on the message thread, from the state it sees; the post is
        // dropped when the matrix is gone.
        juce::Component::SafePointer<QuartonyxMatrixViewBase> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->UpdateView();
        });
        return;
    }
    const std::optional<int> current = GetCurrentSlotInPage(mPage);
    for (int pin = 0; pin < kPins; ++pin)
    {
        const bool selected = mSelection.count(Key(mPage, pin)) != 0 ||
                              (mDropHighlight && pin >= mDropFirst && pin < mDropFirst + mDropCount);
        const bool isCurrent = current.has_value() && *current == pin;
        PinState& state = mPinStates[static_cast<std::size_t>(pin)];
        if (isCurrent)
            state.normal = mPinCurrentColour;
        else if (IsInitSlot(mPage, pin))
            state.normal = mPinInitColour;
        else
        {
            const float alpha = std::min(255.0f, std::round(GetSlotAlpha(mPage, pin) * mPinColour.getAlpha()));
            state.normal = mPinColour.withAlpha(static_cast<uint8_t>(std::max(0.0f, alpha)));
        }
        if (selected)
            state.normal = mPinSelectedColour;
        state.hover = isCurrent ? mPinCurrentHoverColour : mPinHoverColour;
        state.name = GetSlotName(mPage, pin);
    }
    ApplyPinStates();
}

void QuartonyxMatrixViewBase::ApplyPinStates()
{
    for (int pin = 0; pin < kPins; ++pin)
        if (JuceKorvaneLib::Button* button = mPins[static_cast<std::size_t>(pin)])
        {
            button->setTitle(juce::String::fromUTF8(mPinStates[static_cast<std::size_t>(pin)].name.c_str()));
            button->setRepaintsOnMouseActivity(mPinStates[static_cast<std::size_t>(pin)].hover.getAlpha() != 0);
        }
    repaint();
}

juce::Rectangle<int> QuartonyxMatrixViewBase::PinBounds(int pin) const
{
    const JuceKorvaneLib::Button* button = mPins[static_cast<std::size_t>(pin)];
    if (button == nullptr)
        return {};
    return getLocalArea(button, button->getLocalBounds());
}

void QuartonyxMatrixViewBase::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paintOverChildren(g);
    const juce::Point<int> mouse = getMouseXYRelative();
    const bool over = isMouseOverOrDragging(true);
    for (int pin = 0; pin < kPins; ++pin)
    {
        const juce::Rectangle<int> area = PinBounds(pin);
        if (area.isEmpty())
            continue;
        const PinState& state = mPinStates[static_cast<std::size_t>(pin)];
        const bool hovered = over && area.contains(mouse) && state.hover.getAlpha() != 0;
        g.setColour(hovered ? state.hover : state.normal);
        g.fillRoundedRectangle(area.toFloat().reduced(1.0f), 3.0f);
        if (!state.name.empty() && area.getHeight() >= 8)
        {
            g.setColour(juce::Colours::white.withAlpha(0.85f));
            g.setFont(juce::Font(std::min(12.0f, static_cast<float>(area.getHeight()) * 0.6f)));
            g.drawFittedText(juce::String::fromUTF8(state.name.c_str()), area.reduced(3, 0),
                             juce::Justification::centredLeft, 1);
        }
    }
    // The row letters left of the first column.
    for (int row = 0; row < kRows; ++row)
    {
        const juce::Rectangle<int> first = PinBounds(row * kColumns);
        if (first.isEmpty() || first.getX() < 12)
            continue;
        g.setColour(juce::Colours::white.withAlpha(0.6f));
        g.setFont(juce::Font(std::min(12.0f, static_cast<float>(first.getHeight()))));
        g.drawText(juce::String::charToString(static_cast<juce::juce_wchar>('A' + row)),
                   juce::Rectangle<int>(first.getX() - 14, first.getY(), 12, first.getHeight()),
                   juce::Justification::centredRight);
    }
    // Slots that cannot be shown are veiled, and the grid says why.
    if (const std::string unavailable = GetUnavailableText(); !unavailable.empty())
    {
        const juce::Rectangle<int> area = getLocalBounds();
        g.setColour(mPinInitColour.withAlpha(0.92f));
        g.fillRect(area);
        g.setColour(juce::Colours::white.withAlpha(0.85f));
        g.setFont(juce::Font(14.0f));
        g.drawFittedText(juce::String::fromUTF8(unavailable.c_str()), area.reduced(16), juce::Justification::centred,
                         6);
    }
}

int QuartonyxMatrixViewBase::PinAt(juce::Point<int> position) const
{
    // Bands around the pins: each pin owns the space up to the midpoints to its neighbours.
    int row = -1;
    int column = -1;
    for (int r = 0; r < kRows && row < 0; ++r)
    {
        const juce::Rectangle<int> pin = PinBounds(r * kColumns);
        const int top = r == 0 ? pin.getY() - 1 : (PinBounds((r - 1) * kColumns).getBottom() + pin.getY()) / 2;
        const int bottom = r == kRows - 1 ? pin.getBottom() + 1 : (pin.getBottom() + PinBounds((r + 1) * kColumns).getY()) / 2;
        if (position.y >= top && position.y < bottom)
            row = r;
    }
    for (int c = 0; c < kColumns && column < 0; ++c)
    {
        const juce::Rectangle<int> pin = PinBounds(c);
        const int left = c == 0 ? pin.getX() - 1 : (PinBounds(c - 1).getRight() + pin.getX()) / 2;
        const int right = c == kColumns - 1 ? pin.getRight() + 1 : (pin.getRight() + PinBounds(c + 1).getX()) / 2;
        if (position.x >= left && position.x < right)
            column = c;
    }
    return row < 0 || column < 0 ? -1 : row * kColumns + column;
}

void QuartonyxMatrixViewBase::ClickPin(int pin, const juce::ModifierKeys& modifiers)
{
    if (pin < 0 || pin >= kPins)
        return;
    const int32_t key = Key(mPage, pin);
    if (modifiers.isShiftDown() && mAnchor.has_value())
    {
        if (*mAnchor >= 0)
            for (int32_t k = std::min(key, *mAnchor); k <= std::max(key, *mAnchor); ++k)
                if (k % kItemsPerPage != 0)
                    mSelection.insert(k);
        mAnchor = key;
        UpdateView();
    }
    else if (!modifiers.isCommandDown() && !modifiers.isShiftDown())
    {
        if (modifiers.isPopupMenu())
        {
            if (mSelection.count(key) == 0)
                mSelection = {key};
            mAnchor = key;
            UpdateView();
            // The menu is asynchronous: its actions capture what they need when it opens.
            ShowContextMenu(mPage, pin);
        }
        else if (modifiers.isLeftButtonDown() || modifiers.getRawFlags() == 0)
        {
            mSelection.clear();
            mAnchor.reset();
            RequestItemSelection(mPage, pin);
            UpdateView();
        }
        else
            return;
    }
    else if (mSelection.count(key) != 0)
    {
        mSelection.erase(key);
        mAnchor.reset();
        UpdateView();
    }
    else
    {
        mSelection.insert(key);
        mAnchor = key;
        UpdateView();
    }
    EmitSelectionChanged();
}

void QuartonyxMatrixViewBase::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    const auto found = std::find(mPins.begin(), mPins.end(), component);
    if (found == mPins.end() || component == nullptr)
        return;
    const juce::ScopedValueSetter<std::optional<juce::Point<int>>> menuPoint(mMenuPoint, event.getScreenPosition());
    ClickPin(static_cast<int>(found - mPins.begin()), event.mods);
}

void QuartonyxMatrixViewBase::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    const auto found = std::find(mPins.begin(), mPins.end(), component);
    if (found == mPins.end() || component == nullptr || event.getDistanceFromDragStart() <= 6)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || !mPressDrag.Claim(event))
        return;
    const int32_t key = Key(mPage, static_cast<int>(found - mPins.begin()));
    if (mSelection.count(key) == 0)
    {
        mSelection = {key};
        mAnchor = key;
        EmitSelectionChanged();
        UpdateView();
    }
    mCachedPresetsValid = false;
    // The grid as the toolkit pictures a drag from the grid itself: half see-through, fading out
    // from where it was pressed, under the pointer there.
    constexpr float kScale = 2.0f;
    const juce::Point<int> pressed = getLocalPoint(nullptr, event.source.getLastMouseDownPosition().roundToInt());
    const juce::Image snapshot =
        createComponentSnapshot(getLocalBounds(), true, kScale).convertedToFormat(juce::Image::ARGB);
    juce::Image fade(juce::Image::SingleChannel, snapshot.getWidth(), snapshot.getHeight(), true);
    {
        juce::Graphics g(fade);
        const juce::Point<float> centre = pressed.toFloat() * kScale;
        juce::ColourGradient gradient(juce::Colours::white, centre, juce::Colours::transparentWhite,
                                      centre + juce::Point<float>(0.0f, kScale * 400.0f), true);
        gradient.addColour(0.375, juce::Colours::white);
        g.setGradientFill(gradient);
        g.fillAll();
    }
    juce::Image image(juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
    {
        juce::Graphics g(image);
        g.reduceClipRegion(fade, {});
        g.setOpacity(0.6f);
        g.drawImageAt(snapshot, 0, 0);
    }
    const juce::Point<int> offset = -pressed;
    container->startDragging(juce::String(GetDragDescription()), &NewDragSource(*container),
                             juce::ScaledImage(image, kScale), false, &offset, &event.source);
}

QuartonyxMatrixDragSource& QuartonyxMatrixViewBase::NewDragSource(const juce::DragAndDropContainer& container)
{
    // One the toolkit still holds (a drag that ended moments ago) is kept until no drag is left:
    // its drag refers to it.
    if (!container.isDragAndDropActive())
        mDragSources.clear();
    mDragSources.push_back(std::make_unique<QuartonyxMatrixDragSource>(*this, *this));
    QuartonyxMatrixDragSource& source = *mDragSources.back();
    source.setBounds(getLocalBounds());
    addAndMakeVisible(source);
    return source;
}

bool QuartonyxMatrixViewBase::IsOwnDrag(const juce::Component* source) const
{
    if (source == this)
        return true;
    const auto* own = dynamic_cast<const QuartonyxMatrixDragSource*>(source);
    return own != nullptr && own->IsOf(*this);
}

bool QuartonyxMatrixViewBase::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void QuartonyxMatrixViewBase::itemDragMove(const SourceDetails& details)
{
    auto* source = dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(details.sourceComponent.get());
    const int pin = PinAt(details.localPosition);
    const bool active = source != nullptr && pin >= 0;
    const int count = active ? std::max(1, source->CountDraggedPresets()) : 0;
    if (active == mDropHighlight && pin == mDropFirst && count == mDropCount)
        return;
    mDropHighlight = active;
    mDropFirst = pin;
    mDropCount = std::min(count, kPins - std::max(pin, 0));
    UpdateView();
}

void QuartonyxMatrixViewBase::itemDragExit(const SourceDetails&)
{
    mDropHighlight = false;
    UpdateView();
}

void QuartonyxMatrixViewBase::itemDropped(const SourceDetails& details)
{
    mDropHighlight = false;
    // Page and slot are taken now: whatever the user does before a confirmation, the drop
    // lands where it was dropped.
    const uint32_t page = mPage;
    const int pin = PinAt(details.localPosition);
    UpdateView();
    auto* source = dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(details.sourceComponent.get());
    if (source == nullptr || pin < 0)
        return;
    if (IsOwnDrag(details.sourceComponent.get()))
        PresetsFromInternalSourceDropped(page, pin);
    else
    {
        juce::Component::SafePointer<QuartonyxMatrixViewBase> self(this);
        source->WithDraggedPresets([self, page, pin](std::vector<PresetData> presets) {
            if (self != nullptr)
                self->PresetsFromExternalSourceDropped(std::move(presets), page, pin);
        });
    }
    source->DragEnded();
}

// ----- the context menu and the questions -----

QuartonyxBrowserPopupMenuHelper* QuartonyxMatrixViewBase::GetPopupMenuHelper() const
{
    JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    auto* browser = controller != nullptr ? dynamic_cast<QuartonyxPresetBrowserController*>(controller->GetPresetBrowserController())
                                          : nullptr;
    return browser != nullptr ? &browser->GetPopupMenuHelper() : nullptr;
}

void QuartonyxMatrixViewBase::InitAfterAllGUILoaded()
{
    SmartComponent* root = GuiRootOf(*this);
    mMessagePopup = dynamic_cast<JuceKorvaneLib::MessagePopup*>(root->GetChildComponent("MessagePopup", true));
    // The memory list hands the save form to the menu; a layout without that list still saves.
    QuartonyxBrowserPopupMenuHelper* helper = GetPopupMenuHelper();
    if (helper != nullptr && helper->GetSavePopup() == nullptr)
        helper->SetSavePopup(dynamic_cast<JuceKorvaneLib::PresetSavePopup*>(root->GetChildComponent("PresetSavePopup", true)));
    if (mMessagePopup == nullptr)
        KLOG("gui", kLogError, GetComponentName(), ": Mandatory component MessagePopup not found");
}

void QuartonyxMatrixViewBase::ConfirmOverwrite(int32_t key, int count, std::function<void()> write)
{
    JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    if (controller == nullptr || count <= 0)
        return;
    Korvane::QuartonyxEditor::ConfirmOverwrite(mMessagePopup, mPreferences, AreSlotsFree(controller->GetItems(), key, count),
                                               count, false, std::move(write), GetComponentName());
}

void QuartonyxMatrixViewBase::InitCurrentSelection()
{
    JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    if (controller == nullptr || !controller->HasFixedLayout() || mSelection.empty())
        return;
    if (mMessagePopup == nullptr)
    {
        KLOG("gui", kLogError, GetComponentName(), ": no message popup to confirm the init; nothing changed");
        return;
    }
    // What "Ok" empties is decided now: the selection and the project of this moment.
    const std::set<int32_t> keys = mSelection;
    const std::string project = controller->GetCurrentPlaylistName();
    const std::size_t count = keys.size();
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Init preset");
    mMessagePopup->SetMessage("Are you sure you want to init " + std::to_string(count) +
                              (count > 1 ? " Presets" : " Preset") + " ?");
    mMessagePopup->FitToText();
    juce::Component::SafePointer<QuartonyxMatrixViewBase> self(this);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(0, "Ok", [self, keys, project] {
        JuceKorvaneLib::PlaylistController* c = self != nullptr ? self->GetItemsController() : nullptr;
        if (c == nullptr || c->GetCurrentPlaylistName() != project)
            return true;
        c->DeleteItems(keys);
        self->UpdateView();
        return true;
    }, true, true);
    mMessagePopup->Open();
}

void QuartonyxMatrixViewBase::ShowSlotMenu(uint32_t page, int pin)
{
    JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    QuartonyxBrowserPopupMenuHelper* helper = GetPopupMenuHelper();
    if (controller == nullptr || helper == nullptr)
        return;
    // What the menu acts on is captured now; the answer comes later.
    juce::Component::SafePointer<QuartonyxMatrixViewBase> self(this);
    const std::set<int32_t> keys = mSelection;
    const std::string project = controller->GetCurrentPlaylistName();
    const int32_t target = Key(page, pin);
    juce::Rectangle<int> area = getScreenBounds();
    if (mMenuPoint.has_value())
        area = juce::Rectangle<int>().withPosition(*mMenuPoint);
    else if (pin >= 0 && pin < kPins && mPins[static_cast<std::size_t>(pin)] != nullptr)
        area = mPins[static_cast<std::size_t>(pin)]->getScreenBounds();
    helper->ShowPresetMenu(GetSelectionCount(), pin, this, area, [self, keys, target, project](int id) {
        if (self != nullptr)
            self->RunMenuEntry(id, keys, target, project);
    });
}

void QuartonyxMatrixViewBase::RunMenuEntry(int id, const std::set<int32_t>& keys, int32_t target,
                                           const std::string& project)
{
    JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    if (controller == nullptr || controller->GetCurrentPlaylistName() != project)
        return;
    if (id == QuartonyxBrowserPopupMenuHelper::kCopy)
        CopySlots(keys, project);
    else if (id == QuartonyxBrowserPopupMenuHelper::kPaste)
        PasteSlots(target, project);
    else if (id == QuartonyxBrowserPopupMenuHelper::kInit)
    {
        mSelection = keys;
        InitCurrentSelection();
        return;
    }
    else if (id == QuartonyxBrowserPopupMenuHelper::kSaveAs)
        SaveSlotPresetAs(target);
    else if (id == QuartonyxBrowserPopupMenuHelper::kSaveHere)
        SaveCurrentPresetHere(target, project);
    UpdateView();
}

void QuartonyxMatrixViewBase::CopySlots(const std::set<int32_t>& keys, const std::string& project)
{
    JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    QuartonyxBrowserPopupMenuHelper* helper = GetPopupMenuHelper();
    if (controller == nullptr || helper == nullptr || keys.empty())
        return;
    // Smallest key first; a key that names no slot gives an empty record.
    std::vector<JuceKorvaneLib::SSongPresetInfo> entries;
    const std::vector<JuceKorvaneLib::SPlaylistItem>& items = controller->GetItems();
    for (const int32_t key : keys)
        entries.push_back(key >= 0 && key < static_cast<int32_t>(items.size()) && !items[static_cast<std::size_t>(key)].isSong
                              ? items[static_cast<std::size_t>(key)].preset
                              : JuceKorvaneLib::SSongPresetInfo {});
    QuartonyxBrowserPopupMenuHelper::CopiedPresetsReader reader = MakeCopiedPresetsReader(keys, entries);
    helper->CopyPresets(std::move(entries), controller, project, keys, std::move(reader));
    controller->StoreSelectedItems(keys);
}

void QuartonyxMatrixViewBase::PasteSlots(int32_t target, const std::string& project)
{
    JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    QuartonyxBrowserPopupMenuHelper* helper = GetPopupMenuHelper();
    if (controller == nullptr || helper == nullptr || helper->GetCopiedPresets().empty())
        return;
    // The copy of this very matrix (its controller's copy buffer still holds it): the controller
    // pastes its buffer as it does for its list.
    if (helper->GetCopySource() == controller && helper->GetCopyProject() == project &&
        controller->GetClipboardPlaylist() == project && controller->GetClipboard().size() == helper->GetCopiedPresets().size())
    {
        controller->PasteCopiedElements(target, project);
        return;
    }
    juce::Component::SafePointer<QuartonyxMatrixViewBase> self(this);
    helper->ReadCopiedPresets([self, target, project](bool read, std::vector<PresetData> presets) {
        if (self == nullptr)
            return;
        if (!read)
        {
            KLOG("gui", kLogError, self->GetComponentName(), ": the copied presets cannot be read; nothing was pasted");
            return;
        }
        self->WriteSlotPresets(std::move(presets), target, project);
    });
}

void QuartonyxMatrixViewBase::SaveSlotPresetAs(int32_t key)
{
    QuartonyxBrowserPopupMenuHelper* helper = GetPopupMenuHelper();
    if (helper == nullptr)
        return;
    juce::Component::SafePointer<QuartonyxMatrixViewBase> self(this);
    ReadSlotPreset(key, [self](std::optional<PresetData> preset) {
        if (self == nullptr || !preset)
            return;
        if (QuartonyxBrowserPopupMenuHelper* popups = self->GetPopupMenuHelper())
            popups->SaveAsPreset(*preset);
    });
}

void QuartonyxMatrixViewBase::SaveCurrentPresetHere(int32_t key, const std::string& project)
{
    QuartonyxBrowserPopupMenuHelper* helper = GetPopupMenuHelper();
    if (helper == nullptr)
        return;
    juce::Component::SafePointer<QuartonyxMatrixViewBase> self(this);
    // Whether the sound the form saves was edited: as the panel is when the form takes it.
    const JuceKorvaneLib::IPresetManager* presets = helper->GetPresetManager();
    const bool edited = presets != nullptr && presets->IsShownModified();
    helper->SaveCurrentPresetHere(true, true, [self, key, project, edited](const PresetData& chosen) {
        if (self != nullptr)
            self->StoreSavedPresetHere(chosen, key, project, edited);
    });
}

void QuartonyxMatrixViewBase::StoreSavedPresetHere(const PresetData& chosen, int32_t key, const std::string& project,
                                                   bool edited)
{
    // An Init flagged preset empties the slot it is written into; the panel's Init once edited is
    // a sound of its own and goes in as a program under the chosen name, and into the library as
    // that sound (a later drop of the library's copy writes it, not an empty slot).
    PresetData copy = chosen;
    if (edited && copy.mId.mIsInitPreset == 1)
        copy.mId.mIsInitPreset = 0;
    if (QuartonyxBrowserPopupMenuHelper* helper = GetPopupMenuHelper())
        helper->SaveIntoLibrary(copy);
    // The slot keeps its preset until the saved one is written into it (a refused write keeps it).
    copy.mId.mPlaylistPreset = 0;
    WriteSlotPresets({copy}, key, project);
    UpdateView();
}

// ----- the project matrix -----

std::optional<int> QuartonyxMatrixViewBase::GetCurrentSlotInPage(uint32_t page) const
{
    const JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    if (controller == nullptr)
        return std::nullopt;
    const int32_t current = controller->GetCurrentItem();
    if (current <= 0 || current % kItemsPerPage == 0 || (current - 1) / kItemsPerPage != static_cast<int32_t>(page))
        return std::nullopt;
    return PinOfKey(current);
}

std::string QuartonyxMatrixViewBase::GetSlotName(uint32_t page, int pin) const
{
    const JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    return controller != nullptr ? controller->GetPresetOfItem(Key(page, pin)).name : std::string();
}

bool QuartonyxMatrixViewBase::IsInitSlot(uint32_t page, int pin) const
{
    const JuceKorvaneLib::PlaylistController* controller = GetItemsController();
    return controller == nullptr || controller->GetPresetOfItem(Key(page, pin)).placeholder;
}

void QuartonyxMatrixViewBase::ShowContextMenu(uint32_t page, int pin)
{
    ShowSlotMenu(page, pin);
}

QuartonyxProjectComponentMatrix::QuartonyxProjectComponentMatrix(const std::string& name,
                                                                 QuartonyxProjectController* controller)
    : QuartonyxMatrixViewBase(name), mController(controller)
{
    if (mController != nullptr)
        mController->AddView(this);
    RegisterSlot<void(const std::string&)>("SetCurrentPlaylist", JuceKorvaneLib::DeclarativeUI::e_void_string,
                                           [this](const std::string& project) {
                                               if (mController != nullptr)
                                                   mController->SetPlaylist(project);
                                           });
    RegisterSlot<void()>("SendCurrentPlaylistToHardware", JuceKorvaneLib::DeclarativeUI::e_void_void,
                         [this] { SendCurrentPlaylistToHardware(); });
}

void QuartonyxProjectComponentMatrix::SendCurrentPlaylistToHardware()
{
    auto* browser = mController != nullptr ? dynamic_cast<QuartonyxPresetBrowserController*>(mController->GetPresetBrowserController())
                                           : nullptr;
    ConfirmSendProject(GetMessagePopup(), browser, mController, *this);
}

QuartonyxProjectComponentMatrix::~QuartonyxProjectComponentMatrix()
{
    if (mController != nullptr)
        mController->RemoveView(this);
}

std::unique_ptr<QuartonyxProjectComponentMatrix> QuartonyxProjectComponentMatrix::Create(
    const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared, QuartonyxProjectController* primary,
    QuartonyxProjectController* second)
{
    const rapidxml::xml_attribute<char>* useSecond = node.first_attribute("uses-second-controller");
    const bool second_ = useSecond != nullptr && std::string(useSecond->value(), useSecond->value_size()) == "1";
    auto matrix = std::make_unique<QuartonyxProjectComponentMatrix>(title, second_ ? second : primary);
    matrix->ReadPinColours(node, shared);
    return matrix;
}

void QuartonyxProjectComponentMatrix::RequestItemSelection(uint32_t page, int pin)
{
    if (mController != nullptr && !mController->GetCurrentPlaylistName().empty())
        mController->SetCurrentItem(Key(page, pin), false);
}

std::vector<PresetData> QuartonyxProjectComponentMatrix::GetDraggedPresets()
{
    if (mCachedPresetsValid)
        return mCachedPresets;
    std::vector<PresetData> presets;
    // An unreadable slot stops the drag's presets altogether: it never travels as an empty slot.
    if (mController == nullptr || !mController->ReadItemPresets(mSelection, presets))
        presets.clear();
    mCachedPresets = presets;
    mCachedPresetsValid = true;
    return presets;
}

void QuartonyxProjectComponentMatrix::PresetsFromExternalSourceDropped(std::vector<PresetData> presets, uint32_t page,
                                                                       int pin)
{
    if (mController == nullptr || presets.empty())
        return;
    const std::string project = mController->GetCurrentPlaylistName();
    if (project.empty())
        return;
    // The presets, the project and the slot of the drop: "Ok" writes them there.
    const int32_t key = Key(page, pin);
    const int count = static_cast<int>(presets.size());
    auto dropped = std::make_shared<std::vector<PresetData>>(std::move(presets));
    juce::Component::SafePointer<QuartonyxProjectComponentMatrix> self(this);
    ConfirmOverwrite(key, count, [self, dropped, project, key] {
        if (self == nullptr || self->mController == nullptr)
            return;
        self->mController->AddDraggedPresets(*dropped, project, key);
        self->UpdateView();
    });
}

void QuartonyxProjectComponentMatrix::PresetsFromInternalSourceDropped(uint32_t page, int pin)
{
    if (mController == nullptr || mSelection.empty())
        return;
    const std::set<int32_t> moved = mSelection;
    const std::string project = mController->GetCurrentPlaylistName();
    juce::Component::SafePointer<QuartonyxProjectComponentMatrix> self(this);
    ConfirmOverwrite(Key(page, pin), static_cast<int>(moved.size()), [self, moved, project, page, pin] {
        if (self == nullptr || self->mController == nullptr || self->mController->GetCurrentPlaylistName() != project)
            return;
        if (self->mController->MoveItemsTo(moved, Key(page, pin)))
        {
            self->mSelection.clear();
            for (std::size_t k = 0; k < moved.size() && pin + static_cast<int>(k) < kPins; ++k)
                self->mSelection.insert(Key(page, pin + static_cast<int>(k)));
            self->EmitSelectionChanged();
        }
        self->UpdateView();
    });
}

JuceKorvaneLib::PlaylistController* QuartonyxProjectComponentMatrix::GetItemsController() const
{
    return mController;
}

void QuartonyxProjectComponentMatrix::ReadSlotPreset(int32_t key, std::function<void(std::optional<PresetData>)> done)
{
    std::vector<PresetData> presets;
    if (mController == nullptr || !mController->ReadItemPresets({key}, presets) || presets.size() != 1 ||
        presets.front().mId.mIsInitPreset == 1)
        done(std::nullopt);
    else
        done(presets.front());
}

QuartonyxBrowserPopupMenuHelper::CopiedPresetsReader QuartonyxProjectComponentMatrix::MakeCopiedPresetsReader(
    const std::set<int32_t>&, const std::vector<JuceKorvaneLib::SSongPresetInfo>& entries) const
{
    // The slots' own files, whatever project is current when they are pasted.
    return [entries](const QuartonyxBrowserPopupMenuHelper::CopiedPresetsDone& done) {
        std::vector<PresetData> presets;
        const bool read = QuartonyxProjectController::ReadEntryPresets(entries, presets);
        done(read, std::move(presets));
    };
}

void QuartonyxProjectComponentMatrix::WriteSlotPresets(std::vector<PresetData> presets, int32_t key,
                                                       const std::string& project)
{
    if (mController != nullptr && !project.empty())
        mController->AddDraggedPresets(std::move(presets), project, key);
}

// ----- the memory matrix -----

QuartonyxHardwareComponentMatrix::QuartonyxHardwareComponentMatrix(const std::string& name,
                                                                   QuartonyxHardwareController* controller)
    : QuartonyxMatrixViewBase(name), mController(controller)
{
    if (mController != nullptr)
        mController->AddView(this);
}

QuartonyxHardwareComponentMatrix::~QuartonyxHardwareComponentMatrix()
{
    if (mController != nullptr)
        mController->RemoveView(this);
}

void QuartonyxHardwareComponentMatrix::SetShown(bool shown)
{
    QuartonyxMatrixViewBase::SetShown(shown);
    if (mController != nullptr && shown)
        mController->ViewShown(*this);
}

std::unique_ptr<QuartonyxHardwareComponentMatrix> QuartonyxHardwareComponentMatrix::Create(
    const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared, QuartonyxHardwareController* controller)
{
    auto matrix = std::make_unique<QuartonyxHardwareComponentMatrix>(title, controller);
    matrix->ReadPinColours(node, shared);
    return matrix;
}

void QuartonyxHardwareComponentMatrix::RequestItemSelection(uint32_t page, int pin)
{
    if (mController != nullptr && !mController->GetItems().empty())
        mController->SetCurrentItem(Key(page, pin), false);
}

std::vector<PresetData> QuartonyxHardwareComponentMatrix::GetDraggedPresets()
{
    return mCachedPresetsValid ? mCachedPresets : std::vector<PresetData> {};
}

void QuartonyxHardwareComponentMatrix::WithDraggedPresets(std::function<void(std::vector<PresetData>)> take)
{
    mDragPresets.With(*this, mController, mSelection, std::move(take));
}

void QuartonyxHardwareComponentMatrix::CacheDraggedPresets() { mDragPresets.Cache(*this, mController, mSelection); }

void QuartonyxHardwareComponentMatrix::PresetsFromExternalSourceDropped(std::vector<PresetData> presets, uint32_t page,
                                                                        int pin)
{
    if (mController == nullptr || presets.empty())
        return;
    const int32_t key = Key(page, pin);
    const int count = static_cast<int>(presets.size());
    auto dropped = std::make_shared<std::vector<PresetData>>(std::move(presets));
    juce::Component::SafePointer<QuartonyxHardwareComponentMatrix> self(this);
    ConfirmOverwrite(key, count, [self, dropped, key] {
        if (self == nullptr || self->mController == nullptr)
            return;
        self->mController->InsertPresets(*dropped, self->mController->GetCurrentPlaylistName(), key);
        self->UpdateView();
    });
}

void QuartonyxHardwareComponentMatrix::PresetsFromInternalSourceDropped(uint32_t page, int pin)
{
    if (mController == nullptr || mSelection.empty())
        return;
    const std::vector<JuceKorvaneLib::SSongPresetInfo> moved = mController->GetItemsAt(mSelection);
    juce::Component::SafePointer<QuartonyxHardwareComponentMatrix> self(this);
    ConfirmOverwrite(Key(page, pin), static_cast<int>(mSelection.size()), [self, moved, page, pin] {
        if (self == nullptr || self->mController == nullptr)
            return;
        self->mController->MoveDroppedPresets(moved, self->mController->GetCurrentPlaylistName(), Key(page, pin));
        self->UpdateView();
    });
}

JuceKorvaneLib::PlaylistController* QuartonyxHardwareComponentMatrix::GetItemsController() const
{
    return mController;
}

std::string QuartonyxHardwareComponentMatrix::GetUnavailableText() const
{
    return mController != nullptr ? mController->MemoryUnavailableText() : std::string();
}

void QuartonyxHardwareComponentMatrix::ReadSlotPreset(int32_t key, std::function<void(std::optional<PresetData>)> done)
{
    const auto received = [done](std::vector<PresetData> presets) {
        if (presets.empty() || presets.back().mId.mIsInitPreset == 1)
            done(std::nullopt);
        else
            done(std::move(presets.back()));
    };
    if (mController == nullptr || key <= 0 || key % kItemsPerPage == 0 || !mController->ReadPresetsFromHardware({key}, received))
        done(std::nullopt);
}

QuartonyxBrowserPopupMenuHelper::CopiedPresetsReader QuartonyxHardwareComponentMatrix::MakeCopiedPresetsReader(
    const std::set<int32_t>& keys, const std::vector<JuceKorvaneLib::SSongPresetInfo>&) const
{
    // The programs as the synthesizer holds them when they are pasted, received on the memory
    // librarian's worker. The librarian lives as long as the clipboard (both belong to the
    // browser controller).
    QuartonyxHardwareController* memory = mController;
    std::set<int32_t> slots;
    for (const int32_t key : keys)
        if (key > 0 && key % kItemsPerPage != 0)
            slots.insert(key);
    return [memory, slots](const QuartonyxBrowserPopupMenuHelper::CopiedPresetsDone& done) {
        const std::size_t count = slots.size();
        const auto received = [done, count](std::vector<PresetData> presets) {
            const bool read = presets.size() == count;
            done(read, std::move(presets));
        };
        if (memory == nullptr || !memory->ReadPresetsFromHardware(slots, received))
            done(false, {});
    };
}

void QuartonyxHardwareComponentMatrix::WriteSlotPresets(std::vector<PresetData> presets, int32_t key, const std::string&)
{
    if (mController != nullptr)
        mController->InsertPresets(std::move(presets), mController->GetCurrentPlaylistName(), key);
}
} // namespace Korvane::QuartonyxEditor
