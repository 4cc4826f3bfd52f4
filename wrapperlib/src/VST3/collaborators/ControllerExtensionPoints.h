#pragma once
// The extension points of the plug-in's controller that products may fill.

#include <array>
#include <cstdint>
#include <memory>

namespace Korvane::WrapperLib
{
/// Hooks and queries a product's controller may override. The bodies here are their whole
/// behaviour in the base: the hooks do nothing and the queries give the neutral answer shown.
/// The numbers follow the order of the controller's operation table.
class ControllerExtensionPoints
{
public:
    virtual ~ControllerExtensionPoints() = default;
    virtual void ExtensionHook86() {}
    virtual void ExtensionHook127() {}
    virtual int32_t ExtensionQuery132() const { return 0; }
    virtual bool ExtensionQuery149() const { return true; }
    virtual int32_t ExtensionQuery154() const { return 0; }
    virtual int32_t ExtensionQuery170() const { return 0; }
    virtual void ExtensionHook172() {}
    virtual void ExtensionHook173() {}
    virtual void ExtensionHook175() {}
    virtual void ExtensionHook176() {}
    virtual int32_t ExtensionQuery177() const { return 0; }
    virtual void ExtensionHook178() {}
    virtual void ExtensionHook179() {}
    virtual int32_t ExtensionQuery180() const { return -1; }
    virtual void ExtensionHook181() {}
    virtual int32_t ExtensionQuery182() const { return -1; }
    virtual int32_t ExtensionQuery187() const { return 0; }
    /// Fills the caller's two-byte record (the base: two zero bytes).
    virtual void ExtensionQuery205(std::array<uint8_t, 2>& result) const { result = {0, 0}; }
    virtual void ExtensionHook215() {}
    /// An object a product makes for itself; the base makes none.
    struct ProductExtension
    {
        virtual ~ProductExtension() = default;
    };
    virtual void CreateProductExtension(std::unique_ptr<ProductExtension>& result) { result.reset(); }
    virtual void ExtensionHook244() {}
};
} // namespace Korvane::WrapperLib
