// SmartComponent: the built-in signals and slots and the attribute-setting slots.
#include "DeclarativeUI/SmartComponent.h"

#include "CLog.h"

#include <cctype>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

namespace
{
struct BuiltInSignalRow
{
    SmartComponent::BuiltInSignal index;
    int type;
};

const std::unordered_map<std::string, BuiltInSignalRow>& BuiltInSignals()
{
    using S = SmartComponent;
    static const std::unordered_map<std::string, BuiltInSignalRow> table {
        {"ComponentChanged", {S::kComponentChanged, e_void_string}},
        {"MouseDown", {S::kMouseDown, e_void_string}},
        {"MouseDownVoid", {S::kMouseDownVoid, e_void_void}},
        {"MouseUpVoid", {S::kMouseUpVoid, e_void_void}},
        {"MouseClick", {S::kMouseClick, e_void_int}},
        {"MouseDoubleClickVoid", {S::kMouseDoubleClickVoid, e_void_void}},
        {"MouseHover", {S::kMouseHover, e_void_int}},
        {"IsVisible", {S::kIsVisible, e_void_void}},
        {"IsNotVisible", {S::kIsNotVisible, e_void_void}},
        {"SwitchToVisible", {S::kSwitchToVisible, e_void_void}},
        {"SwitchToNotVisible", {S::kSwitchToNotVisible, e_void_void}},
        {"HeightChanged", {S::kHeightChanged, e_void_int}},
        {"WidthChanged", {S::kWidthChanged, e_void_int}},
        {"ComponentDraggedY", {S::kComponentDraggedY, e_void_int}},
        {"TextChanged", {S::kTextChanged, e_void_string}},
        {"TextChangedVoid", {S::kTextChangedVoid, e_void_void}},
        {"VisibilityChanged", {S::kVisibilityChanged, e_void_int}},
        {"IsShown", {S::kIsShown, e_void_int}},
        {"EnablementChanged", {S::kEnablementChanged, e_void_int}},
        {"NewTooltipMessage", {S::kNewTooltipMessage, e_void_string}},
    };
    return table;
}

template <int N>
std::shared_ptr<void> MakeSignal(SignalOf<N>*& raw)
{
    auto signal = std::make_shared<SignalOf<N>>();
    raw = signal.get();
    return signal;
}

juce::MouseEvent SyntheticEvent(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, juce::Time(), {}, juce::Time(), 0, false);
}
} // namespace

/// "SetBgColor" -> "bg-color", "SetXY" -> "xy"; the name without its "Set".
std::string AttributeNameOfSlot(std::string_view rest)
{
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        const char c = rest[i];
        const bool upper = c >= 'A' && c <= 'Z';
        if (i == 0)
        {
            out += upper ? static_cast<char>(c - 'A' + 'a') : c;
            continue;
        }
        if (upper)
        {
            const bool previousUpper = rest[i - 1] >= 'A' && rest[i - 1] <= 'Z';
            const bool nextUpper = i + 1 < rest.size() && rest[i + 1] >= 'A' && rest[i + 1] <= 'Z';
            const bool last = i + 1 >= rest.size();
            if (!(previousUpper && (nextUpper || last)))
                out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        }
        else
            out += c;
    }
    return out;
}

bool SmartComponent::RegisterSignalImpl(const std::string& name)
{
    const auto& table = BuiltInSignals();
    const auto it = table.find(name);
    if (it != table.end())
    {
        const auto [index, type] = it->second;
        if (mBuiltInSignals == nullptr)
            mBuiltInSignals = std::make_unique<std::array<std::shared_ptr<void>, kBuiltInSignalCount>>();
        auto& signals = *mBuiltInSignals;
        switch (type)
        {
        case e_void_void:
        {
            SignalOf<e_void_void>* raw = nullptr;
            signals[index] = MakeSignal<e_void_void>(raw);
            RegisterSignal(name, type, raw);
            break;
        }
        case e_void_int:
        {
            SignalOf<e_void_int>* raw = nullptr;
            signals[index] = MakeSignal<e_void_int>(raw);
            RegisterSignal(name, type, raw);
            break;
        }
        default:
        {
            SignalOf<e_void_string>* raw = nullptr;
            signals[index] = MakeSignal<e_void_string>(raw);
            RegisterSignal(name, type, raw);
            break;
        }
        }
        return true;
    }
    if (mRegisterListener != nullptr)
        return mRegisterListener->onSmartComponentSignalRegistered(this, name);
    return false;
}

void SmartComponent::RegisterBuiltInSlots(const std::string& name, bool& found)
{
    using StringSlot = std::function<void(const std::string&)>;
    using IntSlot = std::function<void(int)>;
    using VoidSlot = std::function<void()>;
    found = true;
    auto str = [&](StringSlot f) { RegisterSlot<void(const std::string&)>(name, e_void_string, std::move(f)); };
    auto num = [&](IntSlot f) { RegisterSlot<void(int)>(name, e_void_int, std::move(f)); };
    auto none = [&](VoidSlot f) { RegisterSlot<void()>(name, e_void_void, std::move(f)); };

    if (name == "SetImage")
        str([this](const std::string& t) { SetImageStrip("image", t); });
    else if (name == "SetBackgroundImage" || name == "SetBackgroundImageHover")
    {
        const std::string image = name == "SetBackgroundImage" ? "bg-image" : "bg-image-hover";
        str([this, image](const std::string& t) {
            if (t.empty())
                RemoveImage(image);
            else
                SetImage(image, t, true);
            RepaintPaintBounds();
        });
    }
    else if (name == "SetBackgroundAndHoverImages")
        str([this](const std::string& t) {
            if (t.empty())
            {
                RemoveImage("bg-image");
                RemoveImage("bg-image-hover");
            }
            else if (SetImage("bg-image", t, true))
                SetImage("bg-image-hover", t, true);
        });
    else if (name == "UpdateOnColorChanged")
        none([this] { UpdateOnColorChanged(); });
    else if (name == "SetText")
        str([this](const std::string& t) { SetText(t); });
    else if (name == "SetTextUpperCase")
        str([this](const std::string& t) {
            std::string upper = t;
            for (auto& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            SetText(upper);
        });
    else if (name == "SetTextColor")
        str([this](const std::string& t) {
            SetTextColour(ParseColourText(t));
            RepaintPaintBounds();
        });
    else if (name == "SetTextDisableColor")
        str([this](const std::string& t) {
            mDisabledTextColour = ParseColourText(t);
            const bool useDisabled = !IsEnabledWithAncestors() && mDisabledTextColour.getARGB() != kUnsetColour;
            mTextColour = useDisabled ? mDisabledTextColour
                                      : (mNormalTextColour.getARGB() != kUnsetColour ? mNormalTextColour : mTextColour);
            RepaintPaintBounds();
        });
    else if (name == "SetBackgroundColor")
        str([this](const std::string& t) {
            mBackgroundColour = ParseColourText(t);
            RepaintPaintBounds();
        });
    else if (name == "SetBorderColor")
        str([this](const std::string& t) {
            SetBorderColour(ParseColourText(t));
            RepaintPaintBounds();
        });
    else if (name == "DisplayBorder")
        num([this](int v) {
            mBorder = v > 0;
            RepaintPaintBounds();
        });
    else if (name == "SetForegroundColor")
        str([this](const std::string& t) {
            mForegroundColour = ParseColourText(t);
            RepaintPaintBounds();
        });
    else if (name == "OpenComponent")
        str([this](const std::string&) { Open(); });
    else if (name == "CloseComponent")
        str([this](const std::string&) { Close(); });
    else if (name == "OpenComponentVoid")
        none([this] { Open(); });
    else if (name == "CloseComponentVoid")
        none([this] { Close(); });
    else if (name == "OpenOrCloseVoid")
        none([this] { CloseOrOpen(isVisible() ? 1 : 0); });
    else if (name == "OpenOrClose")
        num([this](int v) { OpenOrClose(v); });
    else if (name == "CloseOrOpen")
        num([this](int v) { CloseOrOpen(v); });
    else if (name == "SetHeight")
        num([this](int v) { SetHeight(v); });
    else if (name == "SetWidth")
        num([this](int v) { SetWidth(v); });
    else if (name == "SimulateMouseDown")
        none([this] { mouseDown(SyntheticEvent(*this)); });
    else if (name == "SimulateMouseHover")
        num([this](int v) {
            if (v < 1)
                mouseExit(SyntheticEvent(*this));
            else
                mouseEnter(SyntheticEvent(*this));
            mForcedHover = v >= 1;
        });
    else if (name == "SetEnabled")
        num([this](int v) { setEnabled(v > 0); });
    else if (name == "SetDisabled")
        num([this](int v) { setEnabled(v <= 0); });
    else if (name == "SetEnabledVoid")
        none([this] { setEnabled(true); });
    else if (name == "SetDisabledVoid")
        none([this] { setEnabled(false); });
    else if (name == "SetAlpha")
        num([this](int v) {
            SetAlphaRecursive(static_cast<float>(v) * 0.003921569f, false);
            RepaintPaintBounds();
        });
    else if (name == "SetInterceptMouseClick")
        num([this](int v) { setInterceptsMouseClicks(v > 0, v > 0); });
    else if (name == "SetInterceptMouseClickAllowClickOnChildren")
        num([this](int v) { setInterceptsMouseClicks(v > 0, true); });
    else if (name == "SetNotInterceptMouseClickAllowClickOnChildren")
        num([this](int v) { setInterceptsMouseClicks(v == 0, true); });
    else if (name == "SetUnderlined")
        num([this](int v) {
            juce::Font font = GetFont();
            font.setUnderline(v > 0);
            SetFont(font);
            RepaintPaintBounds();
        });
    else if (name == "TooltipDisplayOnlyParamName")
        num([this](int v) { mDisplayOnlyParamName = v > 0; });
    else
        found = false;
}

bool SmartComponent::RegisterSlotImpl(const std::string& name)
{
    bool found = false;
    RegisterBuiltInSlots(name, found);
    if (found)
        return true;
    // "ActivateComponentFX_<k>" for k from 1 to the number of effects.
    static constexpr std::string_view kActivateFX = "ActivateComponentFX_";
    if (mEffects != nullptr && name.compare(0, kActivateFX.size(), kActivateFX) == 0)
        for (std::size_t k = 1; k <= mEffects->mEffects.size(); ++k)
            if (name.size() > kActivateFX.size() && name.compare(kActivateFX.size(), std::string::npos, std::to_string(k)) == 0)
            {
                RegisterSlot<void(int)>(name, e_void_int, [this, k](int v) { ActivateEffect(k - 1, v); });
                return true;
            }
    if (mRegisterListener != nullptr && mRegisterListener->onSmartComponentSlotRegistered(this, name))
        return true;
    return RegisterSetAttributeSlot(name);
}

namespace
{
/// Calls an attribute setter; a value that does not fit the attribute is logged, never thrown
/// into the signal that drives the slot.
void SetAttributeSafely(SmartComponent& component, const AttributesMap::Entry& entry, const std::string& slotName,
                        const AttributeValue& value)
{
    try
    {
        entry.mSetter(component, value);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "Slot ", slotName, ": cannot set attribute '", entry.mName, "' of component ",
             component.GetComponentName(), ": ", e.what());
    }
}

/// The entry of a fixed attribute slot's call, or null after logging why it cannot be set.
const AttributesMap::Entry* WritableEntry(const SmartComponent& component, const std::string& slotName,
                                          const std::string& attribute)
{
    const auto* entry = component.GetAttributesMap().Find(attribute);
    if (entry == nullptr)
    {
        KLOG("gui", kLogError, "Slot ", slotName, ": attribute '", attribute, "' not found in component ",
             component.GetComponentName());
        return nullptr;
    }
    if (entry->IsReadOnly())
    {
        KLOG("gui", kLogError, "Slot ", slotName, ": attribute '", attribute, "' is read only in component ",
             component.GetComponentName());
        return nullptr;
    }
    return entry;
}
} // namespace

bool SmartComponent::RegisterSetAttributeSlot(std::string_view nameView)
{
    const std::string name(nameView);
    using TwoStrings = void(const std::string&, const std::string&);
    if (name == "SetAttributeStr" || name == "SetAttributeColor")
    {
        const bool colour = name == "SetAttributeColor";
        RegisterSlot<TwoStrings>(name, e_void_string_string,
                                 [this, name, colour](const std::string& attribute, const std::string& text) {
                                     if (const auto* entry = WritableEntry(*this, name, attribute))
                                     {
                                         if (colour)
                                             SetAttributeSafely(*this, *entry, name, AttributeValue(ParseColourText(text)));
                                         else
                                             SetAttributeSafely(*this, *entry, name, AttributeValue(&text));
                                     }
                                 });
        return true;
    }
    if (name == "SetAttributeInt")
    {
        RegisterSlot<void(const std::string&, int)>(name, e_void_string_int,
                                                    [this, name](const std::string& attribute, int value) {
                                                        if (const auto* entry = WritableEntry(*this, name, attribute))
                                                            SetAttributeSafely(*this, *entry, name, AttributeValue(value));
                                                    });
        return true;
    }
    if (name == "SetAttributeDouble")
    {
        RegisterSlot<void(const std::string&, double)>(
            name, e_void_string_double, [this, name](const std::string& attribute, double value) {
                if (const auto* entry = WritableEntry(*this, name, attribute))
                    SetAttributeSafely(*this, *entry, name, AttributeValue(value));
            });
        return true;
    }
    if (name.size() < 4 || name.compare(0, 3, "Set") != 0)
        return false;
    const std::string attribute = AttributeNameOfSlot(std::string_view(name).substr(3));
    const auto* entry = GetAttributesMap().Find(attribute);
    if (entry == nullptr)
    {
        KLOG("gui", kLogWarning, "Slot ", name, ": attribute '", attribute, "' not found in component '",
             GetComponentName(), "'");
        return false;
    }
    if (entry->IsReadOnly())
    {
        KLOG("gui", kLogError, "Slot ", name, ": attribute '", attribute, "' is read only in component '",
             GetComponentName(), "'");
        return false;
    }
    return RegisterAttributeSlotOfKind(name, entry);
}

bool SmartComponent::RegisterAttributeSlotOfKind(const std::string& name, const AttributesMap::Entry* entry)
{
    switch (entry->mType)
    {
    case AttributesMap::Bool:
    case AttributesMap::Int:
    case AttributesMap::Unsigned:
        RegisterSlot<void(int)>(name, e_void_int,
                                [this, name, entry](int v) { SetAttributeSafely(*this, *entry, name, AttributeValue(v)); });
        break;
    case AttributesMap::Floating:
        RegisterSlot<void(double)>(name, e_void_double, [this, name, entry](double v) {
            SetAttributeSafely(*this, *entry, name, AttributeValue(v));
        });
        break;
    case AttributesMap::String:
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, name, entry](const std::string& v) {
            SetAttributeSafely(*this, *entry, name, AttributeValue(&v));
        });
        break;
    case AttributesMap::Colour:
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, name, entry](const std::string& v) {
            SetAttributeSafely(*this, *entry, name, AttributeValue(ParseColourText(v)));
        });
        break;
    default:
        KLOG("gui", kLogError, "Slot ", name, ": attribute '", entry->mName, "' of component '", GetComponentName(),
             "' cannot be set from a connection");
        return false;
    }
    return true;
}

juce::Colour SmartComponent::ParseColourText(const std::string& text)
{
    try
    {
        const unsigned long long value = std::stoull(text, nullptr, 16);
        return juce::Colour(static_cast<uint32_t>(value & 0xFFFFFFFFull));
    }
    catch (const std::exception&)
    {
        return juce::Colour(kUnsetColour);
    }
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
