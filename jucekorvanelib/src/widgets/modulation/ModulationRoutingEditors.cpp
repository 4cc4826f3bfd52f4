// The editors over the two storage models of routings: slots per destination, and a matrix of
// one amount per (source, destination). Their creators and the factory registration.

#include "widgets/modulation/ModulationEditors.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/WidgetCreators.h"
#include "widgets/modulation/ModulationManager.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
std::string SlotName(uint32_t dest, const std::string& what, uint32_t slot)
{
    return "dest" + std::to_string(dest) + "-" + (slot == 0 ? what + "-first" : "INTERNAL-" + what + "-" + std::to_string(slot));
}

ParamAttributesWithExpectedNames DeclaredParameters(const rapidxml::xml_node<char>* node, const std::string& name,
                                                    SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW(name + ": no layout node");
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(*node, name, shared, "param");
    ParamAttributesWithExpectedNames attributes;
    attributes.names = parameters.names;
    attributes.ids = parameters.ids;
    attributes.generator = shared.mGenerator;
    return attributes;
}

/// Throws unless the id reaches a parameter of the set (a derived id past the set's end).
void CheckIsParameter(IViewControlled& binding, int index, uint32_t id, const std::string& owner,
                      const std::string& what)
{
    if (id == IViewControlled::kNoParam)
        return;
    IParameterController* controller = index >= 0 && index < static_cast<int>(binding.GetEntries().size())
                                           ? binding.GetEntries()[static_cast<std::size_t>(index)].controller.get()
                                           : nullptr;
    if (controller == nullptr || controller->GetName().empty())
        KORVANE_THROW(owner + " : " + what + " (parameter id " + std::to_string(id) + ") is not a parameter");
}

/// What the creator of a source editor reads from its node, in the order the editor needs it.
struct SourceEditorParts
{
    ParamAttributesWithExpectedNames params;
    ModulationEditorAttributes editor;
    SourceEditorAttributes look;
};

SourceEditorParts ReadSourceEditor(const rapidxml::xml_node<char>* node, const std::string& name, SShared& shared)
{
    SourceEditorParts parts;
    parts.params = DeclaredParameters(node, name, shared);
    parts.editor = ModulationEditorAttributes::Read(node, shared, name);
    parts.look = SourceEditorAttributes::Read(node, shared, name, parts.editor.mNbSrc);
    return parts;
}

bool IsNeutral(float amount)
{
    return amount == SourceEditorBase::kNeutralAmount;
}
} // namespace

// ----- Slot parameters -----

ParamAttributesWithExpectedNames ModulationSlotsParamController::GetParamAttributesWithExpectedNames(
    ParamAttributesWithExpectedNames attributes, uint32_t n, uint32_t m, uint32_t slots)
{
    const std::size_t declared = attributes.ids.size();
    const bool activation = declared == static_cast<std::size_t>(m) + 3u * n;
    if (!activation && declared != 2u * static_cast<std::size_t>(n))
        KORVANE_THROW("[ModulationSlotsParamController] Must declare " + std::to_string(2u * n) + " or  "
                      + std::to_string(m + 3u * n) + " param ids");
    const uint32_t offset = activation ? m : 0;
    const uint32_t stride = activation ? 3 : 2;
    std::vector<std::string> expected;
    if (activation)
        for (uint32_t k = 0; k < m; ++k)
            expected.push_back("src" + std::to_string(k) + "-activated");
    for (uint32_t d = 0; d < n; ++d)
    {
        expected.push_back(SlotName(d, "amount", 0));
        expected.push_back(SlotName(d, "src", 0));
        if (activation)
            expected.push_back(SlotName(d, "activated", 0));
    }
    for (uint32_t s = 1; s < slots; ++s)
        for (uint32_t d = 0; d < n; ++d)
        {
            const std::size_t p = offset + static_cast<std::size_t>(stride) * d;
            const char* what[] = {"amount", "src", "bypass"};
            for (uint32_t k = 0; k < stride; ++k)
            {
                const uint32_t base = attributes.ids[p + k];
                attributes.ids.push_back(base == IViewControlled::kNoParam ? base : base + s);
                expected.push_back(SlotName(d, what[k], s));
                attributes.names.push_back(expected.back());
            }
        }
    expected.insert(expected.end(), attributes.expectedNames.begin(), attributes.expectedNames.end());
    attributes.expectedNames = std::move(expected);
    return attributes;
}

ModulationSlotsParamController::ModulationSlotsParamController(IParameterControllerGenerator* generator,
                                                               SmartComponent* owner,
                                                               ParamAttributesWithExpectedNames attributes,
                                                               uint32_t nbDest, uint32_t nbSrc, uint32_t srcLimit)
    : IViewControlledWithParamList(owner, [&] {
          attributes.generator = generator;
          return GetParamAttributesWithExpectedNames(std::move(attributes), nbDest, nbSrc, srcLimit);
      }()),
      mSlotNbDest(nbDest), mSlotNbSrc(nbSrc), mSlotLimit(srcLimit),
      // With switches every slot has three entries and every source one.
      mHasActivation(mParamIds.size()
                     == nbSrc + 3u * static_cast<std::size_t>(nbDest) * std::max(srcLimit, 1u))
{
    const std::size_t declared = static_cast<std::size_t>(nbSrc) + 3u * nbDest;
    const std::string title = owner != nullptr ? owner->GetComponentName() : "ModulationSlotsParamController";
    const std::size_t required = mHasActivation ? declared : 2u * nbDest;
    for (std::size_t i = 0; i < required; ++i)
        CheckRequiredParam(title, i);
    // Every derived slot must land on a parameter: the slots of one destination are consecutive.
    for (std::size_t i = required; i < mParamIds.size(); ++i)
        CheckIsParameter(*this, static_cast<int>(i), mParamIds[i], title, "a derived slot parameter");
}

std::size_t ModulationSlotsParamController::AmountPosition(uint32_t dest, uint32_t slot) const
{
    const std::size_t offset = mHasActivation ? mSlotNbSrc : 0;
    const std::size_t stride = mHasActivation ? 3 : 2;
    return offset + stride * (dest + static_cast<std::size_t>(slot) * mSlotNbDest);
}

uint32_t ModulationSlotsParamController::IdAt(std::size_t position) const
{
    return position < mParamIds.size() ? mParamIds[position] : IViewControlled::kNoParam;
}

int ModulationSlotsParamController::SelectorIndex(uint32_t dest, uint32_t slot)
{
    const auto position = SelectorPosition(dest, slot);
    auto* controller = position < GetEntries().size() ? GetEntries()[position].controller.get() : nullptr;
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

float ModulationSlotsParamController::AmountValue(uint32_t dest, uint32_t slot)
{
    const auto position = AmountPosition(dest, slot);
    auto* controller = position < GetEntries().size() ? GetEntries()[position].controller.get() : nullptr;
    return controller != nullptr ? controller->GetValue() : SourceEditorBase::kNeutralAmount;
}

// ----- Slot editors -----

SourceEditorWithSlots::SourceEditorWithSlots(const std::string& name, const ModulationEditorAttributes& editor,
                                             const SourceEditorAttributes& attributes, SShared& shared,
                                             ParamAttributesWithExpectedNames params)
    : SourceEditorBase(name, editor, attributes),
      ModulationSlotsParamController(shared.mGenerator, this, std::move(params), editor.mNbDest, editor.mNbSrc,
                                     editor.mSrcLimit)
{
}

SourceEditorWithSlots::~SourceEditorWithSlots()
{
    ReleaseTrial();
}

std::unique_ptr<SourceEditorWithSlots> SourceEditorWithSlots::Create(const rapidxml::xml_node<char>* node,
                                                                     const std::string& name, SShared& shared)
{
    SourceEditorParts parts = ReadSourceEditor(node, name, shared);
    return std::make_unique<SourceEditorWithSlots>(name, parts.editor, parts.look, shared, std::move(parts.params));
}

std::vector<SourceModulationInfo> SourceEditorWithSlots::GetSourcesOfDest(uint32_t d)
{
    std::vector<SourceModulationInfo> out;
    if (d >= mSlotNbDest)
        return out;
    for (uint32_t s = 0; s < mSlotLimit; ++s)
    {
        const int k = SelectorIndex(d, s);
        if (k == 0)
            continue;
        const uint32_t amount = IdAt(AmountPosition(d, s));
        if (IsNeutral(AmountValue(d, s)))
            continue;
        SourceModulationInfo info;
        info.source = static_cast<uint8_t>(k - 1);
        info.amountId = static_cast<int32_t>(amount);
        out.push_back(info);
    }
    return out;
}

std::optional<int32_t> SourceEditorWithSlots::AssignSource(uint32_t source, uint32_t d)
{
    if (d >= mSlotNbDest || source >= mSlotNbSrc)
        return std::nullopt;
    for (uint32_t s = 0; s < mSlotLimit; ++s)
    {
        const uint32_t selector = IdAt(SelectorPosition(d, s));
        const uint32_t amount = IdAt(AmountPosition(d, s));
        if (SelectorIndex(d, s) != 0 && !IsNeutral(AmountValue(d, s)))
            continue;
        OpenTrialGesture({selector, amount});
        WriteValue(selector, mSlotNbSrc == 0 ? 0.0f
                                             : static_cast<float>(source + 1) / static_cast<float>(mSlotNbSrc));
        WriteValue(amount, kNewAmount);
        return static_cast<int32_t>(amount);
    }
    return std::nullopt;
}

void SourceEditorWithSlots::UnassignSource(int32_t amountId)
{
    for (uint32_t s = 0; s < mSlotLimit; ++s)
        for (uint32_t d = 0; d < mSlotNbDest; ++d)
            if (IdAt(AmountPosition(d, s)) == static_cast<uint32_t>(amountId))
            {
                WriteValue(static_cast<uint32_t>(amountId), kNeutralAmount);
                WriteValue(IdAt(SelectorPosition(d, s)), 0.0f);
                return;
            }
}

DestinationEditorWithSlots::DestinationEditorWithSlots(const rapidxml::xml_node<char>* node, const std::string& name,
                                                       const ModulationEditorAttributes& editor, SShared& shared,
                                                       ParamAttributesWithExpectedNames params)
    : DestinationEditorBase(node, name, editor, shared),
      ModulationSlotsParamController(shared.mGenerator, this, std::move(params), editor.mNbDest, editor.mNbSrc,
                                     editor.mSrcLimit)
{
}

std::unique_ptr<DestinationEditorWithSlots> DestinationEditorWithSlots::Create(const rapidxml::xml_node<char>* node,
                                                                               const std::string& name,
                                                                               SShared& shared)
{
    ParamAttributesWithExpectedNames params = DeclaredParameters(node, name, shared);
    const auto editor = ModulationEditorAttributes::Read(node, shared, name);
    return std::make_unique<DestinationEditorWithSlots>(node, name, editor, shared, std::move(params));
}

std::vector<DestinationModulationInfo> DestinationEditorWithSlots::GetDestinationsOfSource(uint32_t source)
{
    std::vector<DestinationModulationInfo> out;
    for (uint32_t d = 0; d < mSlotNbDest; ++d)
        for (uint32_t s = 0; s < mSlotLimit; ++s)
        {
            const int k = SelectorIndex(d, s);
            if (k == 0 || static_cast<uint32_t>(k - 1) != source || IsNeutral(AmountValue(d, s)))
                continue;
            const uint32_t amount = IdAt(AmountPosition(d, s));
            DestinationModulationInfo info;
            info.amountId = static_cast<int32_t>(amount);
            info.switchId = mHasActivation ? static_cast<int32_t>(IdAt(SwitchPosition(d, s))) : -1;
            info.destIndex = d;
            info.destName = d < GetDestNames().size() ? GetDestNames()[d] : "Dest " + std::to_string(d);
            out.push_back(info);
        }
    return out;
}

int32_t DestinationEditorWithSlots::GetSourceOffOnParam(uint32_t source)
{
    // Only a source of the set has a switch.
    if (!mHasActivation || source >= mSlotNbSrc)
        return -1;
    return static_cast<int32_t>(IdAt(source));
}

// ----- Matrix editors -----

int32_t MatrixCellId(uint32_t first, uint32_t source, uint32_t dest, uint32_t nbSrc, uint32_t nbDest,
                     const char* className)
{
    if (first == IViewControlled::kNoParam)
        return -1;
    if (source >= nbSrc)
    {
        KLOG("param", kLogError, className, ": out of range src index.");
        return -1;
    }
    if (dest >= nbDest)
    {
        KLOG("param", kLogError, className, ": out of range dest index.");
        return -1;
    }
    return static_cast<int32_t>(first + source + dest * nbSrc);
}

const std::vector<std::string>& SourceEditorWithMatrix::ExpectedNames()
{
    static const std::vector<std::string> names {"first-amount",    "first-activated",  "first-sidechain",
                                                 "first-sidechain-amount", "current-mod-src", "current-mod-dest",
                                                 "__param_getter__"};
    return names;
}

SourceEditorWithMatrix::SourceEditorWithMatrix(const std::string& name, const ModulationEditorAttributes& editor,
                                               const SourceEditorAttributes& attributes,
                                               ParamAttributesWithExpectedNames params)
    : SourceEditorBase(name, editor, attributes), IViewControlledWithParamList(this, [&] {
          params.expectedNames.insert(params.expectedNames.begin(), ExpectedNames().begin(), ExpectedNames().end());
          return std::move(params);
      }())
{
    CheckRequiredParam(name, kFirstAmount);
    if (mParamIds[kCurrentModDest] != kNoParam)
        if (auto* dest = GetParamControllerAt(kCurrentModDest); dest->GetNbDiscreteValues() > 0)
            mNbDest = static_cast<uint32_t>(dest->GetNbDiscreteValues() - 1);
    // The last cell of every declared block must be a parameter.
    for (Position block : {kFirstAmount, kFirstActivated, kFirstSidechain, kFirstSidechainAmount})
        if (mParamIds[block] != kNoParam && mNbSrc > 0 && mNbDest > 0)
        {
            const uint32_t last = mParamIds[block] + mNbSrc * mNbDest - 1;
            SetParamIdForIndex(kGetter, last, false);
            CheckIsParameter(*this, kGetter, last, name, ExpectedNames()[block] + " matrix end");
        }
    SetParamIdForIndex(kGetter, mParamIds[kFirstAmount], false);
}

SourceEditorWithMatrix::~SourceEditorWithMatrix()
{
    ReleaseTrial();
}

std::unique_ptr<SourceEditorWithMatrix> SourceEditorWithMatrix::Create(const rapidxml::xml_node<char>* node,
                                                                       const std::string& name, SShared& shared)
{
    SourceEditorParts parts = ReadSourceEditor(node, name, shared);
    return std::make_unique<SourceEditorWithMatrix>(name, parts.editor, parts.look, std::move(parts.params));
}

int32_t SourceEditorWithMatrix::Cell(Position block, uint32_t source, uint32_t dest) const
{
    return MatrixCellId(mParamIds[block], source, dest, mNbSrc, mNbDest, "SourceEditorWithMatrix");
}

float SourceEditorWithMatrix::ReadCell(int32_t cellId)
{
    if (cellId < 0)
        return kNeutralAmount;
    SetParamIdForIndex(kGetter, static_cast<uint32_t>(cellId), true);
    auto* controller = GetEntries()[kGetter].controller.get();
    return controller != nullptr ? controller->GetValue() : kNeutralAmount;
}

void SourceEditorWithMatrix::PrepareGestureEnd(const std::vector<uint32_t>& paramIds)
{
    if (!paramIds.empty())
        SetParamIdForIndex(kGetter, paramIds.front(), false);
}

std::vector<SourceModulationInfo> SourceEditorWithMatrix::GetSourcesOfDest(uint32_t d)
{
    std::vector<SourceModulationInfo> out;
    for (uint8_t s : mSrcDisplayed)
    {
        const int32_t amount = Cell(kFirstAmount, s, d);
        if (amount < 0 || IsNeutral(ReadCell(amount)))
            continue;
        int k = 0;
        if (const int32_t sidechain = Cell(kFirstSidechain, s, d); sidechain >= 0)
        {
            ReadCell(sidechain);
            k = GetEntries()[kGetter].controller != nullptr ? GetEntries()[kGetter].controller->GetDiscreteIndex() : 0;
        }
        SourceModulationInfo info;
        info.source = s;
        info.amountId = amount;
        // Only a switch that exists is handed on.
        if (const int32_t onOff = Cell(kFirstActivated, s, d); onOff >= 0)
            info.switchId = onOff;
        if (k != 0)
        {
            info.hasSidechain = true;
            info.sidechainSource = static_cast<uint8_t>(k - 1);
            info.sidechainAmountId = Cell(kFirstSidechainAmount, s, d);
        }
        out.push_back(info);
    }
    return out;
}

bool SourceEditorWithMatrix::IsSourceActive(uint8_t source, uint32_t d)
{
    if (mParamIds[kFirstActivated] == kNoParam)
        return true;
    const int32_t cell = Cell(kFirstActivated, source, d);
    return cell < 0 || ReadCell(cell) >= 0.5f;
}

std::optional<int32_t> SourceEditorWithMatrix::AssignSource(uint32_t source, uint32_t d)
{
    const int32_t amount = Cell(kFirstAmount, source, d);
    // A pair already routed (a source this editor does not display) keeps its amount: taking
    // the trial back would otherwise lose it.
    if (amount < 0 || !IsNeutral(ReadCell(amount)))
        return std::nullopt;
    SetParamIdForIndex(kGetter, static_cast<uint32_t>(amount), true);
    OpenTrialGesture({static_cast<uint32_t>(amount)});
    WriteValue(static_cast<uint32_t>(amount), kNewAmount);
    return amount;
}

void SourceEditorWithMatrix::UnassignSource(int32_t amountId)
{
    if (amountId < 0)
        return;
    SetParamIdForIndex(kGetter, static_cast<uint32_t>(amountId), true);
    WriteValue(static_cast<uint32_t>(amountId), kNeutralAmount);
}

void SourceEditorWithMatrix::UpdateViewFromModel(uint32_t paramId)
{
    const uint32_t src = mParamIds[kCurrentModSrc];
    const uint32_t dest = mParamIds[kCurrentModDest];
    if (src == kNoParam || dest == kNoParam || (paramId != src && paramId != dest))
        return;
    auto value = [this](int position) {
        auto* controller = GetEntries()[static_cast<std::size_t>(position)].controller.get();
        return controller != nullptr ? controller->GetValue() : 0.0f;
    };
    if (value(kCurrentModSrc) > 0.0f)
    {
        SetSuppressed(true);
        Close();
        return;
    }
    SetSuppressed(value(kCurrentModDest) > 0.0f);
    if (IsSuppressed())
        Close();
}

const std::vector<std::string>& DestinationEditorWithMatrix::ExpectedNames()
{
    static const std::vector<std::string> names {"first-amount", "first-activated", "first-source-activated",
                                                 "dest-names", "__internal-param-getter__"};
    return names;
}

DestinationEditorWithMatrix::DestinationEditorWithMatrix(const rapidxml::xml_node<char>* node, const std::string& name,
                                                         const ModulationEditorAttributes& editor, SShared& shared,
                                                         ParamAttributesWithExpectedNames params)
    : DestinationEditorBase(node, name, editor, shared), IViewControlledWithParamList(this, [&] {
          params.expectedNames.insert(params.expectedNames.begin(), ExpectedNames().begin(), ExpectedNames().end());
          return std::move(params);
      }())
{
    // Its listing reads the amount matrix: a layout without one is refused here.
    CheckRequiredParam(name, kFirstAmount);
    if (mParamIds[kDestNames] != kNoParam)
        SetDestNames(GetParamControllerAt(kDestNames)->GetItemList());
}

std::unique_ptr<DestinationEditorWithMatrix> DestinationEditorWithMatrix::Create(const rapidxml::xml_node<char>* node,
                                                                                 const std::string& name,
                                                                                 SShared& shared)
{
    ParamAttributesWithExpectedNames params = DeclaredParameters(node, name, shared);
    const auto editor = ModulationEditorAttributes::Read(node, shared, name);
    return std::make_unique<DestinationEditorWithMatrix>(node, name, editor, shared, std::move(params));
}

int32_t DestinationEditorWithMatrix::Cell(Position block, uint32_t source, uint32_t dest) const
{
    return MatrixCellId(mParamIds[block], source, dest, mNbSrc, mNbDest, "DestinationEditorWithMatrix");
}

std::vector<DestinationModulationInfo> DestinationEditorWithMatrix::GetDestinationsOfSource(uint32_t source)
{
    std::vector<DestinationModulationInfo> out;
    for (uint32_t d = 0; d < mNbDest; ++d)
    {
        const int32_t amount = Cell(kFirstAmount, source, d);
        if (amount < 0)
            continue;
        SetParamIdForIndex(kGetter, static_cast<uint32_t>(amount), true);
        auto* controller = GetEntries()[kGetter].controller.get();
        if (controller == nullptr || controller->GetValue() == SourceEditorBase::kNeutralAmount
            || d >= GetDestNames().size())
            continue;
        DestinationModulationInfo info;
        info.amountId = amount;
        info.switchId = mParamIds[kFirstActivated] != kNoParam ? Cell(kFirstActivated, source, d) : -1;
        info.destIndex = d;
        info.destName = GetDestNames()[d];
        out.push_back(info);
    }
    return out;
}

int32_t DestinationEditorWithMatrix::GetSourceOffOnParam(uint32_t source)
{
    if (mParamIds[kFirstSourceActivated] == kNoParam || source >= mNbSrc)
        return -1;
    return static_cast<int32_t>(mParamIds[kFirstSourceActivated] + source);
}

// ----- Registration -----

void RegisterModulationEditors()
{
    using WidgetCreators::FromNodePointer;
    ComponentFactory::AddComponent("source-editor-with-slots", FromNodePointer<SourceEditorWithSlots>);
    ComponentFactory::AddComponent("source-editor-with-matrix", FromNodePointer<SourceEditorWithMatrix>);
    ComponentFactory::AddComponent("destination-editor-with-slots", FromNodePointer<DestinationEditorWithSlots>);
    ComponentFactory::AddComponent("destination-editor-with-matrix", FromNodePointer<DestinationEditorWithMatrix>);
    ComponentFactory::AddComponent("modulation_drag_source", FromNodePointer<ModulationDragSource>);
    ComponentFactory::AddComponent("tab-modulation-drag-target", FromNodePointer<TabModulationDragTarget>);
    ComponentFactory::AddComponent("draggable_modulation_container",
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return std::make_unique<DraggableModulationContainer>(c.title);
                                   });
    ComponentFactory::AddAction("modulationmanager", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return ModulationManager::Create(c.node, c.title, c.shared);
    });
}
} // namespace Korvane::JuceKorvaneLib
