// The editor commands of the test host: open the plug-in's editor in a host window, write a
// screenshot of that window, close the editor.

#include "TestHost.h"
#include "TestHostEditorWindow.h"
#include "TestHostX11.h"
#include "TestHostEditorX11.h"

#include "vst3/DisplayConnection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace Korvane::Tools
{
namespace
{
juce::File AbsoluteFile(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}

/// How long the opening waits for the plug-in's window to appear in the host's window.
constexpr int kEmbedWaitMs = 10000;
constexpr int kPixelTolerance = 8;
/// How long expect-pixel and expect-between wait for what they expect: the editor draws on its
/// own (OpenGL render) thread and takes input through the window system, which a loaded machine
/// (two busy cores) may hold back for many seconds; a check that passes ends as soon as it sees it.
constexpr int kPixelWaitMs = 20000;
constexpr int kPixelPollMs = 50;
/// How often the wait for a person to close the editor looks at the window and plays audio.
constexpr int kPollMs = 20;
/// How often the wait for a person to close the editor asks the display whether the window is
/// still there (another program may destroy it: the toolkit does not tell).
constexpr int kPresenceLookMs = 250;
/// At most this many blocks are played at once after the message loop was held up.
constexpr long long kMaxCatchUpBlocks = 16;

/// "RRGGBB" as an opaque colour.
juce::Colour ParseColour(const std::string& text)
{
    return juce::Colour(0xff000000u | static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)));
}

/// Within the pixel checks' tolerance of `wanted` in every channel.
bool NearColour(juce::Colour actual, juce::Colour wanted)
{
    return std::abs(actual.getRed() - wanted.getRed()) <= kPixelTolerance
        && std::abs(actual.getGreen() - wanted.getGreen()) <= kPixelTolerance
        && std::abs(actual.getBlue() - wanted.getBlue()) <= kPixelTolerance;
}

/// The pixels of the area that differ between two pictures; all of the area's when their sizes differ.
int DifferingPixels(const juce::Image& seen, const juce::Image& wanted, const juce::Rectangle<int>& area)
{
    if (seen.getBounds() != wanted.getBounds())
        return area.getWidth() * area.getHeight();
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += seen.getPixelAt(x, y) != wanted.getPixelAt(x, y) ? 1 : 0;
    return differing;
}

/// The pixels of `area` in `first` that differ from those of `second` (the area shifted by dx,
/// dy) by more than `levels` in a channel. The software renderer's antialiased edges come out a
/// level apart between a whole repaint and a repaint of a region, and a live picture's blended
/// edges move by a shade from frame to frame: the comparisons allow a few levels.
int PixelsApart(const juce::Image& first, const juce::Image& second, const juce::Rectangle<int>& area, int levels,
                int dx = 0, int dy = 0)
{
    const auto apart = [levels](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) > levels || std::abs(a.getGreen() - b.getGreen()) > levels
            || std::abs(a.getBlue() - b.getBlue()) > levels;
    };
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += apart(first.getPixelAt(x, y), second.getPixelAt(x + dx, y + dy)) ? 1 : 0;
    return differing;
}

/// "x,y" as two integers.
bool ParsePoint(const std::string& text, int& x, int& y)
{
    char tail = 0;
    return std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &tail) == 2;
}
} // namespace

int TestHost::EditorCommandArgCount(const std::string& command)
{
    if (command == "editor-window" || command == "wait-editor-closed" || command == "expect-popup" || command == "expect-no-popup"
        || command == "mark-screen" || command == "focus-away")
        return 0;
    if (command == "drag" || command == "right-drag" || command == "ctrl-drag" || command == "wheel" || command == "clicks"
        || command == "click-if-pixel")
        return 2;
    if (command == "expect-same" || command == "expect-alike" || command == "expect-different")
        return 3;
    if (command == "expect-as" || command == "expect-text" || command == "expect-still")
        return 2;
    if (command == "editor-now" || command == "click" || command == "ctrl-click" || command == "double-click"
        || command == "right-double-click" || command == "expect-pixel"
        || command == "expect-pixel-now" || command == "expect-between" || command == "type" || command == "key"
        || command == "window" || command == "menu-item" || command == "hold" || command == "release" || command == "expect-not-pixel"
        || command == "pointer-move" || command == "pointer-down" || command == "pointer-up" || command == "expect-window"
        || command == "expect-changed" || command == "click-in-menu")
        return 1;
    return -1;
}

unsigned long TestHost::InputWindow() const
{
    if (mInputWindow != 0)
        return mInputWindow;
    auto* peer = mEditorWindow != nullptr ? mEditorWindow->getPeer() : nullptr;
    return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0ul;
}

bool TestHost::SelectInputWindow(const std::string& name)
{
    if (!OpenEditor())
        return false;
    if (name == "editor")
    {
        mInputWindow = 0;
        mOut << "window\teditor\n";
        return true;
    }
    std::string title = name;
    std::replace(title.begin(), title.end(), '_', ' ');
    // The plug-in may open it a little later.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
    unsigned long found = FindX11WindowByTitle(title);
    while (found == 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
        found = FindX11WindowByTitle(title);
    }
    if (found == 0)
    {
        mErr << "window: no window named \"" << title << "\"\n";
        return false;
    }
    mInputWindow = found;
    mOut << "window\t" << title << "\n";
    return true;
}

bool TestHost::GrabEditor(juce::Image& image)
{
    if (!OpenEditor())
        return false;
    auto* peer = mEditorWindow->getPeer();
    if (peer == nullptr)
    {
        mErr << "editor: the host window has no peer\n";
        return false;
    }
    int width = mEditorWindow->getWidth();
    int height = mEditorWindow->getHeight();
    if (mInputWindow != 0 && !X11WindowSize(mInputWindow, width, height))
    {
        mErr << "editor: the size of the chosen window cannot be read\n";
        return false;
    }
    std::vector<uint32_t> pixels;
    // The plug-in draws into its own child window: read what the X server shows.
    if (!GrabX11Window(InputWindow(), width, height, pixels))
    {
        mErr << "editor: the window could not be read\n";
        return false;
    }
    image = juce::Image(juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, juce::Colour(0xff000000u | pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]));
    return true;
}

bool TestHost::RunEditorCommand(const std::vector<std::string>& args, bool& handled)
{
    const std::string& command = args[0];
    handled = EditorCommandArgCount(command) >= 0;
    if (!handled)
        return false;
    if (command == "editor-window")
    {
        mOrdinaryWindow = true;
        return true;
    }
    if (command == "wait-editor-closed")
        return WaitForEditorClosed();
    if (command == "expect-popup" || command == "expect-no-popup")
        return WaitForPopup(command == "expect-popup");
    if (command == "click-in-menu")
    {
        int x = 0, y = 0;
        if (!ParsePoint(args[1], x, y))
        {
            mErr << command << ": expected <x>,<y>, got " << args[1] << "\n";
            return false;
        }
        return ClickInMenu(x, y);
    }
    if (command == "focus-away")
    {
        // The plug-in reads the focus change before any later input: the server queues its
        // events in order.
        if (!OpenEditor())
            return false;
        if (!TakeX11FocusAway())
        {
            mErr << "focus-away: the display's keyboard focus stayed on a window\n";
            return false;
        }
        mOut << "focus-away\n";
        return true;
    }
    if (command == "mark-screen")
    {
        if (!GrabEditor(mMarkedScreen))
            return false;
        mOut << "mark-screen\t" << mMarkedScreen.getWidth() << "x" << mMarkedScreen.getHeight() << "\n";
        return true;
    }
    if (command == "expect-changed")
        return WaitForChange(args[1]);
    if (command == "expect-still")
        return WaitForStill(args[1], args[2]);
    if (command == "expect-text")
    {
        // Text and marks are drawn brighter than 150 on every channel: the editor is looked at
        // again until the area holds at least that many such pixels.
        int ax = 0, ay = 0, aw = 0, ah = 0;
        char tail = 0;
        const int wanted = std::atoi(args[2].c_str());
        if (std::sscanf(args[1].c_str(), "%d,%d,%d,%d%c", &ax, &ay, &aw, &ah, &tail) != 4 || aw <= 0 || ah <= 0 || wanted <= 0)
        {
            mErr << "expect-text: expected an area <x>,<y>,<w>,<h> and a count, got " << args[1] << " " << args[2] << "\n";
            return false;
        }
        int bright = 0;
        bool grabbed = true;
        const bool shown = WaitForPicture(
            [&](const juce::Image& image) {
                const juce::Rectangle<int> area = juce::Rectangle<int>(ax, ay, aw, ah).getIntersection(image.getBounds());
                bright = 0;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                    {
                        const juce::Colour colour = image.getPixelAt(x, y);
                        bright += colour.getRed() > 150 && colour.getGreen() > 150 && colour.getBlue() > 150 ? 1 : 0;
                    }
                return bright >= wanted;
            },
            grabbed);
        if (!grabbed)
            return false;
        if (!shown)
        {
            mErr << "expect-text: " << args[1] << " holds " << bright << " text pixels, not " << wanted << ", after "
                 << kPixelWaitMs << " ms\n";
            return false;
        }
        mOut << "ok\t" << bright << " text pixels\n";
        return true;
    }
    if (command == "expect-same" || command == "expect-alike" || command == "expect-different")
    {
        // Two screenshots written before: the pixels that differ between them within the area.
        const juce::Image first = juce::ImageFileFormat::loadFrom(AbsoluteFile(args[1]));
        const juce::Image second = juce::ImageFileFormat::loadFrom(AbsoluteFile(args[2]));
        if (!first.isValid() || !second.isValid() || first.getBounds() != second.getBounds())
        {
            mErr << command << ": " << args[1] << " and " << args[2] << " are no screenshots of one size\n";
            return false;
        }
        // The area of the second screenshot may lie elsewhere: shifted by dx, dy.
        int ax = 0, ay = 0, aw = 0, ah = 0, dx = 0, dy = 0;
        char tail = 0;
        const int read = std::sscanf(args[3].c_str(), "%d,%d,%d,%d,%d,%d%c", &ax, &ay, &aw, &ah, &dx, &dy, &tail);
        if (read != 4 && read != 6)
        {
            mErr << command << ": expected an area <x>,<y>,<w>,<h>[,<dx>,<dy>], got " << args[3] << "\n";
            return false;
        }
        const juce::Rectangle<int> area = juce::Rectangle<int>(ax, ay, aw, ah)
                                              .getIntersection(first.getBounds())
                                              .getIntersection(first.getBounds().translated(-dx, -dy));
        // A pixel differs when a channel is more than two levels off; expect-alike (a live
        // picture) lets a channel be eight levels off.
        const int differing = PixelsApart(first, second, area, command == "expect-alike" ? 8 : 2, dx, dy);
        if ((differing == 0) != (command != "expect-different"))
        {
            mErr << command << ": " << differing << " pixels differ between " << args[1] << " and " << args[2] << "\n";
            return false;
        }
        mOut << "ok\t" << differing << " pixels differ\n";
        return true;
    }
    if (command == "expect-as")
    {
        // The editor as it is, looked at again until the area shows as in the screenshot: what a
        // click or a drag brings back is drawn on the editor's own time.
        const juce::Image wanted = juce::ImageFileFormat::loadFrom(AbsoluteFile(args[1]));
        int ax = 0, ay = 0, aw = 0, ah = 0;
        char tail = 0;
        if (!wanted.isValid() || std::sscanf(args[2].c_str(), "%d,%d,%d,%d%c", &ax, &ay, &aw, &ah, &tail) != 4)
        {
            mErr << "expect-as: expected a screenshot and an area <x>,<y>,<w>,<h>, got " << args[1] << " " << args[2] << "\n";
            return false;
        }
        const juce::Rectangle<int> area = juce::Rectangle<int>(ax, ay, aw, ah).getIntersection(wanted.getBounds());
        int differing = 0;
        bool grabbed = true;
        WaitForPicture(
            [&](const juce::Image& image) {
                differing = DifferingPixels(image, wanted, area);
                return differing == 0;
            },
            grabbed);
        if (!grabbed)
            return false;
        if (differing != 0)
        {
            mErr << "expect-as: " << differing << " pixels of the editor differ from " << args[1] << "\n";
            return false;
        }
        mOut << "ok\tas " << args[1] << "\n";
        return true;
    }
    if (command == "window")
        return SelectInputWindow(args[1]);
    if (command == "expect-window")
    {
        // The size the plug-in asked the host for (IPlugFrame::resizeView): the host's window
        // takes it, as the X server shows it.
        int width = 0, height = 0;
        char tail = 0;
        if (std::sscanf(args[1].c_str(), "%dx%d%c", &width, &height, &tail) != 2)
        {
            mErr << "expect-window: expected <w>x<h>, got " << args[1] << "\n";
            return false;
        }
        if (!OpenEditor())
            return false;
        const auto shown = [this](int& w, int& h) {
            auto* peer = mEditorWindow->getPeer();
            return peer != nullptr && X11WindowSize(reinterpret_cast<unsigned long>(peer->getNativeHandle()), w, h);
        };
        int w = 0, h = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
        while (!(shown(w, h) && w == width && h == height) && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
        if (w != width || h != height)
        {
            mErr << "expect-window: the editor's window is " << w << "x" << h << ", expected " << args[1] << "\n";
            return false;
        }
        mOut << "ok\twindow " << w << "x" << h << "\n";
        return true;
    }
    if (command == "editor-now")
    {
        // The first picture a host can take: as soon as the plug-in's window is in the host's.
        if (mEditorWindow == nullptr && !OpenEditor(false))
            return false;
        return WriteEditorScreenshot(args[1]);
    }
    if (command == "menu-item")
    {
        // The plug-in answers its next menu with that item (a menu the answer does not fit is
        // dismissed and logged).
        if (args[1].empty())
        {
            mErr << "menu-item: no item text\n";
            return false;
        }
        if (!AnswerInPlugin(true, args[1]))
        {
            mErr << "menu-item: the plug-in takes no answers\n";
            return false;
        }
        mOut << "menu-item\t" << args[1] << "\n";
        return true;
    }
    if (command == "hold" || command == "release")
    {
        if (!OpenEditor())
            return false;
        if (!HoldModifierInX11(args[1], command == "hold"))
        {
            mErr << command << ": no such modifier or no key input on this display: " << args[1] << "\n";
            return false;
        }
        mOut << command << "\t" << args[1] << "\n";
        return true;
    }
    if (command == "expect-between")
    {
        const auto equals = args[1].find('=');
        const auto colon = args[1].find(':', equals == std::string::npos ? 0 : equals);
        if (equals == std::string::npos || colon == std::string::npos)
        {
            mErr << "expect-between: expected <name>=<lo>:<hi>, got " << args[1] << "\n";
            return false;
        }
        const std::string name = args[1].substr(0, equals);
        const float low = std::strtof(args[1].substr(equals + 1, colon - equals - 1).c_str(), nullptr);
        const float high = std::strtof(args[1].substr(colon + 1).c_str(), nullptr);
        auto* parameter = FindParameter(name);
        if (parameter == nullptr)
        {
            mErr << "expect-between: no parameter " << name << "\n";
            return false;
        }
        // The input reaches the editor through the window system: give late events their time.
        float value = parameter->getValue();
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
        while (!(value >= low && value <= high) && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
            value = parameter->getValue();
        }
        if (!(value >= low && value <= high))
        {
            mErr << "expect-between: " << name << " is " << value << ", expected " << low << " to " << high << "\n";
            return false;
        }
        mOut << "ok\t" << name << "=" << value << "\n";
        return true;
    }
    if (command == "type" || command == "key")
    {
        if (!OpenEditor())
            return false;
        // Keys for a chosen window: the pointer goes into its corner, which takes the keys on a
        // display without a window manager.
        if (mInputWindow != 0 && !PointAtX11Window(mInputWindow, 1, 1))
        {
            mErr << command << ": no pointer input on this display\n";
            return false;
        }
        SettleBeforeInput(command);
        const bool sent = command == "type" ? TypeInX11(args[1]) : PressKeyInX11(args[1]);
        if (!sent)
        {
            mErr << command << ": no key input on this display for " << args[1] << "\n";
            return false;
        }
        SettleAfter(command);
        mOut << command << "\t" << args[1] << "\n";
        return true;
    }
    int x = 0, y = 0;
    if (!ParsePoint(args[1].substr(0, args[1].find('=')), x, y))
    {
        mErr << command << ": expected <x>,<y>, got " << args[1] << "\n";
        return false;
    }
    if (!OpenEditor())
        return false;
    if (command == "wheel" || command == "clicks" || command == "pointer-move" || command == "pointer-down"
        || command == "pointer-up" || command == "double-click" || command == "right-double-click" || command == "drag"
        || command == "right-drag" || command == "ctrl-drag" || command == "click" || command == "ctrl-click")
        SettleBeforeInput(command);
    if (command == "wheel" || command == "clicks")
    {
        // A whole number after the point: wheel notches (signed) or a count of clicks (1 or more).
        const bool wheel = command == "wheel";
        char tail = 0;
        int count = 0;
        if (std::sscanf(args[2].c_str(), "%d%c", &count, &tail) != 1 || (!wheel && count < 1))
        {
            mErr << command << ": expected a number of " << (wheel ? "notches" : "clicks") << ", got " << args[2] << "\n";
            return false;
        }
        const auto window = InputWindow();
        bool sent = window != 0 && (wheel || QuickClicksInX11Window(window, x, y, count));
        // The wheel turns notch by notch, each handled before the next, as a hand turns it.
        for (int notch = 0; wheel && sent && notch < std::abs(count); ++notch)
        {
            if (notch > 0)
                AwaitHandled(command, juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kSettleBoundMs));
            sent = WheelInX11Window(window, x, y, count > 0 ? 1 : -1);
        }
        if (!sent)
        {
            mErr << command << ": no pointer input on this display\n";
            return false;
        }
        SettleAfter(command);
        mOut << command << "\t" << x << "," << y << "\t" << count << "\n";
        return true;
    }
    if (command == "pointer-move" || command == "pointer-down" || command == "pointer-up")
    {
        // One step of a slow drag: the message loop runs between the steps (timers, drag and
        // drop), the button stays as the step leaves it.
        const auto window = InputWindow();
        const bool sent = command == "pointer-move" ? window != 0 && PointAtX11Window(window, x, y)
                                                    : window != 0 && PointerButtonInX11Window(window, x, y, command == "pointer-down");
        if (!sent)
        {
            mErr << command << ": no pointer input on this display\n";
            return false;
        }
        SettleAfter(command);
        mOut << command << "\t" << x << "," << y << "\n";
        return true;
    }
    if (command == "double-click" || command == "right-double-click")
    {
        const unsigned button = command == "right-double-click" ? 3u : 1u;
        if (InputWindow() == 0 || !DoubleClickInX11Window(InputWindow(), x, y, button))
        {
            mErr << command << ": no pointer input on this display\n";
            return false;
        }
        SettleAfter(command);
        mOut << command << "\t" << x << "," << y << "\n";
        return true;
    }
    if (command == "drag" || command == "right-drag" || command == "ctrl-drag" || command == "click" || command == "ctrl-click")
    {
        int dx = 0, dy = 0;
        const bool click = command == "click" || command == "ctrl-click";
        const bool ctrl = command == "ctrl-drag" || command == "ctrl-click";
        if (!click && !ParsePoint(args[2], dx, dy))
        {
            mErr << "drag: expected <dx>,<dy>, got " << args[2] << "\n";
            return false;
        }
        const unsigned button = command == "right-drag" ? 3u : 1u;
        if (InputWindow() == 0 || !DragInX11Window(InputWindow(), x, y, dx, dy, button, ctrl))
        {
            mErr << command << ": no pointer input on this display\n";
            return false;
        }
        SettleAfter(command);
        mOut << command << "\t" << x << "," << y << "\t" << dx << "," << dy << "\n";
        return true;
    }
    const auto equals = args[1].find('=');
    if (equals == std::string::npos)
    {
        mErr << command << ": expected <x>,<y>=<RRGGBB>, got " << args[1] << "\n";
        return false;
    }
    if (command == "click-if-pixel")
        return ClickIfPixel(x, y, args[1].substr(equals + 1), args[2]);
    // expect-pixel x,y=RRGGBB, or expect-not-pixel: anything but that colour.
    const bool unlike = command == "expect-not-pixel";
    const juce::Colour wanted = ParseColour(args[1].substr(equals + 1));
    juce::Colour actual;
    const int waitMs = command == "expect-pixel-now" ? 0 : kPixelWaitMs;
    if (!WaitForPixel(x, y, waitMs, actual, [&](juce::Colour seen) { return NearColour(seen, wanted) != unlike; }))
        return false;
    if (NearColour(actual, wanted) == unlike)
    {
        mErr << command << ": " << x << "," << y << " is " << actual.toDisplayString(false) << ", expected "
             << (unlike ? "anything but " : "") << wanted.toDisplayString(false) << "\n";
        return false;
    }
    mOut << "ok\tpixel " << x << "," << y << "=" << actual.toDisplayString(false) << "\n";
    return true;
}

bool TestHost::OpenEditor(bool settle)
{
    if (mEditorWindow != nullptr)
        return true;
    if (Platform::DisplayConnection::IsLost())
    {
        mErr << "editor: the connection to the X display is lost\n";
        return false;
    }
    if (!PrepareX11ErrorHandler())
    {
        mErr << "editor: no X display\n";
        return false;
    }
    // The host's own display connection, armed before the plug-in's: like a host that outlives
    // its display, this one goes on without its windows when the X server goes away.
    // A window for a person gets its close button's message (WM_DELETE_WINDOW) only if the
    // window manager's protocol atoms exist when the toolkit opens its display: it looks them up
    // without creating them, and a window made without them is closed by the window manager
    // killing the host's X connection. They are made here first, on a connection held until the
    // toolkit has read them (a server with no client left starts over and forgets its atoms).
    const auto openDisplay = [] { juce::Desktop::getInstance(); };
    if (!mOrdinaryWindow || !WithX11WindowManagerAtoms(openDisplay))
        openDisplay();
    Platform::DisplayConnection::SetLostCallback(+[] { std::cerr << "host: the connection to the X display broke\n"; });
    Platform::DisplayConnection::Watch();
    auto* editor = mInstance->createEditor();
    if (editor == nullptr)
    {
        mErr << "editor: the plug-in has no editor\n";
        return false;
    }
    mEditorWindow = std::make_unique<EditorWindow>(editor);
    if (mOrdinaryWindow)
    {
        // A window for a person: the window manager places and decorates it.
        mEditorWindow->setName(mInstance->getName());
        mEditorWindow->centreWithSize(mEditorWindow->getWidth(), mEditorWindow->getHeight());
        mEditorWindow->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton
                                    | juce::ComponentPeer::windowHasMinimiseButton
                                    | juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    else
    {
        // Tests read the screen and point at window pixels: an undecorated window at the origin.
        mEditorWindow->setTopLeftPosition(0, 0);
        mEditorWindow->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    }
    mEditorWindow->setVisible(true);
    // Until the plug-in's window shows inside the host's embedding window.
    const auto* peer = mEditorWindow->getPeer();
    const auto window = peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0ul;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kEmbedWaitMs);
    while (window != 0 && !HasViewableX11Descendant(window, 2) && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    if (settle)
    {
        if (window != 0 && !HasViewableX11Descendant(window, 2))
            mErr << "editor: the plug-in's window did not show within " << kEmbedWaitMs << " ms\n";
        SettleAfter("editor", true);
    }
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
    mInputWindow = 0;
    if (!RunPendingWork(juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kSettleBoundMs)))
        mErr << "close-editor: the message loop still had work after " << kSettleBoundMs << " ms\n";
    mOut << "editor closed\n";
    return true;
}

bool TestHost::WaitForEditorClosed()
{
    const auto* peer = mEditorWindow != nullptr ? mEditorWindow->getPeer() : nullptr;
    if (peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowHasCloseButton) == 0)
    {
        mErr << "wait-editor-closed: the editor's window has no close button (give editor-window before it opens)\n";
        return false;
    }
    mOrdinaryWindow = true;
    if (!OpenEditor())
        return false;
    const auto* shown = mEditorWindow->getPeer();
    const auto window = shown != nullptr ? reinterpret_cast<unsigned long>(shown->getNativeHandle()) : 0ul;
    if (window == 0)
    {
        mErr << "wait-editor-closed: the editor has no window\n";
        return false;
    }
    if (!X11WindowTakesDelete(window))
        mErr << "wait-editor-closed: the window takes no WM_DELETE_WINDOW: a window manager's close ends the host's X "
                "connection\n";
    mOut << "editor\twaiting for the window to be closed\n" << std::flush;
    // Meanwhile the host plays as a host does: blocks of audio at the pace of the sample rate.
    // The wait ends when a person closes the window (its close button, WM_DELETE_WINDOW), when
    // another client destroys it, or when the host's connection to the display breaks (a window
    // manager kills the connection of a window that takes no WM_DELETE_WINDOW).
    const double start = juce::Time::getMillisecondCounterHiRes();
    const double blockMs = 1000.0 * mBlockSize / mSampleRate;
    long long blocksDone = 0;
    auto nextLook = juce::Time::getMillisecondCounter();
    int presence = 1;
    while (!mEditorWindow->CloseAsked() && mEditorWindow->isOnDesktop() && !Platform::DisplayConnection::IsLost()
           && presence == 1)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kPollMs);
        const auto due = static_cast<long long>((juce::Time::getMillisecondCounterHiRes() - start) / blockMs);
        ProcessBlocks(static_cast<int>(std::min<long long>(due - blocksDone, kMaxCatchUpBlocks)));
        blocksDone = due;
        if (juce::Time::getMillisecondCounter() >= nextLook)
        {
            presence = X11WindowPresence(window);
            nextLook = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPresenceLookMs);
        }
    }
    // A window gone from another connection's view may be the end of this one's (the X server
    // destroys a killed client's windows): a round trip tells which.
    if (presence == 0 && Platform::DisplayConnection::IsOpen())
        (void)Platform::DisplayConnection::Answers();
    if (Platform::DisplayConnection::IsLost() || presence < 0)
    {
        // Nothing of the window is left to draw on: the view goes, and no editor opens again.
        mErr << "wait-editor-closed: the connection to the X display broke; the editor's view is removed\n";
        (void)CloseEditor();
        return false;
    }
    if (presence == 0)
        mOut << "editor\tthe window was destroyed by another program\n";
    else
        mOut << "editor\tclosed by the user\n";
    return CloseEditor();
}

bool TestHost::WriteEditorScreenshot(const std::string& path)
{
    juce::Image image;
    if (!GrabEditor(image))
        return false;
    const int width = image.getWidth();
    const int height = image.getHeight();
    int distinct = 0;
    const juce::Colour first = image.getPixelAt(0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            distinct += image.getPixelAt(x, y) != first ? 1 : 0;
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

bool TestHost::WaitForPixel(int x, int y, int waitMs, juce::Colour& actual, const std::function<bool(juce::Colour)>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(waitMs);
    for (;;)
    {
        juce::Image image;
        if (!GrabEditor(image))
            return false;
        if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        {
            mErr << "pixel: " << x << "," << y << " is outside the editor\n";
            return false;
        }
        actual = image.getPixelAt(x, y);
        if (done(actual) || juce::Time::getMillisecondCounter() >= deadline)
            return true;
        // Not drawn yet: let the editor's frames catch up and look again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
    }
}

bool TestHost::ClickIfPixel(int x, int y, const std::string& colours, const std::string& target)
{
    // "shown/absent": the colour of what may show there (a question) and of what is there without it.
    const auto slash = colours.find('/');
    int cx = 0, cy = 0;
    if (slash == std::string::npos || !ParsePoint(target, cx, cy))
    {
        mErr << "click-if-pixel: expected <x>,<y>=<RRGGBB>/<RRGGBB> <x>,<y>, got " << colours << " " << target << "\n";
        return false;
    }
    const juce::Colour shown = ParseColour(colours.substr(0, slash));
    const juce::Colour absent = ParseColour(colours.substr(slash + 1));
    juce::Colour actual;
    // The editor is drawn when the place shows either colour; until then nothing is decided.
    if (!WaitForPixel(x, y, kPixelWaitMs, actual,
                      [&](juce::Colour seen) { return NearColour(seen, shown) || NearColour(seen, absent); }))
        return false;
    if (NearColour(actual, absent))
    {
        mOut << "click-if-pixel\t" << x << "," << y << "\tnot shown\n";
        return true;
    }
    if (!NearColour(actual, shown))
    {
        mErr << "click-if-pixel: " << x << "," << y << " is " << actual.toDisplayString(false) << ", neither "
             << shown.toDisplayString(false) << " nor " << absent.toDisplayString(false) << "\n";
        return false;
    }
    if (InputWindow() == 0 || !DragInX11Window(InputWindow(), cx, cy, 0, 0, 1u, false))
    {
        mErr << "click-if-pixel: no pointer input on this display\n";
        return false;
    }
    // Answered when what it covered shows again.
    if (!WaitForPixel(x, y, kPixelWaitMs, actual, [&](juce::Colour seen) { return NearColour(seen, absent); }))
        return false;
    if (!NearColour(actual, absent))
    {
        mErr << "click-if-pixel: still " << actual.toDisplayString(false) << " at " << x << "," << y << " after the click at "
             << cx << "," << cy << "\n";
        return false;
    }
    mOut << "click-if-pixel\t" << x << "," << y << "\tclicked " << cx << "," << cy << "\n";
    return true;
}

bool TestHost::WaitForPopup(bool shown)
{
    if (!OpenEditor())
        return false;
    const char* command = shown ? "expect-popup" : "expect-no-popup";
    auto* peer = mEditorWindow->getPeer();
    const std::vector<unsigned long> own {peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0ul, mInputWindow};
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
    int popups = CountX11Popups(own);
    while (popups >= 0 && (popups > 0) != shown && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
        popups = CountX11Popups(own);
    }
    if (popups < 0 || (popups > 0) != shown)
    {
        mErr << command << ": " << (popups < 0 ? "no X display" : shown ? "no pop-up window showed" : "a pop-up window still shows")
             << " after " << kPixelWaitMs << " ms\n";
        return false;
    }
    mOut << "ok\t" << popups << " pop-up windows\n";
    return true;
}

bool TestHost::ClickInMenu(int x, int y)
{
    if (!OpenEditor())
        return false;
    auto* peer = mEditorWindow->getPeer();
    const std::vector<unsigned long> own {peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0ul, mInputWindow};
    const auto window = InputWindow();
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
    const auto look = [&](unsigned long& shown) {
        if (window != 0 && X11PopupAt(window, x, y, own, shown))
            return true;
        mErr << "click-in-menu: no X display\n";
        return false;
    };
    unsigned long menu = 0;
    if (!look(menu))
        return false;
    while (menu == 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
        if (!look(menu))
            return false;
    }
    if (menu == 0)
    {
        mErr << "click-in-menu: no pop-up menu showed at " << x << "," << y << " after " << kPixelWaitMs << " ms\n";
        return false;
    }
    // The menu takes no release of the button in its first moments (JUCE's menu window: a quarter
    // second from its creation, on its own clock, with nothing shown when it is over): a click it
    // dropped leaves it open, and the point is clicked again. A click goes only while this menu
    // still shows at the point, looked at just before it: one that lands after the menu closed
    // would click what lay under it. And the next goes only once the last one was handled (the
    // input handed over, the message loop's work run out, the window's exposure drawn, which the
    // toolkit reads after the input): a menu that took the click has gone by then, and is not
    // asked to choose twice.
    int clicks = 0;
    for (unsigned long shown = menu; shown == menu;)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            mErr << "click-in-menu: the menu at " << x << "," << y << " still shows after " << clicks << " clicks in "
                 << kPixelWaitMs << " ms\n";
            return false;
        }
        SettleBeforeInput("click-in-menu");
        if (!look(shown))
            return false;
        if (shown != menu)
            break;
        if (!DragInX11Window(window, x, y, 0, 0, 1u, false))
        {
            mErr << "click-in-menu: no pointer input on this display\n";
            return false;
        }
        ++clicks;
        const bool handled = SettleAfter("click-in-menu");
        if (!look(shown))
            return false;
        if (shown == menu && !handled)
        {
            mErr << "click-in-menu: the menu at " << x << "," << y << " still shows and click " << clicks
                 << " was not seen handled: no further click (it might choose twice)\n";
            return false;
        }
    }
    mOut << "click-in-menu\t" << x << "," << y << "\t" << clicks << (clicks == 1 ? " click" : " clicks") << "\n";
    return true;
}

bool TestHost::WaitForPicture(const std::function<bool(const juce::Image&)>& done, bool& grabbed)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
    for (;;)
    {
        juce::Image image;
        grabbed = GrabEditor(image);
        if (!grabbed)
            return false;
        if (done(image))
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
    }
}

bool TestHost::WaitForChange(const std::string& text)
{
    int ax = 0, ay = 0, aw = 0, ah = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &ax, &ay, &aw, &ah, &tail) != 4 || aw <= 0 || ah <= 0)
    {
        mErr << "expect-changed: expected an area <x>,<y>,<w>,<h>, got " << text << "\n";
        return false;
    }
    if (!mMarkedScreen.isValid())
    {
        mErr << "expect-changed: no picture kept (give mark-screen before the input)\n";
        return false;
    }
    const juce::Rectangle<int> area = juce::Rectangle<int>(ax, ay, aw, ah).getIntersection(mMarkedScreen.getBounds());
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
    for (;;)
    {
        juce::Image image;
        if (!GrabEditor(image))
            return false;
        const int differing = DifferingPixels(image, mMarkedScreen, area);
        if (differing > 0)
        {
            mOut << "ok\t" << differing << " pixels changed\n";
            return true;
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            break;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kPixelPollMs);
    }
    mErr << "expect-changed: " << text << " still shows as when marked, after " << kPixelWaitMs << " ms\n";
    return false;
}

bool TestHost::WaitForStill(const std::string& text, const std::string& span)
{
    int ax = 0, ay = 0, aw = 0, ah = 0, ms = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &ax, &ay, &aw, &ah, &tail) != 4 || aw <= 0 || ah <= 0
        || std::sscanf(span.c_str(), "%d%c", &ms, &tail) != 1 || ms <= 0)
    {
        mErr << "expect-still: expected an area <x>,<y>,<w>,<h> and milliseconds, got " << text << " " << span << "\n";
        return false;
    }
    // What moves (a trace still drawing what was played) comes to rest: the area is looked at
    // every `ms` until two pictures in a row are alike, two levels a channel.
    juce::Image before;
    if (!GrabEditor(before))
        return false;
    const juce::Rectangle<int> area = juce::Rectangle<int>(ax, ay, aw, ah).getIntersection(before.getBounds());
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kPixelWaitMs);
    int differing = 0;
    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
        juce::Image after;
        if (!GrabEditor(after))
            return false;
        differing = after.getBounds() == before.getBounds() ? PixelsApart(before, after, area, 2)
                                                           : area.getWidth() * area.getHeight();
        if (differing == 0)
        {
            mOut << "ok\t" << text << " still over " << ms << " ms\n";
            return true;
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            break;
        before = after;
    }
    mErr << "expect-still: " << text << " still changed by " << differing << " pixels over " << ms << " ms after "
         << kPixelWaitMs << " ms\n";
    return false;
}

} // namespace Korvane::Tools
