#include "DeclarativeUI/Builder/BaseView.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "debug/DebugWindow.h"

#include <CLog.h>
#include <Resources.h>

#include <filesystem>
#include <fstream>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
namespace fs = std::filesystem;

/// Whether `path` lies inside `folder` once both are made absolute and normalised (symbolic
/// links of existing parts followed), so that "../" cannot leave the folder.
bool IsInside(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error)
        return false;
    const fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t)
    {
        if (b->empty() && std::next(b) == base.end())
            break; // trailing separator of the folder
        if (t == target.end() || *b != *t)
            return false;
    }
    return t != target.end();
}
} // namespace

class BaseView::RebuildHelper : public juce::Timer
{
public:
    void timerCallback() override
    {
        stopTimer();
        if (BaseView* view = mTarget)
        {
            mTarget = nullptr;
            // A debug window open during the rebuild is closed around it and opened again where
            // it was, so that its controller listens to the new components.
            UIBuilder* builder = view->mBuilder;
            juce::Rectangle<int> debugBounds;
            const bool debugOpen = builder != nullptr && builder->GetDebugWindow() != nullptr;
            if (debugOpen)
            {
                debugBounds = builder->GetDebugWindow()->getBounds();
                builder->CloseDebugWindow();
            }
            view->Rebuild();
            // The rebuild may replace the builder: the window opens on the one that built the GUI.
            builder = view->mBuilder;
            if (debugOpen && builder != nullptr)
            {
                builder->OpenDebugWindow(false);
                if (builder->GetDebugWindow() != nullptr)
                    builder->GetDebugWindow()->setBounds(debugBounds);
                view->grabKeyboardFocus();
            }
        }
    }
    BaseView* mTarget = nullptr;
};

BaseView::BaseView(UIBuilder* builder, ViewComp* viewComponent, bool guiLoaded)
    : SmartComponent("JUCE_BASE_VIEW"), mViewComponent(viewComponent), mGuiLoaded(guiLoaded),
      mDeveloperMode(UIBuilder::ReadModeFile("debug")), mRebuildTimer(std::make_unique<RebuildHelper>())
{
    KLOG("gui", kLogNotice, "CTOR BaseView");
    if (builder != nullptr)
    {
        mBuilder = builder;
        builder->SetView(this);
    }
    ReadXmlCopyList(Resources::GetInstance()->GetResourcesFolder() + "tmp/xml_files.txt");
}

BaseView::~BaseView()
{
    if (mViewComponent != nullptr)
    {
        mViewComponent->ReleaseOpenGLContext();
        if (mViewComponent->GetBaseView() == this)
        {
            removeChildComponent(mViewComponent);
            mViewComponent->SetBaseView(nullptr);
        }
    }
    if (mBuilder != nullptr && mBuilder->GetView() == this)
        mBuilder->SetView(nullptr);
    KLOG("gui", kLogNotice, "DTOR BaseView");
    mRebuildTimer->stopTimer();
    mRebuildTimer->mTarget = nullptr;
}

bool BaseView::ReadXmlCopyList(const std::string& path)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return false;
    try
    {
        std::ifstream file(path);
        if (!file.is_open())
            throw std::runtime_error("cannot open " + path);
        std::string line;
        while (std::getline(file, line))
        {
            const auto separator = line.find(';');
            if (separator == std::string::npos)
                continue;
            mXmlCopyList[line.substr(0, separator)].insert(line.substr(separator + 1));
        }
        if (file.bad())
            throw std::runtime_error("read error in " + path);
    }
    catch (const std::exception& e)
    {
        KLOG("Error while reading xml_files.txt", kLogError, e.what());
        return false;
    }
    return true;
}

void BaseView::RemoveCopiedXmlFiles()
{
    if (mXmlCopyList.empty())
        return;
    // The list comes from a data file: it may only refresh copies while a developer works on the
    // layouts, and never write outside the resources folder.
    if (!mDeveloperMode)
    {
        KLOG("gui", kLogNotice, "xml_files.txt ignored outside developer mode");
        return;
    }
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    for (const auto& entry : mXmlCopyList)
        for (const auto& destination : entry.second)
        {
            if (!IsInside(destination, resources))
            {
                KLOG("Error while copying xml file ", kLogError, entry.first, " to \"", destination,
                     "\" refused: the destination is outside the resources folder ", resources);
                continue;
            }
            try
            {
                fs::remove(destination); // a file, or an empty folder; a missing one is no error
                fs::copy_file(entry.first, destination);
            }
            catch (const std::exception& e)
            {
                KLOG("Error while copying xml file ", kLogError, entry.first, " to \"", destination, "\"", e.what());
            }
        }
}

void BaseView::StartRebuild()
{
    RemoveCopiedXmlFiles();
    if (mViewComponent != nullptr)
        mViewComponent->EmitGuiWillRebuild();
    mRebuildTimer->mTarget = this;
    mRebuildTimer->startTimer(200);
}

bool BaseView::IsRebuildPending() const { return mRebuildTimer->mTarget != nullptr; }

void BaseView::PropagateLayout()
{
    SmartComponent::PropagateLayout();
    if (mBuilder != nullptr)
    {
        mBuilder->UpdateImageResolution();
        if (mViewComponent != nullptr)
            mViewComponent->PropagateLayout();
        repaint();
    }
}

void BaseView::PaintDebugOutline(juce::Graphics& g)
{
    if (mGuiLoaded)
        return;
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)));
    const juce::Rectangle<int> box(w / 4, h / 4, w / 2, h / 2);
    g.setColour(juce::Colours::black);
    g.fillRect(box);
    g.setColour(juce::Colours::white);
    g.drawRect(box, 1);
    g.drawText("Unexpected error on gui loading", juce::Rectangle<int>(w / 4, h / 4, w / 2, h / 8),
               juce::Justification::centred, true);
    const std::string message = mBuilder != nullptr ? mBuilder->GetLastError() : std::string("Unkwown error");
    g.drawMultiLineText(juce::String(message), w / 4 + w / 16, h / 4 + h / 8, w / 2 - w / 8,
                        juce::Justification::left, 0.0f);
}

void UIBuilder::RequestRebuild(BaseView& view) { view.StartRebuild(); }

void UIBuilder::ApplyOpenGLBackground(const std::string& name)
{
    ViewComp* view = dynamic_cast<ViewComp*>(mRootComponent);
    if (view == nullptr && mShared.mSlotIndex != 0)
        view = dynamic_cast<ViewComp*>(mShared.FindComponent("View Component"));
    if (name.empty() || view == nullptr)
        return;
    SmartComponent* found = mRootComponent->GetChildComponent(name, true);
    view->SetOpenGLBackground(dynamic_cast<IOpenGLBackground*>(found));
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
