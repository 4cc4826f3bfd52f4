#pragma once
// What the slider features share: titled parameters, visual values, data blocks, guarded slots
// and the attribute-map rows that reach a feature's member through its slider.

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/SignalTypes.h"
#include "widgets/sliders/ISlider.h"

#include "widgets/WidgetGuard.h"

#include <CLog.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib::SliderFeatureSupport
{

/// The position of the first parameter of that title in the slider's list; -1 when none.
inline int TitleIndex(const DeclarativeUI::SParameterAttribute& parameters, std::string_view title)
{
    for (std::size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
        if (parameters.names[i] == title)
            return static_cast<int>(i);
    return -1;
}

/// The id at an index of the slider's list; kNoParam for -1 (an index outside the list is
/// logged by the binding).
inline uint32_t IdAt(const ISlider& slider, int index)
{
    return index < 0 ? ISlider::kNoParam : slider.GetParamIdFromIdx(index);
}

/// The visual value of the entry at an index (0 when it is not there).
inline float VisualAt(ISlider& slider, int index)
{
    const uint32_t id = IdAt(slider, index);
    return id == ISlider::kNoParam ? 0.0f : slider.GetVisualValue(id);
}

/// The data block of a bound parameter ({null, 0} when it has none).
inline std::pair<const void*, std::size_t> DataOf(ISlider& slider, uint32_t id)
{
    if (id == ISlider::kNoParam || slider.GetParamIdxFromId(id) < 0)
        return {nullptr, 0};
    const auto* controller = slider.FindController(id);
    return controller != nullptr ? controller->GetData() : std::pair<const void*, std::size_t> {nullptr, 0};
}

/// A float read from any offset of a block (unaligned offsets included).
inline float ReadFloat(const void* data, std::size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, static_cast<const unsigned char*>(data) + offset, sizeof value);
    return value;
}

/// Writes a value through the slider's quantisation with its own mapping when it has one, else
/// the parameter's.
inline float WriteVisual(ISlider& slider, uint32_t id, float visualValue)
{
    if (id == ISlider::kNoParam)
        return visualValue;
    return slider.QuantizeValue(id, slider.GetMappingFor(id, true), false, visualValue);
}

/// A write of the user's to a parameter other than the dragged one: inside a gesture of its own
/// unless the slider's open gesture is that parameter's.
inline float WriteInGesture(ISlider& slider, uint32_t id, float visualValue)
{
    if (id == ISlider::kNoParam)
        return visualValue;
    auto* controller = slider.GetOpenEditParam() == id ? nullptr : slider.FindController(id);
    if (controller != nullptr)
        controller->BeginEdit();
    const float written = WriteVisual(slider, id, visualValue);
    if (controller != nullptr)
        controller->EndEdit();
    return written;
}

/// Whether the event's modifiers hold shift, ctrl or the right button.
inline bool IsModified(const juce::MouseEvent& e)
{
    return e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}
/// Whether they hold ctrl or the right button (the fine-drag and popup-menu modifiers).
inline bool IsFineModifier(const juce::MouseEvent& e) { return e.mods.isCtrlDown() || e.mods.isRightButtonDown(); }

/// Runs a slot body so that a failure is logged, never thrown into the message loop.
inline void RunGuarded(const ISlider& slider, const char* what, const std::function<void()>& body)
{
    RunWidgetGuarded("slider", slider.GetComponentName(), what, body);
}

inline void IntSlot(ISlider& slider, const std::string& name, std::function<void(int)> body)
{
    ISlider* self = &slider;
    slider.RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [self, name, body = std::move(body)](int value) {
        RunGuarded(*self, name.c_str(), [&] { body(value); });
    });
}
inline void StringSlot(ISlider& slider, const std::string& name, std::function<void(const std::string&)> body)
{
    ISlider* self = &slider;
    slider.RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string,
                                                  [self, name, body = std::move(body)](const std::string& value) {
                                                      RunGuarded(*self, name.c_str(), [&] { body(value); });
                                                  });
}
inline void VoidSlot(ISlider& slider, const std::string& name, std::function<void()> body)
{
    ISlider* self = &slider;
    slider.RegisterSlot<void()>(name, DeclarativeUI::e_void_void,
                                [self, name, body = std::move(body)]() { RunGuarded(*self, name.c_str(), body); });
}

/// A colour slot's text (hexadecimal ARGB); false, logged, for text that is no colour.
bool ParseSlotColour(const ISlider& slider, const std::string& text, juce::Colour& colour);
/// A slot taking a colour as hexadecimal ARGB text; text that is no colour is logged and ignored.
inline void ColourSlot(ISlider& slider, const std::string& name, std::function<void(juce::Colour)> apply)
{
    const ISlider* self = &slider;
    StringSlot(slider, name, [self, apply = std::move(apply)](const std::string& text) {
        juce::Colour colour;
        if (ParseSlotColour(*self, text, colour))
            apply(colour);
    });
}

/// A read-write attribute on a member of the slider's first feature of class F (the composition's
/// map is shared by every slider of the composition, so the row finds the feature per slider).
template <typename F, typename M>
void DefFeatureMember(AttributesMap& map, std::string_view name, M F::*member, AttributeValue defaultValue, int flags = 0)
{
    map.Def<ISlider>(
        name,
        [member](const ISlider& slider) -> M {
            const F* feature = slider.FindFeature<F>();
            return feature != nullptr ? feature->*member : M();
        },
        [member](ISlider& slider, M value) {
            if (F* feature = slider.FindFeature<F>())
                feature->*member = value;
        },
        std::move(defaultValue), flags);
}

/// The library's features, by the names the composition table lists.
void RegisterLibraryFeatures(const std::function<void(const std::string&, std::function<std::unique_ptr<SliderFeature>()>)>& add);

} // namespace Korvane::JuceKorvaneLib::SliderFeatureSupport
