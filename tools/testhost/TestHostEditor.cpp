// The editor commands of the test host: open the plug-in's editor in a host window, write a
// screenshot of that window, close the editor.

#include "TestHost.h"
#include "TestHostEditorWindow.h"
#include "TestHostX11.h"

namespace Korvane::Tools
{
namespace
{
juce::File AbsoluteFile(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}

constexpr int kSettleMs = 1500;
} // namespace

bool TestHost::OpenEditor()
{
    if (mEditorWindow != nullptr)
        return true;
    if (!PrepareX11ErrorHandler())
    {
        mErr << "editor: no X display\n";
        return false;
    }
    auto* editor = mInstance->createEditor();
    if (editor == nullptr)
    {
        mErr << "editor: the plug-in has no editor\n";
        return false;
    }
    mEditorWindow = std::make_unique<EditorWindow>(editor);
    mEditorWindow->setTopLeftPosition(0, 0);
    mEditorWindow->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    mEditorWindow->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kSettleMs);
    mOut << "editor\t" << mEditorWindow->getWidth() << "x" << mEditorWindow->getHeight() << "\n";
    return true;
}

bool TestHost::CloseEditor()
{
    if (mEditorWindow == nullptr)
    {
        mErr << "close-editor: no editor is open\n";
        return false;
    }
    mEditorWindow.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    mOut << "editor closed\n";
    return true;
}

bool TestHost::WriteEditorScreenshot(const std::string& path)
{
    if (!OpenEditor())
        return false;
    auto* peer = mEditorWindow->getPeer();
    if (peer == nullptr)
    {
        mErr << "editor: the host window has no peer\n";
        return false;
    }
    const int width = mEditorWindow->getWidth();
    const int height = mEditorWindow->getHeight();
    std::vector<uint32_t> pixels;
    // The plug-in draws into its own child window: read what the X server shows.
    if (!GrabX11Window(reinterpret_cast<unsigned long>(peer->getNativeHandle()), width, height, pixels))
    {
        mErr << "editor: the window could not be read\n";
        return false;
    }
    juce::Image image(juce::Image::RGB, width, height, false);
    int distinct = 0;
    uint32_t first = pixels.empty() ? 0 : pixels[0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            distinct += p != first ? 1 : 0;
            image.setPixelAt(x, y, juce::Colour(0xff000000u | p));
        }
    const juce::File file = AbsoluteFile(path);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
    {
        mErr << "editor: cannot write " << path << "\n";
        return false;
    }
    mOut << "screenshot\t" << path << "\t" << width << "x" << height << "\tvaried " << distinct << "\n";
    return true;
}
} // namespace Korvane::Tools
