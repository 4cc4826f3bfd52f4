#include "widgets/text/TextBox.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/text/TextBoxControlled.h"
#include "widgets/text/TextNames.h"
#include "widgets/windows/KeyboardReturn.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace TbNames = Names::TextBox;

namespace
{
/// The justification a box's editor gets. A single line is already centred in the box's height by
/// the editor's top indent (UpdateEditorBounds): the toolkit centring it again in what is left
/// under that indent put it lower by half the indent and cut its foot. The line keeps its
/// horizontal place and stands at the top of what is under the indent.
juce::Justification EditorJustification(const juce::Justification& wanted, bool multiline)
{
    if (multiline)
        return wanted;
    return juce::Justification(wanted.getOnlyHorizontalFlags() | juce::Justification::top);
}

constexpr uint32_t kTextBoxUnset = SmartComponent::kUnsetColour;
/// The characters a file name cannot hold.
const char* const kFilenameRemoved = "\\/:*?\"<>|";
const char* const kLimitedCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
constexpr uint32_t kLargestNumber = 4294967295u;

juce::String Utf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }
} // namespace

// ---- Creation -----------------------------------------------------------------------------------

void TextBox::Register()
{
    ComponentFactory::AddComponent("textbox", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("codebox", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return CodeBox::Create(&c.node, c.title, c.shared);
    });
}

std::unique_ptr<TextBox> TextBox::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("textbox " + name + ": no layout node");
    STextBoxAttribute record;
    GetTextBoxAttribute(record, *node, shared);
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    if (XMLUtils::FindAttributeWithFallback("param", node, style) != nullptr)
        return TextBoxControlled::Create(*node, name, shared, record);
    return std::make_unique<TextBox>(name, record);
}

void TextBox::GetTextBoxAttribute(STextBoxAttribute& r, const Node& node, const SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    auto find = [&](std::string_view name) { return XMLUtils::FindAttributeWithFallback(name, &node, style); };
    auto flag = [&](std::string_view name, bool& field) {
        if (const auto* attribute = find(name))
            field = XmlTools::GetBoolAttribute(attribute, element, shared.mNumericConstants);
    };
    auto colour = [&](std::string_view name, juce::Colour& field) {
        if (const auto* attribute = find(name))
        {
            field = AColour::GetColourFromAttribute(attribute, shared);
            if (field.getARGB() == kTextBoxUnset)
                KORVANE_THROW("Cannot use transparentwhite colour for attribute " + std::string(name) +
                              " on component " + element + " as it is the default value");
        }
    };
    auto integer = [&](std::string_view name, int32_t& field) {
        if (find(name) != nullptr)
            field = static_cast<int32_t>(XMLUtils::ReadDoubleAttribute(name, &node, style, shared.mNumericConstants,
                                                                        field, 2147483647.0));
    };

    if (const auto* attribute = find(TbNames::kDataType))
    {
        const std::string text = XMLUtils::AttributeText(attribute);
        if (text == TbNames::kDec)
            r.mDataType = Dec;
        else if (text == TbNames::kString)
            r.mDataType = String;
        else if (text == TbNames::kFilename)
            r.mDataType = Filename;
        else if (text == TbNames::kLimitedString)
            r.mDataType = LimitedString;
        else if (text == TbNames::kHex)
            r.mDataType = Hex;
        else
            KORVANE_THROW(element + ": unknown data type '" + text + "'");
    }
    if (const std::string password =
            XMLUtils::GetAttributeString(TbNames::kPasswordChar, &node, style, shared.mStringConstants);
        !password.empty())
    {
        const juce::String text = Utf8(password);
        // Exactly one UTF-16 unit: one character of the Basic Multilingual Plane.
        if (text.length() != 1 || text[0] > 0xFFFF)
            KORVANE_THROW(element + ": password-char: must be only one unicode character.");
        r.mPasswordChar = text[0];
    }
    flag(TbNames::kEditable, r.mEditable);
    flag(TbNames::kFitToText, r.mFitToText);
    flag(TbNames::kShowScrollbar, r.mShowScrollbar);
    integer(TbNames::kScrollbarWidth, r.mScrollbarWidth);
    integer(TbNames::kMaxLength, r.mMaxLength);
    if (find(TbNames::kMultiline) != nullptr)
    {
        flag(TbNames::kMultiline, r.mMultiline);
        flag(TbNames::kReturnStartsNewLine, r.mReturnStartsNewLine);
    }
    flag(TbNames::kImmediateTextUpdate, r.mImmediateTextUpdate);
    colour(TbNames::kHighlightColor, r.mHighlightColour);
    colour(TbNames::kHighlightedTextColor, r.mHighlightedTextColour);
    colour(TbNames::kFocusedBorderColor, r.mFocusedBorderColour);
    if (const auto* attribute = find(TbNames::kEmptyText))
        r.mEmptyText = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
    flag(TbNames::kDontEditOnSimpleClick, r.mDontEditOnSimpleClick);
    r.mDiscreteOffset =
        XMLUtils::ReadIntAttribute(TbNames::kDiscreteOffset, &node, style, 0, shared.mNumericConstants, INT_MAX);
    flag(TbNames::kEllipsize, r.mEllipsize);
    flag(TbNames::kJustifyTextEditor, r.mJustifyTextEditor);
    flag(TbNames::kHideEditorIfNotFocused, r.mHideEditorIfNotFocused);
}

TextBox::TextBox(const std::string& name, const STextBoxAttribute& a)
    : SmartComponent(name), mDataType(a.mDataType)
{
    mEmptyText = a.mEmptyText;
    mTextValidatedSuccessfully = std::make_unique<StringSignal>();
    mNormalBackgroundColour = mBackgroundColour;
    // The inner editor shows the value; the box draws it itself only under the hide-editor rule.
    mTextDisplay = false;

    SetEnabled(a.mEditable);

    switch (mDataType)
    {
    case Filename:
        mLook.filter = std::make_unique<RemoveCharactersFilter>(kFilenameRemoved, a.mMaxLength);
        break;
    case LimitedString:
        mLook.filter = std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(a.mMaxLength, kLimitedCharacters);
        break;
    case Dec:
        mLook.filter = std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(a.mMaxLength, "0123456789");
        break;
    case Hex:
        mLook.filter =
            std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(a.mMaxLength, "0123456789ABCDEFabcdefx");
        break;
    case String:
    default:
        mLook.filter = std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(a.mMaxLength, juce::String());
        break;
    }
    mLook.passwordChar = a.mPasswordChar;
    for (int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                   juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        mLook.colours[id] = juce::Colour(0x00000000u);
    mShowScrollbar = a.mShowScrollbar;
    mLook.scrollbars = mShowScrollbar;
    mScrollbarWidth = a.mScrollbarWidth;
    mLook.scrollbarThickness = mScrollbarWidth;
    // A box that scrolls keeps its scroll position in its editor.
    mKeepsEditor = mShowScrollbar;

    mBackgroundColour = juce::Colour(0xFF000000u);
    SmartComponent::SetTextColour(juce::Colour(0xFFFFFFFFu));
    SmartComponent::SetBorderColour(juce::Colour(0xFFFFFFFFu));
    if (a.mHighlightColour.getARGB() != kTextBoxUnset)
        mLook.colours[juce::TextEditor::highlightColourId] = a.mHighlightColour;
    if (a.mHighlightedTextColour.getARGB() != kTextBoxUnset)
        mLook.colours[juce::TextEditor::highlightedTextColourId] = a.mHighlightedTextColour;
    if (a.mFocusedBorderColour.getARGB() != kTextBoxUnset)
        mFocusedBorderColour = a.mFocusedBorderColour;
    mHideEditorIfNotFocused = a.mHideEditorIfNotFocused;
    mLook.multiline = a.mMultiline;
    mLook.returnStartsNewLine = a.mReturnStartsNewLine;
    LeaveEditing();
    mFitToText = a.mFitToText;
    mImmediateTextUpdate = a.mImmediateTextUpdate;
    mDiscreteOffset = a.mDiscreteOffset;
    mEllipsize = a.mEllipsize;
    mJustifyTextEditor = a.mJustifyTextEditor;
    mDontEditOnSimpleClick = a.mDontEditOnSimpleClick;
    mLook.escapeAndReturnConsumed = false;
    if (mKeepsEditor)
        EnsureEditor();
    RegisterSignal(TbNames::kTextValidatedSuccessfully, e_void_string, mTextValidatedSuccessfully.get());
}

TextBox::~TextBox()
{
    if (mWatchingClicksOutside)
        juce::Desktop::getInstance().removeGlobalMouseListener(&mGlobalMouseHandler);
    if (mEditor != nullptr)
    {
        ReleaseKeyboardClaim(*mEditor);
        mEditor->removeListener(this);
    }
    ReleaseLifeToken();
    DisconnectAll();
}

std::unique_ptr<juce::AccessibilityHandler> TextBox::createAccessibilityHandler()
{
    return std::make_unique<TextBoxAH>(*this);
}

// ---- Numbers and shortening ---------------------------------------------------------------------

std::optional<uint32_t> TextBox::ParseNumber(const std::string& text, bool hex, bool& tooBig)
{
    tooBig = false;
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    // A sign is no digit: "-5" holds no number rather than a wrapped-around huge one.
    if (*start == '-' || *start == '+')
        return std::nullopt;
    const char* digits = start;
    if (hex && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits += 2;
    const bool hasDigit = hex ? std::isxdigit(static_cast<unsigned char>(*digits)) != 0
                              : std::isdigit(static_cast<unsigned char>(*digits)) != 0;
    if (!hasDigit)
    {
        // The bare prefix "0x" reads as 0.
        if (hex && digits != start)
            return 0u;
        return std::nullopt;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
    if (errno == ERANGE)
    {
        tooBig = true;
        return kLargestNumber;
    }
    return static_cast<uint32_t>(std::min<unsigned long long>(value, kLargestNumber));
}

std::string TextBox::FormatNumber(uint64_t value, bool hex)
{
    if (!hex)
        return std::to_string(value);
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::string TextBox::Ellipsized(const juce::String& text, const std::function<bool(const juce::String&)>& fits)
{
    if (fits(text))
        return text.toStdString();
    // The longest start (in whole characters) that fits, found by halving: O(log n) measures.
    int low = 0, high = text.length();
    while (low < high)
    {
        const int middle = (low + high + 1) / 2;
        if (fits(text.substring(0, middle)))
            low = middle;
        else
            high = middle - 1;
    }
    const int kept = std::max(0, low - 3);
    return (text.substring(0, kept) + "...").toStdString();
}

// ---- The value ----------------------------------------------------------------------------------

bool TextBox::EditorHasFocus() const
{
    return mEditor != nullptr && mEditor->hasKeyboardFocus(true);
}

// ---- The editor, made for an entry ------------------------------------------------------------

void TextBox::ConfigureEditor(juce::TextEditor& editor) const
{
    editor.setPopupMenuEnabled(false);
    editor.setInputFilter(mLook.filter.get(), false);
    if (mLook.passwordChar != 0 && mLook.passwordChar != editor.getPasswordCharacter())
        editor.setPasswordCharacter(mLook.passwordChar);
    for (const auto& [id, colour] : mLook.colours)
        editor.setColour(id, colour);
    editor.setScrollbarsShown(mLook.scrollbars);
    if (mLook.scrollbarThickness != -1)
        editor.setScrollBarThickness(mLook.scrollbarThickness);
    editor.setMultiLine(mLook.multiline, mLook.multiline);
    editor.setReturnKeyStartsNewLine(mLook.returnStartsNewLine);
    editor.setEscapeAndReturnKeysConsumed(mLook.escapeAndReturnConsumed);
    if (mLook.justification)
        editor.setJustification(EditorJustification(*mLook.justification, mLook.multiline));
    if (mLook.emptyText.isNotEmpty())
        editor.setTextToShowWhenEmpty(mLook.emptyText, mLook.emptyTextColour);
    editor.setEnabled(mLook.enabled);
    editor.setVisible(mLook.visible);
    editor.setBounds(mLook.bounds);
    if (mLook.border)
        editor.setBorder(*mLook.border);
    if (mLook.indents)
        editor.setIndents(mLook.indents->first, mLook.indents->second);
    if (mLook.font)
        editor.applyFontToAllText(*mLook.font);
    // The characters keep the text colour of the moment they were set, as in a kept editor.
    if (mLook.textColour)
        editor.setColour(juce::TextEditor::textColourId, *mLook.textColour);
    editor.setText(mLook.text, false);
    if (mLook.textColour)
    {
        if (auto it = mLook.colours.find(juce::TextEditor::textColourId); it != mLook.colours.end())
            editor.setColour(juce::TextEditor::textColourId, it->second);
        else
            editor.removeColour(juce::TextEditor::textColourId);
    }
    editor.setTitle(mLook.title);
}

TextBox::InnerEditor& TextBox::EnsureEditor()
{
    if (mEditor != nullptr)
        return *mEditor;
    mEditor = std::make_unique<InnerEditor>(GetComponentName() + " TextEditor");
    ConfigureEditor(*mEditor);
    mEditor->setInterceptsMouseClicks(false, false);
    mEditor->setWantsKeyboardFocus(false);
    // Behind the box's other children, where the kept editor was.
    addChildComponent(*mEditor, 0);
    // The box hears its editor first; the listeners added through it after.
    mEditor->addListener(this);
    for (juce::TextEditor::Listener* listener : mLook.listeners)
        mEditor->addListener(listener);
    for (juce::KeyListener* listener : mLook.keyListeners)
        mEditor->addKeyListener(listener);
    mEditor->onReturnKey = mLook.onReturnKey;
    return *mEditor;
}

juce::String TextBox::GetEditorText() const { return mEditor != nullptr ? mEditor->getText() : mLook.text; }

void TextBox::ShowEditorText(const juce::String& text, bool notify)
{
    if (mEditor != nullptr)
    {
        mEditor->setText(text, notify);
        return;
    }
    mLook.text = text;
    auto it = mLook.colours.find(juce::TextEditor::textColourId);
    mLook.textColour = it != mLook.colours.end() ? it->second : findColour(juce::TextEditor::textColourId);
    repaint();
}

void TextBox::SetEditorColour(int colourId, juce::Colour colour)
{
    mLook.colours[colourId] = colour;
    if (mEditor != nullptr)
        mEditor->setColour(colourId, colour);
    else
        repaint();
}

juce::Colour TextBox::GetEditorColour(int colourId) const
{
    if (auto it = mLook.colours.find(colourId); it != mLook.colours.end())
        return it->second;
    return mEditor != nullptr ? mEditor->findColour(colourId) : findColour(colourId);
}

void TextBox::SetEscapeAndReturnKeysConsumed(bool consumed)
{
    mLook.escapeAndReturnConsumed = consumed;
    if (mEditor != nullptr)
        mEditor->setEscapeAndReturnKeysConsumed(consumed);
}

void TextBox::SetInputFilter(std::unique_ptr<juce::TextEditor::InputFilter> filter)
{
    if (mEditor != nullptr)
        mEditor->setInputFilter(filter.get(), false);
    mLook.filter = std::move(filter);
}

void TextBox::AddEditorKeyListener(juce::KeyListener* listener)
{
    if (listener == nullptr)
        return;
    mLook.keyListeners.push_back(listener);
    if (mEditor != nullptr)
        mEditor->addKeyListener(listener);
}

void TextBox::RemoveEditorKeyListener(juce::KeyListener* listener)
{
    mLook.keyListeners.erase(std::remove(mLook.keyListeners.begin(), mLook.keyListeners.end(), listener),
                             mLook.keyListeners.end());
    if (mEditor != nullptr)
        mEditor->removeKeyListener(listener);
}

void TextBox::SetEditorTitle(const juce::String& title)
{
    mLook.title = title;
    if (mEditor != nullptr)
        mEditor->setTitle(title);
}

void TextBox::SetOnReturnKey(std::function<void()> action)
{
    mLook.onReturnKey = std::move(action);
    if (mEditor != nullptr)
        mEditor->onReturnKey = mLook.onReturnKey;
}

void TextBox::ScheduleEditorDrop()
{
    if (mKeepsEditor || mEditor == nullptr || mDropScheduled)
        return;
    mDropScheduled = true;
    // The entry's end may be told by the editor's own message (its Return, Escape or focus-loss
    // message, which goes on with the editor once its listeners return), and the editor's
    // focus-loss message is posted before the focus change that brings the box here: the editor
    // goes on a message of its own, after those.
    juce::MessageManager::callAsync([box = juce::Component::SafePointer<TextBox>(this)] {
        if (box != nullptr)
            box->DropEditorIfAtRest();
    });
}

void TextBox::DropEditorIfAtRest()
{
    mDropScheduled = false;
    if (mKeepsEditor || mEditor == nullptr || InEntry())
        return;
    ReleaseKeyboardClaim(*mEditor);
    mLook.text = mEditor->getText();
    mLook.textColour = mEditor->findColour(juce::TextEditor::textColourId);
    mEditor->removeListener(this);
    for (juce::TextEditor::Listener* listener : mLook.listeners)
        mEditor->removeListener(listener);
    for (juce::KeyListener* listener : mLook.keyListeners)
        mEditor->removeKeyListener(listener);
    // Hidden first, the editor goes without the toolkit's fake pointer move (the editor takes no
    // clicks), as a kept editor made none.
    mEditor->setVisible(false);
    removeChildComponent(mEditor.get());
    mEditor.reset();
    repaint();
}

void TextBox::paint(juce::Graphics& g)
{
    SmartComponent::paint(g);
    if (mEditor != nullptr || !mLook.visible || mLook.bounds.isEmpty())
        return;
    // The editor this box would hold, painted where it would be, as a child is painted.
    InnerEditor stamp;
    stamp.setLookAndFeel(&getLookAndFeel());
    ConfigureEditor(stamp);
    stamp.setEnabled(mLook.enabled && isEnabled());
    g.saveState();
    g.reduceClipRegion(mLook.bounds);
    g.setOrigin(mLook.bounds.getPosition());
    stamp.paintEntireComponent(g, false);
    g.restoreState();
    stamp.setLookAndFeel(nullptr);
}

void TextBox::WatchClicksOutside()
{
    // A click elsewhere matters only to an edit: the toolkit polls the pointer for as long as any
    // global mouse listener exists, so the box listens only while it edits or its editor has the
    // focus (each change of either comes through here).
    const bool watch = InEntry();
    if (!watch)
        ScheduleEditorDrop();
    if (watch == mWatchingClicksOutside)
        return;
    mWatchingClicksOutside = watch;
    if (watch)
        juce::Desktop::getInstance().addGlobalMouseListener(&mGlobalMouseHandler);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(&mGlobalMouseHandler);
}

void TextBox::FilterInputText(const std::string& text)
{
    const std::string previous = GetText();
    std::string value = previous;
    if (text != previous)
    {
        if (text.empty())
            value.clear();
        else if (mDataType == Dec || mDataType == Hex)
        {
            bool tooBig = false;
            const auto number = ParseNumber(text, mDataType == Hex, tooBig);
            if (!number)
            {
                KLOG("gui", kLogError, "FilterInputText: the text entered in textbox is non ",
                     mDataType == Hex ? "hexa" : "", "decimal : ", text);
                value.clear();
            }
            else
            {
                if (tooBig)
                    KLOG("gui", kLogWarning, "the integer entered in textbox is too big : ", text, ".");
                value = FormatNumber(*number, mDataType == Hex);
            }
        }
        else if (auto* filter = mLook.filter.get())
        {
            juce::TextEditor scratch;
            value = filter->filterNewText(scratch, Utf8(text)).toStdString();
        }
        else
            value = text;
        ADrawable::SetText(value);
    }

    std::string shown;
    if (IsEditable() && EditorHasFocus())
        shown = text;
    else
    {
        mEllipsized = false;
        shown = value;
        const int width = mEditor != nullptr ? mEditor->getWidth() : mLook.bounds.getWidth();
        if (mEllipsize && width > 0)
        {
            const juce::Font font = mEditor != nullptr ? mEditor->getFont() : mLook.font.value_or(juce::Font());
            const float room = static_cast<float>(width);
            const std::string cut = Ellipsized(Utf8(shown), [&](const juce::String& candidate) {
                return std::ceil(font.getStringWidthFloat(candidate)) <= room;
            });
            mEllipsized = cut != shown;
            shown = cut;
        }
    }
    ShowEditorText(Utf8(shown));
    if (mHideEditorIfNotFocused && !mEditing)
        ApplyHideEditorRule();
    if (value != previous)
    {
        repaint();
        EncodeText();
        EmitBuiltIn<e_void_string>(kTextChanged, value);
    }
    if (mFitToText)
        FitWidthToText(shown, 30);
}

void TextBox::EncodeText()
{
    ForEachListener([this](ISmartComponentListener* l) { l->onSmartComponentTextChanged(this); });
}

void TextBox::SetTextBoxText(const std::string& text)
{
    FilterInputText(text);
    if (mEllipsize)
        mFullText = text;
    if (mEditor != nullptr)
    {
        mEditor->newTransaction();
        mEditor->moveCaretToStartOfLine(false);
    }
}

void TextBox::ApplyEditorText() { FilterInputText(GetEditorText().toStdString()); }

void TextBox::NotifyTextValidated(bool validated)
{
    mUnvalidatedEdit = false;
    ForEachListener([this, validated](ISmartComponentListener* l) { l->onSmartComponentTextValidated(this, validated); });
    if (validated)
        (*mTextValidatedSuccessfully)(GetText());
}

void TextBox::UpdateEditorTitle() { SetEditorTitle(Utf8(GetText())); }

// ---- Editing state ------------------------------------------------------------------------------

void TextBox::EnterEditingLook()
{
    SmartComponent::SetBorderColour(mFocusedBorderColour);
    const bool focusedSet = mFocusedBorderColour.getARGB() != kTextBoxUnset;
    SetEditorColour(juce::CaretComponent::caretColourId, focusedSet ? mFocusedBorderColour : mTextColour);
    repaint();
}

void TextBox::SetEditable(bool editing)
{
    if (!editing)
    {
        LeaveEditing();
        return;
    }
    mEditing = true;
    WatchClicksOutside();
    EnterEditingLook();
    if (mHideEditorIfNotFocused)
    {
        mLook.visible = true;
        EnsureEditor().setVisible(true);
        mTextDisplay = false;
    }
    if (mStartEditingOnOpen)
        StartEditing();
}

void TextBox::LeaveEditing()
{
    mEditing = false;
    if (mEditor != nullptr)
        ReleaseKeyboardClaim(*mEditor);
    WatchClicksOutside();
    SmartComponent::SetBorderColour(mNormalBorderColour);
    repaint();
    ApplyHideEditorRule();
}

void TextBox::ApplyHideEditorRule()
{
    if (!mHideEditorIfNotFocused)
        return;
    const bool empty = GetText().empty();
    mLook.visible = empty;
    if (mEditor != nullptr)
        mEditor->setVisible(empty);
    repaint();
    mTextDisplay = !empty;
}

void TextBox::SetEnabled(bool editable)
{
    mReady = false;
    if (!editable)
    {
        ApplyEditorText();
        LeaveEditing();
    }
    mReady = true;
    mLook.enabled = editable;
    if (mEditor != nullptr)
        mEditor->setEnabled(editable);
    mEditable = editable;
    enablementChanged();
}

bool TextBox::IsEditable() const { return mEditable && IsEnabledWithAncestors(); }

void TextBox::StartEditing()
{
    ForEachListener([this](ISmartComponentListener* l) { l->onSmartComponentTextEditStarted(this); });
    UpdateEditorTitle();
    EnsureEditor();
    // The edit claims the keyboard: the window's focus event, read after the click that started
    // it (a click that brought the window back from another one), gives it back to the editor
    // rather than to the control that had it before or to the window.
    if (GrabEditorKeyboard())
        ClaimKeyboard(*mEditor, [this] { GrabEditorKeyboard(); });
    WatchClicksOutside();
    SelectAll();
}

bool TextBox::GrabEditorKeyboard()
{
    // The editor takes the keyboard only when asked (the toolkit's order and its clicks never give
    // it to the editor of a box that does not edit).
    InnerEditor& editor = EnsureEditor();
    editor.setWantsKeyboardFocus(true);
    const bool showing = editor.isShowing();
    if (showing)
        editor.grabKeyboardFocus();
    editor.setWantsKeyboardFocus(false);
    return showing;
}

void TextBox::StopEditing()
{
    if (EditorHasFocus())
    {
        ApplyEditorText();
        LeaveEditing();
    }
    else if (mEditor != nullptr)
        mEditor->moveCaretToEnd(false);
}

void TextBox::SelectAll()
{
    if (mEditor == nullptr)
        return;
    mEditor->newTransaction();
    mEditor->setCaretPosition(0);
    mEditor->moveCaretToEnd(true);
}

void TextBox::SetInputRestriction(int maxLength, const std::string& allowed)
{
    SetInputFilter(std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(maxLength, Utf8(allowed)));
}

void TextBox::AddListener(juce::TextEditor::Listener* listener)
{
    if (listener == nullptr)
        return;
    mLook.listeners.push_back(listener);
    if (mEditor != nullptr)
        mEditor->addListener(listener);
}

void TextBox::RemoveListener(juce::TextEditor::Listener* listener)
{
    mLook.listeners.erase(std::remove(mLook.listeners.begin(), mLook.listeners.end(), listener),
                          mLook.listeners.end());
    if (mEditor != nullptr)
        mEditor->removeListener(listener);
}

void TextBox::SetEmptyText(const std::string& text)
{
    mEmptyText = text;
    mLook.emptyText = Utf8(text);
    mLook.emptyTextColour = mTextColour.withAlpha(static_cast<uint8_t>(0xB2));
    if (mEditor != nullptr)
        mEditor->setTextToShowWhenEmpty(mLook.emptyText, mLook.emptyTextColour);
    else
        repaint();
}

void TextBox::SetMultiLine(bool multiline)
{
    if (multiline == mLook.multiline)
        return;
    mLook.multiline = multiline;
    if (mEditor == nullptr)
        return;
    mEditor->setMultiLine(multiline, multiline);
    mEditor->setCaretPosition(0);
}

// ---- Keys and focus -----------------------------------------------------------------------------

void TextBox::textEditorTextChanged(juce::TextEditor&)
{
    mUnvalidatedEdit = true;
    if (!mImmediateTextUpdate && !mEllipsize)
        return;
    mFullText = GetEditorText().toStdString();
    if (mImmediateTextUpdate)
        ApplyEditorText();
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (mEditor == nullptr || !mEditor->isEnabled() || !IsEnabledWithAncestors() || mEditor->getReturnKeyStartsNewLine())
        return;
    ApplyEditorText();
    LeaveEditing();
    if (mReturnKeyPressedSignal)
        (*mReturnKeyPressedSignal)();
    NotifyTextValidated(true);
    ForEachListener([this](ISmartComponentListener* l) { l->onSmartComponentTextEditEnded(this); });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    if (mEditor == nullptr || !mEditor->isEnabled() || !IsEnabledWithAncestors())
        return;
    mEditor->setText(Utf8(GetText()), false);
    EncodeText();
    LeaveEditing();
    if (mEscapeKeyPressedSignal)
        (*mEscapeKeyPressedSignal)();
    NotifyTextValidated(false);
}

void TextBox::textEditorFocusLost(juce::TextEditor&)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool leftTheBox =
        focused != this && (mEditor == nullptr || (focused != mEditor.get() && !mEditor->isParentOf(focused)));
    if (leftTheBox)
        mEditing = false;
    WatchClicksOutside();
    ApplyEditorText();
    // Focus that moves elsewhere (a click on another box, Tab, another window) ends the edit as a
    // click outside does: typed text not yet validated is validated now, once.
    if (mClickedOutside || (leftTheBox && mUnvalidatedEdit))
    {
        mClickedOutside = false;
        NotifyTextValidated(true);
    }
}

void TextBox::focusOfChildComponentChanged(FocusChangeType)
{
    // Another control took the keyboard from the editor (told here at once; the editor's own
    // listeners hear of it by a message): the edit's claim ends. A loss to no control (the window
    // lost the display's focus) or to the window's own component (its focus event) keeps it: the
    // window's return gives the keyboard back to the editor.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (mEditor != nullptr && !EditorHasFocus() && focused != nullptr && focused != this && !isParentOf(focused)
        && focused != getTopLevelComponent())
        ReleaseKeyboardClaim(*mEditor);
    WatchClicksOutside();
    if (IsEditable() && EditorHasFocus())
    {
        EnterEditingLook();
        return;
    }
    SmartComponent::SetBorderColour(mNormalBorderColour);
    repaint();
    if (mEditor != nullptr)
        mEditor->setCaretPosition(0);
}

void TextBox::focusGained(FocusChangeType)
{
    if (mStartEditingOnFocus)
    {
        if (mHideEditorIfNotFocused && !mLook.visible)
        {
            mLook.visible = true;
            EnsureEditor().setVisible(true);
            mTextDisplay = false;
        }
        StartEditing();
    }
    ForEachListener([this](ISmartComponentListener* l) { l->onSmartComponentTextEditStarted(this); });
}

void TextBox::KeepEditingThroughOpeningClick()
{
    std::optional<juce::Time> latest;
    for (const juce::MouseInputSource& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getLastMouseDownTime() != juce::Time() && (!latest || *latest < source.getLastMouseDownTime()))
            latest = source.getLastMouseDownTime();
    mOpeningPress = latest;
}

void TextBox::GlobalMouseHandler::mouseUp(const juce::MouseEvent& event)
{
    TextBox* box = mOwner.getComponent();
    if (box == nullptr || box->isMouseOver(false) || box->mOpeningPress == event.mouseDownTime)
        return;
    if (!box->EditorHasFocus() && !box->mEditing)
        return;
    box->SetClickedOutside(true);
    box->LeaveEditing();
    // A click on something that takes no focus leaves the focus in the editor: give it away, so
    // that the edit ends (and is validated) now rather than at some later focus change.
    if (box->EditorHasFocus())
        box->mEditor->giveAwayKeyboardFocus();
}

// ---- Mouse --------------------------------------------------------------------------------------

void TextBox::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (!IsEditable())
        return;
    // Whether this click starts the edit, read before it does.
    const bool selectsAll = mSelectAllOnFocus && !EditorHasFocus();
    if (isShowing())
        StartEditing();
    if (mEllipsize)
        FilterInputText(mFullText);
    SetEditable(!mDontEditOnSimpleClick || mEditing);
    // The toolkit's editor puts the caret under the press, which would undo the edit's selection.
    InnerEditor& editor = EnsureEditor();
    if (selectsAll)
        SelectAll();
    else if (editor.isShowing())
        editor.mouseDown(event.getEventRelativeTo(&editor));
    mDragAnchor = selectsAll ? -1 : editor.getCaretPosition();
    repaint();
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (!IsEditable())
        return;
    SetEditable(true);
    InnerEditor& editor = EnsureEditor();
    editor.moveCaretToStartOfLine(false);
    editor.moveCaretToEnd(true);
    repaint();
}

void TextBox::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mEditor != nullptr && mDragAnchor >= 0 && IsEditable() && mEditor->isCaretVisible() && !mEditor->isReadOnly()
        && mEditor->isEnabled())
    {
        const int index = mEditor->getTextIndexAt(event.getEventRelativeTo(mEditor.get()).getPosition());
        mEditor->setHighlightedRegion({std::min(mDragAnchor, index), std::max(mDragAnchor, index)});
    }
}

void TextBox::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (mInWheelMove)
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
    mInWheelMove = true;
    if (mShowScrollbar && mEditor != nullptr)
        mEditor->mouseWheelMove(event.getEventRelativeTo(mEditor.get()), wheel);
    mInWheelMove = false;
}

void TextBox::enablementChanged()
{
    mBackgroundColour = IsEditable() ? mNormalBackgroundColour : mDisabledColour;
    SmartComponent::enablementChanged();
}

// ---- Look and layout ----------------------------------------------------------------------------

void TextBox::SetTextColour(const juce::Colour& colour)
{
    SmartComponent::SetTextColour(colour);
    SetEditorColour(juce::TextEditor::textColourId, mTextColour);
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    // Text already in the editor takes the colour when it is set again.
    if (mEditor != nullptr)
    {
        const juce::String text = mEditor->getText();
        mEditor->clear();
        mEditor->setText(text, false);
    }
    else
        mLook.textColour = mTextColour;
    repaint();
}

void TextBox::SetFont(const juce::Font& font)
{
    ADrawable::SetFont(font);
    mLook.font = GetFont();
    if (mEditor != nullptr)
        mEditor->applyFontToAllText(*mLook.font);
    repaint();
}

void TextBox::UpdateEditorBounds()
{
    const juce::Rectangle<int> area = GetTextArea();
    mLook.bounds = area;
    if (!mLook.multiline)
    {
        const juce::Font font = GetFont();
        mLook.border = juce::BorderSize<int>(0);
        mLook.indents = std::make_pair(4, (area.getHeight() - static_cast<int>(font.getHeight())) / 2);
    }
    mLook.font = GetFont();
    if (mEditor != nullptr)
    {
        mEditor->setBounds(area);
        if (!mLook.multiline)
        {
            mEditor->setBorder(*mLook.border);
            mEditor->setIndents(mLook.indents->first, mLook.indents->second);
        }
        mEditor->applyFontToAllText(*mLook.font);
    }
    repaint();
}

void TextBox::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    UpdateEditorBounds();
}

void TextBox::UpdateAfterChildrenLoading()
{
    mLook.bounds = GetTextArea();
    if (mEditor != nullptr)
        mEditor->setBounds(mLook.bounds);
    SetEditorColour(juce::TextEditor::textColourId, mTextColour);
    if (mJustifyTextEditor)
    {
        mLook.justification = juce::Justification(mJustification);
        if (mEditor != nullptr)
            mEditor->setJustification(EditorJustification(*mLook.justification, mLook.multiline));
    }
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    if (mBorder)
        mNormalBorderColour = mBorderColour;
    else
    {
        mNormalBorderColour = juce::Colour(kTextBoxUnset);
        mBorderColour = juce::Colour(kTextBoxUnset);
    }
    mBorder = true;
    mNormalBackgroundColour = mBackgroundColour;
    enablementChanged();
}

// ---- Signals, slots, attributes -----------------------------------------------------------------

bool TextBox::RegisterSignalImpl(const std::string& name)
{
    auto make = [&](std::unique_ptr<VoidSignal>& member) {
        if (member == nullptr)
        {
            member = std::make_unique<VoidSignal>();
            RegisterSignal(name, e_void_void, member.get());
        }
        return true;
    };
    if (name == TbNames::kReturnKeyPressed)
        return make(mReturnKeyPressedSignal);
    if (name == TbNames::kEscapeKeyPressed)
        return make(mEscapeKeyPressedSignal);
    return SmartComponent::RegisterSignalImpl(name);
}

bool TextBox::RegisterSlotImpl(const std::string& name)
{
    if (name == TbNames::kSetTextBoxText)
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [this](const std::string& text) { SetTextBoxText(text); });
    else if (name == TbNames::kSetEditable)
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) { SetEnabled(value != 0); });
    else if (name == TbNames::kOpenEditor)
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) { SetEditable(value != 0); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

const AttributesMap& TextBox::GetAttributesMap() const
{
    using B = TextBox;
    using C = juce::Colour;
    static const AttributesMap map = [this] {
        AttributesMap m("textbox", this->SmartComponent::GetAttributesMap());
        m.Def<B>(TbNames::kEditable, [](const B& b) { return b.IsEditable(); }, [](B& b, bool v) { b.SetEnabled(v); },
                 false)
            .Def<B>(TbNames::kShowScrollbar, [](const B& b) { return b.mShowScrollbar; },
                    [](B& b, bool v) { b.mShowScrollbar = v; }, false)
            .Def<B>(TbNames::kHighlightColor,
                    [](const B& b) { return b.GetEditorColour(juce::TextEditor::highlightColourId); },
                    [](B& b, C v) { b.SetEditorColour(juce::TextEditor::highlightColourId, v); }, C(kTextBoxUnset))
            .Def<B>(TbNames::kHighlightedTextColor,
                    [](const B& b) { return b.GetEditorColour(juce::TextEditor::highlightedTextColourId); },
                    [](B& b, C v) { b.SetEditorColour(juce::TextEditor::highlightedTextColourId, v); },
                    C(kTextBoxUnset))
            .Def<B>(TbNames::kFocusedBorderColor, [](const B& b) { return b.mFocusedBorderColour; },
                    [](B& b, C v) { b.mFocusedBorderColour = v; }, C(kTextBoxUnset))
            .Def<B>(TbNames::kMultiline, [](const B& b) { return b.mLook.multiline; },
                    [](B& b, bool v) { b.SetMultiLine(v); }, false)
            .Def<B>(TbNames::kReturnStartsNewLine, [](const B& b) { return b.mLook.returnStartsNewLine; },
                    [](B& b, bool v) {
                        b.mLook.returnStartsNewLine = v;
                        if (b.mEditor != nullptr)
                            b.mEditor->setReturnKeyStartsNewLine(v);
                    },
                    false)
            .Def<B>(TbNames::kImmediateTextUpdate, [](const B& b) { return b.mImmediateTextUpdate; },
                    [](B& b, bool v) { b.mImmediateTextUpdate = v; }, true)
            .Def<B>(TbNames::kEmptyText, [](const B& b) { return b.mEmptyText; },
                    [](B& b, const std::string& v) { b.SetEmptyText(v); }, std::string())
            .Def<B>(TbNames::kDiscreteOffset, [](const B& b) { return b.mDiscreteOffset != 0; },
                    [](B& b, bool v) { b.mDiscreteOffset = v ? 1 : 0; }, false)
            .Def<B>(TbNames::kEllipsize, [](const B& b) { return b.mEllipsize; },
                    [](B& b, bool v) { b.mEllipsize = v; }, false);
        return m;
    }();
    return map;
}

// ---- Filters ------------------------------------------------------------------------------------

juce::String TextBox::RemoveCharactersFilter::filterNewText(juce::TextEditor& editor, const juce::String& input)
{
    juce::String kept = mRemoved.isEmpty() ? input : input.removeCharacters(mRemoved);
    if (mMaxLength > 0)
    {
        const int room = mMaxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
        if (room <= 0)
            return {};
        kept = kept.substring(0, room);
    }
    return kept;
}

// ---- Code box -----------------------------------------------------------------------------------

CodeBox::CodeBox(const std::string& name, const STextBoxAttribute& attributes) : TextBox(name, attributes)
{
    // Its text is coloured piece by piece: the editor keeps it.
    mKeepsEditor = true;
    EnsureEditor();
}

std::unique_ptr<CodeBox> CodeBox::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("codebox " + name + ": no layout node");
    STextBoxAttribute record;
    GetTextBoxAttribute(record, *node, shared);
    return std::make_unique<CodeBox>(name, record);
}

void CodeBox::SetHighlightedText(const std::string& text)
{
    InnerEditor& editor = EnsureEditor();
    editor.clear();
    const juce::Colour plain(kPlainColour), quote(kQuoteColour), special(kSpecialColour);
    auto append = [&editor](const std::string& piece, juce::Colour colour) {
        if (piece.empty())
            return;
        editor.setColour(juce::TextEditor::textColourId, colour);
        editor.moveCaretToEnd(false);
        editor.insertTextAtCaret(juce::String::fromUTF8(piece.data(), static_cast<int>(piece.size())));
    };
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '"')
        {
            append(text.substr(runStart, i - runStart), plain);
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close + 1;
            append(text.substr(i, end - i), quote);
            i = end;
            runStart = i;
            continue;
        }
        if (mSpecialChars.find(c) != std::string::npos)
        {
            append(text.substr(runStart, i - runStart), plain);
            append(std::string(1, c), special);
            runStart = i + 1;
        }
        ++i;
    }
    append(text.substr(runStart), plain);
    ADrawable::SetText(text);
    SetEditorColour(juce::TextEditor::textColourId, plain);
}

} // namespace Korvane::JuceKorvaneLib
