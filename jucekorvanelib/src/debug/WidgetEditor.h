#pragma once
// The widget editor window: built from its own layout ("gui_xml/gui-widget-editor-generated.xml"
// of the resources) by a builder over the stand-alone models, it holds the catalog of widget
// templates and the advanced panel, in which a widget's layout XML is edited and previewed.
// Message thread only.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class BasicUIBuilder;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::Debug
{
class WidgetEditorWindow;
class WidgetEditorAdvancedPanel;
class WidgetEditorCatalogPanel;

/// The root of the window's layout; it makes the two panels once the layout is built and
/// switches between them with the window's two panel buttons.
class WidgetEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    WidgetEditor(WidgetEditorWindow* window, IPresetManager* presetManager);
    ~WidgetEditor() override;

    /// Finds the panel buttons and areas, makes the panels and shows the catalog; a missing
    /// component throws CException "Component \"<name>\" not found.".
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /// The panel switch of the two buttons; other components are ignored.
    virtual void ShowPanelOf(DeclarativeUI::SmartComponent* component);

    WidgetEditorWindow* GetWindow() const { return mWindow; }
    WidgetEditorAdvancedPanel* GetAdvancedPanel() const { return mAdvancedPanel.get(); }
    WidgetEditorCatalogPanel* GetCatalogPanel() const { return mCatalogPanel.get(); }
    DeclarativeUI::SmartComponent* GetTemplatesButton() const { return mTemplatesButton; }
    DeclarativeUI::SmartComponent* GetAdvancedButton() const { return mAdvancedButton; }

private:
    WidgetEditorWindow* mWindow;
    IPresetManager* mPresetManager;
    DeclarativeUI::SmartComponent* mTemplatesButton = nullptr;
    DeclarativeUI::SmartComponent* mAdvancedButton = nullptr;
    std::unique_ptr<WidgetEditorAdvancedPanel> mAdvancedPanel;
    std::unique_ptr<WidgetEditorCatalogPanel> mCatalogPanel;
};

/// The desktop window "Widget Editor". Its close button runs the close callback (the owner
/// destroys the window).
class WidgetEditorWindow : public juce::DocumentWindow
{
public:
    explicit WidgetEditorWindow(IPresetManager* presetManager);
    ~WidgetEditorWindow() override;

    /// Builds the window's layout from `mGuiFilePath` and shows the window; false (the window
    /// stays hidden, `GetError` tells why) when the layout cannot be built.
    bool Build();
    void SetCloseCallback(std::function<void()> callback) { mOnClose = std::move(callback); }
    void closeButtonPressed() override;

    WidgetEditor& GetWidgetEditor() { return *mWidgetEditor; }
    BasicUIBuilder* GetBuilder() const { return mBuilder.get(); }
    const std::string& GetError() const { return mError; }
    /// The resources folder when the window was made (the layouts it builds do not change it).
    const std::string& GetResourcesFolder() const { return mResourcesFolder; }
    /// The window's own layout file.
    std::string mGuiFilePath;
    /// Makes a widget editor window, built, or null (logged) when its layout fails: the debug
    /// controller's opener.
    static std::unique_ptr<juce::Component> Open(IPresetManager* presetManager);

private:
    IPresetManager* mPresetManager;
    std::string mResourcesFolder;
    std::function<void()> mOnClose;
    std::unique_ptr<WidgetEditor> mWidgetEditor;
    // Destroyed first: its actions leave the components while they still exist.
    std::unique_ptr<BasicUIBuilder> mBuilder;
    std::string mError;
};

} // namespace Korvane::JuceKorvaneLib::Debug
