#pragma once
// A fixture for the image-strip sliders and their variants: strips written as numbered PNG
// files, mouse events aimed at any component, a recording pointer control.

#include "../sliders/SliderTestSupport.h"

#include "images/KorvaneImageManager.h"
#include "widgets/sliders/plain/Slider.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace KeyboardTest
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using KJ::Slider;

/// Records the pointer requests instead of moving the pointer.
class RecordingCursor : public KJ::ISliderCursorControl
{
public:
    void SetUnboundedMovement(const juce::MouseEvent&, bool on) override { unbounded = on; }
    void SetScreenPosition(juce::Point<int> position) override { warps.push_back(position); }
    bool unbounded = false;
    std::vector<juce::Point<int>> warps;
};

/// The colour of frame i of the test strips: its index in the red channel.
inline juce::Colour FrameColour(int i) { return juce::Colour(static_cast<juce::uint8>(i), 40, 200); }

inline void WritePng(const std::string& path, const juce::Image& image)
{
    juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

inline juce::Image Filled(juce::Colour colour, int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(colour);
    return image;
}

class ImageStripSlider : public SliderTest::SliderFixture
{
protected:
    ImageStripSlider()
    {
        KJ::ISlider::SetCursorControl(&mCursor);
        auto* manager = KJ::KorvaneImageManager::GetInstance();
        manager->ClearCache();
        manager->SetCaseCheckEnabled(false);
        P(1).defaultValue = 0.25f;
    }
    ~ImageStripSlider() override { KJ::ISlider::SetCursorControl(nullptr); }

    /// A numbered strip "<base>.png" + "<base><i>.png" of `frames` frames (frame i coloured
    /// FrameColour(i)); answers the strip's path.
    std::string Strip(const std::string& base, int frames, int w = 8, int h = 8)
    {
        const std::string dir = mFolder.path + "/";
        WritePng(dir + base + ".png", Filled(FrameColour(1), w, h));
        for (int i = 1; i <= frames; ++i)
            WritePng(dir + base + std::to_string(i) + ".png", Filled(FrameColour(i), w, h));
        return dir + base + ".png";
    }
    std::string Image(const std::string& name, juce::Image image)
    {
        const std::string path = mFolder.path + "/" + name;
        WritePng(path, image);
        return path;
    }
    /// Builds a layout of the elements; the first element is placed at (0, 0) and sized 40 x 40
    /// unless it says otherwise (answers the builder's result, 0 on failure).
    int Build(const std::string& elements, const std::string& styles = {})
    {
        std::string placed = elements;
        const auto end = placed.find('>');
        const auto name = placed.find_first_of(" />", 1);
        if (!placed.empty() && placed[0] == '<' && end != std::string::npos)
        {
            const std::string tag = placed.substr(0, end);
            std::string where;
            if (tag.find(" x=") == std::string::npos)
                where += " x=\"0\" y=\"0\"";
            if (tag.find(" w=") == std::string::npos)
                where += " w=\"40\" h=\"40\"";
            placed.insert(name, where);
        }
        return SliderTest::SliderFixture::Build(placed, styles);
    }
    /// A fresh continuous parameter under the id (counters at 0).
    void Fresh(uint32_t id, const std::string& name)
    {
        SliderTest::Param param;
        param.name = name;
        P(id) = param;
    }
    Slider* BuildOne(const std::string& element)
    {
        EXPECT_NE(Build(element), 0) << mBuilder->GetLastError();
        return Find<Slider>("S");
    }
    static juce::MouseEvent At(juce::Component& c, juce::Point<float> at, juce::Point<float> down,
                               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, bool dragged = false,
                               int clicks = 1)
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &c, &c, time, down, time, clicks, dragged);
    }
    /// Press at `from`, one drag by (dx, dy), release.
    static void Drag(juce::Component& c, float dx, float dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                     juce::Point<float> from = {-1.0f, -1.0f})
    {
        const auto start = from.x < 0.0f ? c.getLocalBounds().getCentre().toFloat() : from;
        const auto end = start + juce::Point<float>(dx, dy);
        c.mouseDown(At(c, start, start, mods));
        c.mouseDrag(At(c, end, start, mods, true));
        c.mouseUp(At(c, end, start, juce::ModifierKeys(), true));
    }
    static void Click(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        c.mouseDown(At(c, at, at, mods));
        c.mouseUp(At(c, at, at, juce::ModifierKeys()));
    }
    static void DoubleClick(juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        Click(c, centre, mods);
        c.mouseDown(At(c, centre, centre, mods, false, 2));
        c.mouseUp(At(c, centre, centre, juce::ModifierKeys(), false, 2));
        c.mouseDoubleClick(At(c, centre, centre, mods, false, 2));
    }
    static juce::Image Render(juce::Component& c)
    {
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
        return image;
    }

    RecordingCursor mCursor;
};

} // namespace KeyboardTest
