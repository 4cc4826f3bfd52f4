#pragma once
// The base of every parameter-bound slider: value model, mouse, drag and wheel interaction,
// tooltips, reset and hover animations, and the folds over the features composed with it.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/PointerControl.h"
#include "widgets/sliders/ISliderAttribute.h"
#include "widgets/sliders/SliderFeature.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

using SliderNode = rapidxml::xml_node<char>;
class ISliderTimerReset;
class ISliderTimerHover;

/// Where the slider hides, frees and places the pointer during drags: the widgets' pointer control
/// (the toolkit's by default; tests install a recording one).
using ISliderCursorControl = PointerControl;

/// A slider: a SmartComponent bound to one or more parameters that turns drags, wheel turns,
/// double clicks and typed values into normalised parameter values, and the composition of one
/// view (a class derived from ISlider) with its features (SliderFeature, in declaration order).
///
/// Value spaces: the parameter value p (0..1); the visual value v (p, or 1 - p with "reverse");
/// the display value (through the slider's mapping). Writes go through QuantizeValue only, and
/// every write of the user's is inside an edit gesture of the parameter's controller: a drag is
/// one gesture from press to release, ended also when the slider is disabled or destroyed
/// meanwhile. Message thread only.
class ISlider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public ISliderAttribute
{
public:
    static constexpr uint32_t kNoParam = DeclarativeUI::IViewControlled::kNoParam;
    enum MouseEventKind : int
    {
        kPress = 0,
        kRelease = 1,
        kDrag = 2,
        kDoubleClick = 3,
        kWheelDrag = 4,
        kEnterExit = 5,
        kMove = 6
    };
    enum ModifierMask : int
    {
        kShift = 1,
        kCtrl = 2,
        kAlt = 4,
        kCmd = 8,
        kLeftButton = 16,
        kRightButton = 32,
        kMiddleButton = 64,
        kPopupMenuMask = kCtrl | kRightButton
    };
    static constexpr int kReleaseSnapDistance = 4;

    ISlider(const std::string& title, const ISliderAttribute& settings,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~ISlider() override;

    /// Reads the slider settings of the element (and its predefined style) into `settings`.
    /// Throws CException for a bad "drag-release-pos", a mapping without its range, an unknown
    /// mapping name and numbers above their bounds.
    static void GetSliderAttribute(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared,
                                   ISliderAttribute& settings);
    /// "shift+alt" -> 5: pieces joined by '+' ("shift", "ctrl", "alt", "cmd", "left", "right",
    /// "middle", "any" resets); an unknown piece throws CException "unknown mouse modifier '<piece>'".
    static int ParseMouseModifiers(const std::string& text);
    /// The element's attribute of that name, else its predefined style's, else null.
    static const rapidxml::xml_attribute<char>* FindAttribute(const rapidxml::xml_node<char>& node,
                                                              const rapidxml::xml_node<char>* style, const char* name);
    /// Installs the widgets' pointer control (null restores the toolkit's; PointerControl::Install).
    static void SetCursorControl(ISliderCursorControl* control);

    // ---- Composition ------------------------------------------------------------------------
    /// Appends a feature (declaration order); the slider owns it.
    void AddFeature(std::unique_ptr<SliderFeature> feature);
    const std::vector<std::unique_ptr<SliderFeature>>& GetFeatures() const { return mFeatures; }
    /// The first feature of that class, null when the composition has none.
    template <typename F>
    F* FindFeature() const
    {
        for (const auto& feature : mFeatures)
            if (auto* found = dynamic_cast<F*>(feature.get()))
                return found;
        return nullptr;
    }
    /// The composition's names: its XML type name ("" without features) and view name.
    void SetCompositionNames(std::string typeName, std::string viewName);
    const std::string& GetTypeName() const { return mTypeName; }
    const std::string& GetViewName() const { return mViewName; }
    /// The view's attribute map name ("slider" for the bare base).
    virtual std::string GetViewMapName() const { return "slider"; }
    /// Reads the view's own attributes (once, at creation).
    virtual void SetSpecificAttributes(const rapidxml::xml_node<char>&, DeclarativeUI::SShared&) {}

    // ---- Value model --------------------------------------------------------------------------
    /// The current parameter (the binding's current entry, else the first).
    uint32_t GetCurrentParamId() const;
    /// The controller of a bound parameter (kNoParam: the current one); null when the slider has
    /// no such parameter.
    DeclarativeUI::IParameterController* FindController(uint32_t paramId);
    /// p mirrored when "reverse" is on.
    float ToVisual(float parameterValue) const { return mReverse ? 1.0f - parameterValue : parameterValue; }
    float GetVisualValue(uint32_t paramId);
    /// The mapping used for a parameter: the slider's own when asked and it has one, else the
    /// parameter's (a linear 0..1 mapping when the parameter has none).
    const MappingTools::PotardMappingHolder& GetMappingFor(uint32_t paramId, bool useOwn);
    /// Writes a visual value (see the class comment); answers the visual value actually set.
    virtual float QuantizeValue(uint32_t paramId, const MappingTools::PotardMappingHolder& holder, bool fine,
                                float visualValue);
    float SetValue(float visualValue);
    float SetValueForParam(uint32_t paramId, bool useOwnMapping, bool fine, float visualValue);
    /// The step index plus "discrete-value-offset" of a list parameter, else the display value
    /// written by FormatValue mode 2.
    std::string GetValueText(uint32_t paramId) override;
    float GetDisplayedValue(uint32_t paramId);
    std::string GetValueString(uint32_t paramId, bool useParameterText, bool withUnit, int decimals);
    /// Mode 0: precision decimals; 1: fine precision; 2: the shorter of the two that loses
    /// nothing (a magnitude rule stands in for an unset precision).
    static std::string FormatValue(const MappingTools::PotardMappingHolder& holder, int mode, float value);
    /// The fine-precision text of m minus its precision text, as numbers (0 without precisions).
    static float ComputeFineResidual(const MappingTools::PotardMappingHolder& holder, float m);

    // ---- Model to view (the composition's folds) ----------------------------------------------
    /// The view's refresh, then every feature's.
    void UpdateViewFromModel(uint32_t paramId) final;
    void ReceiveModelValue(uint32_t paramId, float value) final;
    void ParamMappingChanged(int index, uint32_t paramId) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) final;
    /// The slider's own entries, without the features' ("slider-tooltip" off: none).
    void GetOwnTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos);
    void UpdateAfterChildrenLoading() override;
    /// Chooses the painted parameter; an index outside the list is refused (logged).
    virtual void SetParamIdxToPaint(int index);
    int GetParamIdxToPaint() const { return mParamIdxToPaint; }
    float GetPaintedValue() const { return mPaintedValue; }
    float GetModelValue() const { return mModelValue; }
    float GetHoverAmount() const { return mHoverAmount; }

    // ---- Drawing primitives of the views ---------------------------------------------------------
    virtual bool IsBipolar() const { return false; }
    virtual juce::Rectangle<float> GetThumbBounds(float visualValue, float thickness) const;
    virtual void PaintValue(juce::Graphics&, uint32_t, uint32_t, bool, float, float) {}
    virtual void PaintRange(juce::Graphics&, uint32_t, uint32_t, bool, bool, float, float) {}
    virtual void PaintSpan(juce::Graphics&, uint32_t, uint32_t, uint32_t, float) {}
    virtual void PaintOverlayA(float, float) { repaint(); }
    struct RangeRecord
    {
        float low = 0.0f, high = 0.0f, value = 0.0f, alphaLow = 1.0f, alphaHigh = 1.0f;
    };
    virtual void PaintOverlayB(const RangeRecord&, const RangeRecord&) { repaint(); }
    virtual void PaintValueOfParam(juce::Graphics& g, const RangeRecord& range, uint32_t a, uint32_t b, uint32_t id)
    {
        PaintSpan(g, a, b, id, range.value);
    }
    /// The design-pixel scale: current height over the height when the children loaded; 1 while
    /// either is 0 (a hidden or flexible slider has no height yet).
    float GetDesignScale() const;

    // ---- Mouse ----------------------------------------------------------------------------------
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) final;
    void enablementChanged() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /// Ends a drag that will get no release here: the slider's gesture and its features'.
    void EndDragWithoutRelease();

    /// Begins a drag of a parameter from a visual value (opens the edit gesture).
    void StartDrag(const juce::MouseEvent& e, uint32_t paramId, float visualValue);
    float ComputeDragSensitivity(const juce::MouseEvent& e, uint32_t paramId);
    /// One drag step; answers the new visual value (written when `apply`).
    float MouseDrag(const juce::MouseEvent& e, uint32_t paramId, float visualValue, float sensitivity, bool apply,
                    bool restart);
    float GetDragOffset(const juce::MouseEvent& e) const;
    /// The feature folds; views refine them through the View... operations.
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId);
    bool HandleMouseWheel(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel, uint32_t& paramId);
    float GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId);
    SliderDragStep ApplyDragDelta(uint32_t paramId, float value, float delta);
    /// The pointer is over the slider itself (views refine it: the ring zone of a knob, a
    /// feature's part of a bar).
    virtual bool IsHovered() const { return SmartComponent::IsHovered(); }
    /// Whether features see the mouse events (a text slider hides them while its text is edited).
    virtual bool IsValueShown() const { return true; }
    /// True while the parameter's assignment overlay (MIDI learn, mapping, transfer) is on.
    bool IsInAssignMode(uint32_t paramId);

    /// The open edit gesture's parameter, kNoParam when none.
    uint32_t GetOpenEditParam() const { return mEditParamId; }
    /// Opens the edit gesture of a parameter (closing another one first); closes it.
    void OpenEdit(uint32_t paramId);
    void CloseEdit();
    bool IsResetAnimating() const;
    /// Starts the reset animation towards the default (as a release does).
    void StartAutomaticReset();

    /// Whether the slider turns its drags into values itself (the default). Off, a press, drag
    /// and release only reach the slider's listeners, which then edit it (a step sequencer); a
    /// listener may turn it back on from inside the press, and the slider then takes that press.
    void SetOwnDrag(bool on) { mOwnDrag = on; }
    bool HasOwnDrag() const { return mOwnDrag; }
    /// Whether a press hides the pointer and drags without bounds ("unbounded-drag").
    void SetUnboundedDrag(bool on) { mUnboundedDrag = on; }

    juce::Point<int> GetPopupPosition() const override;
    const AttributesMap& GetAttributesMap() const override;

    // Drag state, readable by features.
    float mGuiOldValueNormalized = 0.0f;
    uint32_t mDragParamId = kNoParam;
    float mDragSensitivity = 0.0f;
    float mDragRefScreenPos = 0.0f;
    float mDragRefLocalPos = 0.0f;
    bool mIncrementalDrag = false;
    float mWheelAccumulator = 0.0f;
    bool mDragOutOfRange = false;
    int mDragEventKind = kDrag;
    float mModelValue = -1.0f;
    float mFineResidual = 0.0f;
    float mHoverAmount = 0.0f;
    bool mDraggedSinceDown = false;
    int mInitialHeight = 0;
    int mParamIdxToPaint = 0;
    float mPaintedValue = -1.0f;
    /// 0 normal; 1 the view is not painted (features still are); 2 the view leaves its value out.
    int mDisplayState = 0;
    /// The parameter the last mouse event concerned (features may change it); kNoParam: none.
    uint32_t mEventParamId = kNoParam;

protected:
    /// The view's own parts of the composition's operations.
    virtual void PaintView(juce::Graphics&) {}
    virtual bool ViewHitTest(int x, int y) { return juce::Component::hitTest(x, y); }
    virtual void ViewUpdateFromModel(uint32_t paramId);
    virtual bool ViewHandleMouseEvent(int, const juce::MouseEvent&, uint32_t&) { return false; }
    /// The view's attribute map (built once per view class).
    virtual const AttributesMap& GetViewAttributesMap() const;
    void PaintContent(juce::Graphics& g) final;
    bool RegisterSlotImpl(const std::string& name) override;
    bool RegisterSignalImpl(const std::string& name) override;
    /// Runs a slot or callback body: a failure is logged and never reaches the message loop.
    void Guarded(const char* what, const std::function<void()>& body);
    /// The screen coordinate along the drag axis, and the component one.
    float AxisOf(juce::Point<float> p) const { return mDragDirection == kHorizontal ? p.x : p.y; }

    ISliderAttribute& Settings() { return *this; }

private:
    friend class ISliderTimerReset;
    friend class ISliderTimerHover;
    void MoveInParent(float parameterValue);
    void PlaceCursorAfterDrag(const juce::MouseEvent& e);
    void StartHoverFade(bool in);
    void EmitValueSignals(uint32_t paramId, float p, const MappingTools::PotardMappingHolder& holder);

    /// While a press lasts: the slider's ancestors, watched so that hiding one (a page switch)
    /// ends the drag.
    class AncestorWatch;
    void WatchAncestors(bool watch);
    std::unique_ptr<AncestorWatch> mAncestorWatch;

    std::vector<std::unique_ptr<SliderFeature>> mFeatures;
    std::string mTypeName;
    std::string mViewName;
    MappingTools::PotardMappingHolder mLinearMapping;
    std::unique_ptr<ISliderTimerReset> mResetTimer;
    std::unique_ptr<ISliderTimerHover> mHoverTimer;
    uint32_t mEditParamId = kNoParam;
    /// The reset animation runs in a gesture of its own.
    bool mResetEditOpen = false;
    bool mOwnDrag = true;
    /// The press the listeners handed back (own drag turned on inside it).
    void Press(const juce::MouseEvent& e);
    juce::Time mLastWheelTime;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double>> mValueScaledSignal;
    std::unique_ptr<DeclarativeUI::IntSignal> mWheelSignal;
};

} // namespace Korvane::JuceKorvaneLib
