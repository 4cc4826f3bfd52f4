#include "PresetBrowser/filters/EditableButton.h"

#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "widgets/text/TextBox.h"

#include <xml/xml_tools.h>
#include <xml/XMLUtils.h>
#include "Utils/XMLUtils.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace Names = PresetBrowserNames::EditableButtonNames;

namespace
{
constexpr int kDisplayTailBytes = 4;
constexpr int kShortestDisplayLimit = kDisplayTailBytes + 1;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

bool ReadNodeOrStyleBool(std::string_view name, const rapidxml::xml_node<char>* node,
                         const rapidxml::xml_node<char>* style, const SShared& shared, bool& value)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, node, style);
    if (attribute == nullptr)
        return false;
    value = XmlTools::GetBoolAttribute(attribute, XMLUtils::NodeName(*node), shared.mNumericConstants);
    return true;
}
} // namespace

std::string EditableButton::ShortenForDisplay(const std::string& text, int32_t maxChars)
{
    if (maxChars <= 0)
        return text;
    const auto limit = static_cast<std::size_t>(std::max(maxChars, kShortestDisplayLimit));
    if (text.size() <= limit)
        return text;
    // The head ends and the tail starts on character boundaries.
    std::size_t head = limit - kDisplayTailBytes;
    while (head > 0 && IsUtf8Continuation(text[head]))
        --head;
    std::size_t tail = text.size() - kDisplayTailBytes;
    while (tail < text.size() && IsUtf8Continuation(text[tail]))
        ++tail;
    return text.substr(0, head) + "..." + text.substr(tail);
}

EditableButton::EditableButton(const std::string& name, bool editable)
    : Button(name, 1), MouseEnterGroup(this, Watching::WhenAsked), mEditable(editable)
{
}

EditableButton::~EditableButton()
{
    if (mEditor)
    {
        mEditor->RemoveListener(this);
        removeChildComponent(mEditor.get());
    }
    if (mDeleteButton)
        removeChildComponent(mDeleteButton.get());
}

std::unique_ptr<EditableButton> EditableButton::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                       SShared& shared)
{
    const ToggleAttribute toggle = GetToggleAttribute(*node, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    bool editable = false;
    ReadNodeOrStyleBool(Names::kEditable, node, style, shared, editable);
    auto button = std::make_unique<EditableButton>(name, editable);
    button->SetEditable(editable);
    SetToggleAttributes(*button, toggle);
    button->SetBorderColour(juce::Colour(kUnsetColour));
    button->mMaxEditLength = Names::kNameMaxLength;
    button->mAllowedChars = std::string(Names::kNameCharacters);
    ReadNodeOrStyleBool(Names::kRespectTextDisplay, node, style, shared, button->mRespectTextDisplay);
    return button;
}

void EditableButton::Register()
{
    ComponentFactory::AddComponent(Names::kEditablebutton, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

void EditableButton::SetEditable(bool editable)
{
    if (mEditor)
    {
        mEditor->SetEnabled(editable);
        if (!editable && mEditor->isVisible())
            EndEditing();
    }
    if (mEditable != editable)
        mEditable = editable;
}

const std::string& EditableButton::GetFullText() const
{
    // The shown text is the drawable's own (no button of the lists draws another): a reference,
    // not a copy per item of a list of thousands.
    if (mSettingText || mMaxDisplayChars <= 0)
        return mText;
    return mFullText;
}

void EditableButton::SetText(std::string_view text)
{
    mSettingText = true;
    if (mMaxDisplayChars <= 0)
        Button::SetText(text);
    else
    {
        mFullText = std::string(text);
        Button::SetText(ShortenForDisplay(mFullText, mMaxDisplayChars));
    }
    mSettingText = false;
    if (mOwner != nullptr)
        mOwner->OnOwnedFullTextChanged(mOwnerIndex);
}

void EditableButton::SetToggleState(bool state)
{
    ApplyOwnerState();
    Button::SetToggleState(state);
}

void EditableButton::paint(juce::Graphics& g)
{
    ApplyOwnerState();
    Button::paint(g);
}

bool EditableButton::hitTest(int x, int y)
{
    ApplyOwnerState();
    return Button::hitTest(x, y);
}

void EditableButton::mouseEnter(const juce::MouseEvent& event)
{
    // The toolkit tells the button's mouse listeners after the button itself: the group hears
    // this enter too.
    StartWatching();
    ApplyOwnerState();
    Button::mouseEnter(event);
}

void EditableButton::childrenChanged()
{
    // The mouse may come straight onto a child (the editor, the glyph button), past the button.
    if (getNumChildComponents() > 0)
        StartWatching();
    Button::childrenChanged();
}

void EditableButton::mouseDown(const juce::MouseEvent& event)
{
    ApplyOwnerState();
    Button::mouseDown(event);
}

bool EditableButton::keyPressed(const juce::KeyPress& key)
{
    ApplyOwnerState();
    return Button::keyPressed(key);
}

bool EditableButton::IsEditing() const { return mEditor != nullptr && mEditor->isVisible(); }

int EditableButton::TextOffset() const { return static_cast<int>(mTextX * static_cast<float>(getWidth())); }

void EditableButton::CreateEditor()
{
    TextBox::STextBoxAttribute attributes;
    mEditor = std::make_unique<TextBox>(GetComponentName() + "_textEditor", attributes);
    mEditor->SetEnabled(false);
    mEditor->setVisible(false);
    mEditor->SetFont(mFont);
    const juce::Colour offText = GetTextColourOff();
    mEditor->SetEditorColour(juce::TextEditor::highlightColourId, offText);
    mEditor->SetEditorColour(juce::TextEditor::focusedOutlineColourId, offText);
    mEditor->SetEditorColour(juce::TextEditor::highlightedTextColourId, mBackgroundColour.contrasting(0.8f));
    mEditor->mBackgroundColour = GetBackgroundOff();
    mEditor->SetTextColour(mTextColour);
    mEditor->SetInputRestriction(mMaxEditLength, mAllowedChars);
    mEditor->SetEnabled(mEditable);
    addChildComponent(mEditor.get());
    mEditor->AddListener(this);
    UpdateLayout();
}

void EditableButton::mouseUp(const juce::MouseEvent& event)
{
    ApplyOwnerState();
    Button::mouseUp(event);
    if (!mEditable)
        return;
    if (!mRespectTextDisplay)
        mTextDisplay = false;
    if (!mEditor)
        CreateEditor();
    const int x = TextOffset();
    mEditor->SetEnabled(true);
    mEditor->setVisible(true);
    mEditor->setBounds(x, 0, std::max(0, getWidth() - x), getHeight());
    mEditor->SetEditable(true);
    mEditor->SetTextColour(mTextColour);
    mEditor->SetTextBoxText("");
    mEditor->StartEditing();
    repaint();
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // The text box validated its text first (it listens to its editor before this button).
    if (!IsEditing())
        return;
    SetText(mEditor->GetText());
    EndEditing();
    SetToggleState(false);
}

void EditableButton::CancelEditing()
{
    if (!IsEditing())
        return;
    EndEditing();
    SetToggleState(false);
}

void EditableButton::textEditorFocusLost(juce::TextEditor&)
{
    if (!IsEditing())
        return;
    SetText(mEditor->GetText());
    EndEditing();
    SetToggleState(false);
}

void EditableButton::EndEditing()
{
    if (!mRespectTextDisplay)
        mTextDisplay = true;
    else if (!mTextDisplay)
        Button::SetText("");
    if (mEditor)
    {
        mEditor->SetEnabled(false);
        mEditor->setVisible(false);
        mEditor->SetTextBoxText("");
        mEditor->SetEditable(false);
    }
    UpdateLayout();
    repaint();
}

void EditableButton::UpdateAfterChildrenLoading() { Button::UpdateAfterChildrenLoading(); }

void EditableButton::UpdateLayout()
{
    Button::UpdateLayout();
    const int h = getHeight();
    const int w = getWidth();
    const int d = h * 3 / 4;
    const int m = std::max(0, (h - d) / 2);
    if (mEditor)
    {
        const int x = TextOffset();
        mEditor->setBounds(x, 0, std::max(0, w - x), h);
    }
    if (mDeleteButton)
        mDeleteButton->setBounds(w - m - static_cast<int>(static_cast<float>(d) * 1.2f), m + 1, d, d);
    repaint();
}

void EditableButton::AddDeleteButton(const std::string& glyph, float sizeFactor)
{
    if (mDeleteButton)
        return;
    mDeleteButton = std::make_unique<Button>(GetComponentName() + " delete", 0);
    Button& cross = *mDeleteButton;
    // Clicks on the cross are clicks on this button.
    cross.setInterceptsMouseClicks(false, false);
    cross.SetFont(AFont::GetInstance()->GetFont("Korvane.ttf"));
    cross.SetTextColour(GetTextColourOn());
    cross.mBackgroundColour = juce::Colour(kUnsetColour);
    cross.SetStateTextColours(GetTextColourOff(), GetTextColourOn());
    cross.SetText(glyph);
    const int h = getHeight();
    const int d = h * 3 / 4;
    const float ownerRatio = mFontHeightRatio > 0.0f ? mFontHeightRatio : 0.5f;
    const float glyphScale = glyph == PresetBrowserNames::EditableButtonNames::kDeleteGlyph ? 0.6f : 1.0f;
    const float ownerWidth = std::max(1.0f, static_cast<float>(getWidth()));
    cross.mFontHeightRatio = ownerRatio * sizeFactor * glyphScale * ownerWidth / std::max(1.0f, static_cast<float>(d));
    addAndMakeVisible(cross);
    UpdateLayout();
    cross.UpdateLayout();
    cross.repaint();
}

void EditableButton::RestoreStateTextColour()
{
    ApplyTextColour(GetToggleState());
    repaint();
}

void EditableButton::onGroupMouseEnter(const juce::MouseEvent& event)
{
    ApplyOwnerState();
    if (mDeleteButton)
        repaint();
    Button::mouseEnter(event);
}

void EditableButton::onGroupMouseExit(const juce::MouseEvent& event)
{
    ApplyOwnerState();
    if (mDeleteButton)
    {
        const juce::Colour background = GetToggleState() ? GetBackgroundOn() : GetBackgroundOff();
        if (background.getARGB() != kUnsetColour)
            mBackgroundColour = background;
    }
    RestoreStateTextColour();
    Button::mouseExit(event);
}

void EditableButton::mouseExit(const juce::MouseEvent& event)
{
    ApplyOwnerState();
    // Moving onto a child keeps the group hovered: the state's colours stay.
    if (isMouseOver(true))
        RestoreStateTextColour();
    Button::mouseExit(event);
}

} // namespace Korvane::JuceKorvaneLib
