#pragma once
// What the popup and the embedded sample browser share: their layout defaults, the reading of a
// slot's path, their three buttons, the signals both emit, guarded slot registration, the deletion
// of user samples and banks, and taking the keyboard focus. Message thread only.

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class IParameterController;
class ISmartComponentListener;
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

namespace SampleBrowserCommon
{
/// The layout's banks and sample of a browser: "default-bank", "default-sample" and
/// "default-user-bank" (required: CException when missing) and "bank-subfolder".
struct BankDefaults
{
    std::string defaultBank;
    std::string defaultSample;
    std::string defaultUserBank;
    std::string bankSubfolder;
};
BankDefaults ReadBankDefaults(const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared);

/// "/<subfolder>" after a group's name, or nothing without a subfolder.
std::string SubfolderSuffix(const std::string& bankSubfolder);

/// The path a sample-path data parameter holds, up to its first NUL; empty without a controller.
std::string PathText(DeclarativeUI::IParameterController* controller);

/// Whether a slot holding `value` plays `path`: that very file or, with `folder`, a file below it.
bool SlotUses(const std::string& value, const std::string& path, bool folder);

/// The bank a path below the samples root stands in, from its components below the root
/// (`below`): group[/subfolder]/bank/file of the group "Factory" or "User" gives that group (with
/// the subfolder's suffix) and bank; anything else the factory group and `defaultBank`.
void PlaceBelowRoot(const std::vector<std::string>& below, const std::string& bankSubfolder,
                    const std::string& defaultBank, std::string& group, std::string& bank);

/// Deletes a user sample file; false (logged unless `path` is empty) when it is not one or
/// cannot go.
bool DeleteUserSample(const std::string& root, const std::string& bankSubfolder, const std::string& path);
/// Deletes the user bank `name`, whose folder `folder` receives; false (logged) when it cannot go.
bool DeleteUserBank(const std::string& root, const std::string& bankSubfolder, const std::string& name,
                    std::string& folder);

/// The layout's "MessagePopup" (the browsers' loading failures go there); std::runtime_error
/// when it is missing or not a message popup.
DeclarativeUI::SmartComponent* RequireMessagePopup(DeclarativeUI::SShared& shared);

/// Gives `component` the keyboard focus unless it has it (grabbed only while it is showing).
void TakeKeyboardFocus(juce::Component& component);

/// The close and the two import buttons of a browser (each null until found, or once deleted).
struct Buttons
{
    DeclarativeUI::SmartComponent* close = nullptr;
    DeclarativeUI::SmartComponent* importFolder = nullptr;
    DeclarativeUI::SmartComponent* importSample = nullptr;

    void StopListening(DeclarativeUI::ISmartComponentListener* listener) const;
    /// Forgets a button that is being deleted.
    void Forget(const DeclarativeUI::SmartComponent* gone);
};

/// The signals both browsers emit, made when the layout first connects one.
struct SharedSignals
{
    std::unique_ptr<DeclarativeUI::StringSignal> fileNameChanged, removedSample, removedFolder;
    std::unique_ptr<DeclarativeUI::VoidSignal> openFolderNavigator, openFileNavigator;
    std::unique_ptr<DeclarativeUI::IntSignal> switchedToFactoryBankList;

    /// Registers the signal `name` on `owner` when it is one of these; false otherwise.
    bool Register(DeclarativeUI::Signals& owner, const std::string& name);
    /// What a click on one of `buttons` does: `closeBrowser` for the close button, the navigator
    /// signal of an import button.
    void Clicked(const Buttons& buttons, const DeclarativeUI::SmartComponent* component,
                 const std::function<void()>& closeBrowser) const;
    /// Tells the layout which bank list is shown (1 the factory's, 0 the user's); `suppressViewSwitch`
    /// is set meanwhile, so that the browser's own view-switch slot, which the layout calls back,
    /// does nothing.
    void SwitchedToFactoryBankList(bool factory, bool& suppressViewSwitch) const;
};

/// Makes `signal` unless it exists and registers it as `name` on `owner`; true.
template <typename Signal>
bool RegisterSignalOnce(DeclarativeUI::Signals& owner, const std::string& name, DeclarativeUI::ESignalType type,
                        std::unique_ptr<Signal>& signal)
{
    if (!signal)
        signal = std::make_unique<Signal>();
    owner.RegisterSignal(name, type, signal.get());
    return true;
}

/// Registers the slot `name` on `owner`, its calls run through `guarded` (which runs a body
/// under the browser's widget guard). Each form answers true.
template <typename Guarded>
class SlotRegistrar
{
public:
    SlotRegistrar(DeclarativeUI::Slots& owner, std::string name, Guarded guarded)
        : mOwner(owner), mName(std::move(name)), mGuarded(std::move(guarded))
    {
    }
    template <typename Body>
    bool Plain(Body body)
    {
        mOwner.RegisterSlot<void()>(mName, DeclarativeUI::e_void_void, [guarded = mGuarded, body] { guarded(body); });
        return true;
    }
    template <typename Body>
    bool Text(Body body)
    {
        mOwner.RegisterSlot<void(const std::string&)>(
            mName, DeclarativeUI::e_void_string,
            [guarded = mGuarded, body](const std::string& s) { guarded([&] { body(s); }); });
        return true;
    }
    template <typename Body>
    bool Number(Body body)
    {
        mOwner.RegisterSlot<void(int)>(mName, DeclarativeUI::e_void_int,
                                       [guarded = mGuarded, body](int v) { guarded([&] { body(v); }); });
        return true;
    }

private:
    DeclarativeUI::Slots& mOwner;
    std::string mName;
    Guarded mGuarded;
};
/// Registers the slot when it is one of "AddFolder", "AddSample", "AddSamples" (";"-joined
/// files, empty pieces kept with `keepEmptyPieces`), "AddMultipleSamples" (";"-joined files and
/// folders), "LoadPrevious", "LoadNext", "LoadingFailed" and "LoadInSampleRoot"; false for any
/// other name. `browser` does the work: ImportFolder (folder, refresh), ImportSampleFile (file,
/// refresh, select), RefreshAfterImport (banks, samples), LoadStep (-1 or +1), ShowLoadingFailed,
/// LoadInSampleRoot and SampleExtensions.
template <typename Guarded, typename Browser>
bool RegisterSharedSlot(SlotRegistrar<Guarded>& slot, const std::string& name, Browser& browser, bool keepEmptyPieces)
{
    Browser* b = &browser;
    if (name == "AddFolder")
        return slot.Text([b](const std::string& path) { b->ImportFolder(path, true); });
    if (name == "AddSample")
        return slot.Text([b](const std::string& path) { b->ImportSampleFile(path, true, true); });
    if (name == "AddSamples")
        return slot.Text([b, keepEmptyPieces](const std::string& paths) {
            const std::vector<std::string> pieces = SampleBankFiles::SplitPieces(paths, ';', keepEmptyPieces);
            for (const std::string& piece : pieces)
                b->ImportSampleFile(piece, pieces.size() == 1, pieces.size() == 1);
            b->RefreshAfterImport(false, true);
        });
    if (name == "AddMultipleSamples")
        return slot.Text([b](const std::string& paths) {
            SampleBankFiles::ForEachImportable(
                paths, b->SampleExtensions(), [b](const std::string& folder) { b->ImportFolder(folder, false); },
                [b](const std::string& file, bool last) { b->ImportSampleFile(file, false, last); });
            b->RefreshAfterImport(true, true);
        });
    if (name == "LoadPrevious")
        return slot.Plain([b] { b->LoadStep(-1); });
    if (name == "LoadNext")
        return slot.Plain([b] { b->LoadStep(1); });
    if (name == "LoadingFailed")
        return slot.Plain([b] { b->ShowLoadingFailed({}); });
    if (name == "LoadInSampleRoot")
        return slot.Text([b](const std::string& s) { b->LoadInSampleRoot(s); });
    return false;
}
} // namespace SampleBrowserCommon
} // namespace Korvane::JuceKorvaneLib
