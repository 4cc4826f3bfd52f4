#pragma once
// The draggable point of the curve and envelope editors: a small square child drawn as a circle
// or a square that measures drags and reports them to its owner, which moves it.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The look shared by all points of one editor. The initial values are those of a fresh owner;
/// `DraggablePoint::GetPointAttributes` overwrites them from the owner's element. The shadow
/// and dot sizes and the border thickness are factors of the point's size.
struct DraggablePointAttributes
{
    /// 0 circle, 1 square.
    int shape = 0;
    bool filled = false;
    juce::Colour colour {0xFFFFFFFFu};
    /// Transparent white: the point colour is used.
    juce::Colour fillColour {0x00FFFFFFu};
    /// Transparent white: the point colour is used.
    juce::Colour ringColour {0x00FFFFFFu};
    bool ringed = false;
    std::string imagePath;
    bool imageShown = false;
    bool shownOnlyOnHover = false;
    bool shadowShown = false;
    juce::Colour shadowColour {0xFF000000u};
    float shadowSize = 1.5f;
    float shadowX = 0.0f;
    float shadowY = 0.0f;
    float borderThickness = 2.0f;
    juce::Colour dotColour {0x00000000u};
    float dotSize = 0.0f;
    bool flatDesign = false;
};

/// One breakpoint handle of an editor. The point never moves itself: it clamps the wanted centre
/// to its owner's area and reports it; the owner decides and calls `setBounds`. It grows while
/// the mouse is over it. Message thread only.
class DraggablePoint : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;

    enum Shape : int
    {
        kCircle = 0,
        kSquare = 1
    };

    /// The side of the point's component that the envelope editors give their points.
    static constexpr int kNominalSize = 26;
    /// The drawn diameter at scale 1 and fully grown.
    static constexpr float kRestDiameter = 10.400001f;
    static constexpr float kGrownDiameter = 15.6f;
    static constexpr int kHoverTickMs = 20;

    /// What an editor does with its points. Every owner is also a `SmartComponent`, whose size is
    /// the area the points move in. `index` is the point's own index.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> centre,
                                    const juce::MouseEvent& event) = 0;
        virtual void OnPointMouseUp(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void OnPointMouseDown(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void OnPointDoubleClicked(DraggablePoint*, int, const juce::MouseEvent&) {}
        virtual void OnPointMouseEnter(DraggablePoint*, int, const juce::MouseEvent&) {}
        virtual void OnPointMouseExit(DraggablePoint*, int, const juce::MouseEvent&) {}
        /// The position of the owner's last point as a fraction of its width (0 by default).
        virtual float GetLastPointPosition() { return 0.0f; }

        /// The look of all of this owner's points.
        DraggablePointAttributes mPointAttributes;
    };

    /// A point of nominal side `size`, centred on `position` (in the owner's pixels).
    DraggablePoint(const std::string& name, Owner* owner, int index, juce::Point<int> position, int size);
    ~DraggablePoint() override;

    /// Reads the owner's look from its element (then its "predefined-style"). Throws CException on
    /// an attribute that does not parse.
    static void GetPointAttributes(Owner& owner, const Node& node, DeclarativeUI::SShared& shared);
    void ApplyPointAttributes(const DraggablePointAttributes& attributes);

    void SetFilled(bool filled);
    void SetFillColour(juce::Colour colour);
    void SetCircled(bool circled);
    void SetImageShown(bool shown) { mLook.imageShown = shown; }
    /// The inner dot: its colour and its diameter as a fraction of the point's; repaints.
    void SetInnerDot(juce::Colour colour, float ratio);

    Owner* GetOwner() const { return mOwner; }
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    /// The centre in the parent at the last mouse-down; owners and the scroll actions shift it.
    juce::Point<int> GetDragOrigin() const { return mDragOrigin; }
    void SetDragOrigin(juce::Point<int> origin) { mDragOrigin = origin; }
    juce::Point<float> GetRelativePosition() const { return mRelativePosition; }
    void SetRelativePosition(juce::Point<float> position) { mRelativePosition = position; }
    int GetNominalSize() const { return mNominalSize; }
    /// The drawn diameter in pixels.
    float GetSize() const { return mDiameter; }
    const DraggablePointAttributes& GetLook() const { return mLook; }
    bool IsGrowing() const { return mGrowing; }
    bool IsShrinking() const { return mShrinking; }
    /// The point's centre in its parent (integer halves of the side).
    juce::Point<int> GetCentre() const;

    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    bool hitTest(int x, int y) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void timerCallback() override;

private:
    /// Sets one look field and repaints, only when the value changes.
    template <typename T>
    void SetLookField(T& field, const T& value);
    /// Height over the nominal size (1 for a nominal size of 0).
    float Scale() const;
    /// `centre` limited to the owner's area.
    juce::Point<int> Clamped(juce::Point<int> centre) const;
    void PaintCircle(juce::Graphics& g, float x0, float diameter, float border, juce::Colour fill);

    Owner* mOwner;
    int mIndex;
    juce::Point<int> mDragOrigin;
    juce::Point<float> mRelativePosition {1.0f, 1.0f};
    int mNominalSize;
    float mDiameter = kRestDiameter;
    DraggablePointAttributes mLook;
    bool mGrowing = false;
    bool mShrinking = false;
};

} // namespace Korvane::JuceKorvaneLib
