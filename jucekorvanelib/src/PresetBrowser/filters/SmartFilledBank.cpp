#include "PresetBrowser/filters/SmartFilledBank.h"

#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "images/KorvaneImageManager.h"
#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/FilterControllers.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/PresetInfoModel.h"
#include "Resources.h"
#include "images/SafeImageLoader.h"
#include "widgets/MenuRunner.h"
#include "dialogs/MessagePopupBase.h"
#include "dialogs/TextInputPopup.h"

#include <CLog.h>

#include <algorithm>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kDeleteGlyph = "\xEE\xA8\x8A"; // U+EA0A
constexpr const char* kRenameGlyph = "\xEE\xA7\xBE"; // U+E9FE
constexpr const char* kExportGlyph = "\xEE\xA8\x9A"; // U+EA1A
constexpr const char* kPlayerFactoryBank = "Tesserine Factory";

void PrepareIcon(juce::DrawableText& icon, const char* glyph)
{
    icon.setFont(ALookAndFeel::GetInstance()->GetIconFont(), true);
    icon.setJustification(juce::Justification(36));
    icon.setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 24.0f, 24.0f)));
    icon.setText(juce::String::fromUTF8(glyph));
}

/// Where bank images are written: the user's own folder (the installed one is read only).
std::string PackImageFolder()
{
    BankListServices& services = GetBankListServices();
    if (services.mPackImageFolder)
        return services.mPackImageFolder();
    return Resources::GetUserPackImageFolder();
}

template <typename List>
std::unique_ptr<List> CreateBankList(const SimpleFilledComponent::Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("filled list " + name + ": no layout node");
    SimpleFilledComponent::SFilledComponentData data;
    SimpleFilledComponent::ParseData(data, *node, shared);
    return std::make_unique<List>(name, data);
}
} // namespace

BankListServices& GetBankListServices()
{
    static BankListServices services;
    return services;
}

template <typename Base>
ISmartFilledBank<Base>::ISmartFilledBank(const std::string& name, const SimpleFilledComponent::SFilledComponentData& data)
    : Base(name, data)
{
    PrepareIcon(mDeleteIcon, kDeleteGlyph);
    PrepareIcon(mRenameIcon, kRenameGlyph);
    PrepareIcon(mExportIcon, kExportGlyph);
}

template <typename Base>
bool ISmartFilledBank<Base>::IsFactoryBank(const std::string& bank)
{
    const std::vector<std::string>& factory = GetFactoryBankNames();
    return std::find(factory.begin(), factory.end(), bank) != factory.end() || bank == kPlayerFactoryBank;
}

template <typename Base>
PresetBrowserController* ISmartFilledBank<Base>::GetOwner() const
{
    return this->mController != nullptr ? this->mController->mOwner : nullptr;
}

template <typename Base>
juce::PopupMenu ISmartFilledBank<Base>::BuildBankMenu(const std::string& bank)
{
    juce::PopupMenu menu;
    if (IsFactoryBank(bank))
        return menu;
    menu.addItem(kDeleteItem, "Delete bank " + bank, true, false, mDeleteIcon.createCopy());
    PresetBrowserController* owner = GetOwner();
    if (owner != nullptr && owner->IsUserPack(bank))
    {
        menu.addItem(kRenameItem, "Rename bank " + bank, true, false, mRenameIcon.createCopy());
        menu.addItem(kExportItem, "Export bank " + bank, true, false, mExportIcon.createCopy());
        menu.addItem(kImportImageItem, "Import image", true, false, mExportIcon.createCopy());
    }
    return menu;
}

template <typename Base>
void ISmartFilledBank<Base>::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu() && !event.mods.isCtrlDown())
    {
        Base::onSmartComponentClicked(component, event);
        return;
    }
    auto* item = dynamic_cast<EditableButton*>(component);
    if (item == nullptr)
        return;
    const std::string bank = item->GetFullText();
    if (IsFactoryBank(bank))
        return;
    juce::PopupMenu menu = BuildBankMenu(bank);
    const std::string clickedName = item->GetComponentName();
    BankListServices& services = GetBankListServices();
    if (services.mMenuRunner)
    {
        ApplyBankMenuChoice(services.mMenuRunner(menu), bank, clickedName);
        return;
    }
    // The list may be rebuilt while the menu is open: the choice then finds nothing to act on.
    // Shown as every menu of the library is, so that its seams (an installed runner, the
    // environment's answer) reach it too.
    juce::Component::SafePointer<juce::Component> alive(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(item).withMinimumWidth(item->getWidth()),
                       [alive, bank, clickedName](int chosen) {
                           if (auto* list = dynamic_cast<ISmartFilledBank*>(alive.getComponent()))
                               list->ApplyBankMenuChoice(chosen, bank, clickedName);
                       });
}

template <typename Base>
void ISmartFilledBank<Base>::ApplyBankMenuChoice(int chosen, const std::string& bank, const std::string& clickedName)
{
    auto* popup = dynamic_cast<MessagePopupBase*>(this->mMessagePopup.getComponent());
    juce::Component::SafePointer<juce::Component> alive(this);
    switch (chosen)
    {
    case kDeleteItem:
    {
        KLOG("gui", kLogInfo, "Right-Click - Delete ", clickedName);
        mBankToDelete = bank;
        if (popup == nullptr)
            return;
        popup->Reset();
        popup->SetTitle("Delete");
        popup->SetMessage("Are you sure you want to delete bank " + bank
                          + " ? This will delete any presets it contains. This process cannot be undone.");
        popup->SetButton(0, "Ok", [alive] {
            if (auto* list = dynamic_cast<ISmartFilledBank*>(alive.getComponent()))
                return list->DeleteBank();
            return false;
        }, true, true);
        popup->SetButton(1, "Cancel", [] { return true; }, true, true);
        popup->Open();
        break;
    }
    case kRenameItem:
    {
        auto* input = dynamic_cast<TextInputPopup*>(this->mTextInputPopup.getComponent());
        if (input == nullptr)
            return;
        input->Setup(
            [alive, bank](const std::string& newName) {
                if (auto* list = dynamic_cast<ISmartFilledBank*>(alive.getComponent()))
                    return list->RenameBank(bank, newName);
                return true;
            },
            bank, "Please choose a new name for this bank :", kRenameGlyph, kBankNameMaxLength);
        input->Open();
        break;
    }
    case kExportItem:
    {
        KLOG("gui", kLogInfo, "Right-Click - Export ", clickedName);
        // The one bank export of the editor: the settings menu's "Export Bank" runs it too.
        PresetBrowserController* owner = GetOwner();
        BrowserToolbarPreset* toolbar = owner != nullptr ? owner->GetToolbarBrowser() : nullptr;
        if (toolbar == nullptr)
        {
            KLOG("gui", kLogWarning, "The bank ", bank, " cannot be exported: the library has no preset toolbar");
            return;
        }
        toolbar->onExportPack(bank);
        break;
    }
    case kImportImageItem:
    {
        KLOG("gui", kLogInfo, "Right-Click - Import Pack Image ", clickedName);
        BankListServices& services = GetBankListServices();
        if (services.mChooseImageFile)
        {
            const std::string file = services.mChooseImageFile();
            if (!file.empty())
                ImportBankImage(bank, file);
            return;
        }
        auto chooser = std::make_shared<juce::FileChooser>("Import png Image", juce::File(), "*.png", true);
        chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [alive, bank, chooser](const juce::FileChooser& done) {
                                 const juce::File file = done.getResult();
                                 if (file == juce::File())
                                     return;
                                 if (auto* list = dynamic_cast<ISmartFilledBank*>(alive.getComponent()))
                                     list->ImportBankImage(bank, file.getFullPathName().toStdString());
                             });
        break;
    }
    default:
        break;
    }
}

template <typename Base>
bool ISmartFilledBank<Base>::DeleteBank()
{
    PresetBrowserController* owner = GetOwner();
    return owner != nullptr && owner->DeletePack(mBankToDelete);
}

template <typename Base>
void ISmartFilledBank<Base>::ShowRefusal(const std::string& message)
{
    auto* popup = dynamic_cast<MessagePopupBase*>(this->mMessagePopup.getComponent());
    if (popup == nullptr)
        return;
    popup->Reset();
    popup->SetTitle("Operation canceled");
    popup->SetMessage(message);
    popup->FitToText();
    popup->SetButton(0, "Ok", [] { return true; }, true, true);
    popup->Open();
}

template <typename Base>
bool ISmartFilledBank<Base>::RenameBank(const std::string& oldName, const std::string& newName)
{
    PresetBrowserController* owner = GetOwner();
    if (owner == nullptr)
        return true;
    PresetInfoRecord target;
    PresetInfoRecord source;
    target.pack = newName;
    source.pack = oldName;
    target.instrumentId = source.instrumentId = std::to_string(owner->GetCurrentPresetIdOfManager().mInstrumentId);
    std::string message;
    if (owner->UpdatePresetsInfo(target, source, message))
    {
        if (!owner->RenamePack(oldName, newName, PackImageFolder()))
            ShowRefusal("The bank " + oldName + " could not be renamed.");
    }
    else
        ShowRefusal(message);
    return true;
}

template <typename Base>
bool ISmartFilledBank<Base>::ImportBankImage(const std::string& bank, const std::string& file)
{
    std::string destination;
    try
    {
        const std::string folder = PackImageFolder();
        // The bank name becomes a file name: one plain component only.
        if (folder.empty() || bank.empty() || bank == "." || bank == ".."
            || bank.find_first_of("/\\") != std::string::npos)
            throw std::runtime_error("not a bank image name");
        destination = (fs::path(folder) / (bank + ".png")).string();
        std::string error;
        const juce::Image image = LoadImageFileSafely(file, error);
        if (!image.isValid())
        {
            KLOG("preset", kLogError, "The bank image ", file, " is refused: ", error);
            ShowRefusal("The image " + fs::path(file).filename().string() + " could not be read (" + error + ").");
            return false;
        }
        const int side = std::min(image.getWidth(), image.getHeight());
        if (side < 1)
            return false;
        const juce::Image square = image.getClippedImage(
            {(image.getWidth() - side) / 2, (image.getHeight() - side) / 2, side, side});
        const juce::File target(juce::String::fromUTF8(destination.c_str()));
        if (const juce::Result made = target.getParentDirectory().createDirectory(); made.failed())
            throw std::runtime_error(made.getErrorMessage().toStdString());
        // Written next to the old image first: a failed write leaves the old one in place.
        juce::TemporaryFile temporary(target);
        {
            juce::FileOutputStream stream(temporary.getFile(), 16384);
            juce::PNGImageFormat png;
            if (!stream.openedOk() || !png.writeImageToStream(square, stream))
                throw std::runtime_error("the image could not be written");
            stream.flush();
            if (stream.getStatus().failed())
                throw std::runtime_error(stream.getStatus().getErrorMessage().toStdString());
        }
        if (!temporary.overwriteTargetFileWithTemporary())
            throw std::runtime_error("the image could not replace the old one");
        KorvaneImageManager::GetInstance()->RemoveImage(destination);
        juce::ImageCache::releaseUnusedImages();
        this->mImagePathCache.erase(bank);
        OnBankImageChanged(destination);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "could not find bank image for : ", destination, ". error : ", e.what());
        ShowRefusal("The image of the bank " + bank + " could not be written: " + e.what() + ".");
        return false;
    }
}

template class ISmartFilledBank<SmartFilledWithImage>;
template class ISmartFilledBank<SmartFilledComponent>;

// ----- Image grid -----

SmartFilledBankImage::SmartFilledBankImage(const std::string& name, const SFilledComponentData& data)
    : ISmartFilledBank<SmartFilledWithImage>(name, data)
{
    SetArrowKeyNavigation(false);
    mFocusResultListAfterClick = true;
}

std::unique_ptr<SmartFilledBankImage> SmartFilledBankImage::Create(const Node* node, const std::string& name,
                                                                   SShared& shared)
{
    auto list = CreateBankList<SmartFilledBankImage>(node, name, shared);
    ReadImageAttributes(*list, *node, shared);
    return list;
}

std::unique_ptr<juce::AccessibilityHandler> SmartFilledBankImage::createAccessibilityHandler()
{
    return std::make_unique<SmartFilledBankImageAH>(*this);
}

void SmartFilledBankImage::DecorateItem(EditableButton& item, const std::string& text, bool selected, bool matching)
{
    SmartFilledWithImage::DecorateItem(item, text, selected, matching);
    SetItemAccessibilitySuffix(": preset bank. Navigate through banks with Tab, Press Enter to select one or Escape to "
                               "stop browsing.");
}

void SmartFilledBankImage::OnBankImageChanged(const std::string& path)
{
    KorvaneImageManager::GetInstance()->ReloadImage(path);
    if (mController != nullptr)
        mController->UpdateViews();
    repaint();
}

// ----- Name list -----

std::unique_ptr<SmartFilledBankList> SmartFilledBankList::Create(const Node* node, const std::string& name,
                                                                 SShared& shared)
{
    return CreateBankList<SmartFilledBankList>(node, name, shared);
}

void SmartFilledBankList::OnBankImageChanged(const std::string&)
{
    if (mController != nullptr)
        mController->UpdateViews();
}

} // namespace Korvane::JuceKorvaneLib
