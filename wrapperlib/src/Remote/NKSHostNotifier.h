#pragma once
// The plug-in's end of the NKS vendor-specific exchange: notifications to an NKS-aware host
// (key presses and key-light colours) and the host's requests for values.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nks
{
class INKSHost;
}

namespace Korvane::WrapperLib
{
/// Sends numbered notifications with a few data bytes to an NKS-aware host and answers the
/// host's get, describe and set requests. A notification reaches a VST3 host through the host
/// interface that the controller queried at initialise; without one it is only logged at debug
/// level. Every call carries a 32-bit index: the kind in its upper 16 bits, the code in its lower.
class NKSHostNotifier
{
public:
    /// A key went down or up: data {note, pressed}.
    static constexpr int32_t kKeyPress = 19;
    /// The light colour of a key: data {note, colour}.
    static constexpr int32_t kKeyColour = 20;
    /// Index kinds: a notification of the plug-in, and the host's get, describe and set requests.
    static constexpr uint32_t kKindNotify = 0x4B49;   // "KI"
    static constexpr uint32_t kKindGet = 0x4E49;      // "NI"
    static constexpr uint32_t kKindDescribe = 0x4E69; // "Ni"
    static constexpr uint32_t kKindSet = 0x6E69;      // "ni"
    /// Value codes the host may ask for.
    static constexpr int32_t kViewMode = 13;
    static constexpr int32_t kHostVersion = 32;

    /// The index of a kind and a code.
    static constexpr int32_t MakeIndex(uint32_t kind, int32_t code)
    {
        return static_cast<int32_t>((kind << 16) | (static_cast<uint32_t>(code) & 0xFFFFu));
    }

    /// The notification kinds with a payload of their own (codes 19, 20 and 22).
    static constexpr int32_t kCode22 = 22;

    virtual ~NKSHostNotifier() = default;
    /// Notification 20 with the two bytes in that order; true when a host took it.
    virtual bool NotifyCode20(uint8_t first, uint8_t second);
    /// Notification 19 with the two bytes in that order; true when a host took it.
    virtual bool NotifyCode19(uint8_t first, uint8_t second);
    /// Notification 22 with one byte; true when a host took it.
    virtual bool NotifyCode22(uint8_t value);
    /// Sends a notification (see SendToHost); true when a host took it, else it is logged at
    /// debug level.
    virtual bool Notify(int32_t code, const uint8_t* data, std::size_t size);
    /// Hands the notification to the VST3 host interface when there is one (accepted when it
    /// answers non-zero); otherwise, inside the VST2 wrapper, to the host callback when the host
    /// says it takes NKS vendor callbacks (accepted when it answers 1). False when no host took it.
    bool SendToHost(int32_t code, const uint8_t* data, std::size_t size);

    /// Answers one request of the host; true when it was handled. Get ("NI") writes the value of
    /// code 12 (int32 3), 13 (int32 0), 28 (byte 1) or 32 (int64 2) to `location`; describe
    /// ("Ni") writes {uint64 size, byte settable} of a known code (12, 13, 22, 28, 32) when there
    /// is a location, and is handled also without one; set ("ni") is HandleSetRequest (code,
    /// location, value). Host threads; takes no lock.
    bool HandleVendorSpecific(int32_t index, int64_t value, void* location);
    /// The get ("NI") and describe ("Ni") requests.
    bool HandleGetRequest(int32_t code, void* location);
    bool HandleDescribeRequest(int32_t code, void* location);
    /// The set requests: the view mode (code 13, 4 bytes: 1 big, 2 compact, other values not
    /// embedded) raises the view-mode request; the host version (code 32, 8 bytes) is printed.
    bool HandleSetRequest(int32_t code, void* location, int64_t size);

    /// The VST3 host interface (not owned: the controller keeps the reference); null for none.
    void SetVst3Host(nks::INKSHost* host) { mVst3Host = host; }
    nks::INKSHost* GetVst3Host() const { return mVst3Host; }
    /// The VST2 wrapper's effect record and the host's callback (a Vst2::HostCallback), both not
    /// owned; set once when the wrapper initialises.
    void SetVst2Host(void* effect, void* hostCallback)
    {
        mVst2Effect = effect;
        mVst2Callback = hostCallback;
    }
    /// Whether the plug-in runs in the VST2 wrapper under a host that takes NKS callbacks.
    bool IsVst2NksHost() const;
    /// Raised by an accepted view-mode request; the editor view clears it once it has applied
    /// its size again.
    bool IsViewModeRequested() const { return mViewModeRequested.load(); }
    void ClearViewModeRequest() { mViewModeRequested = false; }

private:
    nks::INKSHost* mVst3Host = nullptr;
    void* mVst2Effect = nullptr;
    void* mVst2Callback = nullptr;
    std::atomic<bool> mViewModeRequested {false};
};
} // namespace Korvane::WrapperLib
