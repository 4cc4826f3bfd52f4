#pragma once
// The editor's plain message popup, layout element "message-popup": a title, a message whose
// height the popup follows, and up to three buttons with their callbacks.

#include "DeclarativeUI/Builder/IMessagePopup.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class Button;
namespace DeclarativeUI
{
class SShared;
}

/// A popup inside the editor window. Its name must contain "MessagePopup"; its children are found
/// by name: name + " Title" and name + " Message" (required), name + " Separator", and the buttons
/// name + " Buttons 1" to " Buttons 3" (declared "monostable": they do not stay pressed). Built
/// hidden; opened centred over its parent and kept open until one of its buttons closes it (a
/// click elsewhere never does). Message thread only.
class MessagePopup : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IMessagePopup,
                     public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTypeName = "MessagePopup";
    static constexpr int kButtonCount = 3;

    explicit MessagePopup(const std::string& name);
    ~MessagePopup() override;

    /// The creator of "message-popup": a hidden popup placed by its unscaled bounds (placement
    /// mode 2).
    static std::unique_ptr<MessagePopup> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    /// Registers "message-popup" with the component factory (once).
    static void Register();

    /// Binds the children and resets. Throws CException when the name lacks "MessagePopup" or the
    /// title or message child is missing.
    void InitFromChildren();

    // IMessagePopup
    void Reset() override;
    void SetTitle(const std::string& title) override;
    void SetMessage(const std::string& message) override;
    void FitToText() override;
    /// Index above 2: std::out_of_range. A button the layout does not have: nothing.
    void SetButton(int index, const std::string& text, std::function<bool()> callback, bool visible,
                   bool closes) override;

    /// Re-fits the message to `text`: its height becomes the text's height (laid out with its font
    /// on lines as wide as the message) plus 15 % of the popup's fixed part; the popup grows or
    /// shrinks with it, keeping its buttons at their distance from the bottom edge.
    void FitToText(const std::string& text);
    /// A click on `component`: when it is one of the buttons, runs its callback and closes the
    /// popup when the button closes and the callback answered true.
    void OnButtonClicked(DeclarativeUI::SmartComponent* component);

    SmartComponent* GetTitleComponent() const { return mTitle; }
    SmartComponent* GetMessageComponent() const { return mMessage; }
    /// The button of an index (0 to 2), null when the layout has none.
    Button* GetButton(int index) const { return mButtons.at(static_cast<std::size_t>(index)).button; }
    /// The popup's height less the message's, as last measured.
    int GetFixedHeight() const { return mFixedHeight; }

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    /// Centres the popup over its parent, brings it to the front and shows it.
    void Open() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    struct PopupButton
    {
        Button* button = nullptr;
        std::function<bool()> callback;
        bool closes = true;
    };

    void StoreBounds(SmartComponent* child);

    SmartComponent* mTitle = nullptr;
    SmartComponent* mMessage = nullptr;
    SmartComponent* mSeparator = nullptr;
    std::array<PopupButton, kButtonCount> mButtons;
    bool mFitting = false;
    int mFixedHeight = 0;
};

} // namespace Korvane::JuceKorvaneLib
