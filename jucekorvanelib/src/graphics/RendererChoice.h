#pragma once
// Which renderer draws the editor: an OpenGL context attached to the view, or the toolkit's own
// software renderer (no OpenGL context at all).
//
// On a machine without a graphics processor Mesa's OpenGL is a software rasteriser (llvmpipe,
// softpipe, swrast): its driver and libLLVM cost the host's process far more memory than the
// editor itself, and its frames are no faster than the toolkit's software renderer. Asking the
// OpenGL driver would load it, so the choice is made from what the process can learn without
// it: the X server's direct-rendering extensions (Mesa renders in hardware only through DRI3 or
// DRI2), the accessible DRM devices, and Mesa's own software switches. A context that was
// nevertheless created and names a software rasteriser turns the choice for the rest of the
// process.
//
// The rule, with the request "auto" (the default): software when this process already met a
// software rasteriser, when LIBGL_ALWAYS_SOFTWARE is true, when GALLIUM_DRIVER names a software
// rasteriser, when the X server offers neither DRI3 nor DRI2, or when no DRM device
// (/dev/dri/renderD*, /dev/dri/card*) can be opened for reading and writing; OpenGL otherwise.
// The request "opengl" or "software" is followed as it is. The environment variable
// QUARTONYX_RENDERER (opengl, software, auto) overrides the user's preference, "Renderer" in the
// plug-in's preferences file.

#include <functional>
#include <string>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{

/// What the user (or a test's environment) asks for.
enum class RendererRequest
{
    Automatic,
    OpenGL,
    Software,
};

enum class Renderer
{
    OpenGL,
    Software,
};

/// The answers the choice is made from. The process's own are read by `ReadRendererFacts`; tests
/// give their own.
struct RendererFacts
{
    RendererRequest preference = RendererRequest::Automatic;
    /// QUARTONYX_RENDERER, empty when unset.
    std::string environmentRequest;
    /// LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER, empty when unset.
    std::string alwaysSoftware;
    std::string galliumDriver;
    bool serverOffersDri3 = false;
    bool serverOffersDri2 = false;
    bool drmDeviceAccessible = false;
    /// An OpenGL context of this process named a software rasteriser.
    bool softwareRasteriserSeen = false;
};

struct RendererDecision
{
    Renderer renderer = Renderer::Software;
    /// The request that held after the environment and the preference were weighed.
    RendererRequest request = RendererRequest::Automatic;
    /// Why, for the log: "QUARTONYX_RENDERER=software", "the X server offers neither DRI3 nor DRI2"...
    std::string reason;
};

/// The renderer for these answers (the rule above).
RendererDecision ChooseRenderer(const RendererFacts& facts);

/// "opengl", "software", "auto" (any case, surrounding blanks ignored); anything else is `otherwise`.
RendererRequest ParseRendererRequest(std::string_view text, RendererRequest otherwise);
/// The text `ParseRendererRequest` reads back.
const char* RendererRequestText(RendererRequest request);

/// Whether a GL_RENDERER text names a software rasteriser (llvmpipe, softpipe, swrast), any case.
bool NamesSoftwareRasteriser(std::string_view glRenderer);

/// Where `ReadRendererFacts` takes its answers; each member may be replaced (a test's seam).
struct RendererProbe
{
    /// An environment variable's value, none when unset.
    std::function<const char*(const char*)> environment;
    /// Whether the X display the toolkit opened offers the extension (false without a display).
    std::function<bool(const char*)> serverHasExtension;
    /// Whether a DRM device can be opened for reading and writing.
    std::function<bool()> drmDeviceAccessible;

    /// The process's own: its environment, the toolkit's X display, /dev/dri.
    static RendererProbe Process();
};

/// Whether the X display that the toolkit opened offers the extension; false without a display.
/// Message thread. A query of the server alone: it loads no library.
bool ToolkitDisplayHasExtension(const char* name);

/// The answers of `probe`, with the user's preference and this process's memory of a software
/// rasteriser. Message thread (the X query goes through the toolkit's display). Loads no OpenGL
/// driver.
RendererFacts ReadRendererFacts(const RendererProbe& probe, RendererRequest preference);

/// Remembers, for the rest of the process, that an OpenGL context named a software rasteriser.
void NoteSoftwareRasteriser();
bool SoftwareRasteriserSeen();
/// Forgets it again (tests only).
void ForgetSoftwareRasteriser();

} // namespace Korvane::JuceKorvaneLib
