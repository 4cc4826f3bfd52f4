#pragma once
// The "data_dispatcher" action: spreads a data parameter's block over other parameters (and
// rebuilds the block from them), or forwards one parameter's value to another.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{

/// Block form (the element has "data_block" children): each change of the source block sets one
/// target per piece (4 bytes: a float, 1 byte: byte / 255, other sizes: the bytes as data); with
/// "build_data_when_children_changed", a change of a target writes its piece back into the
/// source. Forward form: the source's value (or item index plus an offset) is copied to the one
/// target, optionally only while the target holds a given value. Changes the dispatcher makes
/// itself do not start another pass. Message thread only.
class DataDispatcher : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;

    /// Target parameter of a skipped piece.
    static constexpr uint32_t kSkipped = 0xFFFFFFFFu;

    struct SBlock
    {
        uint32_t target = kSkipped;
        int32_t size = 4;
    };

    struct SDefinition
    {
        uint32_t source = kNoParam;
        bool blockForm = false;
        std::vector<SBlock> blocks;
        std::vector<uint8_t> checkValues;
        float ifDestEquals = -1.0f;
        float destOffset = 0.0f;
        bool rebuild = false;
    };

    DataDispatcher(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                   SDefinition definition);
    ~DataDispatcher() override;

    static std::unique_ptr<DataDispatcher> Create(const Node& node, const std::string& title,
                                                  DeclarativeUI::SShared& shared);
    /// Reads one "data_block" child: appends its piece (a skipped piece of "skip" bytes, or the
    /// "forward_to" target with its "block_size") and its check value. Throws for another
    /// element, a negative skip and a piece shorter than one byte.
    static void GetDispatchDataBlocks(const Node& child, const std::string& title, DeclarativeUI::SShared& shared,
                                      std::vector<SBlock>& blocks, std::vector<uint8_t>& checkValues);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    const std::vector<SBlock>& GetBlocks() const { return mBlocks; }

private:
    void DispatchBlock();
    void Forward();
    void RebuildBlock();

    uint32_t mSource;
    bool mBlockForm;
    std::vector<SBlock> mBlocks;
    std::vector<uint8_t> mCheckValues;
    float mIfDestEquals;
    float mDestOffset;
    bool mRebuild;
    bool mUpdating = false;
};

} // namespace Korvane::JuceKorvaneLib
