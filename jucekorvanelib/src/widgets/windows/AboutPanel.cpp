#include "widgets/windows/AboutPanel.h"

#include <mutex>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
struct ProductVersion
{
    std::mutex lock;
    std::string text = "0.0.0.0";
};

ProductVersion& TheProductVersion()
{
    static ProductVersion version;
    return version;
}

constexpr const char* kProductName = "Quartonyx Connect";

/// The instruction set the program was built for.
constexpr const char* BuiltArchitecture()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#else
    return "unknown";
#endif
}
} // namespace

void AboutPanel::SetProductVersion(const std::string& version)
{
    auto& product = TheProductVersion();
    std::lock_guard<std::mutex> guard(product.lock);
    product.text = version;
}

std::string AboutPanel::GetProductVersion()
{
    auto& product = TheProductVersion();
    std::lock_guard<std::mutex> guard(product.lock);
    return product.text;
}

std::string AboutPanel::BuildArchitectureText() { return std::string("(") + BuiltArchitecture() + ")"; }

std::string AboutPanel::BuildTimeText(const std::string& date, const std::string& time, const std::string& version)
{
    // The compiler writes the day with a blank before one digit ("Dec  8 2026"): one blank.
    std::string compact;
    for (const char c : date)
        if (c != ' ' || (!compact.empty() && compact.back() != ' '))
            compact += c;
    const auto dot = version.rfind('.');
    return compact + "-" + time + "_" + (dot == std::string::npos ? version : version.substr(dot + 1));
}

AboutPanel::AboutPanel(const std::string& name) : ATopLevelComponent(name, kDefaultFlags) {}

AboutPanel::~AboutPanel() { Unlisten(); }

void AboutPanel::Unlisten()
{
    for (SmartComponent* child : {mContent, mScrollableContent})
        if (child != nullptr)
            child->RemoveListener(this);
    mContent = mScrollableContent = nullptr;
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const std::string version = GetProductVersion();
    const std::pair<const char*, std::string> texts[] = {
        {"_Version", version},
        {"_Name", kProductName},
        {"_BuildArch", BuildArchitectureText()},
        {"_BuildTime", BuildTimeText(__DATE__, __TIME__, version)},
    };
    for (const auto& [suffix, text] : texts)
        if (auto* child = GetChildComponent(GetComponentName() + suffix, true); child != nullptr && child->GetText().empty())
            child->SetText(text);
    Unlisten();
    mContent = GetChildComponent("AboutPanel_Content", false);
    mScrollableContent = GetChildComponent("AboutPanel_ScrollableContent", true);
    for (SmartComponent* child : {mContent, mScrollableContent})
        if (child != nullptr)
            child->AddListener(this);
}

void AboutPanel::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) { Close(); }

} // namespace Korvane::JuceKorvaneLib
