// Resolutions: the list of window sizes of a layout, the choice of one (by name, zoom step or
// display) and its consequences (root size, scale, size parameter, image folder).

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "lookandfeel/BaseLookAndFeel.h"
#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
/// A window size from an expression: a value that is not a finite number within 0..100000
/// pixels is an error instead of an undefined conversion.
int ReadSize(const std::string& resolution, const char* attribute, const rapidxml::xml_node<char>& node,
             const ConstantsMap& constants)
{
    const auto* found = node.first_attribute(attribute);
    if (found == nullptr)
        return 0;
    const double value = ArithmeticExpression::Evaluate(XMLUtils::AttributeText(found), constants);
    if (!std::isfinite(value) || value < 0.0 || value > 100000.0)
        KORVANE_THROW("Resolution " + resolution + ": " + attribute + " out of range (0 to 100000)");
    return static_cast<int>(value);
}

class Restore
{
public:
    explicit Restore(bool& flag) : mFlag(flag) { mFlag = true; }
    ~Restore() { mFlag = false; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    bool& mFlag;
};
} // namespace

int UIBuilder::ResolutionPercentage(const std::string& name)
{
    long long value = 0;
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
    {
        value = std::min<long long>(value * 10 + (name[digits] - '0'), std::numeric_limits<int>::max());
        ++digits;
    }
    return digits == 0 ? -1 : static_cast<int>(value);
}

void UIBuilder::BuildResolutionsNode(const Node* node)
{
    mShared.mResolutions.clear();
    if (node != nullptr)
        for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            if (XMLUtils::NodeName(*child) == "xmlfile")
            {
                ReadXmlFileNode(*child);
                break;
            }
            const Attribute* name = child->first_attribute("name");
            RequireAttribute(name, KORVANE_FILE, __LINE__, "name");
            Resolution resolution;
            resolution.name = XMLUtils::AttributeText(name);
            const Attribute* path = child->first_attribute("path");
            resolution.imageFolder = path != nullptr ? XMLUtils::AttributeText(path) : resolution.name;
            resolution.width = ReadSize(resolution.name, "w", *child, mShared.mNumericConstants);
            resolution.height = ReadSize(resolution.name, "h", *child, mShared.mNumericConstants);
            mShared.mResolutions.push_back(std::move(resolution));
        }
    if (mShared.mSizeParamId == -1)
        return;
    IParameterController* controller = GetSizeController();
    if (controller == nullptr)
        return;
    const std::vector<std::string> values = controller->GetItemList();
    if (!mShared.mResolutions.empty())
        KorvaneImageManager::GetInstance()->SetSize(mShared.mResolutions.back().imageFolder);
    if (values.size() != mShared.mResolutions.size())
        KORVANE_THROW("The resolutions node doesn't match the size parameter: The number of resolutions is not the same.");
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != mShared.mResolutions[i].name)
            KORVANE_THROW("The resolutions node doesn't match the size parameter: Got \"" + values[i] +
                          "\" in param, \"" + mShared.mResolutions[i].name + "\" in resolution node.");
}

void UIBuilder::AddResolutionListener(IResolutionListener* listener)
{
    if (listener != nullptr && std::find(mResolutionListeners.begin(), mResolutionListeners.end(), listener) ==
                                   mResolutionListeners.end())
        mResolutionListeners.push_back(listener);
}

void UIBuilder::RemoveResolutionListener(IResolutionListener* listener)
{
    mResolutionListeners.erase(std::remove(mResolutionListeners.begin(), mResolutionListeners.end(), listener),
                               mResolutionListeners.end());
}

void UIBuilder::SetResolution(const std::string& name)
{
    if (mInSetResolution)
        return;
    Restore guard(mInSetResolution);
    struct Resizing
    {
        ViewComp* view;
        explicit Resizing(ViewComp* v) : view(v)
        {
            if (view != nullptr)
                view->SetResizing(true);
        }
        ~Resizing()
        {
            if (view != nullptr)
                view->SetResizing(false);
        }
    } resizing(dynamic_cast<ViewComp*>(mRootComponent));
    mShared.mCurrentResolution = name;
    const auto& list = mShared.mResolutions;
    const auto found = std::find_if(list.begin(), list.end(), [&](const Resolution& r) { return r.name == name; });
    if (found == list.end())
    {
        if (!name.empty())
            KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [SetResolution] ", "Resolution ", name,
                 " not found in UIBuilder");
        if (!list.empty() && mRootComponent != nullptr)
        {
            mRootComponent->setBounds(mRootComponent->getX(), mRootComponent->getY(), list.back().width,
                                      list.back().height);
            if (mShared.mSlotIndex != 0)
                return;
            // The root has the reference size now: the scale is the reference's as well.
            mShared.mScale = 1.0f;
            if (KorvaneContext* context = mRootComponent->GetContext())
                context->mZoomFactor = 1.0f;
            ALookAndFeel::GetInstance()->SetScale(1.0f);
        }
        return;
    }
    if (mShared.mSizeParamId != -1 && mShared.mSlotIndex == 0)
        if (IParameterController* controller = GetSizeController())
        {
            const int n = controller->GetNbDiscreteValues();
            const float position = static_cast<float>(found - list.begin());
            const float value = n > 1 ? position / static_cast<float>(n - 1) : 0.0f;
            if (controller->GetValue() != value)
                controller->SetValue(true, value);
        }
    UpdateImageResolution();
    UpdateRootCompSize();
    const auto listeners = mResolutionListeners;
    for (IResolutionListener* listener : listeners)
        listener->OnResolutionChanged();
}

void UIBuilder::UpdateRootCompSize()
{
    const auto& list = mShared.mResolutions;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Resolution& r) { return r.name == mShared.mCurrentResolution; });
    if (found == list.end())
        return;
    const int percentage = ResolutionPercentage(found->name);
    if (percentage < 0)
    {
        KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [UpdateRootCompSize] ", "Resolution ",
             mShared.mCurrentResolution, " Invalid name, should be of type 90% ");
        return;
    }
    if (mShared.mSlotIndex != 0 || mRootComponent == nullptr)
        return;
    const int reference = ResolutionPercentage(list.back().name);
    if (reference <= 0)
    {
        // A reference of 0% (or without a number) cannot scale anything: keep the scale.
        KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [UpdateRootCompSize] ", "Resolution ", list.back().name,
             " can't be the reference resolution, the scale stays ", mShared.mScale);
    }
    else
        mShared.mScale = static_cast<float>(percentage) / static_cast<float>(reference);
    if (KorvaneContext* context = mRootComponent->GetContext())
        context->mZoomFactor = mShared.mScale;
    mRootComponent->SetSize(found->width, found->height);
    ALookAndFeel::GetInstance()->SetScale(mShared.mScale);
}

bool UIBuilder::GetRootDisplay(juce::Rectangle<int>& userArea, double& scale) const
{
    if (mRootComponent == nullptr)
        return false;
    const auto position = mRootComponent->localPointToGlobal(juce::Point<int>());
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(position);
    if (display == nullptr)
        return false;
    userArea = display->userArea;
    scale = display->scale;
    return true;
}

void UIBuilder::UpdateImageResolution()
{
    const auto& list = mShared.mResolutions;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Resolution& r) { return r.name == mShared.mCurrentResolution; });
    if (found == list.end())
        return;
    const int current = ResolutionPercentage(found->name);
    juce::Rectangle<int> area;
    double scale = 1.0;
    if (!GetRootDisplay(area, scale) || !mImageResolutionSwitching)
        return;
    if (!(scale > 0.0))
        scale = 1.0;
    for (const Resolution& resolution : list)
        if (current <= ResolutionPercentage(resolution.name) / scale)
        {
            KorvaneImageManager::GetInstance()->SetSize(resolution.imageFolder);
            return;
        }
    KorvaneImageManager::GetInstance()->SetSize(list.back().imageFolder);
}

bool UIBuilder::SetNextResolution()
{
    const auto& list = mShared.mResolutions;
    std::size_t k = list.size();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == mShared.mCurrentResolution)
            k = i;
    if (k + 1 >= list.size())
        return false;
    SetResolution(list[k + 1].name);
    return true;
}

bool UIBuilder::SetPreviousResolution()
{
    const auto& list = mShared.mResolutions;
    std::size_t k = list.size();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == mShared.mCurrentResolution)
            k = i;
    if (k < 1)
        return false;
    SetResolution(list[k - 1].name);
    return true;
}

void UIBuilder::FitResolutionToScreen()
{
    juce::Rectangle<int> area;
    double scale = 1.0;
    if (GetRootDisplay(area, scale))
        ChooseResolutionForDisplay(area.getWidth(), area.getHeight(), scale);
}

void UIBuilder::ChooseResolutionForDisplay(int areaWidth, int areaHeight, double displayScale)
{
    const auto& list = mShared.mResolutions;
    if (list.empty())
        return;
    if (mShared.mSizeParamId != -1)
        if (IParameterController* controller = GetSizeController())
        {
            const int n = controller->GetNbDiscreteValues();
            const float value = controller->GetValue();
            if (n > 0 && std::isfinite(value))
            {
                const long index = std::lround(std::clamp(value, 0.0f, 1.0f) * static_cast<float>(std::max(n - 1, 0)));
                if (index >= 0 && static_cast<std::size_t>(index) < list.size() &&
                    list[static_cast<std::size_t>(index)].width < areaWidth &&
                    list[static_cast<std::size_t>(index)].height < areaHeight)
                {
                    SetResolution(list[static_cast<std::size_t>(index)].name);
                    return;
                }
            }
        }
    std::string candidate = list.front().name;
    for (const Resolution& resolution : list)
        if (static_cast<float>(resolution.width) < static_cast<float>(areaWidth * displayScale) &&
            resolution.height < areaHeight)
            candidate = resolution.name;
    SetResolution(candidate);
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
