// The choice between the OpenGL context and the toolkit's software renderer: the rule over a
// table of answers, the answers read through the probe, and the view that follows it on this
// display (Xvfb, whose OpenGL is Mesa's software rasteriser).

#include "graphics/RendererChoice.h"

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "OpenGLViewTestSupport.h"

#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ViewComp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using DeclarativeUI::BaseView;

namespace
{
struct RuleCase
{
    const char* what;
    RendererFacts facts;
    Renderer renderer;
    RendererRequest request;
};

/// A machine with a graphics processor: DRI3, a render node, no software switch.
RendererFacts Hardware()
{
    RendererFacts facts;
    facts.serverOffersDri3 = true;
    facts.serverOffersDri2 = true;
    facts.drmDeviceAccessible = true;
    return facts;
}

template <typename Change>
RendererFacts With(RendererFacts facts, Change change)
{
    change(facts);
    return facts;
}
} // namespace

TEST(RendererChoice, RuleOverTheAnswers)
{
    using R = Renderer;
    using Q = RendererRequest;
    const RendererFacts xvfb; // no DRI3, no DRI2, no device: Mesa can only rasterise in software
    const std::vector<RuleCase> cases = {
        {"a graphics processor", Hardware(), R::OpenGL, Q::Automatic},
        {"DRI2 alone", With(Hardware(), [](auto& f) { f.serverOffersDri3 = false; }), R::OpenGL, Q::Automatic},
        {"Xvfb", xvfb, R::Software, Q::Automatic},
        {"no DRI extension", With(Hardware(), [](auto& f) { f.serverOffersDri3 = f.serverOffersDri2 = false; }),
         R::Software, Q::Automatic},
        {"no DRM device", With(Hardware(), [](auto& f) { f.drmDeviceAccessible = false; }), R::Software, Q::Automatic},
        {"LIBGL_ALWAYS_SOFTWARE=1", With(Hardware(), [](auto& f) { f.alwaysSoftware = "1"; }), R::Software, Q::Automatic},
        {"LIBGL_ALWAYS_SOFTWARE=true", With(Hardware(), [](auto& f) { f.alwaysSoftware = "True"; }), R::Software,
         Q::Automatic},
        {"LIBGL_ALWAYS_SOFTWARE=0", With(Hardware(), [](auto& f) { f.alwaysSoftware = "0"; }), R::OpenGL, Q::Automatic},
        {"GALLIUM_DRIVER=llvmpipe", With(Hardware(), [](auto& f) { f.galliumDriver = "llvmpipe"; }), R::Software,
         Q::Automatic},
        {"GALLIUM_DRIVER=radeonsi", With(Hardware(), [](auto& f) { f.galliumDriver = "radeonsi"; }), R::OpenGL,
         Q::Automatic},
        {"a software rasteriser met before", With(Hardware(), [](auto& f) { f.softwareRasteriserSeen = true; }),
         R::Software, Q::Automatic},
        {"preference OpenGL on Xvfb", With(xvfb, [](auto& f) { f.preference = Q::OpenGL; }), R::OpenGL, Q::OpenGL},
        {"preference OpenGL after a software rasteriser",
         With(xvfb, [](auto& f) { f.preference = Q::OpenGL; f.softwareRasteriserSeen = true; }), R::OpenGL, Q::OpenGL},
        {"preference software with a graphics processor", With(Hardware(), [](auto& f) { f.preference = Q::Software; }),
         R::Software, Q::Software},
        {"environment opengl over preference software",
         With(xvfb, [](auto& f) { f.preference = Q::Software; f.environmentRequest = " OpenGL "; }), R::OpenGL, Q::OpenGL},
        {"environment software over preference opengl",
         With(Hardware(), [](auto& f) { f.preference = Q::OpenGL; f.environmentRequest = "software"; }), R::Software,
         Q::Software},
        {"environment auto over preference opengl",
         With(xvfb, [](auto& f) { f.preference = Q::OpenGL; f.environmentRequest = "auto"; }), R::Software, Q::Automatic},
        {"an unknown environment value leaves the preference",
         With(xvfb, [](auto& f) { f.preference = Q::OpenGL; f.environmentRequest = "vulkan"; }), R::OpenGL, Q::OpenGL},
    };
    for (const RuleCase& row : cases)
    {
        const RendererDecision decision = ChooseRenderer(row.facts);
        EXPECT_EQ(decision.renderer, row.renderer) << row.what << ": " << decision.reason;
        EXPECT_EQ(decision.request, row.request) << row.what;
        EXPECT_FALSE(decision.reason.empty()) << row.what;
    }
    EXPECT_EQ(ChooseRenderer(xvfb).reason, "the X server offers neither DRI3 nor DRI2");
    EXPECT_EQ(ChooseRenderer(With(xvfb, [](auto& f) { f.environmentRequest = "software"; })).reason,
              "QUARTONYX_RENDERER=software");
}

TEST(RendererChoice, RequestTextsAndRendererNames)
{
    const std::vector<std::pair<const char*, RendererRequest>> requests = {
        {"opengl", RendererRequest::OpenGL}, {"OpenGL", RendererRequest::OpenGL}, {" software\n", RendererRequest::Software},
        {"auto", RendererRequest::Automatic}, {"", RendererRequest::Software}, {"gl", RendererRequest::Software}};
    for (const auto& [text, request] : requests)
        EXPECT_EQ(ParseRendererRequest(text, RendererRequest::Software), request) << '"' << text << '"';
    for (RendererRequest request : {RendererRequest::Automatic, RendererRequest::OpenGL, RendererRequest::Software})
        EXPECT_EQ(ParseRendererRequest(RendererRequestText(request), RendererRequest::Software), request);

    const std::vector<std::pair<const char*, bool>> renderers = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true}, {"Mesa X11 swrast", true},
        {"LLVMPIPE", true}, {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, {"", false}};
    for (const auto& [text, software] : renderers)
        EXPECT_EQ(NamesSoftwareRasteriser(text), software) << text;
}

TEST(RendererChoice, FactsComeFromTheProbeAndAForcedChoiceAsksNothing)
{
    std::map<std::string, std::string> environment = {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "softpipe"}};
    std::vector<std::string> asked;
    int deviceQueries = 0;
    RendererProbe probe;
    probe.environment = [&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found != environment.end() ? found->second.c_str() : nullptr;
    };
    probe.serverHasExtension = [&](const char* name) {
        asked.emplace_back(name);
        return std::string(name) == "DRI2";
    };
    probe.drmDeviceAccessible = [&] {
        ++deviceQueries;
        return true;
    };

    RendererFacts facts = ReadRendererFacts(probe, RendererRequest::Automatic);
    EXPECT_EQ(facts.alwaysSoftware, "1");
    EXPECT_EQ(facts.galliumDriver, "softpipe");
    EXPECT_TRUE(facts.environmentRequest.empty());
    EXPECT_FALSE(facts.serverOffersDri3);
    EXPECT_TRUE(facts.serverOffersDri2);
    EXPECT_TRUE(facts.drmDeviceAccessible);
    EXPECT_EQ(asked, (std::vector<std::string> {"DRI3", "DRI2"}));
    EXPECT_EQ(ChooseRenderer(facts).renderer, Renderer::Software);

    asked.clear();
    deviceQueries = 0;
    facts = ReadRendererFacts(probe, RendererRequest::OpenGL);
    EXPECT_TRUE(asked.empty()) << "a forced choice queries no server";
    EXPECT_EQ(deviceQueries, 0);
    EXPECT_EQ(ChooseRenderer(facts).renderer, Renderer::OpenGL);

    environment["QUARTONYX_RENDERER"] = "auto";
    facts = ReadRendererFacts(probe, RendererRequest::OpenGL);
    EXPECT_EQ(asked.size(), 2u) << "the environment's auto asks the server again";
    EXPECT_EQ(ChooseRenderer(facts).renderer, Renderer::Software);

    // This display (Xvfb) offers no direct rendering.
    if (GLTest::HasDisplay())
    {
        Tests::EnsureJuce();
        juce::Desktop::getInstance(); // opens the toolkit's display
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        EXPECT_FALSE(RendererProbe::Process().serverHasExtension("DRI3"));
        EXPECT_TRUE(RendererProbe::Process().serverHasExtension("XInputExtension")
                    || RendererProbe::Process().serverHasExtension("RANDR"))
            << "an extension every X server here offers";
    }
}

namespace
{
/// A 64 × 64 view in its base view on the desktop, the process's verdict on the rasteriser
/// forgotten before and after.
class ViewRendererTest : public GLTest::ViewOnDesktopTest<BuilderTest::QuietViewComp>
{
protected:
    void SetUp() override
    {
        ForgetSoftwareRasteriser();
        ViewOnDesktopTest::SetUp();
    }
    void TearDown() override
    {
        ViewOnDesktopTest::TearDown();
        ForgetSoftwareRasteriser();
    }
    /// The process's probe with an environment of its own.
    void UseEnvironment(std::map<std::string, std::string> environment, bool claimHardware)
    {
        RendererProbe probe = RendererProbe::Process();
        probe.environment = [environment = std::move(environment)](const char* name) -> const char* {
            auto found = environment.find(name);
            return found != environment.end() ? found->second.c_str() : nullptr;
        };
        if (claimHardware)
        {
            probe.serverHasExtension = [](const char* name) { return std::string(name) == "DRI3"; };
            probe.drmDeviceAccessible = [] { return true; };
        }
        root.SetRendererProbe(std::move(probe));
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 250 && !done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return done();
    }
};
} // namespace

TEST_F(ViewRendererTest, ADisplayWithoutDirectRenderingGetsNoContextAndIsPaintedAtOnce)
{
    UseEnvironment({}, false);
    root.AttachToParentContext();
    EXPECT_EQ(root.GetOpenGLContext(), nullptr) << "Xvfb offers neither DRI3 nor DRI2";
    EXPECT_EQ(root.GetKorvaneContext().mOpenGLContext, nullptr);
    EXPECT_EQ(root.GetRenderer(), Renderer::Software);
    root.mBackgroundColour = juce::Colour(0xFF204060u);
    Korvane::JuceKorvaneLib::MappedPixels frame;
    int width = -1, height = -1;
    EXPECT_TRUE(root.ShowFirstFrame(std::chrono::milliseconds(2000), &frame, &width, &height))
        << "the window is painted before the call returns";
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    EXPECT_EQ(frame.front() & 0xFFFFFFu, 0x204060u) << "the painted view, as a frame read back";

    // The environment asks for OpenGL: the context comes.
    UseEnvironment({{"QUARTONYX_RENDERER", "opengl"}}, false);
    root.AttachToParentContext();
    EXPECT_NE(root.GetOpenGLContext(), nullptr);
    // The user's preference, where the environment says nothing.
    UseEnvironment({}, false);
    root.SetRendererPreference(RendererRequest::OpenGL);
    root.AttachToParentContext();
    EXPECT_NE(root.GetOpenGLContext(), nullptr);
    UseEnvironment({{"QUARTONYX_RENDERER", "software"}}, true);
    root.AttachToParentContext();
    EXPECT_EQ(root.GetOpenGLContext(), nullptr) << "the environment overrides the preference";
}

TEST_F(ViewRendererTest, AContextThatIsASoftwareRasteriserIsGivenUpForTheRestOfTheProcess)
{
    // The cheap answers say hardware; the context then names llvmpipe.
    UseEnvironment({}, true);
    root.AttachToParentContext();
    ASSERT_NE(root.GetOpenGLContext(), nullptr) << "the answers claim a graphics processor";
    const bool reported = PumpUntil([&] { return root.GetOpenGLContext() == nullptr || !view.GetOpenGLVersion().empty(); });
    if (!reported && root.GetOpenGLContext() != nullptr)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_EQ(root.GetOpenGLContext(), nullptr) << "Mesa under Xvfb renders with llvmpipe";
    EXPECT_EQ(root.GetKorvaneContext().mOpenGLContext, nullptr);
    EXPECT_TRUE(SoftwareRasteriserSeen());
    root.AttachToParentContext();
    EXPECT_EQ(root.GetOpenGLContext(), nullptr) << "the next editor of the process draws in software at once";

    // Asked for, OpenGL stays even on the software rasteriser.
    root.SetRendererPreference(RendererRequest::OpenGL);
    root.AttachToParentContext();
    ASSERT_NE(root.GetOpenGLContext(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !view.GetOpenGLVersion().empty(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_NE(root.GetOpenGLContext(), nullptr) << "a forced OpenGL context is kept";
}
