#include "widgets/windows/AWindow.h"

#include "lookandfeel/AColour.h"
#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"

#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <cfloat>
#include <climits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// The close symbol of the icon font (U+E905).
constexpr const char* kCloseGlyph = "\xEE\xA4\x85";
} // namespace

std::unique_ptr<AWindow> AWindow::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                         SShared& shared, UIBuilder* builder)
{
    AWindowAttributes attributes;
    ReadWindowAttributes(node, name, shared, attributes);
    auto window = std::make_unique<AWindow>(name, attributes);
    window->ReadAttributes(node, name, shared, builder);
    return window;
}

void AWindow::ReadWindowAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                   AWindowAttributes& a)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    a.title = LookupOrSubstitute(
        XMLUtils::GetRequiredAttributeString("window-title", &node, style, shared.mStringConstants, name),
        shared.mStringConstants);
    a.titleHeight = XMLUtils::ReadIntAttribute("title-height", &node, style, a.titleHeight, shared.mNumericConstants,
                                                INT_MAX);
    if (const auto* show = XMLUtils::FindAttributeWithFallback("show-close-button", &node, style))
        a.showCloseButton = XmlTools::GetBoolAttribute(show, XMLUtils::NodeName(node), shared.mNumericConstants);
    const std::pair<const char*, juce::Colour*> colours[] = {{"title-bg-color", &a.titleBgColour},
                                                             {"title-text-color", &a.titleTextColour},
                                                             {"close-button-hover-color", &a.closeButtonHoverColour},
                                                             {"title-separator-color", &a.titleSeparatorColour}};
    for (const auto& [attribute, colour] : colours)
        if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            *colour = AColour::GetColourFromAttribute(found, shared);
    a.titleTextX = XMLUtils::ReadFloatAttribute("title-text-x", &node, style, shared.mNumericConstants, a.titleTextX,
                                                 FLT_MAX);
    a.closeButtonSize = XMLUtils::ReadIntAttribute("close-button-size", &node, style, a.closeButtonSize,
                                                    shared.mNumericConstants, INT_MAX);
}

AWindow::AWindow(const std::string& name, const AWindowAttributes& a)
    : ATopLevelComponent(name, kCentreInParent),
      mTitle(a.title),
      mTitleHeight(a.titleHeight),
      mShowCloseButton(a.showCloseButton),
      mOwnedCloseButton(std::make_unique<Button>(name + "_Close", 0)),
      mTitleTextX(a.titleTextX),
      mTitleBgColour(a.titleBgColour),
      mTitleTextColour(a.titleTextColour),
      mTitleSeparatorColour(a.titleSeparatorColour)
{
    mCloseButton = mOwnedCloseButton.get();
    const int size = a.closeButtonSize != 0 ? a.closeButtonSize : std::max(a.titleHeight, 50) - 10;
    mCloseButton->setSize(size, size);
    mCloseButton->SetStateTextColours(mTitleTextColour, mTitleTextColour);
    if (mTitleTextColour.getAlpha() != 0)
        mCloseButton->mHoverColour = a.closeButtonHoverColour;
    mCloseButton->SetFont(ALookAndFeel::GetInstance()->GetIconFont());
    mCloseButton->SetText(kCloseGlyph);
    mCloseButton->mBackgroundColour = mTitleBgColour;
    mCloseButton->setVisible(mShowCloseButton);
    addChildComponent(mCloseButton, -1);
    mCloseButton->AddListener(this);
    mBackgroundColour = AColour::GetInstance()->GetColour("window-bg");
    RegisterSlot<void(int)>("CloseOrOpenCloseButton", e_void_int,
                            [this](int value) { mCloseButton->setVisible(value == 0); });
}

AWindow::~AWindow() { mCloseButton->RemoveListener(this); }

void AWindow::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mCloseButton->setVisible(mShowCloseButton);
    mCloseButton->SetFont(mCloseButton->GetFont().withHeight(GetFont().getHeight()));
    mCloseButton->mAlphaHitTest = true;
    removeChildComponent(mCloseButton);
    addChildComponent(mCloseButton, -1);
    const int inset = (mTitleHeight - mCloseButton->getHeight()) / 2;
    mCloseButton->setTopLeftPosition(getWidth() - mCloseButton->getWidth() - inset, inset);
    if (mOwnedCloseButton != nullptr)
        AddChildComponent(std::move(mOwnedCloseButton));
    mCloseButton->setVisible(mShowCloseButton);
    mTitleRatio = getHeight() > 0 ? static_cast<float>(mTitleHeight) / static_cast<float>(getHeight()) : 0.0f;
}

int AWindow::GetTitleBarHeight() const { return static_cast<int>(static_cast<float>(getHeight()) * mTitleRatio); }

void AWindow::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const int w = getWidth();
    const int h = GetTitleBarHeight();
    g.setColour(mTitleBgColour);
    g.fillRect(0, 0, w, h);
    if (mTitleSeparatorColour.getAlpha() != 0)
    {
        g.setColour(mTitleSeparatorColour);
        g.fillRect(juce::Rectangle<float>(16.0f, static_cast<float>(getHeight()) * mTitleRatio,
                                          static_cast<float>(w - 32), 1.0f));
    }
    g.setColour(mTitleTextColour);
    g.setFont(GetFont());
    const auto title = juce::String::fromUTF8(mTitle.c_str());
    if (mTitleTextX < 0.0f)
        g.drawText(title, juce::Rectangle<int>(0, 0, w, h), juce::Justification::centred, false);
    else
    {
        const int x = static_cast<int>(mTitleTextX * GetZoomFactor());
        g.drawText(title, juce::Rectangle<int>(x, 0, w - x, h), juce::Justification::centredLeft, false);
    }
}

void AWindow::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == mCloseButton)
        Close();
    else
        ATopLevelComponent::onSmartComponentClicked(component, event);
}
} // namespace Korvane::JuceKorvaneLib
