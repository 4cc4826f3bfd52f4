#include "Performance/RenderFrameProbe.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdio>

namespace Korvane::JuceKorvaneLib::Performance
{
namespace
{
/// Timer queries are core from OpenGL 3.3 on, else an extension.
bool ContextOffersTimerQueries()
{
    using namespace juce::gl;
    if (glGenQueries == nullptr || glDeleteQueries == nullptr || glBeginQuery == nullptr || glEndQuery == nullptr
        || glGetQueryObjectiv == nullptr || glGetQueryObjectui64v == nullptr)
        return false;
    int major = 0;
    int minor = 0;
    if (const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        if (std::sscanf(version, "%d.%d", &major, &minor) != 2)
            major = 0;
    return major > 3 || (major == 3 && minor >= 3) || juce::OpenGLHelpers::isExtensionSupported("GL_ARB_timer_query");
}

float Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<float, std::milli>(duration).count();
}
} // namespace

void RenderFrameProbe::BeginFrame()
{
    mPreviousStart = mStart;
    mStart = Clock::now();
    mRepainted = false;
    if (!mQueriesChecked)
    {
        mQueriesChecked = true;
        mQueriesAvailable = ContextOffersTimerQueries();
        if (mQueriesAvailable)
            juce::gl::glGenQueries(static_cast<GLsizei>(kQueryCount), mQueries.data());
    }
    CollectGpuTime();
    if (mQueriesAvailable && mQueriesPending < kQueryCount)
    {
        juce::gl::glBeginQuery(juce::gl::GL_TIME_ELAPSED, mQueries[mQueryWrite]);
        mQueryActive = true;
    }
}

void RenderFrameProbe::EndRepaint()
{
    mRepaintEnd = Clock::now();
    mRepainted = true;
}

RenderStatistics RenderFrameProbe::EndFrame()
{
    const auto end = Clock::now();
    if (mQueryActive)
    {
        juce::gl::glEndQuery(juce::gl::GL_TIME_ELAPSED);
        mQueryActive = false;
        mQueryWrite = (mQueryWrite + 1) % kQueryCount;
        ++mQueriesPending;
    }
    RenderStatistics frame;
    frame.frameInterval = mPreviousStart == Clock::time_point {} ? 0.0f : Milliseconds(mStart - mPreviousStart);
    frame.frameTime = Milliseconds(end - mStart);
    frame.repaintTime = mRepainted ? Milliseconds(mRepaintEnd - mStart) : 0.0f;
    frame.renderOpenGLTime = Milliseconds(end - (mRepainted ? mRepaintEnd : mStart));
    frame.gpuTime = mCollectedGpuTime;
    mCollectedGpuTime = 0.0f;
    return frame;
}

void RenderFrameProbe::CollectGpuTime()
{
    using namespace juce::gl;
    while (mQueriesPending > 0)
    {
        GLint available = 0;
        glGetQueryObjectiv(mQueries[mQueryRead], GL_QUERY_RESULT_AVAILABLE, &available);
        if (available == 0)
            break;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(mQueries[mQueryRead], GL_QUERY_RESULT, &nanoseconds);
        mCollectedGpuTime = static_cast<float>(static_cast<double>(nanoseconds) * 1e-6);
        mQueryRead = (mQueryRead + 1) % kQueryCount;
        --mQueriesPending;
    }
}

void RenderFrameProbe::Release()
{
    if (mQueriesAvailable)
    {
        if (mQueryActive)
            juce::gl::glEndQuery(juce::gl::GL_TIME_ELAPSED);
        juce::gl::glDeleteQueries(static_cast<GLsizei>(kQueryCount), mQueries.data());
    }
    *this = RenderFrameProbe();
}

} // namespace Korvane::JuceKorvaneLib::Performance
