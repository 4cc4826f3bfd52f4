#include "widgets/samplebrowser/SampleBrowserCommon.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <CLog.h>

#include <filesystem>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib::SampleBrowserCommon
{
BankDefaults ReadBankDefaults(const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared)
{
    const auto& strings = shared.mStringConstants;
    BankDefaults defaults;
    defaults.defaultBank = XMLUtils::GetRequiredAttributeString("default-bank", &node, nullptr, strings);
    defaults.defaultSample = XMLUtils::GetRequiredAttributeString("default-sample", &node, nullptr, strings);
    defaults.defaultUserBank = XMLUtils::GetRequiredAttributeString("default-user-bank", &node, nullptr, strings);
    defaults.bankSubfolder = XMLUtils::GetAttributeString("bank-subfolder", &node, nullptr, strings);
    return defaults;
}

std::string SubfolderSuffix(const std::string& bankSubfolder)
{
    return bankSubfolder.empty() ? std::string() : "/" + bankSubfolder;
}

std::string PathText(DeclarativeUI::IParameterController* controller)
{
    if (controller == nullptr)
        return {};
    const std::string text = controller->GetDataAsString();
    return text.substr(0, text.find('\0'));
}

bool SlotUses(const std::string& value, const std::string& path, bool folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> below;
    return folder ? SampleBankFiles::ComponentsBelow(path, value, below) && !below.empty()
                  : fs::path(value).lexically_normal() == fs::path(path).lexically_normal();
}

void PlaceBelowRoot(const std::vector<std::string>& below, const std::string& bankSubfolder,
                    const std::string& defaultBank, std::string& group, std::string& bank)
{
    const std::size_t groupParts = bankSubfolder.empty() ? 1 : 2;
    const bool fits = below.size() == groupParts + 2 && (below[0] == "Factory" || below[0] == "User") &&
                      (groupParts == 1 || below[1] == bankSubfolder);
    group = (fits ? below[0] : std::string("Factory")) + SubfolderSuffix(bankSubfolder);
    bank = fits ? below[groupParts] : defaultBank;
}

bool DeleteUserSample(const std::string& root, const std::string& bankSubfolder, const std::string& path)
{
    std::string error;
    if (!path.empty() && SampleBankFiles::RemoveUserSample(root, bankSubfolder, path, error))
        return true;
    if (!path.empty())
        KLOG("sample", kLogError, "Cannot delete ", SampleBankFiles::QuotePath(path), ": ", error);
    return false;
}

bool DeleteUserBank(const std::string& root, const std::string& bankSubfolder, const std::string& name,
                    std::string& folder)
{
    folder = SampleBankFiles::GroupFolder(root, false, bankSubfolder) + "/" + name;
    std::string error;
    if (SampleBankFiles::RemoveUserBank(root, bankSubfolder, name, error))
        return true;
    KLOG("sample", kLogError, "Cannot delete the bank ", SampleBankFiles::QuotePath(folder), ": ", error);
    return false;
}

DeclarativeUI::SmartComponent* RequireMessagePopup(DeclarativeUI::SShared& shared)
{
    DeclarativeUI::SmartComponent* popup = shared.FindComponent("MessagePopup");
    if (dynamic_cast<MessagePopup*>(popup) == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    return popup;
}

void TakeKeyboardFocus(juce::Component& component)
{
    if (component.hasKeyboardFocus(false))
        return;
    component.setWantsKeyboardFocus(true);
    if (component.isShowing())
        component.grabKeyboardFocus();
}

void Buttons::StopListening(DeclarativeUI::ISmartComponentListener* listener) const
{
    for (DeclarativeUI::SmartComponent* button : {close, importFolder, importSample})
        if (button != nullptr)
            button->RemoveListener(listener);
}

void Buttons::Forget(const DeclarativeUI::SmartComponent* gone)
{
    for (DeclarativeUI::SmartComponent** button : {&close, &importFolder, &importSample})
        if (*button == gone)
            *button = nullptr;
}

bool SharedSignals::Register(DeclarativeUI::Signals& owner, const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == "FileNameChanged")
        return RegisterSignalOnce(owner, name, e_void_string, fileNameChanged);
    if (name == "OpenFolderNavigator")
        return RegisterSignalOnce(owner, name, e_void_void, openFolderNavigator);
    if (name == "OpenFileNavigator")
        return RegisterSignalOnce(owner, name, e_void_void, openFileNavigator);
    if (name == "RemovedSample")
        return RegisterSignalOnce(owner, name, e_void_string, removedSample);
    if (name == "RemovedFolder")
        return RegisterSignalOnce(owner, name, e_void_string, removedFolder);
    if (name == "SwitchedToFactoryBankList")
        return RegisterSignalOnce(owner, name, e_void_int, switchedToFactoryBankList);
    return false;
}

void SharedSignals::Clicked(const Buttons& buttons, const DeclarativeUI::SmartComponent* component,
                            const std::function<void()>& closeBrowser) const
{
    if (component == nullptr)
        return;
    if (component == buttons.close)
        closeBrowser();
    else if (component == buttons.importFolder && openFolderNavigator)
        (*openFolderNavigator)();
    else if (component == buttons.importSample && openFileNavigator)
        (*openFileNavigator)();
}

void SharedSignals::SwitchedToFactoryBankList(bool factory, bool& suppressViewSwitch) const
{
    suppressViewSwitch = true;
    if (switchedToFactoryBankList)
        (*switchedToFactoryBankList)(factory ? 1 : 0);
    suppressViewSwitch = false;
}
} // namespace Korvane::JuceKorvaneLib::SampleBrowserCommon
