#pragma once
// The settings of a slider, read once from its layout element.

#include <math/mapping/PotardMappingHolder.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Plain record of the slider settings (see ISlider::GetSliderAttribute for the attribute names).
struct ISliderAttribute
{
    enum DragDirection : int32_t
    {
        kVertical = 0,
        kHorizontal = 1
    };
    /// Where the cursor goes when an unbounded drag ends.
    enum DragReleasePos : int32_t
    {
        kReleaseAtClick = 0,
        kReleaseAtMiddle = 1,
        kReleaseAtValue = 2,
        kReleaseClipToBounds = 3
    };

    /// "click", "middle", "value" or "clip-to-bounds"; anything else throws CException
    /// "<element>: unknown drag-release-pos : '<text>'".
    static DragReleasePos ParseDragReleasePos(const std::string& text, const std::string& elementName);

    DragDirection mDragDirection = kVertical;
    MappingTools::PotardMappingHolder mMapping;
    int32_t mPrecision = -1;
    int32_t mFinePrecision = -1;
    int32_t mAutomaticResetMs = -1;
    int32_t mDiscreteValueOffset = 0;
    bool mHoverAnimation = false;
    bool mOwnMapping = false;
    bool mPrecisionGiven = false;
    bool mFineTune = true;
    float mSensitivity = 0.004f;
    float mFineSensitivity = 0.00025f;
    bool mDiscreteAutoSensitivity = true;
    bool mFollowMouse = false;
    bool mReverse = false;
    bool mValueWrap = false;
    bool mUseWheel = false;
    bool mDiscreteWheel = false;
    float mDiscreteWheelStep = 0.1f;
    bool mUnboundedDrag = true;
    bool mMoveInParent = false;
    bool mSliderTooltip = true;
    float mCustomResetValue = 0.0f;
    bool mHasCustomResetValue = false;
    std::string mTooltipText;
    DragReleasePos mDragReleasePos = kReleaseAtClick;
};

} // namespace Korvane::JuceKorvaneLib
