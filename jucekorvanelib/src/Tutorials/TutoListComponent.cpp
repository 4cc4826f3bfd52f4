#include "Tutorials/TutoListComponent.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Tutorials/TutorialAction.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kListSource = "jucekorvanelib/src/Tutorials/TutoListComponent";
}

TutoListComponent::TutoListComponent(const std::string& name, SShared& shared)
    : SmartComponent(name), ISmartComponentListener(name), mShared(&shared)
{
}

TutoListComponent::~TutoListComponent()
{
    for (auto& entry : mEntries)
        for (Button* button : entry.buttons)
            button->RemoveListener(this);
    for (SafeSmart* b : {&mCloseButton, &mNextButton, &mPrevButton})
        if (*b != nullptr)
            (*b)->RemoveListener(this);
}

std::unique_ptr<TutoListComponent> TutoListComponent::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, SShared& shared)
{
    auto list = std::make_unique<TutoListComponent>(name, shared);
    list->mStyles = TutoTextStyle::Read(node, shared, true);
    return list;
}

void TutoListComponent::InitAfterAllGUILoaded()
{
    mTutorialAction = dynamic_cast<TutorialAction*>(mShared->FindAction("Tutorial"));
    if (mTutorialAction == nullptr)
    {
        KLOG("gui", kLogWarning, "Tutorial not found");
        return;
    }
    SmartComponent* box = mShared->FindComponent("tuto_TextBox");
    if (box == nullptr)
        throw CException("tuto_TextBox in gui-tuto.xml not found .", kListSource, __LINE__);
    mTextBox = box;
    const std::pair<const char*, const char*> children[] = {
        {"tuto_TextBox_Steps", "tuto_TextBox_Steps in gui-tuto.xml not found ."},
        {"tuto_TextBox_Close", "mTuto_TextBox_Close in gui-tuto.xml not found ."},
        {"tuto_TextBox_Next", "mTuto_TextBox_Next in gui-tuto.xml not found ."},
        {"tuto_TextBox_Prev", "mTuto_TextBox_Prev in gui-tuto.xml not found ."}};
    SafeSmart* targets[] = {&mStepsText, &mCloseButton, &mNextButton, &mPrevButton};
    for (std::size_t i = 0; i < 4; ++i)
    {
        SmartComponent* child = box->GetChildComponent(children[i].first, true);
        if (child == nullptr)
            throw CException(children[i].second, kListSource, __LINE__);
        *targets[i] = child;
        if (i > 0)
            child->AddListener(this);
    }
    mNextText = mNextButton->GetText();
}

void TutoListComponent::RemoveEntry(std::size_t index)
{
    CategoryEntry& entry = mEntries[index];
    for (Button* button : entry.buttons)
    {
        button->RemoveListener(this);
        DeleteChildComponent(button);
    }
    if (entry.header != nullptr)
        DeleteChildComponent(entry.header);
    mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(index));
}

void TutoListComponent::ClearCategories()
{
    while (!mEntries.empty())
        RemoveEntry(mEntries.size() - 1);
}

void TutoListComponent::AddCategory(const std::string& category, const std::vector<std::string>& names)
{
    if (mTutorialAction == nullptr)
        mTutorialAction = dynamic_cast<TutorialAction*>(mShared->FindAction("Tutorial"));
    auto found = std::find_if(mEntries.begin(), mEntries.end(), [&](const CategoryEntry& e) {
        return e.header != nullptr && e.header->GetComponentName() == category;
    });
    std::size_t index = 0;
    if (found == mEntries.end())
    {
        auto header = std::make_unique<SmartComponent>(category);
        CategoryEntry entry;
        entry.header = header.get();
        addChildComponent(*header);
        AddChildComponent(std::move(header));
        mEntries.push_back(entry);
        index = mEntries.size() - 1;
    }
    else
    {
        index = static_cast<std::size_t>(found - mEntries.begin());
        for (Button* button : found->buttons)
        {
            button->RemoveListener(this);
            DeleteChildComponent(button);
        }
        found->buttons.clear();
    }
    CategoryEntry& entry = mEntries[index];
    const bool headers = mTutorialAction != nullptr && mTutorialAction->mCategoryFound;
    if (headers)
    {
        entry.header->SetText(category);
        entry.header->setVisible(true);
        entry.header->mJustification = juce::Justification::centredLeft;
    }
    const auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    if (category == "Routing Help")
    {
        const std::string host = mTutorialAction != nullptr ? mTutorialAction->mHostName : std::string();
        if (!host.empty() && has(host))
            AddTutorialButton(entry, host);
        else if (has("Unknown Host"))
            AddTutorialButton(entry, "Unknown Host");
        else
            RemoveEntry(index);
        return;
    }
    for (const std::string& name : names)
        AddTutorialButton(entry, name);
}

void TutoListComponent::AddTutorialButton(CategoryEntry& entry, const std::string& name)
{
    auto button = std::make_unique<Button>(name, 0);
    button->SetText(TutorialAction::GetDisplayTitle(name));
    button->AddListener(this);
    button->setVisible(true);
    button->SetStateBackgrounds(mBackgroundColour, mBackgroundColour);
    button->mBackgroundColour = mBackgroundColour;
    button->mAlphaHitTest = true;
    button->mJustification = juce::Justification::centredLeft;
    entry.buttons.push_back(button.get());
    addAndMakeVisible(*button);
    AddChildComponent(std::move(button));
}

void TutoListComponent::RefreshList()
{
    if (mTutorialAction == nullptr)
        return;
    const float zoom = GetZoomFactor();
    const int width = getWidth();
    const float measureWidth = static_cast<float>(width) / zoom;
    const TutoTextStyle& title = mStyles[9];
    const TutoTextStyle& header = mStyles[1];
    const TutoTextStyle& body = mStyles[2];

    if (mTitle != nullptr)
        DeleteChildComponent(mTitle);
    auto titleComponent = std::make_unique<SmartComponent>(mTutorialAction->mListTitle);
    mTitle = titleComponent.get();
    mTitle->SetText(mTutorialAction->mListTitle);
    mTitle->SetFont(title.FontAt(title.fontSize * zoom));
    mTitle->mTextColour = title.colour;
    mTitle->mJustification = juce::Justification::centredLeft;
    mTitle->mTextCase = title.uppercase ? 1 : 0;
    const int th = static_cast<int>(
        MeasureTutoTextHeight(mTutorialAction->mListTitle, title.FontAt(title.fontSize), measureWidth) * zoom);
    mTitle->setBounds(static_cast<int>(title.textX * zoom), 0, width, th);
    addAndMakeVisible(*mTitle);
    AddChildComponent(std::move(titleComponent));
    int y = static_cast<int>(title.textY) + th;

    for (CategoryEntry& entry : mEntries)
    {
        if (mTutorialAction->mCategoryFound && entry.header != nullptr)
        {
            const int hh = static_cast<int>(
                MeasureTutoTextHeight(entry.header->GetText(), header.FontAt(header.fontSize), measureWidth) * zoom);
            entry.header->SetFont(header.FontAt(header.fontSize * zoom));
            entry.header->mTextCase = header.uppercase ? 1 : 0;
            entry.header->mTextColour = header.colour;
            entry.header->setBounds(static_cast<int>(header.textX * zoom), y, width, hh);
            y += hh + static_cast<int>(body.textY);
        }
        for (Button* button : entry.buttons)
        {
            button->SetStateTextColours(body.colour, body.colour.withAlpha(static_cast<juce::uint8>(0xCC)));
            button->mTextColour = body.colour;
            button->SetFont(body.FontAt(body.fontSize * zoom));
            const int bh = static_cast<int>(
                MeasureTutoTextHeight(button->GetText(), body.FontAt(body.fontSize), measureWidth) * zoom);
            button->setBounds(static_cast<int>(body.textX * zoom), y, width, bh);
            y += bh + static_cast<int>(body.textY);
        }
        y += static_cast<int>(2.0f * header.textY);
    }
    setSize(width, std::max(1, y));
}

void TutoListComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mTutorialAction == nullptr || component == nullptr)
        return;
    for (const CategoryEntry& entry : mEntries)
        for (Button* button : entry.buttons)
            if (button == component)
            {
                // The click may rebuild the list: post the start so that the button is not
                // deleted inside its own click.
                juce::MessageManager::callAsync([action = mTutorialAction, name = button->GetComponentName(),
                                                 self = juce::Component::SafePointer<TutoListComponent>(this)] {
                    if (self != nullptr)
                        action->ShouldOverrideCurrentPresetAndLoadTuto(name);
                });
                return;
            }
    if (component == mCloseButton.getComponent())
        mTutorialAction->CloseTuto();
    else if (component == mNextButton.getComponent())
        mTutorialAction->GoToStep(1);
    else if (component == mPrevButton.getComponent())
        mTutorialAction->GoToStep(0);
}

void TutoListComponent::onSmartComponentDeleted(SmartComponent* component)
{
    for (SafeSmart* b : {&mCloseButton, &mNextButton, &mPrevButton})
        if (b->getComponent() == component)
            *b = nullptr;
    for (CategoryEntry& entry : mEntries)
        entry.buttons.erase(std::remove(entry.buttons.begin(), entry.buttons.end(), component), entry.buttons.end());
}
} // namespace Korvane::JuceKorvaneLib
