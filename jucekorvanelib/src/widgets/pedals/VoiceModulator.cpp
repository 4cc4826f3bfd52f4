#include "widgets/pedals/VoiceModulator.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/pedals/PedalNames.h"
#include "widgets/pedals/PedalSupport.h"

#include <CException.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

std::unique_ptr<VoiceModulator> VoiceModulator::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    juce::Colour active(0u);
    const auto& key = PedalNames::Voice::kActiveColor;
    if (const auto* colour = node.first_attribute(key.data(), key.size()))
        active = AColour::GetColourFromAttribute(colour, shared);
    const bool list = !params.ids.empty();
    std::vector<uint32_t> ids = list ? params.ids : std::vector<uint32_t> {params.id};
    if (ids.front() == SParameterAttribute::kNoParameter)
        KORVANE_THROW(std::string(PedalNames::kVoiceModulator) + " " + name + ": needs a parameter");
    return std::make_unique<VoiceModulator>(name, shared.mGenerator, ids, list, active);
}

VoiceModulator::VoiceModulator(const std::string& name, IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& paramIds, bool listMode, juce::Colour active)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mActiveColour(active), mIds(paramIds),
      mListMode(listMode)
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
    ReleaseLifeToken();
    DisconnectAll();
}

void VoiceModulator::UpdateAfterChildrenLoading() { mLit.assign(GetChildEntries().size(), false); }

SmartComponent* VoiceModulator::Voice(int voice) const
{
    const auto& entries = GetChildEntries();
    return voice >= 0 && static_cast<std::size_t>(voice) < entries.size() ? entries[static_cast<std::size_t>(voice)].child.get()
                                                                           : nullptr;
}

bool VoiceModulator::IsLit(int voice) const
{
    return voice >= 0 && static_cast<std::size_t>(voice) < mLit.size() && mLit[static_cast<std::size_t>(voice)];
}

int VoiceModulator::VoiceOf(uint32_t paramId, float value) const
{
    const auto n = static_cast<uint32_t>(mLit.size());
    if (n == 0)
        return -1;
    if (mListMode)
    {
        // The place in the list, whatever the ids are (they need not follow each other).
        const auto found = std::find(mIds.begin(), mIds.end(), paramId);
        if (found == mIds.end())
            return -1;
        return static_cast<int>(static_cast<uint32_t>(found - mIds.begin()) % n);
    }
    if (!std::isfinite(value))
        return -1;
    const float scaled = std::round(std::clamp(value, 0.0f, 1.0f) * static_cast<float>(n - 1));
    return static_cast<int>(static_cast<uint32_t>(scaled) % n);
}

void VoiceModulator::Light(int voice)
{
    SmartComponent* v = Voice(voice);
    if (v == nullptr)
        return;
    stopTimer();
    mSavedColour = v->mForegroundColour;
    v->mForegroundColour = mActiveColour;
    v->repaint();
    repaint();
    mLit[static_cast<std::size_t>(voice)] = true;
    mActive = voice;
    mAwaitingFrame = true;
    startTimer(kHoldMs);
}

void VoiceModulator::Darken(int voice)
{
    SmartComponent* v = Voice(voice);
    if (v == nullptr)
        return;
    mLit[static_cast<std::size_t>(voice)] = false;
    v->mForegroundColour = mSavedColour;
    v->repaint();
}

void VoiceModulator::paint(juce::Graphics& g)
{
    SmartComponent::paint(g);
    if (!mAwaitingFrame)
        return;
    mAwaitingFrame = false;
    mShownAtMs = mClock();
    startTimer(kHoldMs);
}

void VoiceModulator::timerCallback()
{
    // A message thread held up past the 300 ms has not painted the lit voice yet, or painted it
    // just now (and a timer restarted late may run short): the voice stays lit until its first
    // frame, and 300 ms from there. A widget no longer on screen shows nothing.
    if (OnScreen())
    {
        if (mAwaitingFrame)
            return;
        const juce::uint32 shown = mClock() - mShownAtMs;
        if (shown < static_cast<juce::uint32>(kHoldMs))
        {
            startTimer(kHoldMs - static_cast<int>(shown));
            return;
        }
    }
    EndHold();
}

void VoiceModulator::EndHold()
{
    stopTimer();
    mAwaitingFrame = false;
    for (std::size_t i = 0; i < mLit.size(); ++i)
        if (mLit[i])
            Darken(static_cast<int>(i));
}

bool VoiceModulator::OnScreen() const
{
    // A window the system reports minimised (a virtual display without a window manager does)
    // still counts.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return getPeer() != nullptr;
}

void VoiceModulator::UpdateViewFromModel(uint32_t paramId)
{
    if (!OnScreen())
        return;
    const float x = PedalSupport::Value(*this, paramId);
    const int v = VoiceOf(paramId, x);
    if (v < 0)
        return;
    if (mListMode)
    {
        if (x == 1.0f && !IsLit(v))
            Light(v);
        else if (v == mActive)
            startTimer(kHoldMs);
        else if (IsLit(v))
            Darken(v);
        return;
    }
    for (std::size_t i = 0; i < mLit.size(); ++i)
        if (mLit[i])
            Darken(static_cast<int>(i));
    Light(v);
}

} // namespace Korvane::JuceKorvaneLib
