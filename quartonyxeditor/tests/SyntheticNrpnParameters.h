#pragma once
// Test helper: 709 parameters "W<nrpn>" on every NRPN number of the five parameter blocks
// (id = 1000 + index) and a preset converter that looks them up. The converter's map is left
// unbuilt, so a test can change the assignments first.

#include "controller/PresetConverter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct SyntheticNrpnParameters
{
    using MidiAssignmentConfig = Korvane::JuceKorvaneLib::MidiAssignmentConfig;
    using ParamDescriptor = Korvane::WrapperLib::ParamDescriptor;
    using PresetConverter = Korvane::QuartonyxEditor::PresetConverter;

    SyntheticNrpnParameters()
    {
        uint32_t index = 0;
        for (const auto& block : PresetConverter::Blocks())
            for (uint32_t k = 0; k < block.count; ++k, ++index)
            {
                const uint32_t nrpn = block.block * 1024 + k;
                const uint32_t id = 1000 + index;
                ParamDescriptor descriptor;
                descriptor.mName = "W" + std::to_string(nrpn);
                mDescriptors[id] = descriptor;
                mConfig.nrpnAssignments[MidiAssignmentConfig::RPNKey(static_cast<int32_t>(nrpn), 0)].paramId =
                    static_cast<int32_t>(id);
            }
        converter = std::make_unique<PresetConverter>([this](uint32_t id) -> const ParamDescriptor* {
            const auto found = mDescriptors.find(id);
            return found == mDescriptors.end() ? nullptr : &found->second;
        });
    }
    SyntheticNrpnParameters(const SyntheticNrpnParameters&) = delete;
    SyntheticNrpnParameters& operator=(const SyntheticNrpnParameters&) = delete;

    std::map<uint32_t, ParamDescriptor> mDescriptors;
    MidiAssignmentConfig mConfig;
    std::unique_ptr<PresetConverter> converter;
};
