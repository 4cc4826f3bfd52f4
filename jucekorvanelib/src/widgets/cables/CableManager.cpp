#include "widgets/cables/CableManager.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/cables/CableJacks.h"
#include "widgets/keyboards/KeyboardCommon.h"
#include "widgets/tooltips/MessageManager.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
constexpr const char* kCmSlots[] = {"SetInputMenuItemEnabled", "SetInputSubMenuEnabled", "SetOutputMenuItemEnabled",
                                    "SetOutputSubMenuEnabled"};

bool IsPopupClick(const juce::ModifierKeys& mods) { return mods.isRightButtonDown() || mods.isCtrlDown(); }

std::vector<int> CmDisplayOrder(const std::string& text, const std::string& context)
{
    std::vector<int> indices;
    for (const auto& piece : Keys::SplitAtUnderscores(text))
        indices.push_back(Keys::ParseWholeNumber(piece, context, "display-order"));
    return indices;
}
/// The place in `jacks` of the component or of its nearest ancestor below `stop` that is a jack; -1.
template <typename Jack>
int CmPositionIn(const std::vector<Jack*>& jacks, const SmartComponent* component, const juce::Component* stop)
{
    for (const auto* c = component; c != nullptr && c != stop; c = dynamic_cast<const SmartComponent*>(c->getParentComponent()))
    {
        const auto found = std::find(jacks.begin(), jacks.end(), c);
        if (found != jacks.end())
            return static_cast<int>(found - jacks.begin());
    }
    return -1;
}
} // namespace

std::unique_ptr<CableManager> CableManager::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (parameters.id != SParameterAttribute::kNoParameter && (ids.empty() || ids.front() != parameters.id))
        ids.insert(ids.begin(), parameters.id);
    const std::string context = "cablemanager " + name;
    const auto whole = [&](const char* attribute) {
        const auto* found = node.first_attribute(attribute);
        RequireAttribute(found, "CableManager", __LINE__, attribute, "");
        return Keys::ParseWholeNumber(XMLUtils::AttributeText(found), context, attribute);
    };
    const int nbInputs = whole("nb-inputs");
    const int nbOutputs = whole("nb-outputs");
    const int noneIndex = whole("none-index");
    if (nbInputs < 0 || nbOutputs < 0)
        throw CException(context + ": nb-inputs and nb-outputs must not be negative", "CableManager", __LINE__);

    Physics physics;
    const std::pair<const char*, double*> numbers[] = {
        {"gravity", &physics.gravity},         {"spring_damping", &physics.springDamping}, {"air_damping", &physics.airDamping},
        {"spring_strength", &physics.springStrength}, {"delta_time", &physics.deltaTime},
    };
    for (const auto& [attribute, field] : numbers)
        if (const auto* found = node.first_attribute(attribute))
            *field = Keys::ParseDecimalNumber(XMLUtils::AttributeText(found), context, attribute);
    if (const auto* found = node.first_attribute("finger_active"))
        physics.fingerActive = XmlTools::ParseBool(XMLUtils::AttributeText(found), "cablemanager", "finger_active");
    const std::pair<const char*, double*> more[] = {
        {"finger_size", &physics.fingerSize}, {"finger_strength", &physics.fingerStrength},
        {"cable_tension", &physics.cableTension}, {"mass", &physics.mass},
    };
    for (const auto& [attribute, field] : more)
        if (const auto* found = node.first_attribute(attribute))
            *field = Keys::ParseDecimalNumber(XMLUtils::AttributeText(found), context, attribute);
    physics.fingerPosition = {-40.0, -40.0};

    if (static_cast<int>(ids.size()) != nbInputs)
        throw CException("Cable Manager - The number of cable inputs does not match the number of parameters", "CableManager", 69);
    auto manager = std::make_unique<CableManager>(name, shared.mGenerator, ids, nbInputs, nbOutputs, noneIndex);
    manager->mPhysics = physics;
    manager->mMessageDisplay = shared.mMessageManager;
    for (const uint32_t id : ids)
        manager->CheckParamIsDiscrete(id);
    manager->AddSubMenus(node, true, name);
    manager->AddSubMenus(node, false, name);
    manager->InitFromNode(&node, name, shared, parameters, false);
    return manager;
}

CableManager::CableManager(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& inputIds,
                           int nbInputs, int nbOutputs, int noneIndex)
    : PressHoldingComponent(name),
      ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, inputIds, this),
      mInputParamIds(inputIds),
      mNbInputs(nbInputs),
      mNbOutputs(nbOutputs),
      mNoneIndex(noneIndex),
      mDraggedOutput(noneIndex),
      mDragCable(std::make_unique<PatchCable>("Current Cable", &mPhysics, juce::Point<double>(), juce::Point<double>()))
{
    addChildComponent(mDragCable->GetStyle());
    mDragCable->mHeld = true;
}

CableManager::~CableManager()
{
    stopTimer();
    RunWidgetGuarded("cablemanager", GetComponentName(), "destruction", [&] { CancelDrag(); });
    for (auto* jack : mInputs)
        if (jack != nullptr)
            jack->RemoveListener(this);
    for (auto* jack : mOutputs)
        if (jack != nullptr)
            jack->RemoveListener(this);
}

int CableManager::NbValues(uint32_t paramId) const
{
    auto* controller = const_cast<CableManager*>(this)->GetParamController(paramId);
    return controller != nullptr ? controller->GetNbDiscreteValues() : 0;
}

int CableManager::IndexOfParam(uint32_t paramId) const
{
    const auto found = std::find(mInputParamIds.begin(), mInputParamIds.end(), paramId);
    return found == mInputParamIds.end() ? -1 : static_cast<int>(found - mInputParamIds.begin());
}

void CableManager::AddSubMenus(const Node& node, bool input, const std::string& name)
{
    const char* element = input ? "input-submenu" : "output-submenu";
    const char* step = input ? "AddInputSubMenu" : "AddOutputSubMenu";
    const int values = mInputParamIds.empty() ? 0 : NbValues(mInputParamIds.front());
    const int inputs = static_cast<int>(mInputParamIds.size());
    for (const Node* child = node.first_node(element); child != nullptr; child = child->next_sibling(element))
    {
        const auto* title = child->first_attribute("title");
        const auto* order = child->first_attribute("display-order");
        if (title == nullptr || order == nullptr)
            continue;
        const std::string text = XMLUtils::AttributeText(order);
        const std::string lead = "display-order " + text + " attribute on component " + name;
        const std::vector<int> indices = CmDisplayOrder(text, "cablemanager " + name);
        if (static_cast<int>(indices.size()) > (input ? values : inputs))
            throw CException(lead + " not well formed (idxVstX_idxVstY_...)", step, input ? 512 : 541);
        CableSubMenu menu;
        menu.title = XMLUtils::AttributeText(title);
        for (std::size_t place = 0; place < indices.size(); ++place)
        {
            const int index = indices[place];
            if (index < 0 || index >= (input ? inputs : values))
                throw CException(lead + " out of order for indexParam " + std::to_string(index), step, input ? 520 : 549);
            if (!input && static_cast<int>(place) >= values)
                throw CException(lead + " out of order for indexDisplay " + std::to_string(place), step, 553);
            menu.items.push_back({index, true});
        }
        (input ? mInputSubMenus : mOutputSubMenus).push_back(std::move(menu));
    }
}

void CableManager::SetItemEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled)
{
    if (index < 0)
        return;
    for (auto& menu : menus)
    {
        if (index < static_cast<int>(menu.items.size()))
        {
            menu.items[static_cast<std::size_t>(index)].enabled = enabled;
            return;
        }
        index -= static_cast<int>(menu.items.size());
    }
}

void CableManager::SetSubMenuEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled)
{
    if (index >= 0 && index < static_cast<int>(menus.size()))
        menus[static_cast<std::size_t>(index)].enabled = enabled;
}

bool CableManager::RegisterSlotImpl(const std::string& name)
{
    for (int i = 0; i < 4; ++i)
        if (name == kCmSlots[i])
        {
            RegisterSlot<void(int, int)>(name, e_void_int_int, [this, i](int index, int enabled) {
                auto& menus = i < 2 ? mInputSubMenus : mOutputSubMenus;
                if (i % 2 == 0)
                    SetItemEnabled(menus, index, enabled != 0);
                else
                    SetSubMenuEnabled(menus, index, enabled != 0);
            });
            return true;
        }
    return SmartComponent::RegisterSlotImpl(name);
}

void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(kTickMs);
    const std::string name = GetComponentName();
    for (auto* jack : mInputs)
        if (jack != nullptr)
            jack->RemoveListener(this);
    for (auto* jack : mOutputs)
        if (jack != nullptr)
            jack->RemoveListener(this);
    mInputs.assign(static_cast<std::size_t>(mNbInputs), nullptr);
    mCables.resize(static_cast<std::size_t>(mNbInputs));
    for (int i = 1; i <= mNbInputs; ++i)
    {
        const std::string jackName = name + " In " + std::to_string(i);
        auto* jack = dynamic_cast<CableInput*>(GetChildComponent(jackName, true));
        if (jack == nullptr)
            throw CException("Cable Manager - Cable input not found: " + jackName, "CableManager", 428);
        const int position = IndexOfParam(jack->mParamId);
        if (position < 0)
            throw CException("Cable Manager - Param id for cable input: " + jackName + " not found in the cable manager param list",
                             "CableManager", 435);
        mInputs[static_cast<std::size_t>(position)] = jack;
        jack->AddListener(this);
        const auto corner = jack->getPosition().toDouble();
        auto cable = std::make_unique<PatchCable>("Cable Input " + std::to_string(i), &mPhysics, corner, corner);
        addChildComponent(cable->GetStyle());
        mCables[static_cast<std::size_t>(position)] = std::move(cable);
    }
    mDragCable->GetStyle().toFront(false);
    const std::vector<std::string> items =
        mInputParamIds.empty() ? std::vector<std::string>() : GetParamController(mInputParamIds.front())->GetItemList();
    // Sized to the item list as well, so that any item's output has its place.
    mOutputs.assign(std::max<std::size_t>(static_cast<std::size_t>(mNbOutputs), items.size()), nullptr);
    for (int u = 1; u <= mNbOutputs; ++u)
    {
        const std::string jackName = name + " Out " + std::to_string(u);
        auto* jack = dynamic_cast<CableOutput*>(GetChildComponent(jackName, true));
        if (jack == nullptr)
            throw CException("Cable Manager - Cable output not found: " + jackName, "CableManager", 455);
        const auto found = std::find(items.begin(), items.end(), jack->mTarget);
        if (found == items.end())
            throw CException("Cable Manager - Target : " + jack->mTarget + ", for cable ouput: " + jackName +
                                 " not found in the cable manager out target list",
                             "CableManager", 463);
        mOutputs[static_cast<std::size_t>(found - items.begin())] = jack;
        jack->AddListener(this);
    }
    SetBorders(false, false);
    UpdateLayout();
}

void CableManager::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const auto first = std::find_if(mInputs.begin(), mInputs.end(), [](CableInput* jack) { return jack != nullptr; });
    if (first != mInputs.end())
    {
        for (auto& cable : mCables)
            if (cable != nullptr)
                cable->GetStyle().mThickness = (*first)->getWidth();
        mDragCable->GetStyle().mThickness = (*first)->getWidth();
    }
    for (int p = 0; p < static_cast<int>(mCables.size()); ++p)
        UpdateCable(p);
}

void CableManager::UpdateViewFromModel(uint32_t paramId)
{
    for (int p = 0; p < static_cast<int>(mCables.size()) && p < static_cast<int>(mInputParamIds.size()); ++p)
        if (mInputParamIds[static_cast<std::size_t>(p)] == paramId)
            UpdateCable(p);
}

int CableManager::CurrentIndex(int position) const
{
    if (position < 0 || position >= static_cast<int>(mInputParamIds.size()))
        return 0;
    auto* controller = const_cast<CableManager*>(this)->GetParamController(mInputParamIds[static_cast<std::size_t>(position)]);
    if (controller == nullptr)
        return 0;
    const int n = controller->GetNbDiscreteValues();
    if (n <= 0)
        return 0;
    const float v = controller->GetValue();
    return std::clamp(static_cast<int>(std::isnan(v) ? 0.0f : v * static_cast<float>(n)), 0, n - 1);
}

void CableManager::SetConnection(int position, int index)
{
    if (position < 0 || position >= static_cast<int>(mInputParamIds.size()))
        return;
    const uint32_t id = mInputParamIds[static_cast<std::size_t>(position)];
    const int n = NbValues(id);
    if (index < 0)
        index = mNoneIndex;
    index = std::clamp(index, 0, std::max(0, n - 1));
    const float value = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
    auto* controller = GetParamController(id);
    if (controller != nullptr)
        controller->BeginEdit();
    SetParamValue(id, true, value);
    if (controller != nullptr)
        controller->EndEdit();
}

juce::Point<int> CableManager::CentreOf(const juce::Component& jack) const
{
    return getLocalPoint(&jack, juce::Point<int>()) + juce::Point<int>(jack.getWidth() / 2, jack.getHeight() / 2);
}

PatchCable* CableManager::GetCable(int position) const
{
    return position >= 0 && position < static_cast<int>(mCables.size()) ? mCables[static_cast<std::size_t>(position)].get() : nullptr;
}

void CableManager::UpdateCable(int position)
{
    PatchCable* cable = GetCable(position);
    if (cable == nullptr)
        return;
    const int k = CurrentIndex(position);
    CableInput* input = position < static_cast<int>(mInputs.size()) ? mInputs[static_cast<std::size_t>(position)] : nullptr;
    CableOutput* output = k >= 0 && k < static_cast<int>(mOutputs.size()) ? mOutputs[static_cast<std::size_t>(k)] : nullptr;
    if (k <= mNoneIndex || input == nullptr || !input->isVisible() || output == nullptr || !output->isVisible())
    {
        cable->GetStyle().setVisible(false);
        return;
    }
    cable->GetStyle().SetColour(juce::Colour(output->mCableColour));
    cable->Reset(CentreOf(*input).toDouble(), CentreOf(*output).toDouble());
    cable->RefreshPath();
    cable->GetStyle().setVisible(true);
}

void CableManager::SetBorders(bool inputs, bool outputs)
{
    for (auto* jack : mInputs)
        if (jack != nullptr)
        {
            jack->mBorder = inputs;
            jack->repaint();
        }
    for (auto* jack : mOutputs)
        if (jack != nullptr)
        {
            jack->mBorder = outputs;
            jack->repaint();
        }
}

int CableManager::InputPosition(const SmartComponent* component) const { return CmPositionIn(mInputs, component, this); }

int CableManager::OutputPosition(const SmartComponent* component) const { return CmPositionIn(mOutputs, component, this); }

// ---- Menus --------------------------------------------------------------------------------------------------

juce::PopupMenu CableManager::BuildInputMenu(int position) const
{
    juce::PopupMenu menu;
    if (position < 0 || position >= static_cast<int>(mInputParamIds.size()))
        return menu;
    auto* controller = const_cast<CableManager*>(this)->GetParamController(mInputParamIds[static_cast<std::size_t>(position)]);
    if (controller == nullptr)
        return menu;
    const int current = CurrentIndex(position);
    const std::vector<std::string> items = controller->GetItemList();
    menu.addSectionHeader(controller->GetDisplayName());
    for (const auto& sub : mOutputSubMenus)
    {
        juce::PopupMenu inner;
        bool ticked = false;
        for (const auto& item : sub.items)
        {
            const std::string text = item.index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(item.index)] : std::string();
            inner.addItem(item.index + kMenuItemOffset, text, item.enabled, item.index == current);
            ticked = ticked || item.index == current;
        }
        menu.addSubMenu(sub.title, inner, sub.enabled, nullptr, ticked);
    }
    menu.addSeparator();
    const CableInput* jack = position < static_cast<int>(mInputs.size()) ? mInputs[static_cast<std::size_t>(position)] : nullptr;
    const int ownNone = jack != nullptr ? jack->mNoneIndex : -1;
    const int bypass = jack != nullptr ? jack->mBypassIndex : -1;
    if (current != ownNone)
        menu.addItem(kRemoveItem, "Remove Connection");
    if (bypass != -1 && current == mNoneIndex)
        menu.addItem(kBypassItem, "Bypass Default Connection");
    return menu;
}

void CableManager::HandleInputMenu(int position, int result)
{
    const CableInput* jack = position >= 0 && position < static_cast<int>(mInputs.size()) ? mInputs[static_cast<std::size_t>(position)] : nullptr;
    if (result == kBypassItem && jack != nullptr)
        SetConnection(position, jack->mBypassIndex);
    else if (result == kRemoveItem)
        SetConnection(position, jack != nullptr ? jack->mNoneIndex : mNoneIndex);
    else if (result >= kMenuItemOffset)
        SetConnection(position, result - kMenuItemOffset);
}

juce::PopupMenu CableManager::BuildOutputMenu(int position) const
{
    juce::PopupMenu menu;
    if (mInputParamIds.empty())
        return menu;
    auto* self = const_cast<CableManager*>(this);
    const std::vector<std::string> items = self->GetParamController(mInputParamIds.front())->GetItemList();
    menu.addSectionHeader(position >= 0 && position < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(position)] : std::string());
    for (const auto& sub : mInputSubMenus)
    {
        juce::PopupMenu inner;
        for (const auto& item : sub.items)
        {
            auto* controller = self->GetParamController(mInputParamIds[static_cast<std::size_t>(item.index)]);
            inner.addItem(item.index + kMenuItemOffset, controller != nullptr ? controller->GetDisplayName() : std::string(), item.enabled, false);
        }
        menu.addSubMenu(sub.title, inner, sub.enabled);
    }
    bool connected = false;
    for (int p = 0; p < static_cast<int>(mInputParamIds.size()); ++p)
        connected = connected || CurrentIndex(p) == position;
    if (connected)
    {
        menu.addSeparator();
        menu.addItem(kRemoveItem, "Remove Connections");
    }
    return menu;
}

void CableManager::HandleOutputMenu(int position, int result)
{
    if (result == kRemoveItem)
    {
        for (int p = 0; p < static_cast<int>(mInputParamIds.size()); ++p)
            if (CurrentIndex(p) == position)
                SetConnection(p, mNoneIndex);
    }
    else if (result >= kMenuItemOffset)
        SetConnection(result - kMenuItemOffset, position);
}

void CableManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    RunWidgetGuarded("cablemanager", GetComponentName(), "jack menu", [&] {
        if (!IsPopupClick(e.mods) || component == nullptr)
            return;
        const int output = OutputPosition(component);
        const int input = output < 0 ? InputPosition(component) : -1;
        if (output < 0 && input < 0)
            return;
        juce::PopupMenu menu = output >= 0 ? BuildOutputMenu(output) : BuildInputMenu(input);
        juce::Component::SafePointer<CableManager> self(this);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(component), [self, output, input](int result) {
            if (self == nullptr || result == 0)
                return;
            RunWidgetGuarded("cablemanager", self->GetComponentName(), "menu choice", [&] {
                if (output >= 0)
                    self->HandleOutputMenu(output, result);
                else
                    self->HandleInputMenu(input, result);
            });
        });
    });
}

// ---- Dragging -----------------------------------------------------------------------------------------------

void CableManager::ShowDragCable(juce::Point<int> from, juce::Point<int> to, uint32_t colour, bool setColour)
{
    if (setColour)
        mDragCable->GetStyle().SetColour(juce::Colour(colour));
    mDragCable->Reset(from.toDouble(), to.toDouble());
    mDragCable->RefreshPath();
    mDragCable->GetStyle().setVisible(true);
}

void CableManager::MoveDragCableEnd(juce::Point<int> to)
{
    auto& points = const_cast<std::vector<CablePoint>&>(mDragCable->GetPoints());
    const std::size_t n = points.size();
    if (n < 2)
        return;
    const juce::Point<int> last(static_cast<int>(points[n - 1].position.x), static_cast<int>(points[n - 1].position.y));
    const juce::Point<int> d = to - last;
    for (std::size_t i = 1; i + 1 < n; ++i)
        points[i].position += juce::Point<double>(static_cast<double>(static_cast<int>(i) * d.x), static_cast<double>(static_cast<int>(i) * d.y)) /
                              static_cast<double>(n - 1);
    points[n - 1].position = to.toDouble();
    mDragCable->RefreshPath();
}

void CableManager::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& e)
{
    RunWidgetGuarded("cablemanager", GetComponentName(), "jack drag", [&] {
        if (component == nullptr || IsPopupClick(e.mods) || !isEnabled())
            return;
        const juce::Point<int> P = getLocalPoint(component, e.getPosition());
        EmitBuiltIn<e_void_int>(kComponentDraggedY, P.y);
        if (mDragMode != kIdle)
        {
            MoveDragCableEnd(P);
            return;
        }
        if (const int input = InputPosition(component); input >= 0)
        {
            const int k = CurrentIndex(input);
            mDraggedOutput = k;
            CableOutput* output = k >= 0 && k < static_cast<int>(mOutputs.size()) ? mOutputs[static_cast<std::size_t>(k)] : nullptr;
            mDragSource = component;
            if (k > mNoneIndex && output != nullptr)
            {
                mDragMode = kCarryingSource;
                SetBorders(true, false);
                ShowDragCable(CentreOf(*output), P, output->mCableColour, true);
            }
            else
            {
                mDragMode = kFromFreeInput;
                SetBorders(false, true);
                ShowDragCable(CentreOf(*mInputs[static_cast<std::size_t>(input)]), P, output != nullptr ? output->mCableColour : 0, output != nullptr);
            }
            BlankMessageDisplay();
            SetConnection(input, mNoneIndex);
            return;
        }
        if (const int output = OutputPosition(component); output >= 0)
        {
            mDragMode = kFromOutput;
            mDragSource = component;
            SetBorders(true, false);
            ShowDragCable(CentreOf(*mOutputs[static_cast<std::size_t>(output)]), P, mOutputs[static_cast<std::size_t>(output)]->mCableColour, true);
        }
    });
}

void CableManager::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& e)
{
    RunWidgetGuarded("cablemanager", GetComponentName(), "jack drop", [&] {
        startTimer(kTickMs);
        if (mDragMode != kIdle && component != nullptr)
        {
            const juce::Point<int> P = getLocalPoint(component, e.getPosition());
            const auto* under = dynamic_cast<const SmartComponent*>(getComponentAt(P));
            const int inputUnder = InputPosition(under);
            const int outputUnder = OutputPosition(under);
            if (mDragMode == kFromOutput && inputUnder >= 0)
            {
                if (const int from = OutputPosition(mDragSource); from >= 0)
                    SetConnection(inputUnder, from);
            }
            else if (mDragMode == kFromFreeInput && outputUnder >= 0)
            {
                if (const int from = InputPosition(mDragSource); from >= 0)
                    SetConnection(from, outputUnder);
            }
            else if (mDragMode == kCarryingSource && inputUnder >= 0)
                SetConnection(inputUnder, mDraggedOutput);
        }
        CancelDrag();
    });
}

void CableManager::BlankMessageDisplay()
{
    auto* display = dynamic_cast<MessageManager*>(mMessageDisplay.getComponent());
    if (display == nullptr || display->IsNotificationLocked())
        return;
    display->ShowLockedNotification({});
    mMessageDisplayLocked = true;
}

void CableManager::ReleaseMessageDisplay()
{
    if (!mMessageDisplayLocked)
        return;
    mMessageDisplayLocked = false;
    if (auto* display = dynamic_cast<MessageManager*>(mMessageDisplay.getComponent()))
        display->UnlockNotification();
}

void CableManager::CancelDrag()
{
    ReleaseMessageDisplay();
    if (mDragMode == kIdle)
        return;
    SetBorders(false, false);
    mDragCable->GetStyle().setVisible(false);
    mDragMode = kIdle;
    mDragSource = nullptr;
}

void CableManager::onSmartComponentShown(SmartComponent* component, bool shown)
{
    RunWidgetGuarded("cablemanager", GetComponentName(), "jack shown", [&] {
        if (shown || !isVisible() || !isShowing() || mInputParamIds.empty())
            return;
        if (auto* controller = GetParamController(mInputParamIds.front()); controller != nullptr && controller->IsControllerBusy())
            return;
        if (auto* input = dynamic_cast<CableInput*>(component))
        {
            const int position = IndexOfParam(input->mParamId);
            if (position >= 0)
                SetConnection(position, mNoneIndex);
            return;
        }
        if (auto* output = dynamic_cast<CableOutput*>(component))
        {
            const std::vector<std::string> items = GetParamController(mInputParamIds.front())->GetItemList();
            const auto found = std::find(items.begin(), items.end(), output->mTarget);
            if (found == items.end())
                return;
            const int position = static_cast<int>(found - items.begin());
            for (int p = 0; p < static_cast<int>(mInputParamIds.size()); ++p)
                if (CurrentIndex(p) == position)
                    SetConnection(p, mNoneIndex);
        }
    });
}

// ---- Simulation ---------------------------------------------------------------------------------------------

void CableManager::Tick(int32_t now)
{
    const bool buttonHeld = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (!buttonHeld || (!mPhysics.fingerActive && mDragMode != kIdle))
        mPhysics.fingerPosition = getMouseXYRelative().toDouble();
    mDragCable->mHeld = buttonHeld;
    mDragCable->Step(now);
    mDragCable->RefreshPath();
    for (auto& cable : mCables)
        if (cable != nullptr && cable->GetStyle().isShowing())
        {
            cable->Step(now);
            cable->RefreshPath();
        }
}

void CableManager::timerCallback()
{
    RunWidgetGuarded("cablemanager", GetComponentName(), "tick", [&] { Tick(static_cast<int32_t>(juce::Time::getMillisecondCounter())); });
}

} // namespace Korvane::JuceKorvaneLib
