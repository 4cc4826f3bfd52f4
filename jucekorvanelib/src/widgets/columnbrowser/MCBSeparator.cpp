#include "widgets/columnbrowser/MCBSeparator.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"

#include <CLog.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace MCBNames = ColumnBrowserNames;

std::unique_ptr<MCBSeparator> MCBSeparator::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    auto separator = std::make_unique<MCBSeparator>(name, &shared);
    separator->mListNames = XMLUtils::GetAttributeList(MCBNames::kListNames, &node, nullptr, shared.mStringConstants, ";");
    if (separator->mListNames.empty())
        KLOG("GUI", kLogDebug, "Mandatory attribute ", MCBNames::kListNames, " not found or is empty for component : ", name);
    separator->mVertical = XMLUtils::ReadBoolAttribute(MCBNames::kIsVertical, &node, nullptr, false, shared.mNumericConstants);
    return separator;
}

std::unique_ptr<MCBSeparator> MCBSeparator::CopyOf(const MCBSeparator& separator, int64_t index, float scale)
{
    const std::string name = index < 0 ? separator.GetComponentName()
                                       : separator.GetComponentName() + "_" + std::to_string(index);
    auto copy = std::make_unique<MCBSeparator>(name, separator.mShared);
    copy->CopyAttributesFrom(separator);
    copy->mVertical = separator.mVertical;
    copy->mListNames = separator.mListNames;
    copy->mIndex = index < 0 ? 0 : static_cast<uint64_t>(index);
    copy->setSize(static_cast<int>(std::floor(separator.getWidth() * scale)),
                  static_cast<int>(std::floor(separator.getHeight() * scale)));
    return copy;
}
} // namespace Korvane::JuceKorvaneLib
