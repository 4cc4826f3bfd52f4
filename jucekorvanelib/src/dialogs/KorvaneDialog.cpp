#include "dialogs/KorvaneDialog.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

namespace
{
constexpr int kDialogButtonWidth = 80;
constexpr uint32_t kDarkenedPanel = 0x80000000;
constexpr uint32_t kClearPanel = 0x00ffffff;
} // namespace

KorvaneDialog::TempDialog::TempDialog(KorvaneDialog& dialog, juce::Colour background)
    : juce::DialogWindow("", background, true, true, 1.0f), mDialog(&dialog)
{
    setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
}

void KorvaneDialog::TempDialog::paint(juce::Graphics& g)
{
    juce::ResizableWindow::paint(g);
    const juce::Rectangle<int> bar = getTitleBarArea();
    getLookAndFeel().drawDocumentWindowTitleBar(*this, g, bar.getWidth(), bar.getHeight(), 6,
                                                std::max(1, bar.getWidth() - 12), nullptr, false);
}

void KorvaneDialog::TempDialog::closeButtonPressed()
{
    if (mDialog != nullptr)
        mDialog->Close();
}

KorvaneDialog::KorvaneDialog(const std::string& name, int width, int height, juce::Component* centreComponent,
                             bool alwaysOnTop)
    : SmartComponent(name), mTitle(name), mCentreComponent(centreComponent),
      mTransparentPanel(name + "_TransparentPanel"), mAlwaysOnTop(alwaysOnTop)
{
    mButtonClosePressedSignal = std::make_unique<DeclarativeUI::VoidSignal>();
    RegisterSignal("ButtonClosePressed", DeclarativeUI::e_void_void, mButtonClosePressedSignal.get());
    setBounds(getX(), getY(), width, height);
    mDescriptionLabel.setVisible(true);
    addAndMakeVisible(mDescriptionLabel);
}

KorvaneDialog::~KorvaneDialog()
{
    mOnResult = nullptr;
    if (mWindow != nullptr)
    {
        mWindow->removeComponentListener(this);
        if (mRunningModal)
            mWindow->exitModalState(-1);
        TearDownWindow(false);
    }
    if (mParentComponent != nullptr)
        mParentComponent->removeChildComponent(&mTransparentPanel);
    for (TextField& field : mTextFields)
        field.editor->removeListener(this);
    for (BottomButton& entry : mBottomButtons)
        entry.button->removeListener(this);
    mTextFields.clear();
    mBottomButtons.clear();
    mFieldLabels.clear();
}

std::unique_ptr<KorvaneDialog> KorvaneDialog::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared, bool standalone)
{
    const auto* title = node.first_attribute("window-title");
    RequireAttribute(title, "jucekorvanelib/src/dialogs/KorvaneDialog", __LINE__, "window-title");
    auto dialog = std::make_unique<KorvaneDialog>(name, 0, 0, shared.mRootComponent, !standalone);
    dialog->mTitle = std::string(title->value(), title->value_size());
    if (const auto* padding = node.first_attribute("padding-w"))
        dialog->mPaddingW = std::atoi(padding->value());
    if (const auto* length = node.first_attribute("edit-length"))
        dialog->mEditLength = std::atoi(length->value());
    if (const auto* darken = node.first_attribute("darkening-parent"))
        dialog->mTransparentPanel.mBackgroundColour = juce::Colour(
            XmlTools::GetBoolAttribute(darken, "dialog", shared.mNumericConstants) ? kDarkenedPanel : kClearPanel);
    if (const auto* modal = node.first_attribute("modal"))
        dialog->mModal = XmlTools::GetBoolAttribute(modal, "dialog", shared.mNumericConstants);
    return dialog;
}

void KorvaneDialog::Register()
{
    ComponentFactory::AddComponent("dialog", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, c.builder.IsStandalone());
    });
}

void KorvaneDialog::UpdateAfterChildrenLoading()
{
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParentComponent == nullptr)
        KORVANE_THROW("The parent component of toplevel " + GetComponentName() + " should be a smartcomponent");
    mTransparentPanel.setVisible(false);
    mParentComponent->addChildComponent(mTransparentPanel, -1);
}

void KorvaneDialog::SetDescription(const std::string& text, int height)
{
    mDescriptionLabel.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    if (height == -1)
        height = getHeight() - mVerticalMargin - mButtonRowHeight;
    mDescriptionLabel.setBounds(mDescriptionMargin, mVerticalMargin, getWidth() - 2 * mDescriptionMargin, height);
    if (text.empty())
        mDescriptionLabel.setSize(0, 0);
    UpdateLayout();
}

void KorvaneDialog::SetErrorMessage(const std::string& text, bool /*okEnabled*/)
{
    SetDescription(text, 30);
    mDescriptionLabel.setFont(mDescriptionLabel.getFont().boldened());
    mDescriptionLabel.setColour(juce::Label::textColourId, juce::Colour(0xffff0000));
    mDescriptionLabel.setVisible(true);
}

void KorvaneDialog::AddButton(const std::string& text, ButtonCallback callback)
{
    auto button = std::make_unique<juce::TextButton>(juce::String::fromUTF8(text.c_str()));
    button->setName(juce::String::fromUTF8(text.c_str()));
    button->addListener(this);
    addAndMakeVisible(*button);
    mBottomButtons.push_back({std::move(button), std::move(callback)});
    UpdateLayout();
}

void KorvaneDialog::AddTextEditor(const std::string& name, const std::string& label, const std::string& initialText,
                                  int height, int maximumLength, FieldCallback callback, bool skipValidation)
{
    auto editor = std::make_unique<juce::TextEditor>(juce::String::fromUTF8(name.c_str()));
    addAndMakeVisible(*editor);
    editor->setWantsKeyboardFocus(true);
    mEditLength = maximumLength;
    editor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maximumLength, {}), true);
    editor->addListener(this);
    editor->setText(juce::String::fromUTF8(initialText.c_str()), true);
    editor->setBounds(editor->getX(), editor->getY(), getWidth() - 2 * mPaddingW, height);
    editor->setSelectAllWhenFocused(true);
    auto fieldLabel =
        std::make_unique<juce::Label>(juce::String::fromUTF8(label.c_str()), juce::String::fromUTF8(label.c_str()));
    fieldLabel->attachToComponent(editor.get(), true);
    addAndMakeVisible(*fieldLabel);
    mFieldLabels.push_back(std::move(fieldLabel));
    mFieldOrder.push_back(editor.get());
    mTextFields.push_back({std::move(editor), std::move(callback)});
    mSkipValidation.push_back(skipValidation);
    UpdateLayout();
}

juce::TextButton* KorvaneDialog::GetBottomButton(int index) const
{
    if (index < 0 || index >= GetBottomButtonCount())
        return nullptr;
    return mBottomButtons[static_cast<std::size_t>(index)].button.get();
}

juce::TextEditor* KorvaneDialog::GetTextField(int index) const
{
    if (index < 0 || index >= GetTextFieldCount())
        return nullptr;
    return mTextFields[static_cast<std::size_t>(index)].editor.get();
}

void KorvaneDialog::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int width = getWidth();
    const int height = getHeight();
    const int count = GetBottomButtonCount();
    if (count > 0)
    {
        int buttonWidth = kDialogButtonWidth;
        if ((mButtonGap + kDialogButtonWidth) * count > width)
            buttonWidth = width / count - mButtonGap;
        for (int i = 1; i <= count; ++i)
            mBottomButtons[static_cast<std::size_t>(i - 1)].button->setBounds(
                width - (count - i + 1) * (mButtonGap + buttonWidth), height - mButtonRowHeight + mVerticalMargin,
                buttonWidth, mButtonRowHeight - 2 * mVerticalMargin);
    }
    int y = mDescriptionLabel.getY() + mDescriptionLabel.getHeight() + mVerticalMargin;
    for (juce::TextEditor* editor : mFieldOrder)
    {
        editor->setBounds(mPaddingW, y, width - 2 * mPaddingW, editor->getHeight());
        y += mVerticalMargin + editor->getHeight();
    }
    if (const juce::Component* parent = getParentComponent(); parent != nullptr && mWindow == nullptr)
        setTopLeftPosition((parent->getWidth() - width) / 2, (parent->getHeight() - height) / 2);
}

void KorvaneDialog::CreateWindow(juce::Colour background)
{
    if (mParentComponent != nullptr)
    {
        mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(), mParentComponent->getWidth(),
                                    mParentComponent->getHeight());
        mTransparentPanel.setVisible(true);
        mTransparentPanel.toFront(false);
    }
    if (mWindow != nullptr)
        TearDownWindow(false);
    mWindow = std::make_unique<TempDialog>(*this, background);
    if (mAlwaysOnTop)
        mWindow->setAlwaysOnTop(true);
    mWindow->addComponentListener(this);
    mWindow->setContentNonOwned(this, true);
    mWindow->setName(juce::String::fromUTF8(mTitle.c_str()));
    mWindow->centreAroundComponent(mCentreComponent, mWindow->getWidth(), mWindow->getHeight());
    setVisible(true);
}

void KorvaneDialog::Open()
{
    if (mModal)
    {
        RunModal(nullptr);
        return;
    }
    CreateWindow(AColour::GetInstance()->GetColour("window-bg"));
    mWindow->setVisible(true);
    mWindow->toFront(true);
    mWindow->setAlwaysOnTop(true);
    EmitBuiltIn<DeclarativeUI::e_void_void>(kIsVisible);
    if (!mTextFields.empty())
        grabKeyboardFocus();
}

void KorvaneDialog::RunModal(ResultCallback onResult)
{
    if (mRunningModal && mWindow != nullptr)
        mWindow->exitModalState(-1);
    CreateWindow(juce::Colour(kModalBackground));
    mOnResult = std::move(onResult);
    mRunningModal = true;
    juce::Component::SafePointer<KorvaneDialog> self(this);
    juce::Component::SafePointer<TempDialog> window(mWindow.get());
    mWindow->enterModalState(true, juce::ModalCallbackFunction::create([self, window](int result) {
                                 // The dialog may have gone with the editor, or opened again.
                                 if (self == nullptr || window == nullptr || self->mWindow.get() != window.getComponent())
                                     return;
                                 self->EndModal(result);
                             }),
                             false);
    EmitBuiltIn<DeclarativeUI::e_void_void>(kIsVisible);
    if (!mTextFields.empty() && isShowing())
        grabKeyboardFocus();
}

void KorvaneDialog::EndModal(int result)
{
    mRunningModal = false;
    CollectValues();
    TearDownWindow(true);
    ResultCallback onResult = std::move(mOnResult);
    mOnResult = nullptr;
    if (onResult)
        onResult(result);
}

void KorvaneDialog::TearDownWindow(bool emit)
{
    if (mWindow == nullptr)
        return;
    mWindow->removeComponentListener(this);
    mWindow->removeFromDesktop();
    mWindow->clearContentComponent();
    mTransparentPanel.setVisible(false);
    setVisible(false);
    mWindow.reset();
    if (emit)
        EmitBuiltIn<DeclarativeUI::e_void_void>(kIsNotVisible);
}

void KorvaneDialog::Close()
{
    if (mButtonClosePressedSignal)
        (*mButtonClosePressedSignal)();
    setVisible(false);
    if (mRunningModal)
    {
        if (mWindow != nullptr)
            mWindow->exitModalState(-1);
        return;
    }
    if (mWindow != nullptr)
        mWindow->setVisible(false);
}

int KorvaneDialog::IndexOfButton(const juce::Button* button) const
{
    for (std::size_t i = 0; i < mBottomButtons.size(); ++i)
        if (mBottomButtons[i].button.get() == button)
            return static_cast<int>(i);
    return -1;
}

void KorvaneDialog::RunButtonCallback(int index)
{
    if (index < 0 || index >= GetBottomButtonCount())
        return;
    // The callback may add buttons: keep a copy of it.
    const ButtonCallback callback = mBottomButtons[static_cast<std::size_t>(index)].callback;
    juce::Component::SafePointer<KorvaneDialog> self(this);
    const bool answer = callback ? callback(*this) : true;
    if (self != nullptr && answer && mRunningModal && mWindow != nullptr)
        mWindow->exitModalState(index);
}

void KorvaneDialog::buttonClicked(juce::Button* button)
{
    RunButtonCallback(IndexOfButton(button));
}

void KorvaneDialog::OnTextEditorEvent(juce::TextEditor& editor)
{
    for (std::size_t i = 0; i < mTextFields.size(); ++i)
        if (mTextFields[i].editor.get() == &editor && mTextFields[i].callback)
        {
            const FieldCallback callback = mTextFields[i].callback;
            callback(*this);
        }
}

void KorvaneDialog::textEditorTextChanged(juce::TextEditor& editor) { OnTextEditorEvent(editor); }
void KorvaneDialog::textEditorReturnKeyPressed(juce::TextEditor& editor) { OnTextEditorEvent(editor); }
void KorvaneDialog::textEditorEscapeKeyPressed(juce::TextEditor& editor) { OnTextEditorEvent(editor); }

void KorvaneDialog::CollectValues()
{
    for (const TextField& field : mTextFields)
        mValues[field.editor->getName().toStdString()] = field.editor->getText().toStdString();
}

std::string KorvaneDialog::GetAttributeValue(const std::string& name) const
{
    const auto found = mValues.find(name);
    if (found != mValues.end())
        return found->second;
    KLOG("gui", kLogError, "jucekorvanelib/src/dialogs/KorvaneDialog:", __LINE__, " [GetAttributeValue] Attribute ",
         name, " not found for dialog ", GetComponentName());
    return {};
}

void KorvaneDialog::visibilityChanged()
{
    repaint();
}

void KorvaneDialog::componentVisibilityChanged(juce::Component& component)
{
    if (mModal || mRunningModal || mWindow == nullptr || &component != mWindow.get() || mWindow->isVisible())
        return;
    CollectValues();
    postMessage(new CloseNonModalMessage());
}

void KorvaneDialog::handleMessage(const juce::Message& message)
{
    if (dynamic_cast<const CloseNonModalMessage*>(&message) == nullptr || mWindow == nullptr || mWindow->isVisible())
        return;
    TearDownWindow(true);
}

} // namespace Korvane::JuceKorvaneLib
