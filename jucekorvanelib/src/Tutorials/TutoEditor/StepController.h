#pragma once
// The editable record of one tutorial step: what the editor reads from a "screen" element of a
// tutorial file and how it writes its edited content back into that element.

#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include <rapidxml.hpp>

#include <map>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::TutoEditor
{

/// Told that the edited tutorial changed (steps, current step, texts, components). Message thread.
class TutoCompObserver
{
public:
    virtual void OnTutoChanged() = 0;

protected:
    ~TutoCompObserver() = default;
};

/// One text or image of a step, in display order.
struct Substep
{
    /// The text, or the image path below "bitmap/tutorials/" when the style is "image".
    std::string text;
    /// An index of TextStyleNames (0 "title" ... 8 "image", 9 "maintitle").
    int style = 2;

    bool operator==(const Substep& other) const { return text == other.text && style == other.style; }
};

/// One step of the edited tutorial, held by value in the controller's list. The "screen" element
/// belongs to the controller's document; the record never owns it.
class StepController
{
public:
    using Node = rapidxml::xml_node<char>;
    using Document = rapidxml::xml_document<char>;
    using Zone = TutorialAction::Zone;

    /// Switch actions of a listener (SwitchStateNames).
    static constexpr int kSwitchOn = 1;
    static constexpr int kSwitchOff = 2;

    /// An empty record (a step the editor adds).
    StepController() = default;
    /// Builds the record from a "screen" element at index `index` among the file's screens.
    /// Turns an old "text" attribute into the first substep and removes it from the element.
    /// Throws std::invalid_argument / std::out_of_range for a zone coordinate that is no integer.
    StepController(Node* screen, int index, TutoZoneSelection* zoneSelection);

    /// Rewrites the step's element from the record: "components", "listeners", then the
    /// "signal", "body" and "zone" children (in that order, after the untouched children). Every
    /// string goes into the document's pool. Nothing without an element.
    void WriteComponentsAndListeners(Document& document) const;

    /// The zoom factor of the zone overlay (1 without one).
    float GetZoomFactor() const;

    /// The step's identity: unique among the steps of the loaded tutorial.
    int mId = 0;
    std::vector<std::string> mComponents;
    std::vector<std::string> mListeners;
    /// Listener actions by component name (kSwitchOn, kSwitchOff).
    std::map<std::string, int> mSignals;
    Node* mScreenNode = nullptr;
    std::vector<Substep> mSubsteps;
    /// The zone overlay whose zoom factor converts the zones; goes null with the overlay.
    juce::Component::SafePointer<TutoZoneSelection> mZoneSelection;
    std::vector<Zone> mZones;
    std::string mTitle;
    std::string mPreset;
};

/// The pieces of `value` between the ';' separators, empty pieces kept ("a;;b" gives three, ""
/// gives one empty piece).
std::vector<std::string> SplitKeepingEmpty(const std::string& value, char separator);
/// The non-empty entries joined with `separator`.
std::string JoinNonEmpty(const std::vector<std::string>& entries, char separator);

} // namespace Korvane::JuceKorvaneLib::TutoEditor
