#include "gui/QtnxMatrix.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Params/IParamManager.h"
#include "Params/ParamValue.h"
#include "widgets/buttons/Button.h"
#include "widgets/sliders/ISlider.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;
using JuceKorvaneLib::Button;
using JuceKorvaneLib::ISlider;

namespace
{
constexpr const char* kSourceMarker = "Src_";
constexpr const char* kDestinationMarker = "Dest_";
constexpr const char* kSlotMarker = "Nb_";
constexpr const char* kMapMarker = "Matrix_ConnectionMap_";
constexpr const char* kAmountMarker = "Matrix_ConnectionAmt_";
constexpr const char* kCounterName = "CnxCounter";
constexpr const char* kAnswerName = "SendAmountModulationConnectionAmt";
constexpr const char* kRequestName = "RequestAmountModulationConnectionAmt";
constexpr const char* kDisplayLayer = "Matrix_Amounts_Display";
constexpr const char* kPanelLayer = "Matrix_Amounts_Storage";
constexpr const char* kMutePrefix = "Matrix_Amounts_Nb_";
constexpr const char* kMuteSuffix = "_Mute";
constexpr const char* kRemoveSuffix = "_Remove";
constexpr const char* kMuteText = "Mute";
constexpr const char* kUnmuteText = "Unmute";
/// A muted amount: 0 % of the bipolar range.
constexpr float kSilentAmount = 0.5f;
/// The amounts come back from the synthesizer in 14-bit steps.
constexpr float kSilentTolerance = 1.0f / 8192.0f;
/// Pixels between a cell and its amount panel.
constexpr int kPanelGap = 2;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

std::unique_ptr<QtnxMatrix> QtnxMatrix::Create(const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared,
                                               WrapperLib::IParamManager* manager)
{
    const auto* prefix = node.first_attribute("children-name-prefix");
    RequireAttribute(prefix, "QtnxMatrix", 132, "children-name-prefix");
    const std::string resolved = LookupOrSubstitute(std::string(prefix->value(), prefix->value_size()), shared.mStringConstants);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (parameters.id != SParameterAttribute::kNoParameter && std::find(ids.begin(), ids.end(), parameters.id) == ids.end())
        ids.insert(ids.begin(), parameters.id);
    return std::make_unique<QtnxMatrix>(title, shared, ids, resolved, manager);
}

QtnxMatrix::QtnxMatrix(const std::string& title, SShared& shared, const std::vector<uint32_t>& ids, std::string prefix,
                       WrapperLib::IParamManager* manager)
    : SmartComponent(title), IViewControlled(shared.mGenerator, ids, this), mPrefix(std::move(prefix)), mParamManager(manager)
{
    mConnectionMapIds.fill(kNoParam);
    mConnectionAmtAIds.fill(kNoParam);
    mConnectionAmtBIds.fill(kNoParam);
    mConnections.fill({-1, -1});
    for (auto& row : mCellButtons)
        row.fill(nullptr);
    mAmountDisplays.fill(nullptr);
    mAmountPanels.fill(nullptr);
    mMuteButtons.fill(nullptr);
    mRemoveButtons.fill(nullptr);
    ClassifyParameters();
    addMouseListener(&mLeaveWatch, true);
}

QtnxMatrix::~QtnxMatrix()
{
    stopTimer();
    removeMouseListener(&mLeaveWatch);
    // A chooser that outlives the matrix must not reach it any more.
    const auto listeners = mListeners;
    mListeners.clear();
    for (auto* listener : listeners)
        listener->OnMatrixDestroyed(*this);
}

int QtnxMatrix::ParseIndexAfterMarker(const std::string& name, const std::string& marker)
{
    const auto at = name.find(marker);
    if (at == std::string::npos)
        return -1;
    std::size_t i = at + marker.size();
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return -1;
    long value = 0;
    for (; i < name.size() && name[i] != '_'; ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return -1;
        value = value * 10 + (name[i] - '0');
        if (value > 1000000)
            return -1;
    }
    return static_cast<int>(value);
}

float QtnxMatrix::EncodeConnection(int source, int destination)
{
    const double code = static_cast<double>(source * 128 + destination) * (1.0 / 8192.0);
    return static_cast<float>(code) * 0.5f + 0.5f;
}

bool QtnxMatrix::DecodeConnection(float value, int& source, int& destination)
{
    if (!(value >= 0.5f))
        return false;
    const float twice = 2.0f * value - 1.0f;
    const int code = static_cast<int>(static_cast<double>(twice) * 8192.0);
    destination = code & 127;
    source = (code >> 7) & 127;
    return true;
}

float QtnxMatrix::RequestValue(int code) { return static_cast<float>(code) * (1.0f / 8191.0f); }

bool QtnxMatrix::IsCellInRange(int source, int destination)
{
    return source >= 0 && source < kSources && destination >= 0 && destination < kDestinations;
}

void QtnxMatrix::ClassifyParameters()
{
    for (const auto& entry : GetEntries())
    {
        const uint32_t id = entry.paramId;
        const std::string name = GetParamName(id);
        bool known = false;
        if (name.find(kMapMarker) != std::string::npos)
        {
            const int slot = ParseIndexAfterMarker(name, kMapMarker);
            if (IsSlotInRange(slot))
                mConnectionMapIds[static_cast<std::size_t>(slot)] = id;
            else
                KLOG("gui", kLogError, "qtnx_matrix ", GetComponentName(), ": no slot for parameter ", name);
            known = true;
        }
        if (name.find(kAmountMarker) != std::string::npos)
        {
            const int slot = ParseIndexAfterMarker(name, kAmountMarker);
            if (!IsSlotInRange(slot))
                KLOG("gui", kLogError, "qtnx_matrix ", GetComponentName(), ": no slot for parameter ", name);
            else if (name.back() == 'A')
                mConnectionAmtAIds[static_cast<std::size_t>(slot)] = id;
            else if (name.back() == 'B')
                mConnectionAmtBIds[static_cast<std::size_t>(slot)] = id;
            continue;
        }
        if (known)
            continue;
        if (name == kCounterName)
            mCnxCounterId = id;
        else if (name == kAnswerName)
            mSendAmountId = id;
        else if (name == kRequestName)
            mRequestAmountId = id;
    }
}

void QtnxMatrix::UpdateAfterChildrenLoading()
{
    for (const auto& entry : GetChildEntries())
    {
        SmartComponent* layer = entry.child.get();
        if (layer == nullptr)
            continue;
        const std::string& layerName = layer->GetComponentName();
        if (layerName == mPrefix + kDisplayLayer)
        {
            for (const auto& item : layer->GetChildEntries())
            {
                SmartComponent* child = item.child.get();
                const std::string& name = child->GetComponentName();
                if (auto* button = dynamic_cast<Button*>(child))
                {
                    const int source = ParseIndexAfterMarker(name, kSourceMarker);
                    const int destination = ParseIndexAfterMarker(name, kDestinationMarker);
                    if (!IsCellInRange(source, destination))
                    {
                        KLOG("gui", kLogError, "qtnx_matrix ", GetComponentName(), ": no cell for button ", name);
                        continue;
                    }
                    mCellButtons[static_cast<std::size_t>(source)][static_cast<std::size_t>(destination)] = button;
                    button->AddListener(this);
                }
                else if (auto* display = dynamic_cast<ISlider*>(child))
                {
                    const int slot = ParseIndexAfterMarker(name, kSlotMarker);
                    if (IsSlotInRange(slot))
                    {
                        mAmountDisplays[static_cast<std::size_t>(slot)] = display;
                        display->AddListener(this);
                    }
                    else
                        KLOG("gui", kLogError, "qtnx_matrix ", GetComponentName(), ": no slot for display ", name);
                }
            }
        }
        else if (layerName == mPrefix + kPanelLayer)
        {
            for (const auto& item : layer->GetChildEntries())
            {
                SmartComponent* panel = item.child.get();
                const int slot = ParseIndexAfterMarker(panel->GetComponentName(), kSlotMarker);
                if (!IsSlotInRange(slot))
                {
                    KLOG("gui", kLogError, "qtnx_matrix ", GetComponentName(), ": no slot for panel ", panel->GetComponentName());
                    continue;
                }
                mAmountPanels[static_cast<std::size_t>(slot)] = panel;
                for (const auto& inner : panel->GetChildEntries())
                {
                    const std::string& name = inner.child->GetComponentName();
                    if (name.rfind(mPrefix + kMutePrefix, 0) != 0)
                        continue;
                    // The first of each kind in the panel.
                    SmartComponent** button = nullptr;
                    if (EndsWith(name, kMuteSuffix))
                        button = &mMuteButtons[static_cast<std::size_t>(slot)];
                    else if (EndsWith(name, kRemoveSuffix))
                        button = &mRemoveButtons[static_cast<std::size_t>(slot)];
                    if (button == nullptr || *button != nullptr)
                        continue;
                    *button = inner.child.get();
                    inner.child->AddListener(this);
                }
            }
        }
    }
    // The slots follow what the synthesizer's parameters say now; opening the view writes nothing.
    mSyncing = true;
    for (int slot = 0; slot < kSlots; ++slot)
        if (mConnectionMapIds[static_cast<std::size_t>(slot)] != kNoParam)
            OnMapChanged(slot);
    mSyncing = false;
}

void QtnxMatrix::AddMatrixListener(IListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void QtnxMatrix::RemoveMatrixListener(IListener* listener) { mListeners.erase(listener); }

float QtnxMatrix::ValueOf(uint32_t id)
{
    auto* controller = GetParamController(id);
    return controller != nullptr && id != kNoParam ? controller->GetValue() : 0.0f;
}

void QtnxMatrix::Write(uint32_t id, float value)
{
    if (id == kNoParam)
        return;
    auto* controller = GetParamController(id);
    if (controller == nullptr || controller->GetParamId() != id)
        return;
    controller->BeginEdit();
    SetParamValue(id, false, value);
    controller->EndEdit();
}

void QtnxMatrix::Count()
{
    const auto used = std::count_if(mConnections.begin(), mConnections.end(), [](const auto& c) { return c.first != -1 || c.second != -1; });
    mConnectionRatio = static_cast<float>(used) * (1.0f / static_cast<float>(kSlots));
    if (!mSyncing)
        Write(mCnxCounterId, mConnectionRatio);
}

void QtnxMatrix::SetConnection(int slot, int source, int destination, bool send)
{
    if (!IsSlotInRange(slot) || !IsCellInRange(source, destination))
        return;
    if (mConnections[static_cast<std::size_t>(slot)] != std::make_pair(source, destination))
    {
        mMuted[static_cast<std::size_t>(slot)] = {};
        ShowMuteState(slot);
    }
    mConnections[static_cast<std::size_t>(slot)] = {source, destination};
    Count();
    auto* display = mAmountDisplays[static_cast<std::size_t>(slot)];
    auto* cell = mCellButtons[static_cast<std::size_t>(source)][static_cast<std::size_t>(destination)];
    if (display != nullptr && cell != nullptr)
    {
        display->setTopLeftPosition(cell->getPosition());
        display->UpdateRelativeBounds();
        display->Open();
    }
    if (send)
        Write(mConnectionMapIds[static_cast<std::size_t>(slot)], EncodeConnection(source, destination));
    const auto listeners = mListeners;
    for (auto* listener : listeners)
        listener->OnConnectionSet(slot, source, destination);
}

void QtnxMatrix::FreeSlot(int slot, bool send)
{
    mConnections[static_cast<std::size_t>(slot)] = {-1, -1};
    mMuted[static_cast<std::size_t>(slot)] = {};
    ShowMuteState(slot);
    Count();
    if (auto* display = mAmountDisplays[static_cast<std::size_t>(slot)])
        display->Close();
    if (auto* panel = mAmountPanels[static_cast<std::size_t>(slot)])
        panel->Close();
    if (send)
        Write(mConnectionMapIds[static_cast<std::size_t>(slot)], kFreeValue);
    const auto listeners = mListeners;
    for (auto* listener : listeners)
        listener->OnConnectionRemoved(slot);
}

void QtnxMatrix::OnMapChanged(int slot)
{
    const float value = ValueOf(mConnectionMapIds[static_cast<std::size_t>(slot)]);
    int source = -1, destination = -1;
    if (DecodeConnection(value, source, destination))
    {
        // The echo of the matrix's own write finds the slot where it is already.
        const std::pair<int, int> cell {source, destination};
        if (IsCellInRange(source, destination) && mConnections[static_cast<std::size_t>(slot)] != cell)
            SetConnection(slot, source, destination, false);
        return;
    }
    FreeSlot(slot, false);
}

void QtnxMatrix::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    if (paramId == mSendAmountId)
    {
        OnAnswer();
        return;
    }
    const auto found = std::find(mConnectionMapIds.begin(), mConnectionMapIds.end(), paramId);
    if (found != mConnectionMapIds.end())
    {
        OnMapChanged(static_cast<int>(found - mConnectionMapIds.begin()));
        return;
    }
    // An amount set to anything but 0 % (a drag, an answer, a preset) ends its slot's mute.
    for (const auto* ids : {&mConnectionAmtAIds, &mConnectionAmtBIds})
    {
        const auto amount = std::find(ids->begin(), ids->end(), paramId);
        if (amount == ids->end())
            continue;
        const auto slot = static_cast<std::size_t>(amount - ids->begin());
        if (mMuted[slot].muted && std::fabs(ValueOf(paramId) - kSilentAmount) > kSilentTolerance)
        {
            mMuted[slot].muted = false;
            ShowMuteState(static_cast<int>(slot));
        }
        return;
    }
}

void QtnxMatrix::Request(int code)
{
    // The answer parameter first holds a value no answer carries, so that an answer equal to the
    // previous one still changes it (and is heard).
    if (mSendAmountId != kNoParam && mParamManager != nullptr)
    {
        mResettingAnswer = true;
        WrapperLib::ParamValue none(kNoAnswerValue);
        mParamManager->SetParamValue(5, mSendAmountId, none);
        mResettingAnswer = false;
    }
    Write(mRequestAmountId, RequestValue(code));
    startTimer(kAnswerTimeoutMs);
}

void QtnxMatrix::AbandonPendingRequest()
{
    if (!mAmountRequestPending)
        return;
    // Its answer may still come: it must not be taken for the answer of a later request.
    mStaleAnswersUntil.push_back(juce::Time::getMillisecondCounter() + kStaleAnswerMs);
    mAmountRequestPending = false;
    mRequestIsB = false;
}

void QtnxMatrix::OnAnswer()
{
    if (mResettingAnswer)
        return;
    const float value = ValueOf(mSendAmountId);
    if (value == kNoAnswerValue)
        return;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    while (!mStaleAnswersUntil.empty() && mStaleAnswersUntil.front() < now)
        mStaleAnswersUntil.pop_front();
    if (!mStaleAnswersUntil.empty())
    {
        mStaleAnswersUntil.pop_front();
        KLOG("gui", kLogWarning, "qtnx_matrix ", GetComponentName(), ": the answer of an abandoned amount request is skipped");
        return;
    }
    if (!mAmountRequestPending)
        return;
    stopTimer();
    const auto slot = static_cast<std::size_t>(mRequestedConnection);
    const uint32_t target = mRequestIsB ? mConnectionAmtBIds[slot] : mConnectionAmtAIds[slot];
    // An amount the plug-in holds already is not written again: the write would hand the layer
    // to the processors, which then hold the connection's layers against a current change for a
    // while, and a drag of the amount right after the answer would never reach the synthesizer.
    if (target != kNoParam && ValueOf(target) != value)
    {
        // The amount comes from the synthesizer: written as such, it is not sent back.
        WrapperLib::ParamValue amount(value);
        if (mParamManager == nullptr || !mParamManager->SetParamValue(5, target, amount))
            SetParamValue(target, false, value);
    }
    if (mRequestIsB)
    {
        mRequestIsB = false;
        mAmountRequestPending = false;
        return;
    }
    mRequestIsB = true;
    Request(kSlots + mRequestedConnection);
}

void QtnxMatrix::timerCallback() { ExpireRequest(); }

void QtnxMatrix::ExpireRequest()
{
    stopTimer();
    if (!mAmountRequestPending)
        return;
    // No answer: a late one must not land in a slot asked for later.
    KLOG("gui", kLogError, "qtnx_matrix ", GetComponentName(), ": no amount answer for connection ", mRequestedConnection);
    AbandonPendingRequest();
}

void QtnxMatrix::ShowPanel(int slot, SmartComponent& cell)
{
    auto* panel = mAmountPanels[static_cast<std::size_t>(slot)];
    if (panel != nullptr)
    {
        // Beside the cell (right of it, else left of it), so that the cell's own amount display
        // stays in view and can be dragged.
        const auto bounds = cell.getBounds();
        const int pw = panel->getWidth();
        const int ph = panel->getHeight();
        int left = bounds.getRight() + kPanelGap;
        if (left + pw > getWidth())
            left = bounds.getX() - kPanelGap - pw;
        const int top = bounds.getY() + bounds.getHeight() / 2 - ph / 2;
        panel->setTopLeftPosition(left < 0 ? 0 : left, top < 0 ? 0 : std::min(top, getHeight() - ph));
        panel->UpdateRelativeBounds();
        panel->Open();
        panel->toFront(false);
    }
    if (auto* button = dynamic_cast<Button*>(&cell))
        button->SetToggleState(false);
}

void QtnxMatrix::ClosePanels()
{
    for (auto* panel : mAmountPanels)
        if (panel != nullptr && panel->isVisible())
            panel->Close();
}

void QtnxMatrix::LeaveWatch::mouseExit(const juce::MouseEvent&)
{
    if (!mMatrix.getLocalBounds().contains(mMatrix.getMouseXYRelative()))
        mMatrix.ClosePanels();
}

void QtnxMatrix::ShowMuteState(int slot)
{
    if (auto* mute = mMuteButtons[static_cast<std::size_t>(slot)])
        mute->SetText(mMuted[static_cast<std::size_t>(slot)].muted ? kUnmuteText : kMuteText);
}

void QtnxMatrix::ClickCell(int source, int destination)
{
    if (!IsCellInRange(source, destination))
        return;
    auto* cell = mCellButtons[static_cast<std::size_t>(source)][static_cast<std::size_t>(destination)];
    const std::pair<int, int> wanted {source, destination};
    const auto used = std::find(mConnections.begin(), mConnections.end(), wanted);
    if (used != mConnections.end())
    {
        if (cell != nullptr)
            ShowPanel(static_cast<int>(used - mConnections.begin()), *cell);
        return;
    }
    const std::pair<int, int> none {-1, -1};
    const auto free = std::find(mConnections.begin(), mConnections.end(), none);
    if (!(mConnectionRatio < 1.0f) || free == mConnections.end())
        return;
    const int slot = static_cast<int>(free - mConnections.begin());
    SetConnection(slot, source, destination, true);
    AbandonPendingRequest();
    mAmountRequestPending = true;
    mRequestIsB = false;
    mRequestedConnection = slot;
    Request(slot);
    if (cell != nullptr)
        ShowPanel(slot, *cell);
}

void QtnxMatrix::ClickMute(int slot)
{
    if (!IsSlotInRange(slot) || mConnections[static_cast<std::size_t>(slot)].first == -1)
        return;
    const auto k = static_cast<std::size_t>(slot);
    Muted& muted = mMuted[k];
    if (muted.muted)
    {
        // Given back as they were; the flag goes first, so that the writes do not end it again.
        muted.muted = false;
        Write(mConnectionAmtAIds[k], muted.a);
        Write(mConnectionAmtBIds[k], muted.b);
    }
    else
    {
        muted.a = ValueOf(mConnectionAmtAIds[k]);
        muted.b = ValueOf(mConnectionAmtBIds[k]);
        muted.muted = true;
        Write(mConnectionAmtAIds[k], kSilentAmount);
        Write(mConnectionAmtBIds[k], kSilentAmount);
    }
    ShowMuteState(slot);
}

void QtnxMatrix::ClickRemove(int slot)
{
    if (IsSlotInRange(slot))
        FreeSlot(slot, true);
}

void QtnxMatrix::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    const std::string& name = component->GetComponentName();
    if (name.find(mPrefix + kDisplayLayer) != std::string::npos)
    {
        ClickCell(ParseIndexAfterMarker(name, kSourceMarker), ParseIndexAfterMarker(name, kDestinationMarker));
        return;
    }
    const auto display = std::find(mAmountDisplays.begin(), mAmountDisplays.end(), component);
    if (display != mAmountDisplays.end())
    {
        // A click (not the end of a drag) on a connection's display shows its panel.
        const auto [source, destination] = mConnections[static_cast<std::size_t>(display - mAmountDisplays.begin())];
        if (!event.mouseWasDraggedSinceMouseDown() && IsCellInRange(source, destination))
            if (auto* cell = mCellButtons[static_cast<std::size_t>(source)][static_cast<std::size_t>(destination)])
                ShowPanel(static_cast<int>(display - mAmountDisplays.begin()), *cell);
        return;
    }
    const auto mute = std::find(mMuteButtons.begin(), mMuteButtons.end(), component);
    if (mute != mMuteButtons.end())
    {
        ClickMute(static_cast<int>(mute - mMuteButtons.begin()));
        return;
    }
    const auto remove = std::find(mRemoveButtons.begin(), mRemoveButtons.end(), component);
    if (remove != mRemoveButtons.end())
        ClickRemove(static_cast<int>(remove - mRemoveButtons.begin()));
}

} // namespace Korvane::QuartonyxEditor
