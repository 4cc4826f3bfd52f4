#include "actions/keyboard/AccessibilityLayer.h"

#include "CException.h"
#include "DeclarativeUI/SmartComponent.h"

#include <algorithm>
#include <cctype>

namespace Korvane::JuceKorvaneLib
{

AccessibilityLayer::AccessibilityLayer(std::string name, bool keepFocus, int32_t index)
    : ISmartComponentListener(std::move(name)), mKeepFocus(keepFocus), mIndex(index)
{
}

AccessibilityLayer::~AccessibilityLayer()
{
    for (auto* component : mComponents)
    {
        component->RemoveListener(this);
        component->setWantsKeyboardFocus(false);
        if (component->GetNavigationLayer() == this)
            component->SetNavigationLayer(nullptr);
    }
    for (auto* layer : mSubLayers)
        if (layer->mParent == this)
            layer->mParent = nullptr;
    if (mParent != nullptr)
    {
        auto& siblings = mParent->mSubLayers;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

bool AccessibilityLayer::AddComponent(SmartComponent* component, int index)
{
    if (component == nullptr || index < 0 || index > static_cast<int>(mComponents.size()))
        return false;
    if (std::find(mComponents.begin(), mComponents.end(), component) != mComponents.end())
        KORVANE_THROW("[AccessibilityLayer] The component " + component->GetComponentName() + " is already a child of " +
                      GetListenerName());
    if (index == mCurrentComponent)
        ++mCurrentComponent;
    mComponents.insert(mComponents.begin() + index, component);
    component->SetNavigationLayer(this);
    component->AddListener(this);
    component->setWantsKeyboardFocus(true);
    return true;
}

bool AccessibilityLayer::AddComponents(const std::vector<SmartComponent*>& components, int index)
{
    if (index < 0 || index > static_cast<int>(mComponents.size())
        || std::find(components.begin(), components.end(), nullptr) != components.end())
        return false;
    if (components.empty())
        return true;
    std::unordered_set<const SmartComponent*> held(mComponents.begin(), mComponents.end());
    for (SmartComponent* component : components)
        if (!held.insert(component).second)
            KORVANE_THROW("[AccessibilityLayer] The component " + component->GetComponentName()
                          + " is already a child of " + GetListenerName());
    // One at a time, a widget inserted at the cursor moves it on by one, so the next one is
    // inserted at the cursor again: the cursor ends after the last of them when it stood on one
    // of their places, and stays where it is otherwise.
    const int count = static_cast<int>(components.size());
    if (index <= mCurrentComponent && mCurrentComponent < index + count)
        mCurrentComponent = index + count;
    mComponents.insert(mComponents.begin() + index, components.begin(), components.end());
    for (SmartComponent* component : components)
    {
        component->SetNavigationLayer(this);
        component->AddListener(this);
        component->setWantsKeyboardFocus(true);
    }
    return true;
}

void AccessibilityLayer::AddSubLayer(AccessibilityLayer* layer)
{
    if (layer == nullptr || layer == this)
        return;
    layer->mParent = this;
    mSubLayers.push_back(layer);
}

AccessibilityLayer* AccessibilityLayer::GetRootLayer()
{
    AccessibilityLayer* layer = this;
    // Bounded: a malformed tree with a cycle must not hang the key handler.
    for (int depth = 0; layer->mParent != nullptr && depth < 1000; ++depth)
        layer = layer->mParent;
    return layer;
}

AccessibilityLayer::SmartComponent* AccessibilityLayer::GetEdgeComponent(const AccessibilityLayer* layer, bool forward)
{
    for (int depth = 0; layer != nullptr && depth < 1000; ++depth)
    {
        if (!layer->mComponents.empty())
            return forward ? layer->mComponents.front() : layer->mComponents.back();
        if (layer->mSubLayers.empty())
            return nullptr;
        layer = forward ? layer->mSubLayers.front() : layer->mSubLayers.back();
    }
    return nullptr;
}

AccessibilityLayer::SmartComponent* AccessibilityLayer::GetNextComponent(bool forward)
{
    AccessibilityLayer* layer = this;
    // Every step either answers or moves a cursor or goes up; the bound only guards against a
    // tree that holds a cycle.
    for (int steps = 0; layer != nullptr && steps < 10000; ++steps)
    {
        auto& L = *layer;
        const int count = static_cast<int>(L.mComponents.size());
        const int subCount = static_cast<int>(L.mSubLayers.size());
        if (L.mTakeEdge && count > 0)
        {
            L.mTakeEdge = false;
            return forward ? L.mComponents.front() : L.mComponents.back();
        }
        if (L.mEnterEdgeSubLayer && subCount > 0)
        {
            L.mEnterEdgeSubLayer = false;
            AccessibilityLayer* S = forward ? L.mSubLayers.front() : L.mSubLayers.back();
            if (!S->mComponents.empty())
                return forward ? S->mComponents.front() : S->mComponents.back();
            if (!S->mSubLayers.empty())
            {
                AccessibilityLayer* D = forward ? S->mSubLayers.front() : S->mSubLayers.back();
                D->mTakeEdge = true;
                D->mEnterEdgeSubLayer = true;
                layer = D;
                continue;
            }
        }
        if (forward)
        {
            if (L.mCurrentComponent + 1 < count)
                return L.mComponents[L.mCurrentComponent + 1];
            if (L.mCurrentSubLayer + 1 < subCount)
            {
                ++L.mCurrentSubLayer;
                layer = L.mSubLayers[L.mCurrentSubLayer];
                layer->mTakeEdge = layer->mEnterEdgeSubLayer = true;
                continue;
            }
        }
        else
        {
            if (L.mCurrentComponent > 0 && L.mCurrentComponent - 1 < count)
                return L.mComponents[L.mCurrentComponent - 1];
            if (L.mCurrentSubLayer > 0 && L.mCurrentSubLayer - 1 < subCount)
            {
                --L.mCurrentSubLayer;
                layer = L.mSubLayers[L.mCurrentSubLayer];
                layer->mTakeEdge = layer->mEnterEdgeSubLayer = true;
                continue;
            }
        }
        if (L.mKeepFocus && std::any_of(L.mComponents.begin(), L.mComponents.end(),
                                        [](SmartComponent* c) { return c->isShowing(); }))
        {
            L.mTakeEdge = L.mEnterEdgeSubLayer = true;
            return forward ? L.mComponents.front() : L.mComponents.back();
        }
        if (L.mParent == nullptr)
            return GetEdgeComponent(&L, forward);
        layer = L.mParent;
    }
    return nullptr;
}

void AccessibilityLayer::onSmartComponentTextEditStarted(SmartComponent* component)
{
    const auto it = std::find(mComponents.begin(), mComponents.end(), component);
    if (it != mComponents.end())
        mCurrentComponent = static_cast<int32_t>(it - mComponents.begin());
    AccessibilityLayer* layer = this;
    for (int depth = 0; layer->mParent != nullptr && depth < 1000; ++depth)
    {
        auto& siblings = layer->mParent->mSubLayers;
        const auto position = std::find(siblings.begin(), siblings.end(), layer);
        if (position == siblings.end())
            break;
        layer->mParent->mCurrentSubLayer = static_cast<int32_t>(position - siblings.begin());
        layer = layer->mParent;
    }
}

void AccessibilityLayer::LetGo(SmartComponent* component)
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && (focused == component || component->isParentOf(focused)))
        component->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    component->setWantsKeyboardFocus(false);
    if (component->GetNavigationLayer() == this)
        component->SetNavigationLayer(nullptr);
}

void AccessibilityLayer::onSmartComponentDeleted(SmartComponent* component)
{
    LetGo(component);
    mComponents.erase(std::remove(mComponents.begin(), mComponents.end(), component), mComponents.end());
}

void AccessibilityLayer::ForgetComponents(const std::vector<SmartComponent*>& leaving)
{
    std::unordered_set<SmartComponent*> held(mComponents.begin(), mComponents.end());
    std::unordered_set<SmartComponent*> gone;
    gone.reserve(leaving.size());
    for (SmartComponent* component : leaving)
    {
        if (component == nullptr || held.count(component) == 0 || !gone.insert(component).second)
            continue;
        LetGo(component);
        component->RemoveListener(this);
    }
    if (gone.empty())
        return;
    mComponents.erase(std::remove_if(mComponents.begin(), mComponents.end(),
                                     [&gone](SmartComponent* component) { return gone.count(component) != 0; }),
                      mComponents.end());
}

bool AccessibilityLayer::LetGoBeforeDeletion(SmartComponent* component)
{
    if (component == nullptr || component->GetNavigationLayer() != this)
        return false;
    LetGo(component);
    component->RemoveListener(this);
    return true;
}

void AccessibilityLayer::ForgetPlaces(const std::vector<const SmartComponent*>& gone)
{
    if (gone.empty())
        return;
    // A list lets its items go last first, and they lie side by side in the order in their own
    // order: their places are then one run, the given ones read from the back, taken out with
    // one move. No widget is in the order twice, so no other place can be one of them. Any other
    // set of places is looked up one by one (a set of thousands of nodes, made for this pass).
    const auto run = std::find(mComponents.begin(), mComponents.end(), gone.back());
    if (static_cast<std::size_t>(mComponents.end() - run) >= gone.size()
        && std::equal(gone.rbegin(), gone.rend(), run))
    {
        mComponents.erase(run, run + static_cast<std::ptrdiff_t>(gone.size()));
        return;
    }
    const std::unordered_set<const SmartComponent*> places(gone.begin(), gone.end());
    mComponents.erase(std::remove_if(mComponents.begin(), mComponents.end(),
                                     [&places](const SmartComponent* component) { return places.count(component) != 0; }),
                      mComponents.end());
}

void AccessibilityLayer::PlaceRunAfter(const SmartComponent* anchor, const std::vector<SmartComponent*>& run,
                                       const std::vector<SmartComponent*>& leaving)
{
    const auto self = std::find(mComponents.begin(), mComponents.end(), anchor);
    const std::size_t start = self != mComponents.end() ? static_cast<std::size_t>(self - mComponents.begin()) + 1 : 0;
    // What a window scrolled by a row or refilled asks most: the run stands there already and
    // none of the leaving ones is in the layer.
    const bool inPlace = start + run.size() <= mComponents.size()
        && std::equal(run.begin(), run.end(), mComponents.begin() + static_cast<std::ptrdiff_t>(start))
        && std::none_of(leaving.begin(), leaving.end(),
                        [this](const SmartComponent* c) { return c != nullptr && c->GetNavigationLayer() == this; });
    if (inPlace)
        return;
    std::unordered_set<const SmartComponent*> inRun;
    inRun.reserve(run.size());
    std::vector<SmartComponent*> placed;
    placed.reserve(run.size());
    for (SmartComponent* component : run)
        if (component != nullptr && inRun.insert(component).second)
            placed.push_back(component);
    std::unordered_set<const SmartComponent*> moving(inRun);
    for (const SmartComponent* component : leaving)
        if (component != nullptr)
            moving.insert(component);
    SmartComponent* const current = mCurrentComponent >= 0 && mCurrentComponent < static_cast<int32_t>(mComponents.size())
        ? mComponents[static_cast<std::size_t>(mCurrentComponent)]
        : nullptr;
    std::unordered_set<const SmartComponent*> wasIn;
    std::vector<SmartComponent*> order;
    order.reserve(mComponents.size() + run.size());
    for (SmartComponent* component : mComponents)
    {
        if (moving.count(component) != 0)
            wasIn.insert(component);
        else
            order.push_back(component);
    }
    const auto at = std::find(order.begin(), order.end(), anchor);
    const auto insertAt = at != order.end() ? at + 1 : order.begin();
    const auto anchorIndex = static_cast<int32_t>(insertAt - order.begin()) - 1;
    order.insert(insertAt, placed.begin(), placed.end());
    for (SmartComponent* component : leaving)
    {
        if (component == nullptr || inRun.count(component) != 0 || wasIn.count(component) == 0)
            continue;
        // Out of the order, not deleted: it keeps the focus it has (its owner keeps in the run
        // the one that holds it), and takes none from Tab.
        component->RemoveListener(this);
        component->setWantsKeyboardFocus(false);
        if (component->GetNavigationLayer() == this)
            component->SetNavigationLayer(nullptr);
    }
    for (SmartComponent* component : placed)
    {
        if (wasIn.count(component) != 0)
            continue;
        component->SetNavigationLayer(this);
        component->AddListener(this);
        component->setWantsKeyboardFocus(true);
    }
    mComponents = std::move(order);
    // The cursor stays on its widget; on the list's place when its widget left.
    if (current != nullptr)
    {
        const auto found = std::find(mComponents.begin(), mComponents.end(), current);
        mCurrentComponent = found != mComponents.end() ? static_cast<int32_t>(found - mComponents.begin())
                                                       : std::max(anchorIndex, 0);
    }
}

std::string AccessibilityLayer::ShortcutToString(int keyCode, juce::ModifierKeys modifiers)
{
    return JuceKorvaneLib::ShortcutToString(modifiers.getRawFlags(), keyCode);
}

AccessibilityLayer::SmartComponent* AccessibilityLayer::FindKeyTarget(const ShortcutTable* table, int keyCode,
                                                                      juce::ModifierKeys modifiers)
{
    if (table == nullptr)
        return nullptr;
    const SShortcutKey key = ShortcutKeyOf(modifiers.getRawFlags(), keyCode);
    if (!key.IsValid())
        return nullptr;
    const auto it = table->find(key);
    return it != table->end() ? it->second : nullptr;
}

} // namespace Korvane::JuceKorvaneLib
