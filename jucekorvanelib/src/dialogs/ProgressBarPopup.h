#pragma once
// The popup of operations that take a while (layout element "progressbar-popup"): title,
// message, a progress bar the operation fills and a "Cancel" button.

#include "dialogs/MessagePopupBase.h"

#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
}
class IStatusBar;

/// Its name ends with "ProgressBarPopup" (an optional prefix before it); its status bar child is
/// named the popup's name + " ProgressBar". It darkens its parent; a click beside it never closes
/// it. "Cancel" sets the cancelled flag, runs the owner's cancel function and closes the popup;
/// the flag is cleared when the popup opens again. Message thread only.
class ProgressBarPopup : public MessagePopupBase
{
public:
    static constexpr const char* kTypeName = "ProgressBarPopup";
    static constexpr uint8_t kInitialFlags = kDarkenParent;

    explicit ProgressBarPopup(const std::string& name);
    ~ProgressBarPopup() override;

    /// The creator of "progressbar-popup".
    static std::unique_ptr<ProgressBarPopup> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder);
    /// Registers "progressbar-popup" with the component factory (once).
    static void Register();

    std::string GetPopupTypeName() const override { return kTypeName; }
    IStatusBar* GetProgressBar() const { return mProgressBar; }
    /// What "Cancel" runs (before the popup closes); empty for nothing.
    void SetCancelCallback(std::function<void()> callback) { mCancelCallback = std::move(callback); }
    /// Whether "Cancel" was pressed since the popup last opened.
    bool IsCancelled() const { return mCancelled; }

    // SmartComponent
    /// Binds the children and the progress bar and sets up "Cancel". Throws CException
    /// "Missing mandatory ProgressBar in ProgressBarPopup" when there is no status bar child.
    void UpdateAfterChildrenLoading() override;
    void Open() override;

private:
    bool Cancel();

    IStatusBar* mProgressBar = nullptr;
    std::function<void()> mCancelCallback;
    bool mCancelled = false;
};

} // namespace Korvane::JuceKorvaneLib
