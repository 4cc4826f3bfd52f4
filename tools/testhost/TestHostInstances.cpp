// Test-host commands for several instances of the plug-in, crafted state files and the edits
// that the plug-in reports to the host.

#include "TestHost.h"
#include "TestHostEditorWindow.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Korvane::Tools
{
void TestHost::EditRecorder::parameterValueChanged(int index, float value)
{
    std::lock_guard<std::mutex> lock(mLock);
    mChanged.insert(index);
    const auto peak = mPeaks.try_emplace(index, value).first;
    peak->second = std::max(peak->second, value);
    if (const auto open = mOpenGestures.find(index); open != mOpenGestures.end() && open->second > 0)
        mGestureValues[index] = value;
    // The host reads every parameter back after a refresh (restart with values changed): one
    // notification per parameter, in index order, on one thread. Anything else is an edit.
    Sweep& sweep = mSweeps[std::this_thread::get_id()];
    if (index == sweep.next)
    {
        ++sweep.counted;
        if (++sweep.next == mParameterCount)
        {
            ++mCounts.refreshes;
            sweep = Sweep();
        }
        return;
    }
    mCounts.performs += sweep.counted;
    sweep = Sweep();
    if (index == 0)
        sweep = Sweep {1, 1};
    else
        ++mCounts.performs;
}

void TestHost::EditRecorder::parameterGestureChanged(int index, bool starting)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!starting)
    {
        ++mCounts.ends;
        if (const auto open = mOpenGestures.find(index); open != mOpenGestures.end() && open->second > 0)
            --open->second;
        return;
    }
    mChanged.insert(index);
    ++mCounts.begins;
    ++mOpenGestures[index];
}

TestHost::EditRecorder::Counts TestHost::EditRecorder::TakeCounts()
{
    std::lock_guard<std::mutex> lock(mLock);
    // A sweep that stopped short was a run of edits.
    for (auto& [thread, sweep] : mSweeps)
        mCounts.performs += sweep.counted;
    mSweeps.clear();
    const Counts counts = mCounts;
    mCounts = Counts();
    return counts;
}

bool TestHost::EditRecorder::TakeChanged(int index)
{
    std::lock_guard<std::mutex> lock(mLock);
    const bool changed = mChanged.count(index) != 0;
    if (changed)
        mChanged.clear();
    return changed;
}

bool TestHost::EditRecorder::GetPeak(int index, float& highest)
{
    std::lock_guard<std::mutex> lock(mLock);
    const auto found = mPeaks.find(index);
    if (found == mPeaks.end())
        return false;
    highest = found->second;
    return true;
}

void TestHost::EditRecorder::ForgetPeaks()
{
    std::lock_guard<std::mutex> lock(mLock);
    mPeaks.clear();
    mGestureValues.clear();
}

bool TestHost::EditRecorder::GetGestureValue(int index, float& last)
{
    std::lock_guard<std::mutex> lock(mLock);
    const auto found = mGestureValues.find(index);
    if (found == mGestureValues.end())
        return false;
    last = found->second;
    return true;
}

int TestHost::InstanceCommandArgCount(const std::string& command)
{
    if (command == "add-instance")
        return 0;
    if (command == "use" || command == "expect-edited")
        return 1;
    if (command == "write" || command == "raw-state" || command == "wrap-state")
        return 2;
    return -1;
}

void TestHost::WatchEdits(juce::AudioPluginInstance& instance)
{
    auto recorder = std::make_shared<EditRecorder>(instance.getParameters().size());
    for (juce::AudioProcessorParameter* parameter : instance.getParameters())
        parameter->addListener(recorder.get());
    mEditRecorders[&instance] = std::move(recorder);
}

void TestHost::CloseInstance(std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    if (instance == nullptr)
        return;
    // The plug-in reports its edits from its own threads until the instance is gone: the
    // instance goes first, then the recorder it may still have been calling.
    juce::AudioPluginInstance* const key = instance.get();
    instance->releaseResources();
    instance.reset();
    mEditRecorders.erase(key);
}

bool TestHost::RunInstanceCommand(const std::vector<std::string>& args, bool& handled)
{
    handled = true;
    const std::string& command = args[0];
    if (command == "add-instance")
    {
        juce::String error;
        auto instance = mFormat.createInstanceFromDescription(*mTypes[0], mSampleRate, mBlockSize, error);
        if (instance == nullptr)
        {
            mErr << "add-instance: " << error << "\n";
            return false;
        }
        instance->enableAllBuses();
        instance->prepareToPlay(mSampleRate, mBlockSize);
        WatchEdits(*instance);
        if (mInstances.empty())
            mInstances.resize(1); // the first instance's place while it is in use
        mInstances.push_back(std::move(instance));
        mOut << "instance\t" << mInstances.size() - 1 << "\n";
        return true;
    }
    if (command == "use")
    {
        StopPlaying();
        const auto index = static_cast<std::size_t>(std::max(0, std::atoi(args[1].c_str())));
        if (mInstances.empty())
            mInstances.resize(1);
        if (index >= mInstances.size() || (index != mActiveInstance && mInstances[index] == nullptr))
        {
            mErr << "use: no instance " << args[1] << "\n";
            return false;
        }
        if (index == mActiveInstance)
            return true;
        mEditorWindow.reset();
        ChangeInstance([&] {
            mInstances[mActiveInstance] = std::move(mInstance);
            mInstance = std::move(mInstances[index]);
        });
        mActiveInstance = index;
        return true;
    }
    if (command == "write")
    {
        // The text with "\n" written as a line break: enough to craft corrupt state files.
        juce::String text(args[2]);
        text = text.replace("\\n", "\n");
        if (!juce::File::getCurrentWorkingDirectory().getChildFile(args[1]).replaceWithText(text, false, false, nullptr))
        {
            mErr << "write: cannot write " << args[1] << "\n";
            return false;
        }
        return true;
    }
    if (command == "raw-state" || command == "wrap-state")
    {
        // The host keeps the plug-in's own state bytes in a document of its own: take them out,
        // or put (possibly damaged) bytes in, so that a state reaches the plug-in as it is.
        const juce::File in = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
        const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(args[2]);
        juce::MemoryBlock data;
        if (!in.loadFileAsData(data))
        {
            mErr << command << ": cannot read " << args[1] << "\n";
            return false;
        }
        if (command == "raw-state")
        {
            auto document = juce::AudioProcessor::getXmlFromBinary(data.getData(), static_cast<int>(data.getSize()));
            auto* component = document != nullptr ? document->getChildByName("IComponent") : nullptr;
            juce::MemoryBlock raw;
            if (component == nullptr || !raw.fromBase64Encoding(component->getAllSubText())
                || !out.replaceWithData(raw.getData(), raw.getSize()))
            {
                mErr << "raw-state: no plug-in state in " << args[1] << "\n";
                return false;
            }
            mOut << "raw-state\t" << raw.getSize() << "\n";
            return true;
        }
        juce::XmlElement document("VST3PluginState");
        document.createNewChildElement("IComponent")->addTextElement(data.toBase64Encoding());
        document.createNewChildElement("IEditController")->addTextElement(data.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary(document, wrapped);
        if (!out.replaceWithData(wrapped.getData(), wrapped.getSize()))
        {
            mErr << "wrap-state: cannot write " << args[2] << "\n";
            return false;
        }
        return true;
    }
    if (command == "expect-edited")
    {
        auto* parameter = FindParameter(args[1]);
        if (parameter == nullptr)
        {
            mErr << "expect-edited: no parameter " << args[1] << "\n";
            return false;
        }
        // Changes reach the host's listeners through its message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        auto it = mEditRecorders.find(mInstance.get());
        if (it == mEditRecorders.end() || !it->second->TakeChanged(parameter->getParameterIndex()))
        {
            mErr << "expect-edited: the plug-in reported no change of " << args[1] << "\n";
            return false;
        }
        mOut << "edited\t" << args[1] << "\n";
        return true;
    }
    handled = false;
    return false;
}
} // namespace Korvane::Tools

namespace Korvane::Tools
{
void TestHost::CloseInstances()
{
    for (auto& instance : mInstances)
        CloseInstance(instance);
    mInstances.clear();
}
} // namespace Korvane::Tools
