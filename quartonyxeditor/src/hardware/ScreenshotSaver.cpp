#include "hardware/ScreenshotSaver.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>

#include <cmath>
#include <ctime>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;

namespace
{
/// The user's desktop folder, found as for the session log (the XDG variable, the user's folder
/// file, else ~/Desktop).
juce::File DesktopFolder()
{
    std::string desktop;
    GetSpecialFolder(kFolderDesktop, desktop);
    return juce::File(desktop);
}
} // namespace

ScreenshotSaver::ScreenshotSaver(const std::string& name, IParameterControllerGenerator* generator, uint32_t triggerId,
                                 uint32_t streamId)
    : IViewControlled(generator, {triggerId, streamId}, nullptr),
      mName(name),
      mTriggerId(triggerId),
      mStreamId(streamId),
      mFolder(DesktopFolder())
{
}

ScreenshotSaver::~ScreenshotSaver() { stopTimer(); }

std::unique_ptr<ScreenshotSaver> ScreenshotSaver::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() != 2)
        KORVANE_THROW("The ScreenshotSaver action " + name + " must be used with two parameters (screenshot trigger, stream).");
    return std::make_unique<ScreenshotSaver>(name, shared.mGenerator, parameters.ids[0], parameters.ids[1]);
}

bool ScreenshotSaver::RegisterSignalImpl(const std::string& name)
{
    if (name == "textChanged")
    {
        mTextChanged = std::make_unique<StringSignal>();
        RegisterSignal(name, e_void_string, mTextChanged.get());
        return true;
    }
    if (name == "isTransfering")
    {
        mIsTransferring = std::make_unique<IntSignal>();
        RegisterSignal(name, e_void_int, mIsTransferring.get());
        return true;
    }
    return false;
}

void ScreenshotSaver::Report(const std::string& text, int transferring)
{
    if (transferring >= 0 && mIsTransferring != nullptr)
        (*mIsTransferring)(transferring);
    if (!text.empty() && mTextChanged != nullptr)
        (*mTextChanged)(text);
}

void ScreenshotSaver::UpdateViewFromModel(uint32_t paramId)
{
    const int index = GetParamIdxFromId(paramId);
    IParameterController* controller = index >= 0 ? GetParamControllerAt(index) : nullptr;
    if (controller == nullptr)
        return;
    const float value = controller->GetDataSize() > 0 ? 0.0f : controller->GetValue();
    if (paramId == mTriggerId && value == 1.0f)
    {
        if (IsCapturing())
            KLOG("internal", kLogError, "Hardware screenshot interrupted !\n");
        startTimer(kTimeoutMs);
        // The picture is made by the first capture (most editors never take one) and kept for
        // the next, which paints every pixel again.
        if (!mImage.isValid())
            mImage = juce::Image(juce::Image::ARGB, kWidth, kHeight, true);
        mRow = 0;
        mColumn = 0;
        mLossAtStart = mLossCounter ? mLossCounter() : 0;
        Report("", 1);
        Report("Transfering Screenshot", -1);
        return;
    }
    if (paramId != mStreamId)
        return;
    startTimer(kTimeoutMs);
    const int n = std::isfinite(value) ? static_cast<int>(value * 4096.0f) : 0;
    PaintPixel((n >> 4) & 0xF);
    PaintPixel(n & 0xF);
}

void ScreenshotSaver::PaintPixel(int level)
{
    if (mRow >= kHeight || mColumn >= kWidth)
        return;
    const auto grey = static_cast<juce::uint8>(17 * level);
    mImage.setPixelAt(mColumn, mRow, juce::Colour(grey, grey, grey));
    if (++mColumn < kWidth)
        return;
    mColumn = 0;
    if (++mRow < kHeight)
        return;
    mColumn = 0;
    if (mLossCounter && mLossCounter() != mLossAtStart)
    {
        stopTimer();
        KLOG("internal", kLogError, "Hardware screenshot not saved: ", mLossCounter() - mLossAtStart,
             " incoming messages were lost during the transfer");
        Report(kLostDataText, 0);
        return;
    }
    WriteFile();
}

void ScreenshotSaver::WriteFile()
{
    char stamp[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y_%m_%d-%Hh%M_%S", &local);
    // A folder that is not there yet (a user without a desktop folder) is made; a second picture
    // of the same second gets a number of its own instead of replacing the first.
    if (!mFolder.isDirectory() && !mFolder.createDirectory().wasOk())
        KLOG("internal", kLogError, "Could not make the folder for hardware screenshots: ",
             mFolder.getFullPathName().toStdString());
    const juce::String base = "QuartonyxScreen_" + juce::String(stamp);
    juce::File file = mFolder.getChildFile(base + ".png");
    for (int n = 2; file.exists() && n < 1000; ++n)
        file = mFolder.getChildFile(base + "-" + juce::String(n) + ".png");
    bool written = false;
    {
        // A temporary file renamed into place: a failed write leaves no half picture behind.
        juce::TemporaryFile temporary(file);
        if (auto stream = temporary.getFile().createOutputStream(16384))
        {
            juce::PNGImageFormat png;
            written = png.writeImageToStream(mImage, *stream);
            stream->flush();
            written = written && !stream->getStatus().failed();
        }
        written = written && temporary.overwriteTargetFileWithTemporary();
    }
    if (written)
    {
        mLastFile = file;
        KLOG("internal", kLogNotice, "Hardware screenshot written at file location : ", file.getFullPathName().toStdString());
        Report("Screenshot successfull", -1);
    }
    else
    {
        KLOG("internal", kLogError, "Could not write hardware screenshot at file location : ", file.getFullPathName().toStdString());
        Report("File save failed", -1);
    }
    stopTimer();
    Report("", 0);
}

void ScreenshotSaver::timerCallback()
{
    stopTimer();
    KLOG("internal", kLogError, "Hardware screenshot timeout midi message received since ", kTimeoutMs / 1000, " seconds.");
    Report("Screenshot transfer fail", 0);
}

} // namespace Korvane::QuartonyxEditor
