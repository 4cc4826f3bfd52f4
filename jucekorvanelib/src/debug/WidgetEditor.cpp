#include "debug/WidgetEditor.h"

#include "CLog.h"
#include "Preset/standalone/BasicUIBuilder.h"
#include "debug/WidgetEditorPanel.h"

#include <CException.h>
#include <Resources.h>

#include <exception>

namespace Korvane::JuceKorvaneLib::Debug
{
using DeclarativeUI::SmartComponent;

WidgetEditor::WidgetEditor(WidgetEditorWindow* window, IPresetManager* presetManager)
    : SmartComponent("Widget Editor Panel"), ISmartComponentListener("Widget Editor Panel Listener"), mWindow(window),
      mPresetManager(presetManager)
{
}

WidgetEditor::~WidgetEditor()
{
    // The panels listen to components of this editor: they go while those still exist.
    mCatalogPanel.reset();
    mAdvancedPanel.reset();
    for (SmartComponent* button : {mTemplatesButton, mAdvancedButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

void WidgetEditor::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    const auto find = [this](const std::string& name) {
        SmartComponent* found = GetChildComponent(name, true);
        WidgetEditorPanel::RequireComponent(found, name);
        return found;
    };
    mTemplatesButton = find("open-templates-panel-button");
    mAdvancedButton = find("open-advanced-editor-panel-button");
    SmartComponent* advancedArea = find("advanced-editor-panel");
    SmartComponent* catalogArea = find("catalog-panel");

    mAdvancedPanel = std::make_unique<WidgetEditorAdvancedPanel>(mPresetManager, advancedArea, this);
    mAdvancedPanel->Init();
    mCatalogPanel = std::make_unique<WidgetEditorCatalogPanel>(mPresetManager, catalogArea, this);
    mCatalogPanel->Init();

    mTemplatesButton->AddListener(this);
    mAdvancedButton->AddListener(this);
    mCatalogPanel->SetShown(true);
    mAdvancedPanel->SetShown(false);
}

void WidgetEditor::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    try
    {
        ShowPanelOf(component);
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Widget editor: ", error.what());
    }
}

void WidgetEditor::ShowPanelOf(SmartComponent* component)
{
    if (mCatalogPanel == nullptr || mAdvancedPanel == nullptr)
        return;
    if (component == mTemplatesButton)
    {
        mCatalogPanel->SetShown(true);
        mAdvancedPanel->SetShown(false);
    }
    else if (component == mAdvancedButton)
    {
        mAdvancedPanel->SetShown(true);
        mCatalogPanel->SetShown(false);
    }
}

WidgetEditorWindow::WidgetEditorWindow(IPresetManager* presetManager)
    : juce::DocumentWindow("Widget Editor", juce::Colour(0xFF1B1B20u), juce::DocumentWindow::allButtons, false),
      mGuiFilePath(Resources::GetInstance()->GetResourcesFolder() + "gui_xml" + "/" + "gui-widget-editor-generated.xml"),
      mPresetManager(presetManager), mResourcesFolder(Resources::GetInstance()->GetResourcesFolder()), mWidgetEditor(std::make_unique<WidgetEditor>(this, presetManager))
{
    setAlwaysOnTop(false);
}

WidgetEditorWindow::~WidgetEditorWindow()
{
    clearContentComponent();
    mBuilder.reset();
    mWidgetEditor.reset();
}

bool WidgetEditorWindow::Build()
{
    mError.clear();
    const ScopedResourcesFolder keep;
    try
    {
        mBuilder = std::make_unique<BasicUIBuilder>(mWidgetEditor.get(), 0);
        if (mBuilder->BuildUI(mGuiFilePath, {}, {}, false) == 0)
            mError = mBuilder->GetLastError();
    }
    catch (const std::exception& error)
    {
        mError = error.what();
    }
    if (!mError.empty())
    {
        KLOG("gui", kLogError, "Assertion isGuiXmlOK failed in ", KORVANE_FILE, ":", __LINE__,
             ": Build ui failed for file ", mGuiFilePath, " (", mError, ")");
        return false;
    }
    // On the desktop once built (a layout that fails shows no window); the native title bar
    // first: the content then keeps the size of its layout.
    addToDesktop();
    setUsingNativeTitleBar(true);
    setVisible(true);
    setContentNonOwned(mWidgetEditor.get(), true);
    mWidgetEditor->setBounds(0, 0, mWidgetEditor->getWidth(), mWidgetEditor->getHeight());
    centreWithSize(getWidth(), getHeight());
    return true;
}

void WidgetEditorWindow::closeButtonPressed()
{
    if (mOnClose)
        mOnClose();
}

std::unique_ptr<juce::Component> WidgetEditorWindow::Open(IPresetManager* presetManager)
{
    auto window = std::make_unique<WidgetEditorWindow>(presetManager);
    // A layout that fails leaves no hidden window behind: the next opening tries again.
    if (!window->Build())
        return nullptr;
    return window;
}

} // namespace Korvane::JuceKorvaneLib::Debug
