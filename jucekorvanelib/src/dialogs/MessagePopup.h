#pragma once
// The editor's plain message popup, layout element "message-popup": a title, a message whose
// height the popup follows, up to three buttons with their callbacks, an optional checkbox and
// an optional details box that unfolds below the message.

#include "dialogs/MessagePopupBase.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
}

/// A popup inside the editor window, darkening its parent and centred in it. Its name must
/// contain "MessagePopup"; besides the children of every message popup it may have a details box
/// named name + "_Message_Details". Built hidden; kept open until one of its buttons closes it (a
/// click elsewhere never does). Message thread only.
class MessagePopup : public MessagePopupBase
{
public:
    static constexpr const char* kTypeName = "MessagePopup";
    static constexpr uint8_t kInitialFlags = kDarkenParent | kCentreInParent;
    /// How much taller the popup grows while its details are shown.
    static constexpr int kDetailsHeight = 200;

    explicit MessagePopup(const std::string& name);
    ~MessagePopup() override;

    /// The creator of "message-popup": a hidden popup placed by its unscaled bounds (placement
    /// mode 2), with the placement attributes of the top-level component.
    static std::unique_ptr<MessagePopup> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                DeclarativeUI::SShared& shared,
                                                DeclarativeUI::UIBuilder* builder = nullptr);
    /// Registers "message-popup" with the component factory (once).
    static void Register();

    std::string GetPopupTypeName() const override { return kTypeName; }
    /// The shared binding, then the details box (null when missing).
    void InitFromChildren() override;
    /// The shared reset, with the details folded.
    void Reset() override;

    /// Unfolds (true) or folds the details box: unfolded, the popup and the box grow by 200 pixels
    /// and the buttons move down by as much; folding gives back the geometry remembered at the
    /// last unfolding (folded details stay as they are). Nothing without a details box. Owners
    /// put the text into the box first.
    void ShowDetails(bool show);
    void ShowDetailsText(bool show) { ShowDetails(show); }
    DeclarativeUI::SmartComponent* GetDetails() const { return mDetails; }

    // SmartComponent
    void UpdateAfterChildrenLoading() override;

private:
    int mHeightBeforeDetails = 0;
    int mButtonYBeforeDetails = 0;
    int mDetailsFontHeight = 0;
    bool mDetailsShown = false;
    DeclarativeUI::SmartComponent* mDetails = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
