// SmartComponent: the attribute table "smartcomponent".
#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

AttributesMap::Entry SmartComponent::ImageAttributeEntry(const std::string& image)
{
    AttributesMap::Entry entry;
    entry.mType = AttributesMap::String;
    entry.mDefault = AttributeValue(std::string());
    entry.mFlags = AttributesMap::Image;
    entry.mGetter = [image](const AttributesHolder& holder) {
        return AttributeValue(AttributesMap::Cast<SmartComponent>(holder).GetImagePathOf(image));
    };
    entry.mSetter = [image](AttributesHolder& holder, const AttributeValue& value) {
        const std::string& text = value.AsString();
        if (!text.empty())
            AttributesMap::Cast<SmartComponent>(holder).SetImage(image, text, true);
    };
    return entry;
}

namespace
{
AttributesMap::Entry ImageEntryOf(const std::string& image) { return SmartComponent::ImageAttributeEntry(image); }
} // namespace

const AttributesMap& SmartComponent::GetAttributesMap() const
{
    using S = SmartComponent;
    using C = juce::Colour;
    // Built once, from the drawable's table (a qualified, non-virtual call).
    static const AttributesMap map = [this] {
        AttributesMap m("smartcomponent", this->ADrawable::GetAttributesMap());
        m.Def<S>(
             "title", [](const S& s) -> const std::string& { return s.GetComponentName(); },
             [](S& s, const std::string& v) {
                 s.SetName(v);
                 s.setName(juce::String(v));
             },
             std::string(), AttributesMap::NonCopyable)
            .Def<S>("x", [](const S& s) { return s.getX(); }, [](S& s, int v) { s.setBounds(v, s.getY(), s.getWidth(), s.getHeight()); }, 0)
            .Def<S>("y", [](const S& s) { return s.getY(); }, [](S& s, int v) { s.setBounds(s.getX(), v, s.getWidth(), s.getHeight()); }, 0)
            .Def<S>("w", [](const S& s) { return s.getWidth(); }, [](S& s, int v) { s.SetWidth(v); }, 0)
            .Def<S>("h", [](const S& s) { return s.getHeight(); }, [](S& s, int v) { s.SetHeight(v); }, 0)
            .DefEntry("bg-image", ImageEntryOf("bg-image"))
            .DefEntry("bg-image-hover", ImageEntryOf("bg-image-hover"))
            .DefReadWrite("bg-image-margin-x", &S::mBgImageMarginX, 0.0)
            .DefReadWrite("bg-image-margin-y", &S::mBgImageMarginY, 0.0)
            .DefReadWrite("bg-image-corners", &S::mBgImageCorners, false)
            .DefReadWrite("fg-color", &S::mForegroundColour, C(kUnsetColour))
            .Def<S>(
                "hover-color", [](const S& s) -> const C& { return s.GetHoverColour(); },
                [](S& s, C v) {
                    s.mHoverColour = v;
                    s.setRepaintsOnMouseActivity(v.getAlpha() != 0);
                },
                C(kUnsetColour))
            .Def<S>("disable", [](const S& s) { return !s.IsEnabledWithAncestors(); }, [](S& s, bool v) { s.setEnabled(!v); }, false)
            .DefReadWrite("disable-color", &S::mDisabledColour, C(0xD4555555u))
            .DefReadWrite("bg-disable-color", &S::mDisabledBackgroundColour, C(kUnsetColour))
            .DefReadWrite("text-disable-color", &S::mDisabledTextColour, C(kUnsetColour))
            .DefReadWrite("border-disable-color", &S::mDisabledBorderColour, C(kUnsetColour))
            .DefReadWrite("bg-gradient", &S::mBackgroundGradient, false)
            .DefReadWrite("fg-gradient", &S::mForegroundGradient, false)
            .Def<S>("url", [](const S& s) -> const std::string& { return s.GetUrl(); }, [](S& s, const std::string& v) { s.SetUrl(v); }, std::string())
            .DefReadWrite("tooltip", &S::mTooltip, std::string())
            .DefReadWrite("tooltip-delay-ms", &S::mTooltipDelay, 350)
            .DefReadWrite("check-bounds", &S::mCheckBounds, true)
            .Def<S>("should-save-bounds", [](const S& s) { return s.GetShouldSaveBounds(); }, [](S& s, bool v) { s.SetShouldSaveBounds(v); }, true)
            .Def<S>("alpha-hit-test", [](const S& s) { return s.mAlphaHitTest; }, [](S& s, bool v) { s.mAlphaHitTest = v; }, true)
            .DefReadWrite("alpha-hit-test-threshold", &S::mAlphaThreshold, 64.0 / 255.0)
            .Def<S>(
                "intercept-mouse",
                [](const S& s) {
                    bool self = false, children = false;
                    s.getInterceptsMouseClicks(self, children);
                    return self;
                },
                [](S& s, bool v) {
                    bool self = false, children = false;
                    s.getInterceptsMouseClicks(self, children);
                    s.setInterceptsMouseClicks(v, children);
                },
                true)
            .Def<S>(
                "allow-click-on-children",
                [](const S& s) {
                    bool self = false, children = false;
                    s.getInterceptsMouseClicks(self, children);
                    return children;
                },
                [](S& s, bool v) {
                    bool self = false, children = false;
                    s.getInterceptsMouseClicks(self, children);
                    s.setInterceptsMouseClicks(self, v);
                },
                false)
            .Def<S>("hide", [](const S& s) { return !s.isVisible(); }, [](S& s, bool v) { s.CloseOrOpen(v ? 1 : 0); }, false)
            .Def<S>("ellipsize", [](const S& s) { return s.mEllipsize; }, [](S& s, bool v) { s.mEllipsize = v; }, false)
            .Def<S>("is-resizing", [](const S& s) { return s.mPlacementMode != 0; }, [](S& s, bool v) { s.mPlacementMode = v ? 1 : 0; }, true)
            .Def<S>("using-scale", [](const S& s) { return s.mPlacementMode == 2; }, [](S& s, bool v) { if (v) s.mPlacementMode = 2; }, false)
            .Def<S>("using-desktop-scale", [](const S& s) { return s.mPlacementMode == 3; }, [](S& s, bool v) { if (v) s.mPlacementMode = 3; }, false)
            .Def<S>("save-buffer-to-image", [](const S& s) { return s.getCachedComponentImage() != nullptr; }, [](S& s, bool v) { s.setBufferedToImage(v); }, false)
            .Def<S>("is-opaque", [](const S& s) { return s.isOpaque(); }, [](S& s, bool v) { s.setOpaque(v); }, false)
            .Def<S>("fit-height-to-text", [](const S& s) { return s.mFitHeightToText; }, [](S& s, bool v) { s.SetFitHeightToText(v); }, false)
            .Def<S>("fit-width-to-text", [](const S& s) { return s.mFitWidthToText; }, [](S& s, bool v) { s.SetFitWidthToText(v); }, false)
            .Def<S>("flex", [](const S& s) { return s.mFlex; }, [](S& s, int v) { s.mFlex = v; }, -1)
            .Def<S>("flex-margin-left", [](const S& s) { return s.mMarginLeft; }, [](S& s, int v) { s.mMarginLeft = v; }, 0)
            .Def<S>("flex-margin-right", [](const S& s) { return s.mMarginRight; }, [](S& s, int v) { s.mMarginRight = v; }, 0)
            .Def<S>("flex-margin-top", [](const S& s) { return s.mMarginTop; }, [](S& s, int v) { s.mMarginTop = v; }, 0)
            .Def<S>("flex-margin-bottom", [](const S& s) { return s.mMarginBottom; }, [](S& s, int v) { s.mMarginBottom = v; }, 0)
            .Def<S>("min-width", [](const S& s) { return s.mMinWidth; }, [](S& s, int v) { s.mMinWidth = v; }, 0)
            .Def<S>("max-width", [](const S& s) { return s.mMaxWidth; }, [](S& s, int v) { s.mMaxWidth = v; }, -1)
            .Def<S>("min-height", [](const S& s) { return s.mMinHeight; }, [](S& s, int v) { s.mMinHeight = v; }, 0)
            .Def<S>("max-height", [](const S& s) { return s.mMaxHeight; }, [](S& s, int v) { s.mMaxHeight = v; }, -1)
            .Def<S>("align-self", [](const S& s) { return static_cast<juce::FlexItem::AlignSelf>(s.mAlignSelf); }, [](S& s, juce::FlexItem::AlignSelf v) { s.mAlignSelf = static_cast<int>(v); }, 0)
            .Def<S>("force-scale-resize", [](const S& s) { return s.mForceScaleResize; }, [](S& s, bool v) { s.mForceScaleResize = v; }, true)
            .Def<S>("bring-to-front-on-click", [](const S& s) { return s.isBroughtToFrontOnMouseClick(); }, [](S& s, bool v) { s.setBroughtToFrontOnMouseClick(v); }, false);
        return m;
    }();
    return map;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
