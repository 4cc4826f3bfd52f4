#include "DeclarativeUI/KorvaneContext.h"

#include "CLog.h"
#include "Resources.h"

#include <climits>
#include <cmath>
#include <iostream>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

using namespace juce::gl;

KorvaneContext::~KorvaneContext() = default;

namespace
{
int Saturate(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    if (value >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}
} // namespace

juce::Rectangle<int> KorvaneContext::ScaleOutwards(juce::Rectangle<int> area, float scale)
{
    const double k = scale;
    const int left = Saturate(std::floor(area.getX() * k));
    const int bottom = Saturate(std::floor(area.getY() * k));
    const int right = Saturate(std::ceil(area.getX() * k + area.getWidth() * k));
    const int top = Saturate(std::ceil(area.getY() * k + area.getHeight() * k));
    return {left, bottom, right - left, top - bottom};
}

juce::Image KorvaneContext::GetRenderImage() const
{
    std::lock_guard<std::mutex> lock(mRenderImageLock);
    return mRenderImage;
}

void KorvaneContext::UpdateRenderImage()
{
    std::lock_guard<std::mutex> lock(mRenderImageLock);
    if (!mNeedsOpenGL)
    {
        mRenderImage = juce::Image();
        return;
    }
    if (mView == nullptr || mView->getWidth() <= 0 || mView->getHeight() <= 0)
        return;
    const auto scaled = ScaleOutwards(mView->getBounds(), mRenderScale);
    if (mRenderImage.isValid() && mRenderImage.getWidth() >= scaled.getWidth() &&
        mRenderImage.getHeight() >= scaled.getHeight())
        return;
    mRenderImage = juce::Image(juce::Image::ARGB, scaled.getWidth(), scaled.getHeight(), true,
                               juce::SoftwareImageType());
}

void KorvaneContext::GetShaderProgram(std::string_view name)
{
    if (name.empty() || name == mCurrentProgram)
        return;
    if (name == "common/Default")
    {
        glUseProgram(0);
        ++mProgramSelections;
        mCurrentProgram = std::string(name);
        return;
    }
    auto& program = mPrograms[std::string(name)];
    if (program == nullptr && mOpenGLContext != nullptr)
    {
        program = std::make_unique<juce::OpenGLShaderProgram>(*mOpenGLContext);
        auto readSource = [&](const char* file) {
            std::string path;
            juce::String text;
            if (Resources::GetInstance()->FindFile("shaders/" + std::string(name) + "/" + file, path, false, true))
            {
                juce::StringArray lines;
                juce::File(path).readLines(lines);
                text = lines.joinIntoString("\n");
            }
            return text;
        };
        program->addVertexShader(juce::OpenGLHelpers::translateVertexShaderToV3(readSource("vertex.glsl")));
        program->addFragmentShader(juce::OpenGLHelpers::translateFragmentShaderToV3(readSource("fragment.glsl")));
        program->link();
        if (program->getLastError().isNotEmpty())
            std::cout << program->getLastError() << std::endl;
    }
    if (program != nullptr)
        program->use();
    ++mProgramSelections;
    mCurrentProgram = std::string(name);
}

void KorvaneContext::ReleaseShaderPrograms()
{
    mPrograms.clear();
    // The names pointed at programs of the closed context: the next selection must compile again.
    mCurrentProgram.clear();
}

void KorvaneContext::SetGLState(juce::Rectangle<int> scissor, juce::Rectangle<int> viewport)
{
    if (mOpenGLContext == nullptr || !mOpenGLContext->isActive())
        return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.getX(), scissor.getY(), scissor.getWidth(), scissor.getHeight());
    glViewport(viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
}

void KorvaneContext::ApplyTopClip()
{
    if (mScissorStack.empty() || mViewportStack.empty())
        return;
    SetGLState(mScissorStack.back(), mViewportStack.back());
}

void KorvaneContext::PushClip(juce::Rectangle<int> area)
{
    const auto viewport = ScaleOutwards(area, mRenderScale);
    mViewportStack.push_back(viewport);
    if (mScissorStack.empty())
        mScissorStack.push_back(viewport);
    else
    {
        const auto top = mScissorStack.back();
        mScissorStack.push_back(top.intersects(viewport) ? top.getIntersection(viewport) : juce::Rectangle<int>());
    }
    SetGLState(mScissorStack.back(), viewport);
}

void KorvaneContext::PopClip()
{
    if (!mScissorStack.empty())
        mScissorStack.pop_back();
    if (!mViewportStack.empty())
        mViewportStack.pop_back();
    if (!mScissorStack.empty() && !mViewportStack.empty())
        SetGLState(mScissorStack.back(), mViewportStack.back());
    else if (mView != nullptr)
    {
        const auto whole = ScaleOutwards(mView->getBounds(), mRenderScale);
        SetGLState(whole, whole);
    }
}

bool KorvaneContext::RunOnRenderThread(const std::function<void()>& work, int timeoutMs)
{
    juce::OpenGLContext* opengl = mOpenGLContext;
    if (opengl == nullptr)
        return false;
    auto guarded = [&work] {
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "KorvaneContext:", __LINE__, " [RunOnRenderThread] ", e.what());
        }
        catch (...)
        {
            KLOG("gui", kLogError, "KorvaneContext:", __LINE__, " [RunOnRenderThread] unknown exception");
        }
    };
    if (juce::OpenGLContext::getCurrentContext() == opengl)
    {
        guarded();
        return true;
    }
    if (!opengl->isAttached())
        return false;

    // The caller may give up waiting: the job then stays with the render thread, which finds it
    // cancelled and leaves the caller's (gone) data alone.
    struct Job
    {
        std::mutex lock;
        bool cancelled = false;
        bool done = false;
        juce::WaitableEvent finished;
    };
    auto job = std::make_shared<Job>();
    opengl->executeOnGLThread(
        [job, &guarded](juce::OpenGLContext&) {
            std::lock_guard<std::mutex> hold(job->lock);
            if (job->cancelled)
                return;
            guarded();
            job->done = true;
            job->finished.signal();
        },
        false);
    if (job->finished.wait(timeoutMs))
        return true;
    std::lock_guard<std::mutex> hold(job->lock);
    job->cancelled = true;
    return job->done;
}

void KorvaneContext::ReadBackRenderImage()
{
    std::lock_guard<std::mutex> lock(mRenderImageLock);
    if (!mRenderImage.isValid())
        return;
    juce::Image::BitmapData data(mRenderImage, juce::Image::BitmapData::writeOnly);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, data.lineStride / data.pixelStride);
    glReadPixels(0, 0, data.width, data.height, GL_BGRA, GL_UNSIGNED_BYTE, data.data);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void KorvaneContext::DrawRenderImageFlipped(juce::Graphics& g, int height, float scale) const
{
    const juce::Image image = GetRenderImage();
    if (!image.isValid())
        return;
    g.saveState();
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(image,
                           juce::AffineTransform::scale(1.0f, -1.0f)
                               .translated(0.0f, static_cast<float>(height))
                               .scaled(scale));
    g.restoreState();
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
