#include "graphics/RendererChoice.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{

namespace
{
std::atomic<bool> gSoftwareRasteriserSeen {false};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
        text.remove_suffix(1);
    return text;
}

/// Mesa's reading of a boolean switch: 1, true, yes, y (any case) are true.
bool MesaTrue(std::string_view text)
{
    const std::string value = Lower(Trimmed(text));
    return value == "1" || value == "true" || value == "yes" || value == "y";
}

/// The process's DRM devices: one that can be opened for reading and writing lets Mesa render in
/// hardware (render nodes for DRI3, primary nodes for DRI2).
bool AnyDrmDeviceAccessible()
{
    DIR* folder = ::opendir("/dev/dri");
    if (folder == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(folder))
    {
        const std::string_view name(entry->d_name);
        if (name.rfind("renderD", 0) != 0 && name.rfind("card", 0) != 0)
            continue;
        const std::string path = std::string("/dev/dri/") + entry->d_name;
        if (::access(path.c_str(), R_OK | W_OK) == 0)
        {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}
} // namespace

namespace
{
/// Whether `text` is one of the three requests, and which.
bool ReadRequest(std::string_view text, RendererRequest& request)
{
    const std::string value = Lower(Trimmed(text));
    if (value == "opengl")
        request = RendererRequest::OpenGL;
    else if (value == "software")
        request = RendererRequest::Software;
    else if (value == "auto")
        request = RendererRequest::Automatic;
    else
        return false;
    return true;
}
} // namespace

RendererRequest ParseRendererRequest(std::string_view text, RendererRequest otherwise)
{
    RendererRequest request = otherwise;
    return ReadRequest(text, request) ? request : otherwise;
}

const char* RendererRequestText(RendererRequest request)
{
    switch (request)
    {
    case RendererRequest::OpenGL:
        return "opengl";
    case RendererRequest::Software:
        return "software";
    case RendererRequest::Automatic:
        break;
    }
    return "auto";
}

bool NamesSoftwareRasteriser(std::string_view glRenderer)
{
    const std::string text = Lower(glRenderer);
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (text.find(name) != std::string::npos)
            return true;
    return false;
}

RendererDecision ChooseRenderer(const RendererFacts& facts)
{
    RendererDecision decision;
    const std::string_view asked = Trimmed(facts.environmentRequest);
    decision.request = facts.preference;
    const bool fromEnvironment = ReadRequest(asked, decision.request);
    const std::string source = fromEnvironment ? "QUARTONYX_RENDERER=" + Lower(asked)
                                               : std::string("the preference ") + RendererRequestText(facts.preference);
    auto decide = [&decision](Renderer renderer, std::string reason) {
        decision.renderer = renderer;
        decision.reason = std::move(reason);
        return decision;
    };
    if (decision.request == RendererRequest::OpenGL)
        return decide(Renderer::OpenGL, source);
    if (decision.request == RendererRequest::Software)
        return decide(Renderer::Software, source);
    if (facts.softwareRasteriserSeen)
        return decide(Renderer::Software, "an OpenGL context of this process was a software rasteriser");
    if (MesaTrue(facts.alwaysSoftware))
        return decide(Renderer::Software, "LIBGL_ALWAYS_SOFTWARE is set");
    if (NamesSoftwareRasteriser(facts.galliumDriver))
        return decide(Renderer::Software, "GALLIUM_DRIVER=" + facts.galliumDriver);
    if (!facts.serverOffersDri3 && !facts.serverOffersDri2)
        return decide(Renderer::Software, "the X server offers neither DRI3 nor DRI2");
    if (!facts.drmDeviceAccessible)
        return decide(Renderer::Software, "no DRM device can be opened");
    return decide(Renderer::OpenGL, facts.serverOffersDri3 ? "the X server offers DRI3" : "the X server offers DRI2");
}

RendererProbe RendererProbe::Process()
{
    RendererProbe probe;
    probe.environment = [](const char* name) -> const char* { return std::getenv(name); };
    probe.serverHasExtension = [](const char* name) { return ToolkitDisplayHasExtension(name); };
    probe.drmDeviceAccessible = AnyDrmDeviceAccessible;
    return probe;
}

RendererFacts ReadRendererFacts(const RendererProbe& probe, RendererRequest preference)
{
    RendererFacts facts;
    facts.preference = preference;
    auto variable = [&probe](const char* name) {
        const char* value = probe.environment ? probe.environment(name) : nullptr;
        return std::string(value != nullptr ? value : "");
    };
    facts.environmentRequest = variable("QUARTONYX_RENDERER");
    facts.alwaysSoftware = variable("LIBGL_ALWAYS_SOFTWARE");
    facts.galliumDriver = variable("GALLIUM_DRIVER");
    facts.softwareRasteriserSeen = SoftwareRasteriserSeen();
    // Asked only when the answer counts: a forced choice queries nothing.
    const RendererRequest request = ParseRendererRequest(facts.environmentRequest, preference);
    if (request == RendererRequest::Automatic)
    {
        facts.serverOffersDri3 = probe.serverHasExtension && probe.serverHasExtension("DRI3");
        facts.serverOffersDri2 = probe.serverHasExtension && probe.serverHasExtension("DRI2");
        facts.drmDeviceAccessible = probe.drmDeviceAccessible && probe.drmDeviceAccessible();
    }
    return facts;
}

void NoteSoftwareRasteriser() { gSoftwareRasteriserSeen = true; }
bool SoftwareRasteriserSeen() { return gSoftwareRasteriserSeen.load(); }
void ForgetSoftwareRasteriser() { gSoftwareRasteriserSeen = false; }

} // namespace Korvane::JuceKorvaneLib
