#pragma once
// Placement of a popup or window next to a reference component, read from a layout node.

#include "DeclarativeUI/SLayoutReadContext.h"

#include <rapidxml.hpp>

#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class SmartComponent;

/// Alignment bits 0-2: vertical code, bits 3-5: horizontal code; 128: absolute position.
class ReferencePosition
{
public:
    virtual ~ReferencePosition() = default;

    /// Reads "rf-x", "rf-y", "rf-alignment", "rf-padding-alignment", "rf-change-comp-pos" and
    /// their legacy names. Throws CException on syntax errors.
    void ReadFromNode(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* fallback,
                      const std::string& componentName, const SLayoutReadContext& context);
    /// Finds the reference by name below the root; throws when it is missing.
    void FindReferenceComponent(SmartComponent* root);
    /// Computes, checks and stores the position as fractions of the component's parent size.
    void InitRefPosition(SmartComponent* component);
    /// x and y in pixels from the reference and the alignment, clamped into the parent.
    void ComputeRefPosition(SmartComponent* component);
    /// Code of one two-letter token ("TO", "BI", "LO", "RI", ...).
    static int ParseAlignmentToken(char direction, char second);

    bool mChangeComponentPosition = true;
    SmartComponent* mReference = nullptr;
    int mAlignment = 128;
    int mPaddingX = 0;
    int mPaddingY = 0;
    float mX = -1.0f;
    float mY = -1.0f;
    std::string mReferenceName;
    bool mAbsolutePosition = false;

private:
    const rapidxml::xml_attribute<char>* FindWithLegacyName(const rapidxml::xml_node<char>* node,
                                                            const rapidxml::xml_node<char>* fallback,
                                                            const char* current, const char* legacy, std::string& used);
};

/// A component that places itself from a reference position when it opens; a combo box with a
/// custom drop-down copies its own position into the drop-down's handler before opening it.
class ReferencePositionHandler
{
public:
    virtual ~ReferencePositionHandler() = default;
    ReferencePosition mReferencePosition;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
