#include "dialogs/MessagePopupBase.h"

#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
/// Share of the fixed part added to the text's height, so that the last line never touches the
/// edge of the message.
constexpr float kMessageMarginShare = 0.15f;
} // namespace

MessagePopupBase::MessagePopupBase(const std::string& name, uint8_t flags) : ATopLevelComponent(name, flags)
{
    setVisible(false);
}

MessagePopupBase::~MessagePopupBase()
{
    for (PopupButton& entry : mButtons)
        if (entry.button != nullptr)
            entry.button->RemoveListener(this);
}

void MessagePopupBase::InitFromChildren()
{
    const std::string& name = GetComponentName();
    const std::string typeName = GetPopupTypeName();
    if (name.find(typeName) == std::string::npos)
        KORVANE_THROW("Popup title must have the format \"<some optional string> " + typeName + "\"");
    mTitle = GetChildComponent(name + " Title", true);
    mTitleButton = dynamic_cast<Button*>(mTitle);
    mMessage = GetChildComponent(name + " Message", true);
    if (mTitle == nullptr || mMessage == nullptr)
        KORVANE_THROW("Missing mandatory component in IMessagePopup");
    mSeparator = GetChildComponent(name + " Separator", true);
    mFixedHeight = getHeight() - mMessage->getHeight();
    mLayoutClosesOnEscape = (GetFlags() & kCloseOnEscape) != 0;
    mCheckbox = dynamic_cast<Button*>(GetChildComponent(name + " Checkbox", true));
    mCheckboxText = GetChildComponent(name + " Checkbox Text", true);
    for (int i = 0; i < kButtonCount; ++i)
    {
        PopupButton& entry = mButtons[static_cast<std::size_t>(i)];
        if (entry.button != nullptr)
            entry.button->RemoveListener(this);
        entry.button = dynamic_cast<Button*>(GetChildComponent(name + " Buttons " + std::to_string(i + 1), true));
        if (entry.button != nullptr)
            entry.button->AddListener(this);
    }
    Reset();
}

void MessagePopupBase::Reset()
{
    ++mContentGeneration;
    // A content that let Escape close the popup (a notice) does not pass it on to the next one (a
    // question waits for its answer).
    SetFlag(kCloseOnEscape, mLayoutClosesOnEscape);
    SetTitle("Info");
    if (mTitleButton != nullptr)
    {
        mTitleButton->SetIconText(kInfoGlyph);
        mTitleButton->UpdateLayout();
    }
    SetMessage("");
    const auto answerTrue = [] { return true; };
    SetButton(0, "Ok", answerTrue, true, true);
    SetButton(1, "", answerTrue, true, true);
    SetButton(2, "", answerTrue, true, true);
    mCheckboxShown = false;
    if (mCheckbox != nullptr)
        mCheckbox->setVisible(false);
    if (mCheckboxText != nullptr)
    {
        mCheckboxText->setVisible(false);
        mCheckboxText->SetText("");
    }
    mCheckboxCallback = answerTrue;
    mCheckboxTriggers.clear();
    bool first = true;
    for (PopupButton& entry : mButtons)
        if (entry.button != nullptr)
        {
            if (!first)
                entry.button->Close();
            first = false;
        }
}

void MessagePopupBase::SetTitle(const std::string& title)
{
    ++mContentGeneration;
    if (mTitle != nullptr)
        mTitle->SetText(title);
}

void MessagePopupBase::SetMessage(const std::string& message)
{
    ++mContentGeneration;
    if (mMessage == nullptr)
        return;
    mMessage->SetText(message);
    FitToText(message);
}

void MessagePopupBase::FitToText()
{
    if (mMessage != nullptr)
        FitToText(mMessage->GetText());
}

void MessagePopupBase::SetButton(int index, const std::string& text, std::function<bool()> callback, bool visible,
                                 bool closes)
{
    PopupButton& entry = mButtons.at(static_cast<std::size_t>(index));
    if (entry.button == nullptr)
        return;
    entry.button->SetText(text);
    entry.button->Open();
    entry.button->setVisible(visible);
    entry.callback = std::move(callback);
    entry.closes = closes;
}

void MessagePopupBase::SetCheckbox(const std::string& text, std::function<bool()> callback, std::vector<int> triggers,
                                   bool ticked)
{
    if (mCheckbox == nullptr || mCheckboxText == nullptr)
    {
        KLOG("gui", kLogWarning, "Trying to use a checkbox in a popup that does not have it.");
        return;
    }
    mCheckboxShown = true;
    mCheckboxText->SetText(text);
    mCheckboxCallback = std::move(callback);
    mCheckboxTriggers = std::move(triggers);
    mCheckbox->setVisible(true);
    mCheckboxText->setVisible(true);
    mCheckbox->SetToggleState(ticked);
}

void MessagePopupBase::FitToText(const std::string& text)
{
    if (mMessage == nullptr)
        return;
    mFitting = true;
    const juce::Font stored = mMessage->mFont;
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(mMessage->GetFont(), juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f,
                            static_cast<float>(mMessage->getWidth()), juce::Justification(mMessage->mJustification));
    const float textHeight = text.empty() ? 0.0f : glyphs.getBoundingBox(0, -1, true).getHeight();
    const int messageHeight = static_cast<int>(textHeight + kMessageMarginShare * static_cast<float>(mFixedHeight));
    mMessage->SetHeight(messageHeight);
    mMessage->SetFont(stored);

    const int oldHeight = getHeight();
    std::array<int, kButtonCount> fromBottom {};
    for (int i = 0; i < kButtonCount; ++i)
        if (const Button* button = mButtons[static_cast<std::size_t>(i)].button)
            fromBottom[static_cast<std::size_t>(i)] = oldHeight - button->getY();

    const int height = messageHeight + mFixedHeight;
    SetHeight(height);
    // The parents' child tables follow, so that their next layout places everything here.
    UpdateRelativeBounds();
    ResizeDrawables();
    for (SmartComponent* child : {mTitle, mSeparator, mMessage})
        if (child != nullptr)
            child->UpdateRelativeBounds();
    for (int i = 0; i < kButtonCount; ++i)
        if (Button* button = mButtons[static_cast<std::size_t>(i)].button)
        {
            button->setTopLeftPosition(button->getX(), height - fromBottom[static_cast<std::size_t>(i)]);
            button->UpdateRelativeBounds();
        }
    mFitting = false;
    repaint();
}

void MessagePopupBase::UpdateLayout()
{
    if (mFitting)
        return;
    ATopLevelComponent::UpdateLayout();
    mFixedHeight = getHeight() - (mMessage != nullptr ? mMessage->getHeight() : 0);
}

void MessagePopupBase::OnButtonClicked(SmartComponent* component)
{
    const auto found = std::find_if(mButtons.begin(), mButtons.end(), [component](const PopupButton& entry) {
        return entry.button != nullptr && entry.button == component;
    });
    if (found == mButtons.end())
        return;
    const int index = static_cast<int>(found - mButtons.begin());
    // The callbacks may reset and re-fill the popup: keep what this click needs.
    const std::function<bool()> callback = found->callback;
    const bool closes = found->closes;
    const bool checkboxApplies = mCheckboxShown && mCheckbox != nullptr && mCheckbox->GetToggleState() &&
                                 std::find(mCheckboxTriggers.begin(), mCheckboxTriggers.end(), index) !=
                                     mCheckboxTriggers.end();
    const std::function<bool()> checkboxCallback = mCheckboxCallback;
    const uint64_t generation = mContentGeneration;
    const bool wasAnswering = std::exchange(mAnswering, closes);
    const uint64_t wasAnswered = std::exchange(mAnsweredContent, generation);
    bool answer = true;
    try
    {
        answer = callback ? callback() : true;
    }
    catch (...)
    {
        mAnswering = wasAnswering;
        mAnsweredContent = wasAnswered;
        throw;
    }
    mAnswering = wasAnswering;
    mAnsweredContent = wasAnswered;
    if (checkboxApplies && checkboxCallback)
        checkboxCallback();
    if (closes && answer && generation == mContentGeneration)
        Close();
}

void MessagePopupBase::HandleClickSafely(SmartComponent* component)
{
    try
    {
        OnButtonClicked(component);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, GetPopupTypeName(), " ", GetComponentName(), ": a button action failed: ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, GetPopupTypeName(), " ", GetComponentName(), ": a button action failed");
    }
}

void MessagePopupBase::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    HandleClickSafely(component);
}

} // namespace Korvane::JuceKorvaneLib
