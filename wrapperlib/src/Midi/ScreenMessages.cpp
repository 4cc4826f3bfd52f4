#include "Midi/ScreenMessages.h"

#include "Midi/ScreenText.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

namespace Korvane::WrapperLib
{
namespace
{
void AppendScreenFields(std::string& out, const ScreenFields& fields, bool cutLines)
{
    for (const auto& [key, bytes] : fields)
    {
        out.push_back(static_cast<char>(key & 0x7F));
        const bool line = cutLines && (key == 1 || key == 2);
        out.append(MaskTo7Bit(line ? std::string_view(bytes).substr(0, 16) : std::string_view(bytes)));
        out.push_back('\0');
    }
}
} // namespace

CategoryIcons MakeCategoryIcons()
{
    return {{"Bass", {3, 4}},
            {"Keys", {24, 25}},
            {"Lead", {26, 27}},
            {"Pad", {33, 34}},
            {"Piano", {40, 41}},
            {"Electric Piano", {13, 14}},
            {"Organ", {31, 32}},
            {"Strings", {49, 50}},
            {"Brass & Winds", {5, 6}},
            {"Drums", {11, 12}},
            {"Sequence", {45, 46}},
            {"Vocal", {55, 56}},
            {"Sound Effects", {47, 48}},
            {"Custom", {53, 54}},
            {"Template", {51, 0}}};
}

CategoryIconCodes FindCategoryIcons(const CategoryIcons& icons, const std::string& typeName)
{
    const auto found = icons.find(typeName);
    return found != icons.end() ? found->second : CategoryIconCodes {};
}

std::string BuildCommandMessage(int32_t command, const ScreenFields& fields, bool terminate)
{
    std::string out(1, static_cast<char>(command & 0x7F));
    AppendScreenFields(out, fields, false);
    if (terminate)
        out.push_back('\x01');
    return out;
}

std::string BuildHeaderMessage(int32_t icon, const std::string& text)
{
    return BuildCommandMessage(1, {{1, ByteField(icon)}, {2, text}}, false);
}

std::string BuildButtonBarMessage(const ScreenButtons& buttons)
{
    ScreenFields fields;
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        const int32_t base = 16 * static_cast<int32_t>(i + 1);
        fields[base] = ByteField(buttons[i].mLook);
        fields[base + 1] = buttons[i].mLabel;
        fields[base + 2] = ByteField(buttons[i].mIcon);
    }
    return BuildCommandMessage(3, fields, false);
}

std::string BuildLineMessage(const ScreenFields& fields)
{
    std::string out;
    AppendScreenFields(out, fields, true);
    return out;
}

std::string CenterText(const std::string& text, int32_t width)
{
    if (width <= 0)
        return {};
    std::string cut = text.substr(0, static_cast<std::size_t>(width));
    const int32_t n = width - static_cast<int32_t>(cut.size());
    const std::string side(static_cast<std::size_t>(n / 2), ' ');
    return side + cut + side + (n % 2 != 0 ? " " : "");
}

std::string NoteName(int32_t note)
{
    static constexpr const char* kPitchClasses[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note < 0 || note > 127)
        return {};
    return std::string(kPitchClasses[note % 12]) + std::to_string(note / 12 - 2);
}

std::string BuildFilterLines(const JuceKorvaneLib::BrowserDisplayRecord& filter, bool bracketValue, bool bracketName,
                             int32_t indicator)
{
    std::string line1 = ToScreenText(filter.mCategory, 16);
    if (bracketValue)
        line1 = "<" + CenterText(line1, 14) + ">";
    std::string line2 = ToScreenText((filter.mSelected ? "*" : "") + filter.mItem, 16);
    if (bracketName && !line2.empty())
        line2 = "<" + CenterText(line2, 14) + ">";
    else
        line2 = CenterText(line2, 16);
    ScreenFields fields {{1, line1}, {2, line2}};
    fields[3] = filter.mThird.empty() ? line1 : ToScreenText(filter.mThird);
    if (indicator != 0)
        fields[4] = "i" + ByteField(indicator);
    return BuildLineMessage(fields);
}
} // namespace Korvane::WrapperLib
