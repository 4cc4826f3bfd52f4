#include "Tutorials/TutoEditor/ContentWindow.h"

#include "Tutorials/TutoEditor/TutoEditorController.h"

namespace Korvane::JuceKorvaneLib::TutoEditor
{
ContentWindow::ContentWindow(TutoEditorController& controller)
    : mController(&controller),
      mBackgroundColour(juce::Colour::fromString("FF1b1b20")),
      mToolbar(controller, *this),
      mStepEditor(controller),
      mStepViewport(juce::String())
{
    addAndMakeVisible(mToolbar);
    addChildComponent(mStepEditor);
    mStepViewport.setScrollBarThickness(5);
    mStepViewport.setViewedComponent(&mStepList, false);
    addAndMakeVisible(mStepViewport);
    mStepList.setVisible(true);

    mNewStepButton.setButtonText("New Step");
    mNewStepButton.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    mNewStepButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::green);
    mMoveUpButton.setButtonText("Move Up");
    mMoveUpButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    mMoveDownButton.setButtonText("Move Down");
    mMoveDownButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
    {
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addChildComponent(*button);
    }
    controller.AddObserver(this);
}

ContentWindow::~ContentWindow()
{
    mController->RemoveObserver(this);
    DeleteStepItems();
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        button->setLookAndFeel(nullptr);
}

void ContentWindow::DeleteStepItems()
{
    while (!mStepItems.empty())
        mStepItems.pop_back();
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mStepCount = static_cast<int>(mController->GetSteps().size());
    mToolbar.setBounds(0, 0, w / 3, 30);
    mStepViewport.setBounds(0, 30, w / 3 - 20, h - 60);
    // The list starts at its viewport's top left; the viewport scrolls it.
    mStepList.setSize(w / 3 - 40, mStepCount * 35);
    for (int i = 0; i < mStepCount && i < static_cast<int>(mStepItems.size()); ++i)
        mStepItems[static_cast<std::size_t>(i)]->setBounds(20, 35 * i, w / 3 - 60, 35);
    const int b = w / 9 - 20;
    mNewStepButton.setBounds(20, h - 30, b, 30);
    mMoveUpButton.setBounds(20 + b, h - 30, b, 30);
    mMoveDownButton.setBounds(20 + 2 * b, h - 30, b, 30);
    mStepEditor.setBounds(w / 3, 0, (2 * w) / 3, h);
}

void ContentWindow::buttonClicked(juce::Button* button)
{
    if (button == &mNewStepButton)
    {
        mController->AddStep();
        OnTutoChanged();
    }
    else if (button == &mMoveUpButton)
        mController->MoveStepUp();
    else if (button == &mMoveDownButton)
        mController->MoveStepDown();
}

void ContentWindow::OnTutoChanged()
{
    DeleteStepItems();
    const StepController* current = mController->GetCurrentStep();
    int position = 1;
    for (const StepController& step : mController->GetSteps())
    {
        const bool selected = current != nullptr && step.mId == current->mId;
        auto item = std::make_unique<TutoStepItem>(*this, *mController, position++, step.mId, step.mTitle, selected);
        mStepList.addAndMakeVisible(*item);
        mStepItems.push_back(std::move(item));
    }
    const bool loaded = mController->IsLoaded();
    for (juce::Component* c :
         std::initializer_list<juce::Component*> {&mStepEditor, &mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        c->setVisible(loaded);
    resized();
}

void ContentWindow::Post(std::function<void(TutoEditorController&)> operation)
{
    juce::Component::SafePointer<ContentWindow> alive(this);
    juce::MessageManager::callAsync([alive, operation = std::move(operation)] {
        if (alive != nullptr)
            operation(*alive->mController);
    });
}
} // namespace Korvane::JuceKorvaneLib::TutoEditor
