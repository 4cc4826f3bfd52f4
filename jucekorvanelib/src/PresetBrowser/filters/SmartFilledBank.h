#pragma once
// The bank lists of the preset browser (an image grid and a plain list of bank names) and their
// menu: delete, rename, export a user bank, or import its image.

#include "PresetBrowser/filters/SmartFilledComponent.h"

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;

/// What the bank lists ask of the world outside the GUI: the user's menu choice, a PNG file to
/// import and where bank images live. Tests answer them directly.
struct BankListServices
{
    /// Chooses an item of the bank menu (id, 0 dismissed); unset: the menu is shown to the user.
    std::function<int(const juce::PopupMenu&)> mMenuRunner;
    /// Chooses the PNG file to import ("" cancelled); unset: a file chooser is shown.
    std::function<std::string()> mChooseImageFile;
    /// The folder of the bank images; unset: the resources' pack image folder.
    std::function<std::string()> mPackImageFolder;
};
/// The services every bank list uses (message thread).
BankListServices& GetBankListServices();

/// The bank menu shared by both bank lists. A left click behaves as in the bound lists; a
/// popup-menu click (right button, or Ctrl) on a bank that is not a factory bank opens the menu:
/// "Delete bank <B>" always, and for a user bank also "Rename bank <B>", "Export bank <B>" and
/// "Import image". "Export bank <B>" runs the export of the settings menu's "Export Bank" (the
/// browser's preset toolbar asks for the file and writes it). Menus, confirmations and the rename
/// dialog act later; each of their actions finds the list gone when the GUI was rebuilt in
/// between, and then does nothing. Message thread only.
template <typename Base>
class ISmartFilledBank : public Base
{
public:
    static constexpr int kDeleteItem = 1;
    static constexpr int kRenameItem = 2;
    static constexpr int kExportItem = 3;
    static constexpr int kImportImageItem = 4;
    static constexpr int kBankNameMaxLength = 24;

    ISmartFilledBank(const std::string& name, const SimpleFilledComponent::SFilledComponentData& data);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /// A bank image was just written at `path`.
    virtual void OnBankImageChanged(const std::string& path) = 0;

    /// Whether a bank name gets no menu (the factory banks).
    static bool IsFactoryBank(const std::string& bank);
    /// The bank menu of `bank` (empty for a factory bank).
    juce::PopupMenu BuildBankMenu(const std::string& bank);
    /// Acts on the chosen item of the menu of `bank` (0: nothing).
    void ApplyBankMenuChoice(int chosen, const std::string& bank, const std::string& clickedName);
    /// Deletes the bank named in the last confirmation; false without a browser controller.
    bool DeleteBank();
    /// Renames `oldName` to `newName` after the controller agreed; a refusal is shown. Always true
    /// (the dialog closes).
    bool RenameBank(const std::string& oldName, const std::string& newName);
    /// Crops the image file to its centred square and writes it as the bank's image (through a
    /// temporary file). False, logged, when it could not be written; an image that does not
    /// decode (damaged, not an image) is refused with a message, the bank's image kept.
    bool ImportBankImage(const std::string& bank, const std::string& file);

    const std::string& GetBankToDelete() const { return mBankToDelete; }

protected:
    PresetBrowserController* GetOwner() const;
    void ShowRefusal(const std::string& message);

    std::string mBankToDelete;
    juce::DrawableText mDeleteIcon;
    juce::DrawableText mRenameIcon;
    juce::DrawableText mExportIcon;
};

/// "smartfilledbankimage": the grid of banks, each with its image. Message thread only.
class SmartFilledBankImage : public ISmartFilledBank<SmartFilledWithImage>
{
public:
    class SmartFilledBankImageAH : public SmartComponentAH
    {
    public:
        explicit SmartFilledBankImageAH(SmartFilledBankImage& list)
            : SmartComponentAH(list, juce::AccessibilityRole::ignored)
        {
        }
    };

    SmartFilledBankImage(const std::string& name, const SFilledComponentData& data);
    static std::unique_ptr<SmartFilledBankImage> Create(const Node* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void DecorateItem(EditableButton& item, const std::string& text, bool selected, bool matching) override;
    void OnBankImageChanged(const std::string& path) override;
};

/// "smartfilledbanklist": the plain list of bank names. Message thread only.
class SmartFilledBankList : public ISmartFilledBank<SmartFilledComponent>
{
public:
    using ISmartFilledBank<SmartFilledComponent>::ISmartFilledBank;
    static std::unique_ptr<SmartFilledBankList> Create(const Node* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared);

    void OnBankImageChanged(const std::string& path) override;
};

} // namespace Korvane::JuceKorvaneLib
