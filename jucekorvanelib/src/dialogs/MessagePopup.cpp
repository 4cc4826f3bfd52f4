#include "dialogs/MessagePopup.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/Button.h"

#include <CException.h>
#include <CLog.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

namespace
{
/// Share of the fixed part added to the text's height, so that the last line never touches the
/// edge of the message.
constexpr float kMessageMarginShare = 0.15f;
} // namespace

MessagePopup::MessagePopup(const std::string& name) : SmartComponent(name), ISmartComponentListener(name)
{
    mPlacementMode = 2;
    setVisible(false);
}

MessagePopup::~MessagePopup() = default;

std::unique_ptr<MessagePopup> MessagePopup::Create(const rapidxml::xml_node<char>* /*node*/, const std::string& name,
                                                   DeclarativeUI::SShared& /*shared*/)
{
    return std::make_unique<MessagePopup>(name);
}

void MessagePopup::Register()
{
    ComponentFactory::AddComponent("message-popup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

void MessagePopup::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    InitFromChildren();
}

void MessagePopup::InitFromChildren()
{
    const std::string& name = GetComponentName();
    if (name.find(kTypeName) == std::string::npos)
        KORVANE_THROW(std::string("Popup title must have the format \"<some optional string> ") + kTypeName + "\"");
    mTitle = GetChildComponent(name + " Title", true);
    mMessage = GetChildComponent(name + " Message", true);
    if (mTitle == nullptr || mMessage == nullptr)
        KORVANE_THROW("Missing mandatory component in IMessagePopup");
    mSeparator = GetChildComponent(name + " Separator", true);
    mFixedHeight = getHeight() - mMessage->getHeight();
    for (int i = 0; i < kButtonCount; ++i)
    {
        PopupButton& entry = mButtons[static_cast<std::size_t>(i)];
        entry.button = dynamic_cast<Button*>(GetChildComponent(name + " Buttons " + std::to_string(i + 1), true));
        if (entry.button != nullptr)
            entry.button->AddListener(this);
    }
    Reset();
}

void MessagePopup::Reset()
{
    SetTitle("Info");
    SetMessage("");
    const auto answerTrue = [] { return true; };
    SetButton(0, "Ok", answerTrue, true, true);
    SetButton(1, "", answerTrue, true, true);
    SetButton(2, "", answerTrue, true, true);
    for (int i = 1; i < kButtonCount; ++i)
        if (Button* button = mButtons[static_cast<std::size_t>(i)].button)
            button->Close();
}

void MessagePopup::SetTitle(const std::string& title)
{
    if (mTitle != nullptr)
        mTitle->SetText(title);
}

void MessagePopup::SetMessage(const std::string& message)
{
    if (mMessage == nullptr)
        return;
    mMessage->SetText(message);
    FitToText(message);
}

void MessagePopup::FitToText()
{
    if (mMessage != nullptr)
        FitToText(mMessage->GetText());
}

void MessagePopup::SetButton(int index, const std::string& text, std::function<bool()> callback, bool visible,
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

void MessagePopup::FitToText(const std::string& text)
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
    StoreBounds(this);
    ResizeDrawables();
    for (SmartComponent* child : {mTitle, mSeparator, mMessage})
        StoreBounds(child);
    for (int i = 0; i < kButtonCount; ++i)
        if (Button* button = mButtons[static_cast<std::size_t>(i)].button)
        {
            button->setTopLeftPosition(button->getX(), height - fromBottom[static_cast<std::size_t>(i)]);
            StoreBounds(button);
        }
    mFitting = false;
    repaint();
}

void MessagePopup::StoreBounds(SmartComponent* child)
{
    // Keeps the parent's child table in step, so that its next layout places the child here.
    if (child != nullptr)
        child->UpdateRelativeBounds();
}

void MessagePopup::UpdateLayout()
{
    if (mFitting)
        return;
    SmartComponent::UpdateLayout();
    mFixedHeight = getHeight() - (mMessage != nullptr ? mMessage->getHeight() : 0);
}

void MessagePopup::Open()
{
    if (const juce::Component* parent = getParentComponent())
    {
        setTopLeftPosition((parent->getWidth() - getWidth()) / 2, (parent->getHeight() - getHeight()) / 2);
        StoreBounds(this);
    }
    toFront(false);
    SmartComponent::Open();
}

void MessagePopup::OnButtonClicked(SmartComponent* component)
{
    for (PopupButton& entry : mButtons)
    {
        if (entry.button == nullptr || entry.button != component)
            continue;
        // The callback may reset the popup: keep what this click needs.
        const std::function<bool()> callback = entry.callback;
        const bool closes = entry.closes;
        const bool answer = callback ? callback() : true;
        if (closes && answer)
            Close();
        return;
    }
}

void MessagePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    // A click is a toolkit callback: nothing may leave it.
    try
    {
        OnButtonClicked(component);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "MessagePopup ", GetComponentName(), ": a button action failed: ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, "MessagePopup ", GetComponentName(), ": a button action failed");
    }
}

} // namespace Korvane::JuceKorvaneLib
