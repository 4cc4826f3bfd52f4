// The test host's editor commands: the plug-in's editor in a window of ours, screenshots from the
// X server and mouse input through XTest, so the editor is driven the way a user drives it.

#include "TestHost.h"
#include "XScreen.h"

#include <cstdlib>

namespace Korvane::Tools
{
namespace
{
juce::File Absolute(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}

/// The host window: black, at a fixed place on the screen (no window manager under Xvfb).
class EditorWindow : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
};

juce::Image gLastShot;
} // namespace

void TestHost::Pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

void TestHost::CloseEditor()
{
    if (mEditor != nullptr && mInstance != nullptr)
        mInstance->editorBeingDeleted(mEditor.get());
    mEditor.reset();
    mEditorWindow.reset();
}

bool TestHost::RunEditorCommand(const std::vector<std::string>& args, bool& handled)
{
    const std::string& command = args[0];
    handled = true;
    if (command == "pump")
    {
        Pump(std::max(0, std::atoi(args[1].c_str())));
        return true;
    }
    if (command == "editor")
    {
        if (!XScreen::Prepare())
        {
            mErr << "editor: no X display\n";
            return false;
        }
        CloseEditor();
        mEditor.reset(mInstance->createEditorIfNeeded());
        if (mEditor == nullptr)
        {
            mErr << "editor: the plug-in has no editor\n";
            return false;
        }
        mEditorWindow = std::make_unique<EditorWindow>();
        mEditorWindow->setOpaque(true);
        mEditorWindow->addAndMakeVisible(mEditor.get());
        mEditorWindow->setBounds(40, 40, mEditor->getWidth(), mEditor->getHeight());
        mEditorWindow->addToDesktop(0);
        mEditorWindow->setVisible(true);
        Pump(500);
        // The plug-in may have resized itself once attached.
        mEditorWindow->setSize(mEditor->getWidth(), mEditor->getHeight());
        Pump(200);
        mOut << "editor\t" << mEditor->getWidth() << "x" << mEditor->getHeight() << "\n";
        return mEditor->getWidth() > 0 && mEditor->getHeight() > 0;
    }
    if (command == "editor-close")
    {
        CloseEditor();
        Pump(100);
        return true;
    }
    if (command == "screenshot")
    {
        if (mEditor == nullptr)
        {
            mErr << "screenshot: no editor open\n";
            return false;
        }
        const auto area = mEditor->getScreenBounds();
        std::vector<uint32_t> pixels;
        if (!XScreen::Grab(area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels))
        {
            mErr << "screenshot: cannot read the screen\n";
            return false;
        }
        juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt(x, y, juce::Colour(pixels[static_cast<std::size_t>(y * area.getWidth() + x)]));
        const auto file = Absolute(args[1]);
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        {
            mErr << "screenshot: cannot write " << args[1] << "\n";
            return false;
        }
        gLastShot = image;
        mOut << "screenshot\t" << args[1] << "\t" << area.getWidth() << "x" << area.getHeight() << "\n";
        return true;
    }
    if (command == "expect-pixel")
    {
        const int x = std::atoi(args[1].c_str());
        const int y = std::atoi(args[2].c_str());
        if (!gLastShot.isValid() || x < 0 || y < 0 || x >= gLastShot.getWidth() || y >= gLastShot.getHeight())
        {
            mErr << "expect-pixel: no screenshot or outside it\n";
            return false;
        }
        const auto want = juce::Colour(static_cast<juce::uint32>(0xff000000u | std::strtoul(args[3].c_str(), nullptr, 16)));
        const auto got = gLastShot.getPixelAt(x, y);
        const int tolerance = 8;
        if (std::abs(got.getRed() - want.getRed()) > tolerance || std::abs(got.getGreen() - want.getGreen()) > tolerance
            || std::abs(got.getBlue() - want.getBlue()) > tolerance)
        {
            mErr << "expect-pixel: " << got.toDisplayString(false) << " at " << x << "," << y << ", expected "
                 << want.toDisplayString(false) << "\n";
            return false;
        }
        mOut << "ok\tpixel " << x << "," << y << "\n";
        return true;
    }
    if (command == "expect-different")
    {
        auto a = juce::ImageFileFormat::loadFrom(Absolute(args[1]));
        auto b = juce::ImageFileFormat::loadFrom(Absolute(args[2]));
        if (!a.isValid() || !b.isValid())
        {
            mErr << "expect-different: cannot read the screenshots\n";
            return false;
        }
        int differing = 0;
        if (a.getBounds() != b.getBounds())
            differing = 1;
        else
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        if (differing == 0)
        {
            mErr << "expect-different: " << args[1] << " and " << args[2] << " are the same\n";
            return false;
        }
        mOut << "ok\t" << differing << " pixels differ\n";
        return true;
    }
    if (command == "drag")
    {
        if (mEditor == nullptr)
        {
            mErr << "drag: no editor open\n";
            return false;
        }
        const auto origin = mEditor->getScreenPosition();
        const bool ok = XScreen::Drag(origin.x + std::atoi(args[1].c_str()), origin.y + std::atoi(args[2].c_str()),
                                      origin.x + std::atoi(args[3].c_str()), origin.y + std::atoi(args[4].c_str()),
                                      [this](int ms) { Pump(ms); });
        if (!ok)
            mErr << "drag: no XTest on this display\n";
        return ok;
    }
    handled = false;
    return false;
}
} // namespace Korvane::Tools
