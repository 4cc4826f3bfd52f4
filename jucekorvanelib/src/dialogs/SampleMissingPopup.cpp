#include "dialogs/SampleMissingPopup.h"
#include "widgets/FileChooserRunner.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

namespace
{
/// Height of a row, in pixels at the width the layout gives the popup.
constexpr float kRowHeightAtLoadedWidth = 100.0f;

/// The toolkit's point-height setter: the height is the points over the typeface's factor.
juce::Font WithPointHeight(const juce::Font& font, float points)
{
    return font.withPointHeight(points);
}
} // namespace

/// Asks, outside the click that posted it, for the file of a row's sample.
struct SampleMissingPopup::LocateMessage : juce::Message
{
    LocateMessage(uint32_t i, std::string p) : index(i), path(std::move(p)) {}
    uint32_t index;
    std::string path;
};

/// Removes, on the message thread, the rows of a manager that ended on another thread.
struct SampleMissingPopup::RemoveRowsMessage : juce::Message
{
    explicit RemoveRowsMessage(std::vector<uint32_t> i) : indices(std::move(i)) {}
    std::vector<uint32_t> indices;
};

SampleMissingPopup::SampleMissingPopup(const std::string& name) : ATopLevelComponent(name, kInitialFlags)
{
    setVisible(false);
}

SampleMissingPopup::~SampleMissingPopup()
{
    std::lock_guard<std::mutex> lock(mSourcesLock);
    for (const SampleSource& source : mSources)
        source.manager->RemoveListener(this);
    mSources.clear();
}

std::unique_ptr<SampleMissingPopup> SampleMissingPopup::Create(const rapidxml::xml_node<char>& node,
                                                               const std::string& name, DeclarativeUI::SShared& shared)
{
    if (XMLUtils::GetAttributeString("title", &node, nullptr, shared.mStringConstants) != kTitle)
        KORVANE_THROW(std::string(kElement) + " must have title=\"" + kTitle + "\".");
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto attribute = [&](std::string_view attributeName) {
        return XMLUtils::FindAttributeWithFallback(attributeName, &node, style);
    };

    auto popup = std::make_unique<SampleMissingPopup>(name);
    if (const auto* background = attribute("sample-bg-color"))
    {
        popup->mTextBoxBackgroundColour = AColour::GetColourFromAttribute(background, shared);
        popup->mButtonBackgroundColour = popup->mTextBoxBackgroundColour;
    }
    if (attribute("sample-font") != nullptr)
    {
        const std::string fontName = XMLUtils::GetAttributeString("sample-font", &node, style, shared.mStringConstants);
        const juce::Font font = AFont::GetInstance()->GetFont(fontName);
        const double noBound = std::numeric_limits<double>::max();
        const double textBoxPoints =
            XMLUtils::ReadNodeDoubleAttribute("sample-textbox-fontsize", &node, style, shared.mNumericConstants, noBound);
        const double buttonPoints =
            XMLUtils::ReadNodeDoubleAttribute("sample-button-fontsize", &node, style, shared.mNumericConstants, noBound);
        popup->mTextBoxFont = WithPointHeight(font, static_cast<float>(textBoxPoints));
        popup->mButtonFont = WithPointHeight(font, static_cast<float>(buttonPoints));
    }
    if (const auto* text = attribute("sample-text-color"))
    {
        popup->mTextBoxTextColour = AColour::GetColourFromAttribute(text, shared);
        popup->mButtonTextColour = popup->mTextBoxTextColour;
    }
    if (const auto* hover = attribute("sample-button-hover"))
        popup->mButtonHoverColour = AColour::GetColourFromAttribute(hover, shared);
    if (const auto* copy = XMLUtils::FindAttributeWithFallback("copy-no-relocate", &node, nullptr))
        popup->mCopyNoRelocate = XmlTools::GetBoolAttribute(copy, XMLUtils::NodeName(node), shared.mNumericConstants);
    return popup;
}

void SampleMissingPopup::Register()
{
    ComponentFactory::AddComponent(kElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

// ---- Sources ------------------------------------------------------------------------------------

void SampleMissingPopup::AddSampleSource(ISamplesManager* manager)
{
    if (manager == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mSourcesLock);
        for (const SampleSource& source : mSources)
            if (source.manager == manager)
                return;
        mSources.push_back({manager, manager->GetSampleParamIds()});
    }
    manager->AddListener(this);
}

bool SampleMissingPopup::TakeSampleSource(ISamplesManager* manager, std::vector<uint32_t>& indices)
{
    std::lock_guard<std::mutex> lock(mSourcesLock);
    const auto found = std::find_if(mSources.begin(), mSources.end(),
                                    [manager](const SampleSource& s) { return s.manager == manager; });
    if (found == mSources.end())
        return false;
    indices = found->indices;
    mSources.erase(found);
    return true;
}

void SampleMissingPopup::RemoveSampleSource(ISamplesManager* manager)
{
    std::vector<uint32_t> indices;
    if (!TakeSampleSource(manager, indices))
        return;
    manager->RemoveListener(this);
    RemoveRows(indices);
}

bool SampleMissingPopup::HasSampleSource(const ISamplesManager* manager) const
{
    std::lock_guard<std::mutex> lock(mSourcesLock);
    return std::any_of(mSources.begin(), mSources.end(), [manager](const SampleSource& s) { return s.manager == manager; });
}

std::vector<ISamplesManager*> SampleMissingPopup::GetSampleSources() const
{
    std::lock_guard<std::mutex> lock(mSourcesLock);
    std::vector<ISamplesManager*> managers;
    for (const SampleSource& source : mSources)
        managers.push_back(source.manager);
    return managers;
}

ISamplesManager* SampleMissingPopup::FindSourceOf(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(mSourcesLock);
    for (const SampleSource& source : mSources)
        if (std::find(source.indices.begin(), source.indices.end(), index) != source.indices.end())
            return source.manager;
    return nullptr;
}

void SampleMissingPopup::SampleChanged(uint32_t sampleParamId, int32_t status, const std::string& path)
{
    OnSampleStatusChanged(sampleParamId, status, path);
}

void SampleMissingPopup::SamplesManagerDeleted(ISamplesManager* manager)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        RemoveSampleSource(manager);
        return;
    }
    // The manager ends elsewhere: forget it at once, and let the message thread drop its rows.
    std::vector<uint32_t> indices;
    if (!TakeSampleSource(manager, indices))
        return;
    postMessage(new RemoveRowsMessage(std::move(indices)));
}

void SampleMissingPopup::SamplesManagerReplaced(ISamplesManager* old, ISamplesManager* replacement)
{
    RemoveSampleSource(old);
    AddSampleSource(replacement);
}

void SampleMissingPopup::handleMessage(const juce::Message& message)
{
    // A toolkit callback: nothing may leave it.
    try
    {
        if (const auto* locate = dynamic_cast<const LocateMessage*>(&message))
            LocateSample(locate->index, locate->path);
        else if (const auto* remove = dynamic_cast<const RemoveRowsMessage*>(&message))
            RemoveRows(remove->indices);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "SampleMissingPopup: ", e.what());
    }
}

// ---- Rows ---------------------------------------------------------------------------------------

void SampleMissingPopup::OnSampleStatusChanged(uint32_t index, int32_t status, const std::string& path)
{
    mStatusNotified = true;
    if (ISamplesManager::IsSettledStatus(status))
    {
        RemoveRow(index);
        if (mRows.empty() && isVisible())
            Close();
        return;
    }
    AddOrUpdateRow(index, path);
    if (!isVisible())
        Open();
}

void SampleMissingPopup::AddOrUpdateRow(uint32_t index, const std::string& path)
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].index == index)
        {
            mRows[i].path = path;
            mRowTextBoxes[i]->SetText(path);
            mRowTextBoxes[i]->repaint();
            return;
        }
    mRows.push_back({index, path});
    auto button = std::make_unique<Button>("", 0);
    auto textBox = std::make_unique<SmartComponent>("");

    button->SetText(mCopyNoRelocate ? "Reimport" : "Locate");
    textBox->SetText(path);
    textBox->setEnabled(true);
    textBox->SetTextColour(mTextBoxTextColour);
    textBox->mBackgroundColour = mTextBoxBackgroundColour;
    textBox->SetFont(mTextBoxFont);
    button->SetTextColour(mButtonTextColour);
    button->mBackgroundColour = mButtonBackgroundColour;
    button->mHoverColour = mButtonHoverColour;
    button->setRepaintsOnMouseActivity(mButtonHoverColour.getAlpha() != 0);
    button->SetFont(mButtonFont);

    button->AddListener(this);
    for (SmartComponent* row : {static_cast<SmartComponent*>(textBox.get()), static_cast<SmartComponent*>(button.get())})
    {
        row->SetContext(GetContext());
        addAndMakeVisible(row, -1);
    }
    mRowButtons.push_back(std::move(button));
    mRowTextBoxes.push_back(std::move(textBox));
    SetHeight(GetWantedHeight());
    UpdateLayout();
}

void SampleMissingPopup::RemoveRow(uint32_t index)
{
    const auto found = std::find_if(mRows.begin(), mRows.end(), [index](const SampleRow& r) { return r.index == index; });
    if (found == mRows.end())
        return;
    const auto at = found - mRows.begin();
    mRows.erase(found);
    mRowButtons[static_cast<std::size_t>(at)]->RemoveListener(this);
    mRowButtons.erase(mRowButtons.begin() + at);
    mRowTextBoxes.erase(mRowTextBoxes.begin() + at);
    SetHeight(GetWantedHeight());
    UpdateLayout();
}

void SampleMissingPopup::RemoveRows(const std::vector<uint32_t>& indices)
{
    for (const uint32_t index : indices)
        RemoveRow(index);
}

// ---- Layout -------------------------------------------------------------------------------------

void SampleMissingPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mTop = GetChildComponent(std::string(kTitle) + " Top", true);
    mBottom = GetChildComponent(std::string(kTitle) + " Bottom", true);
    if (mTop == nullptr || mBottom == nullptr)
        KORVANE_THROW("Missing mandatory Top and/or Bottom part in SampleMissingPopup");
    const float width = static_cast<float>(std::max(1, getWidth()));
    mTopRatio = static_cast<float>(mTop->getHeight()) / width;
    mBottomRatio = static_cast<float>(mBottom->getHeight()) / width;
    mOkButton = dynamic_cast<Button*>(GetChildComponent(std::string(kTitle) + " Ok Button", true));
    if (mOkButton == nullptr)
        KORVANE_THROW("Missing mandatory Ok Button in SampleMissingPopup");
    mOkButton->AddListener(this);
    mRowRatio = kRowHeightAtLoadedWidth / width;
    mTextBoxFontRatio = mTextBoxFont.getHeightInPoints() / width;
    mButtonFontRatio = mButtonFont.getHeightInPoints() / width;
    UpdateLayout();
}

int SampleMissingPopup::WantedHeight(std::size_t rows) const
{
    const float width = static_cast<float>(getWidth());
    return static_cast<int>(width * mTopRatio) + static_cast<int>(width * mBottomRatio)
        + static_cast<int>(width * mRowRatio * static_cast<float>(rows));
}

int SampleMissingPopup::GetWantedHeight() const
{
    return WantedHeight(mRows.size());
}

void SampleMissingPopup::UpdateLayout()
{
    ATopLevelComponent::UpdateLayout();
    if (mInLayout || mTop == nullptr || mBottom == nullptr)
        return;
    const int width = getWidth();
    if (getHeight() != GetWantedHeight())
    {
        mInLayout = true;
        SetHeight(GetWantedHeight());
        mInLayout = false;
    }
    mTop->setBounds(mTop->getX(), 0, mTop->getWidth(), static_cast<int>(static_cast<float>(width) * mTopRatio));
    const int bottomHeight = static_cast<int>(static_cast<float>(width) * mBottomRatio);
    mBottom->setBounds(mBottom->getX(), getHeight() - bottomHeight, mBottom->getWidth(), bottomHeight);
    if (!mRows.empty())
    {
        const int margin = (width * 70) / 2400;
        const int rowHeight = static_cast<int>(mRowRatio * static_cast<float>(width));
        const int pad = rowHeight / 10;
        const int elementHeight = rowHeight - 2 * pad;
        for (std::size_t i = 0; i < mRows.size(); ++i)
        {
            const int y = mTop->getY() + mTop->getHeight() + pad + static_cast<int>(i) * rowHeight;
            SmartComponent& textBox = *mRowTextBoxes[i];
            textBox.setBounds(margin, y, (4 * width) / 5, elementHeight);
            const int buttonX = textBox.getX() + textBox.getWidth() + margin;
            mRowButtons[i]->setBounds(buttonX, y, width - (textBox.getX() + 2 * margin + textBox.getWidth()),
                                      elementHeight);
        }
    }
    mTextBoxFont = WithPointHeight(mTextBoxFont, mTextBoxFontRatio * static_cast<float>(width));
    mButtonFont = WithPointHeight(mButtonFont, mButtonFontRatio * static_cast<float>(width));
}

// ---- Clicks and files ---------------------------------------------------------------------------

void SampleMissingPopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != nullptr && component == mOkButton)
    {
        Close();
        return;
    }
    for (std::size_t i = 0; i < mRowButtons.size(); ++i)
        if (mRowButtons[i].get() == component)
        {
            // The chooser opens later, outside the click.
            postMessage(new LocateMessage(mRows[i].index, mRows[i].path));
            return;
        }
    ATopLevelComponent::onSmartComponentClicked(component, event);
}

void SampleMissingPopup::LocateSample(uint32_t index, const std::string& oldPath)
{
    ISamplesManager* manager = FindSourceOf(index);
    if (manager == nullptr)
        return;
    std::string pattern;
    for (const std::string& extension : manager->GetSampleExtensions())
        pattern += (pattern.empty() ? "*" : ";*") + extension;
    const juce::File old(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(oldPath.c_str())));
    const std::string title = "Locate Sample " + old.getFileName().toStdString();
    juce::Component::SafePointer<SampleMissingPopup> self(this);
    auto chosen = [self, oldPath](const juce::File& file) {
        if (self != nullptr && file != juce::File())
            self->ApplyChosenFile(oldPath, file);
    };
    FileChooserRequest request;
    request.title = title;
    request.start = old;
    request.patterns = pattern;
    LaunchFileChooserAsync(request, [chosen](const std::vector<juce::File>& files) {
        if (!files.empty())
            chosen(files.front());
    });
}

std::optional<juce::File> SampleMissingPopup::CopyIntoFolder(const juce::File& chosen, const juce::File& folder)
{
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return std::nullopt;
    const juce::File target = folder.getChildFile(chosen.getFileName());
    if (target == chosen)
        return target;
    // Another file of that name is the user's: it is never replaced.
    if (target.exists())
        return target.hasIdenticalContentTo(chosen) ? std::optional<juce::File>(target) : std::nullopt;
    // Written aside and renamed, so that a failed copy leaves no partial sample behind.
    juce::TemporaryFile temporary(target);
    if (!chosen.copyFileTo(temporary.getFile()) || !temporary.overwriteTargetFileWithTemporary())
        return std::nullopt;
    return target;
}

void SampleMissingPopup::ApplyChosenFile(const std::string& oldPath, const juce::File& chosen)
{
    std::string newPath = chosen.getFullPathName().toStdString();
    if (mCopyNoRelocate)
    {
        // The old path comes from a preset: the copy goes into the library's samples folder, never
        // where a preset says.
        const ISamplesManager* manager = nullptr;
        for (const SampleRow& row : mRows)
            if (row.path == oldPath && (manager = FindSourceOf(row.index)) != nullptr)
                break;
        const std::string root = manager != nullptr ? manager->GetSamplesRoot() : std::string();
        const juce::File folder = juce::File::isAbsolutePath(juce::String::fromUTF8(root.c_str()))
                                      ? juce::File(juce::String::fromUTF8(root.c_str()))
                                      : juce::File();
        if (folder == juce::File())
            KLOG("gui", kLogError, "The sample ", newPath, " is used where it is: no samples folder to copy it to.");
        else if (const auto copy = CopyIntoFolder(chosen, folder))
            newPath = copy->getFullPathName().toStdString();
        else
            KLOG("gui", kLogError, "The sample ", newPath, " could not be copied to ",
                 folder.getFullPathName().toStdString(), ": it is used where it is.");
    }
    std::vector<SampleRow> rows;
    for (const SampleRow& row : mRows)
        if (row.path == oldPath)
            rows.push_back(row);
    for (const SampleRow& row : rows)
    {
        mStatusNotified = false;
        ISamplesManager* manager = FindSourceOf(row.index);
        if (manager == nullptr)
            continue;
        const int32_t status = manager->LoadSample(newPath, row.index, true);
        if (!mStatusNotified)
            OnSampleStatusChanged(row.index, status, newPath);
    }
}
} // namespace Korvane::JuceKorvaneLib
