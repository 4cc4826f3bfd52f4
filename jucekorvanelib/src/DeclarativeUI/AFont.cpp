#include "DeclarativeUI/AFont.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"

namespace Korvane::JuceKorvaneLib
{

juce::Font AFont::GetFont(const std::string& name)
{
    auto found = mTypefaces.find(name);
    if (found == mTypefaces.end())
    {
        LoadFont(name);
        found = mTypefaces.find(name);
    }
    if (found == mTypefaces.end() || found->second == nullptr)
    {
        KLOG("gui", kLogError, "Font ", name, " not available on the system");
        return juce::Font();
    }
    return juce::Font(found->second);
}

void AFont::LoadFont(const std::string& name)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile("fonts/" + name, path, false, true))
        KORVANE_THROW("Font " + name + " not existing on folder fonts/");
    CheckOnce(path);
    juce::MemoryBlock data;
    if (!juce::File(juce::String(path)).loadFileAsData(data))
        KORVANE_THROW("Failed to open file " + path);
    juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (typeface == nullptr)
    {
        KLOG("gui", kLogError, "Font ", name, " could not be loaded.");
        return;
    }
    RegisterTypeface(name, typeface);
}

void AFont::RegisterTypeface(const std::string& name, juce::Typeface::Ptr typeface)
{
    mTypefaces[name] = typeface;
    if (typeface != nullptr)
        mNamesByTypeface[typeface->getName().toStdString()] = name;
}

std::string AFont::GetRegisteredName(const std::string& typefaceName) const
{
    const auto found = mNamesByTypeface.find(typefaceName);
    return found == mNamesByTypeface.end() ? std::string() : found->second;
}

} // namespace Korvane::JuceKorvaneLib
