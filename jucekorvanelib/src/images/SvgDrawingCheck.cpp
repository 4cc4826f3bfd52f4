#include "images/SvgDrawingCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Any number written where the toolkit reads a coordinate, a size or a transform.
constexpr double kMaxNumber = 1.0e6;
/// Any coordinate once units, transforms, sizes and stroke widths apply: far inside the range of
/// the toolkit's integer rectangles.
constexpr double kMaxExtent = 1.0e8;
/// The largest side, in pixels, of the area a drawing is drawn in.
constexpr double kMaxClipSide = 1.0e4;
/// Dashes and gaps of all dashed lines of a drawing together.
constexpr double kMaxDashSegments = 2.0e5;
/// Elements drawn once references are followed.
constexpr std::size_t kMaxDrawnElements = 20000;
/// References followed one inside the other, and the levels of the document the toolkit's
/// reader descends on the way (it recurses down to each target it looks up and draws from there).
constexpr int kMaxReferenceNesting = 16;
constexpr int kMaxReferenceLevels = 2000;
/// Elements searched by reference look-ups and characters of style sheets read for classes
/// (about a second of the message thread).
constexpr double kMaxLookupWork = 5.0e8;
/// Pixels and side of an embedded image once scaled to its element's size.
constexpr double kMaxImagePixels = 64.0 * 1024 * 1024;
constexpr double kMaxImageSide = 65500;
/// How much more text may be stretched along one axis than along the other: past that, the
/// toolkit's edge table of its glyphs copies a line onto itself.
constexpr double kMaxTextAnisotropy = 8;
/// Style properties the toolkit reads for each drawn element (each may search the style sheet).
constexpr double kStyleReadsPerElement = 16;

/// The attributes and style properties the toolkit reads numbers from.
const char* const kNumericNames[] = {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "rx", "ry", "fx", "fy",
                                     "width", "height", "dx", "dy", "points", "d", "viewBox", "transform",
                                     "gradientTransform", "stroke-width", "stroke-dasharray", "font-size"};

const char* const kShapeTags[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};

struct Hazard
{
    std::string why;
};

/// A number as the reasons write it (six significant digits).
juce::String Text(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

[[noreturn]] void Refuse(const juce::String& why)
{
    throw Hazard {why.toStdString()};
}

bool IsShape(const juce::String& tag)
{
    return std::any_of(std::begin(kShapeTags), std::end(kShapeTags), [&](const char* t) { return tag == t; });
}

/// A number as the toolkit reads it, with the factor of the unit written right behind it.
struct Number
{
    double value;
    double unit;
};

/// The decimal numbers of `text` in their order (digits, a point, an exponent; never hexadecimal,
/// as the toolkit reads them); a percentage counts as that part of `percentBase`.
std::vector<Number> NumbersOf(const juce::String& text, double percentBase)
{
    const std::string s = text.toStdString();
    const std::size_t n = s.size();
    const auto digit = [&](std::size_t i) { return i < n && std::isdigit(static_cast<unsigned char>(s[i])) != 0; };
    std::vector<Number> numbers;
    for (std::size_t i = 0; i < n;)
    {
        if (!digit(i) && !(s[i] == '.' && digit(i + 1)))
        {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (digit(i))
            ++i;
        if (i < n && s[i] == '.')
            for (++i; digit(i);)
                ++i;
        if (i < n && (s[i] == 'e' || s[i] == 'E'))
        {
            std::size_t j = i + 1;
            if (j < n && (s[j] == '+' || s[j] == '-'))
                ++j;
            if (digit(j))
                for (i = j; digit(i);)
                    ++i;
        }
        double value = std::strtod(s.substr(start, i - start).c_str(), nullptr);
        if (start > 0 && s[start - 1] == '-')
            value = -value;
        double unit = 1;
        const std::string suffix = s.substr(i, 2);
        if (suffix == "in")
            unit = 96;
        else if (suffix == "cm")
            unit = 96 / 2.54;
        else if (suffix == "mm")
            unit = 96 / 25.4;
        else if (suffix == "pc")
            unit = 15;
        else if (!suffix.empty() && suffix[0] == '%')
            unit = percentBase / 100;
        numbers.push_back({value, unit});
    }
    return numbers;
}

/// The largest size any number of `text` writes, units applied.
double Magnitude(const juce::String& text, double percentBase)
{
    double largest = 0;
    for (const Number& number : NumbersOf(text, percentBase))
        largest = std::max(largest, std::abs(number.value * number.unit));
    return largest;
}

/// The values of `property` in a style list or a style sheet ("name: value" up to ';' or '}').
/// Every item of that name counts: where the toolkit takes one, the check weighs them all.
/// Reads the text's UTF-8 bytes in one pass: indexing a juce::String by position walks it from
/// its start, which made a style sheet of some thousand rules take minutes to search.
std::vector<juce::String> PropertyValues(const juce::String& text, const juce::String& property)
{
    std::vector<juce::String> values;
    const std::string_view bytes(text.toRawUTF8(), text.getNumBytesAsUTF8());
    const std::string_view name(property.toRawUTF8(), property.getNumBytesAsUTF8());
    if (name.empty())
        return values;
    for (std::size_t at = bytes.find(name); at != std::string_view::npos; at = bytes.find(name, at + 1))
    {
        // The character before the name, whole (UTF-8 continuation bytes are 10xxxxxx).
        std::size_t lead = at;
        while (lead > 0 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80)
            --lead;
        const juce::juce_wchar before =
            at > 0 ? *juce::CharPointer_UTF8(bytes.data() + (lead > 0 ? lead - 1 : 0)) : ' ';
        if (juce::CharacterFunctions::isLetterOrDigit(before) || before == '-' || before == '_')
            continue;
        juce::CharPointer_UTF8 i(bytes.data() + at + name.size());
        const char* const stop = bytes.data() + bytes.size();
        while (i.getAddress() < stop && juce::CharacterFunctions::isWhitespace(*i))
            ++i;
        if (i.getAddress() >= stop || *i != ':')
            continue;
        const std::size_t start = static_cast<std::size_t>(i.getAddress() - bytes.data()) + 1;
        const std::size_t end = std::min(bytes.find_first_of(";}", start), bytes.size());
        values.push_back(juce::String::fromUTF8(bytes.data() + start, static_cast<int>(end - start)).trim());
    }
    return values;
}

/// The id an "url(#id)" value names, empty for any other value.
juce::String UrlId(const juce::String& value)
{
    if (!value.trimStart().startsWithIgnoreCase("url"))
        return {};
    return value.fromFirstOccurrenceOf("#", false, false).upToLastOccurrenceOf(")", false, false).trim();
}

/// Where the toolkit's transforms may take a point: |T(p)| <= stretch * |p| + shift, and how
/// close they may bring two points: |T(p) - T(q)| >= squeeze * |p - q|.
struct Reach
{
    double stretch = 1;
    double shift = 0;
    double squeeze = 1;

    /// This reach followed by `inner` (applied first): the stretch only ever grows and the
    /// squeeze only ever shrinks, so a bound stays a bound whichever of the transforms the
    /// toolkit applies.
    Reach Then(const Reach& inner) const
    {
        return {stretch * std::max(1.0, inner.stretch), shift + stretch * inner.shift,
                squeeze * std::min(1.0, inner.squeeze)};
    }
    double Of(double size) const { return stretch * size + shift; }
    /// Where the inverse of the transforms, which the toolkit takes of the clip it draws in, may
    /// take a point of that clip at `size` from the origin.
    double OfInverse(double size) const { return (size + shift) / squeeze; }
};

/// The linear part of a transform (x' = a x + b y, y' = c x + d y), as the toolkit's
/// AffineTransform holds it.
struct Linear
{
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;

    /// `inner` applied first, then this.
    Linear After(const Linear& inner) const
    {
        return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, c * inner.a + d * inner.c,
                c * inner.b + d * inner.d};
    }
    /// How much more it stretches one direction than another: its larger singular value over its
    /// smaller (infinite when it collapses an axis).
    double Anisotropy() const
    {
        const double frobenius = a * a + b * b + c * c + d * d;
        const double determinant = std::abs(a * d - b * c);
        const double largest = (frobenius + std::sqrt(std::max(0.0, frobenius * frobenius - 4 * determinant * determinant))) / 2;
        return determinant > 0 ? largest / determinant : std::numeric_limits<double>::infinity();
    }
};

/// The numbers of one transform item as the toolkit reads them: the text between its
/// parentheses cut at commas and spaces only, each piece read as a float from its start (what
/// starts with no number reads 0, as does a value that is infinite or not a number), six of
/// them whatever the item names; `count` is how many pieces there were.
struct TransformArguments
{
    double v[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
};

TransformArguments ArgumentsOf(const juce::String& item)
{
    juce::StringArray tokens;
    tokens.addTokens(item.fromFirstOccurrenceOf("(", false, false).upToFirstOccurrenceOf(")", false, false), ", ", "");
    tokens.removeEmptyStrings(true);
    TransformArguments arguments;
    arguments.count = tokens.size();
    for (int i = 0; i < 6; ++i)
    {
        const float value = tokens[i].getFloatValue();
        arguments.v[i] = std::isfinite(value) ? static_cast<double>(value) : 0.0;
    }
    return arguments;
}

/// The reach of a "transform" list, read item by item as the toolkit reads it, and its linear
/// part in full.
Reach ReachOfTransform(juce::String text, Linear& linear)
{
    Reach reach;
    double shifts = 0;
    linear = {};
    while (text.isNotEmpty())
    {
        const TransformArguments arguments = ArgumentsOf(text);
        const double* const n = arguments.v;
        double v[6];
        for (std::size_t i = 0; i < 6; ++i)
            v[i] = std::abs(n[i]);
        double stretch = 1;
        double squeeze = 1;
        Linear item;
        if (text.startsWithIgnoreCase("matrix"))
        {
            item = {n[0], n[2], n[1], n[3]};
            stretch = std::max(v[0] + v[2], v[1] + v[3]);
            shifts += v[4] + v[5];
            // The smaller singular value: the determinant over the larger, which the Frobenius
            // norm bounds.
            const double norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
            const double determinant = n[0] * n[3] - n[1] * n[2];
            squeeze = norm > 0 ? std::abs(determinant) / norm : 0;
        }
        else if (text.startsWithIgnoreCase("translate"))
            shifts += v[0] + v[1];
        else if (text.startsWithIgnoreCase("scale"))
        {
            // One factor scales both axes.
            const double y = arguments.count > 1 ? n[1] : n[0];
            item = {n[0], 0, 0, y};
            stretch = std::max(v[0], std::abs(y));
            squeeze = std::min(v[0], std::abs(y));
        }
        else if (text.startsWithIgnoreCase("rotate"))
        {
            const double angle = juce::degreesToRadians(n[0]);
            item = {std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle)};
            stretch = 1.5; // |cos| + |sin|
            shifts += 3 * (v[1] + v[2]);
        }
        else if (text.startsWithIgnoreCase("skewX") || text.startsWithIgnoreCase("skewY"))
        {
            const double tangent = std::tan(juce::degreesToRadians(n[0]));
            item = text.startsWithIgnoreCase("skewX") ? Linear {1, tangent, 0, 1} : Linear {1, 0, tangent, 1};
            const double shear = std::abs(tangent);
            stretch = 1 + shear;
            squeeze = 1 / std::sqrt(2 + shear * shear); // determinant 1 over the Frobenius norm
        }
        // The toolkit applies the later items first.
        linear = linear.After(item);
        reach.stretch *= std::max(1.0, stretch);
        reach.squeeze *= std::min(1.0, squeeze);
        text = text.fromFirstOccurrenceOf(")", false, false).trimStart();
    }
    reach.shift = reach.stretch * shifts;
    return reach;
}

/// What a drawn element gets from the elements that lead to it.
struct Frame
{
    Reach reach;
    double percentBase = 512; ///< the toolkit's first viewport: 512 by 512
    double viewport = 512;
    Linear linear; ///< the transforms' linear part, as the toolkit composes it
    std::vector<juce::String> referrerDashes; ///< dash lists of "use" elements that draw a shape
    double referrerStroke = 0;
    int references = 0; ///< references followed to get here
    int levels = 0;     ///< document levels descended to their targets
};

class Checker
{
public:
    explicit Checker(const juce::XmlElement& svg)
    {
        Index(svg, nullptr);
    }

    void Run(const juce::XmlElement& svg)
    {
        Visit(svg, Frame());
        if (mLookups * mElements > kMaxLookupWork)
            Refuse("its references search " + Text(mLookups * mElements) + " elements");
    }

private:
    /// Parents, ids, the style sheet, and every number checked.
    void Index(const juce::XmlElement& element, const juce::XmlElement* parent)
    {
        ++mElements;
        mParents[&element] = parent;
        mLevels[&element] = parent == nullptr ? 1 : mLevels[parent] + 1;
        if (element.hasAttribute("id") && !element.hasTagName("defs"))
            mIds[element.getStringAttribute("id")].push_back(&element);
        if (element.getTagNameWithoutNamespace() == "style")
            mCss += element.getAllSubText() + "\n";
        for (const char* name : kNumericNames)
        {
            CheckNumbers(element, name, element.getStringAttribute(name));
            for (const juce::String& value : PropertyValues(element.getStringAttribute("style"), name))
                CheckNumbers(element, name, value);
        }
        for (const juce::XmlElement* child : element.getChildIterator())
            if (!child->isTextElement())
                Index(*child, &element);
        if (parent == nullptr)
            for (const char* name : kNumericNames)
                for (const juce::String& value : PropertyValues(mCss, name))
                    CheckNumbers(element, name, value);
    }

    static void CheckNumbers(const juce::XmlElement& element, const char* name, const juce::String& text)
    {
        for (const Number& number : NumbersOf(text, 0))
            if (!std::isfinite(number.value) || std::abs(number.value) > kMaxNumber)
                Refuse("the number " + Text(number.value) + " of \"" + name + "\" in <" +
                       element.getTagName() + "> is beyond " + Text(kMaxNumber));
    }

    const juce::XmlElement* Parent(const juce::XmlElement* element) const
    {
        const auto found = mParents.find(element);
        return found == mParents.end() ? nullptr : found->second;
    }

    /// The values the toolkit's style look-up may find for the element: its attribute, its style
    /// list, the style sheet by its class, else the same of its parents in the document.
    std::vector<juce::String> StyleValues(const juce::XmlElement* element, const juce::String& property) const
    {
        for (; element != nullptr; element = Parent(element))
        {
            if (element->hasAttribute(property))
                return {element->getStringAttribute(property)};
            const juce::String style = element->getStringAttribute("style");
            std::vector<juce::String> values =
                style.isNotEmpty() ? PropertyValues(style, property)
                                   : (element->hasAttribute("class") ? PropertyValues(mCss, property)
                                                                     : std::vector<juce::String>());
            if (!values.empty())
                return values;
        }
        return {};
    }

    juce::String InheritedAttribute(const juce::XmlElement* element, const juce::String& name) const
    {
        for (; element != nullptr; element = Parent(element))
            if (element->hasAttribute(name))
                return element->getStringAttribute(name);
        return {};
    }

    double LargestStyleValue(const juce::XmlElement& element, const char* property, double percentBase) const
    {
        double largest = 0;
        for (const juce::String& value : StyleValues(&element, property))
            largest = std::max(largest, Magnitude(value, percentBase));
        return largest;
    }

    void Lookup() { ++mLookups; }

    /// The frame of what a reference to `target` draws; `cycles`: whether reaching the target
    /// again would draw it again for ever.
    Frame Follow(const juce::XmlElement& target, const juce::String& id, Frame frame, bool cycles)
    {
        if (cycles && std::find(mStack.begin(), mStack.end(), &target) != mStack.end())
            Refuse("the reference to \"#" + id + "\" leads back to itself");
        frame.references += 1;
        frame.levels += mLevels[&target];
        if (frame.references > kMaxReferenceNesting || frame.levels > kMaxReferenceLevels)
            Refuse("its references lead " + Text(frame.references) + " deep, through " + Text(frame.levels) +
                   " levels");
        return frame;
    }

    void CheckReach(const juce::XmlElement& element, const Frame& frame, double size) const
    {
        // A stretch alone beyond the range turns even a zero size into no number.
        const double reach = std::max(frame.reach.Of(size), frame.reach.stretch);
        if (!(reach <= kMaxExtent))
            Refuse("<" + element.getTagName() + "> reaches " + Text(reach) + ", beyond " +
                   Text(kMaxExtent));
        // The clip the element is drawn in, taken back through transforms that nearly collapse
        // an axis, leaves the range as well.
        const double clip = frame.reach.OfInverse(std::max(frame.viewport, kMaxClipSide));
        if (!(clip <= kMaxExtent))
            Refuse("<" + element.getTagName() + "> is squeezed by a factor of " + Text(frame.reach.squeeze) +
                   ": its clip reaches " + Text(clip) + ", beyond " + Text(kMaxExtent));
    }

    /// Checks what the toolkit draws for the element; `clipped`: whether it also reads the
    /// element's clip path (it does for the children of groups and drawings, not for what a "use"
    /// draws, the shapes right inside a clip path or the spans of a text).
    void Visit(const juce::XmlElement& element, Frame frame, bool clipped = true)
    {
        if (++mDrawn > kMaxDrawnElements)
            Refuse("more than " + Text(static_cast<double>(kMaxDrawnElements)) + " elements are drawn once references are followed");
        // Each style property the toolkit reads searches the style sheet at every classed level.
        if (mCss.isNotEmpty())
        {
            int classed = 1;
            for (const juce::XmlElement* e = &element; e != nullptr; e = Parent(e))
                classed += e->hasAttribute("class") ? 1 : 0;
            mLookupWork += kStyleReadsPerElement * classed * mCss.length();
            if (mLookupWork > kMaxLookupWork)
                Refuse("its style sheet is searched " + Text(mLookupWork) + " times");
        }
        mStack.push_back(&element);
        const juce::String tag = element.getTagNameWithoutNamespace();
        if (element.hasAttribute("transform"))
        {
            Linear own;
            frame.reach = frame.reach.Then(ReachOfTransform(element.getStringAttribute("transform"), own));
            frame.linear = frame.linear.After(own);
        }
        CheckReach(element, frame, 0);
        bool drawn = true;
        if (tag == "svg")
            VisitViewport(element, frame);
        else if (tag == "g" || tag == "a" || tag == "switch")
            VisitChildren(element, frame);
        else if (IsShape(tag))
            CheckShape(element, frame);
        else if (tag == "use")
            VisitUse(element, frame);
        else if (tag == "text" || tag == "tspan")
            VisitText(element, frame);
        else if (tag == "image")
            CheckImage(element, frame);
        else
            drawn = false;
        if (drawn)
            VisitClipAndFills(element, frame, clipped);
        mStack.pop_back();
    }

    void VisitChildren(const juce::XmlElement& element, const Frame& frame, bool clipped = true)
    {
        for (const juce::XmlElement* child : element.getChildIterator())
            if (!child->isTextElement())
                Visit(*child, frame, clipped);
    }

    void VisitViewport(const juce::XmlElement& element, Frame frame)
    {
        if (element.hasAttribute("width") || element.hasAttribute("height"))
            frame.viewport = std::max({Magnitude(element.getStringAttribute("width"), frame.percentBase),
                                       Magnitude(element.getStringAttribute("height"), frame.percentBase), 100.0});
        const std::vector<Number> box = NumbersOf(element.getStringAttribute("viewBox"), frame.percentBase);
        double size = frame.viewport;
        if (box.size() >= 4 && box[2].value * box[2].unit > 0 && box[3].value * box[3].unit > 0)
        {
            const double x = std::abs(box[0].value * box[0].unit);
            const double y = std::abs(box[1].value * box[1].unit);
            const double w = box[2].value * box[2].unit;
            const double h = box[3].value * box[3].unit;
            const juce::String placement = element.getStringAttribute("preserveAspectRatio").trim();
            if (placement.equalsIgnoreCase("none"))
            {
                // Stretched to fit: each axis by its own factor.
                const auto side = [&](const char* name) {
                    const double written = Magnitude(element.getStringAttribute(name), frame.percentBase);
                    return element.hasAttribute(name) && written > 0 ? written : frame.viewport;
                };
                frame.linear = frame.linear.After({side("width") / w, 0, 0, side("height") / h});
            }
            if (placement.isNotEmpty())
            {
                const double stretch = std::max(frame.viewport / w, frame.viewport / h);
                const double squeeze = std::min(frame.viewport / w, frame.viewport / h);
                frame.reach =
                    frame.reach.Then({stretch, std::max(1.0, stretch) * (x + y) + 2 * frame.viewport, squeeze});
            }
            frame.percentBase = std::max(w, h);
            size = x + y + w + h;
        }
        else
            frame.percentBase = std::max(frame.percentBase, frame.viewport);
        CheckReach(element, frame, size);
        VisitChildren(element, frame);
    }

    void CheckShape(const juce::XmlElement& element, const Frame& frame)
    {
        const juce::String tag = element.getTagNameWithoutNamespace();
        const double base = frame.percentBase;
        const auto m = [&](const char* name) { return Magnitude(element.getStringAttribute(name), base); };
        double size = 0;
        double length = 0;
        if (tag == "path")
        {
            const juce::Path path = juce::Drawable::parseSVGPath(element.getStringAttribute("d"));
            const juce::Rectangle<float> bounds = path.getBounds();
            size = std::max({std::abs(bounds.getX()), std::abs(bounds.getRight()), std::abs(bounds.getY()),
                             std::abs(bounds.getBottom())});
            // A curve is never longer than its control polygon.
            juce::Point<float> last;
            for (juce::Path::Iterator it(path); it.next();)
            {
                const auto to = [&](float x, float y) {
                    length += last.getDistanceFrom({x, y});
                    last = {x, y};
                };
                if (it.elementType == juce::Path::Iterator::startNewSubPath)
                    last = {it.x1, it.y1};
                else if (it.elementType == juce::Path::Iterator::lineTo)
                    to(it.x1, it.y1);
                else if (it.elementType == juce::Path::Iterator::quadraticTo)
                {
                    to(it.x1, it.y1);
                    to(it.x2, it.y2);
                }
                else if (it.elementType == juce::Path::Iterator::cubicTo)
                {
                    to(it.x1, it.y1);
                    to(it.x2, it.y2);
                    to(it.x3, it.y3);
                }
                else
                    length += size * 2; // back to the start of the sub-path
            }
        }
        else if (tag == "rect")
        {
            size = m("x") + m("y") + m("width") + m("height");
            length = 2 * (m("width") + m("height"));
        }
        else if (tag == "circle")
        {
            size = m("cx") + m("cy") + m("r");
            length = 2 * juce::MathConstants<double>::pi * m("r");
        }
        else if (tag == "ellipse")
        {
            size = m("cx") + m("cy") + m("rx") + m("ry");
            length = 2 * juce::MathConstants<double>::pi * (m("rx") + m("ry"));
        }
        else if (tag == "line")
        {
            size = std::max({m("x1"), m("y1"), m("x2"), m("y2")});
            length = m("x1") + m("x2") + m("y1") + m("y2");
        }
        else
        {
            const std::vector<Number> points = NumbersOf(element.getStringAttribute("points"), base);
            for (std::size_t i = 0; i < points.size(); ++i)
            {
                const double value = points[i].value * points[i].unit;
                size = std::max(size, std::abs(value));
                if (i >= 2)
                    length += std::abs(value - points[i - 2].value * points[i - 2].unit);
            }
            length += 4 * size; // the closing line
        }
        size += std::max(LargestStyleValue(element, "stroke-width", base), frame.referrerStroke);
        CheckReach(element, frame, size);

        // The toolkit dashes the transformed path with the lengths as written.
        std::vector<juce::String> dashes = StyleValues(&element, "stroke-dasharray");
        dashes.insert(dashes.end(), frame.referrerDashes.begin(), frame.referrerDashes.end());
        double segments = 0;
        for (const juce::String& list : dashes)
        {
            std::vector<Number> lengths = NumbersOf(list, base);
            if (lengths.empty() || list.equalsIgnoreCase("null") || list.equalsIgnoreCase("none") ||
                (lengths.size() == 1 && lengths[0].value <= 0))
                continue;
            double period = 0;
            for (const Number& dash : lengths)
                period += std::max(dash.value * dash.unit, 0.001);
            segments = std::max(segments, frame.reach.Of(length) * static_cast<double>(lengths.size()) / period +
                                              static_cast<double>(lengths.size()));
        }
        mDashSegments += segments;
        if (!(mDashSegments <= kMaxDashSegments))
            Refuse("its dashed lines make " + Text(mDashSegments) + " dashes, more than " +
                   Text(kMaxDashSegments));
    }

    void VisitUse(const juce::XmlElement& element, Frame frame)
    {
        const juce::String link = element.getStringAttribute("xlink:href");
        if (!link.startsWithChar('#'))
            return;
        const juce::String id = link.substring(1);
        Lookup();
        frame.reach = frame.reach.Then({1, Magnitude(element.getStringAttribute("x"), 0) +
                                               Magnitude(element.getStringAttribute("y"), 0), 1});
        const std::vector<juce::String> dashes = StyleValues(&element, "stroke-dasharray");
        frame.referrerDashes.insert(frame.referrerDashes.end(), dashes.begin(), dashes.end());
        frame.referrerStroke =
            std::max(frame.referrerStroke, LargestStyleValue(element, "stroke-width", frame.percentBase));
        const auto found = mIds.find(id);
        if (found == mIds.end())
            return;
        for (const juce::XmlElement* target : found->second)
        {
            // The toolkit draws a shape, a text or an image, or follows another "use": only
            // that one makes references again.
            const juce::String tag = target->getTagNameWithoutNamespace();
            if (!IsShape(tag) && tag != "use" && tag != "text" && tag != "tspan" && tag != "image")
                continue;
            Visit(*target, Follow(*target, id, frame, tag == "use"), false);
        }
    }

    void VisitText(const juce::XmlElement& element, const Frame& frame)
    {
        const double base = frame.percentBase;
        const double fontSize = std::max(LargestStyleValue(element, "font-size", 1), 15.0);
        int characters = 0;
        bool glyphs = false; // the toolkit draws each text trimmed
        for (const juce::XmlElement* child : element.getChildIterator())
        {
            if (child->isTextElement())
            {
                characters += child->getText().length();
                glyphs = glyphs || child->getText().trim().isNotEmpty();
            }
            else if (child->hasTagNameIgnoringNamespace("tspan"))
                Visit(*child, frame, false);
        }
        const double anisotropy = frame.linear.Anisotropy();
        if (glyphs && !(anisotropy <= kMaxTextAnisotropy))
            Refuse("<" + element.getTagName() + "> is stretched " + Text(anisotropy) +
                   " times more along one axis than along the other, more than " + Text(kMaxTextAnisotropy));
        // No glyph is wider than twice the font's height.
        const double size = Magnitude(InheritedAttribute(&element, "x"), base) +
                            Magnitude(InheritedAttribute(&element, "y"), base) + 2 * fontSize * (characters + 1);
        CheckReach(element, frame, size);
    }

    void CheckImage(const juce::XmlElement& element, const Frame& frame)
    {
        const auto first = [&](const char* name) {
            const std::vector<Number> numbers = NumbersOf(element.getStringAttribute(name), 0);
            return numbers.empty() ? 0.0 : numbers.front().value;
        };
        const double w = first("width");
        const double h = first("height");
        if (w < 0 || h < 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels)
            Refuse("an image is scaled to " + Text(w) + " by " + Text(h) + " pixels");
        CheckReach(element, frame, std::abs(first("x")) + std::abs(first("y")) + w + h);
    }

    void VisitClipAndFills(const juce::XmlElement& element, const Frame& frame, bool clipped)
    {
        for (const char* fill : {"fill", "stroke"})
            for (const juce::String& value : StyleValues(&element, fill))
                if (UrlId(value).isNotEmpty())
                {
                    Lookup(); // the gradient
                    Lookup(); // the gradient it names
                }
        if (!clipped)
            return;
        for (const juce::String& value : StyleValues(&element, "clip-path"))
        {
            const juce::String id = UrlId(value);
            if (id.isEmpty())
                continue;
            Lookup();
            const auto found = mIds.find(id);
            if (found == mIds.end())
                continue;
            for (const juce::XmlElement* target : found->second)
            {
                if (!target->hasTagNameIgnoringNamespace("clipPath"))
                    continue;
                const Frame clip = Follow(*target, id, frame, true);
                mStack.push_back(target);
                VisitChildren(*target, clip, false);
                mStack.pop_back();
            }
        }
    }

    std::map<const juce::XmlElement*, const juce::XmlElement*> mParents;
    std::map<const juce::XmlElement*, int> mLevels; ///< 1 for the drawing's element
    std::map<juce::String, std::vector<const juce::XmlElement*>> mIds;
    juce::String mCss;
    double mElements = 0;
    double mLookups = 0;
    double mLookupWork = 0;
    std::size_t mDrawn = 0;
    double mDashSegments = 0;
    std::vector<const juce::XmlElement*> mStack; ///< the elements being drawn, outermost first
};
} // namespace

std::string FindSvgDrawingHazard(const juce::XmlElement& svg)
{
    try
    {
        Checker checker(svg);
        checker.Run(svg);
        return {};
    }
    catch (const Hazard& hazard)
    {
        return hazard.why;
    }
}
} // namespace Korvane::JuceKorvaneLib
