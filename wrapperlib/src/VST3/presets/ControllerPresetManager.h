#pragma once
// What the plug-in controller asks of its preset manager and of the preset browser beyond their
// common interfaces.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include <cstdint>
#include <vector>

namespace Korvane::WrapperLib
{
/// The parts of the current preset, the loader and the session figures, as the controller
/// follows a preset load and shuts down. Message thread.
class IControllerPresetManager
{
public:
    virtual ~IControllerPresetManager() = default;
    /// The part mode of the current preset: 0 single, any other value a multi mode.
    virtual int32_t GetPartMode() const = 0;
    /// The instrument of each slot of the current preset, by slot number (0: no instrument).
    virtual std::vector<int32_t> GetSlotInstruments() const = 0;
    /// Makes part 1 or 2 the active part of a multi preset.
    virtual void SelectActivePart(int32_t part) = 0;
    /// Brings what the manager shows of a slot up to date after a preset was loaded into it.
    virtual void RefreshSlot(uint32_t slot) = 0;
    /// Stops the asynchronous preset loader (its worker is asked to stop, woken and joined).
    virtual void StopLoader() = 0;
    /// Writes the usage figures of the session.
    virtual void WriteSessionStatistics() = 0;
};

/// The preset browser's side: its query state and result list, and the slot a preset went to.
class IControllerPresetBrowser
{
public:
    virtual ~IControllerPresetBrowser() = default;
    /// Whether the query for the result list is still running.
    virtual bool IsSearching() const = 0;
    /// The current result list, in the browser's order.
    virtual std::vector<JuceKorvaneLib::BrowserPresetRecord> GetResultList() const = 0;
    /// Sends the result list to the controller keyboard itself when the current controller
    /// definition asks for that; false when it leaves the sending to the keyboard output.
    virtual bool SendResultListToHardware() = 0;
    /// A preset was loaded into `slot` (0 main, 1 and 2 the parts).
    virtual void OnSlotChanged(uint32_t slot) = 0;
};
} // namespace Korvane::WrapperLib
