#pragma once
// Choices made of one continuous level per choice (an LFO waveform, an LFO retrigger mode): each
// choice has an A level, a B level and an output level, so that a morph fades from one choice to
// another. The panel shows them as one selection per side, chosen in a menu or stepped by buttons.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/buttons/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{

/// The base of the level-per-choice selectors. Parameter list (n: the items of entry 0, the
/// selector, which names the choices): entries 1..n the A levels, n+1..2n the B levels, then the
/// output levels, then the morph position; each level is addressed by its own entry, so the ids
/// need not be consecutive. A choice is written one-hot (1 for it, 0 for the others); every output
/// is kept at A + m × (B − A) whenever a bound parameter changes. Each level is written in an edit
/// gesture of its own, and only when it changes (so the outputs' own updates settle at once).
/// Menus run asynchronously; a widget gone meanwhile is not touched. Message thread.
class DiscreteContinousParamWidget : public JuceKorvaneLib::DeclarativeUI::SmartComponent,
                                     public JuceKorvaneLib::DeclarativeUI::IViewControlled,
                                     public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener
{
public:
    using SShared = JuceKorvaneLib::DeclarativeUI::SShared;
    using Node = rapidxml::xml_node<char>;
    enum Side
    {
        kSideA = 0,
        kSideB = 1
    };

    /// `extraOutputs` outputs come before the choices' own; the morph follows the outputs. Throws
    /// CException when the selector has no items or the list is not `3n + 2 + extraEntries` long
    /// (`extraEntries` counts the extra outputs and the entries after the morph).
    DiscreteContinousParamWidget(const std::string& title, SShared& shared, const std::vector<uint32_t>& ids,
                                 int extraOutputs, int extraEntries);
    ~DiscreteContinousParamWidget() override;

    void UpdateViewFromModel(uint32_t) override { UpdateOutputs(); }
    /// Writes every output level from the A and B levels and the morph position.
    virtual void UpdateOutputs();
    /// Reads "display-name" (required), "a-color" and "b-color" (white when absent), each also
    /// from the node's predefined style.
    virtual void SetAttributes(const Node& node, const std::string& title, SShared& shared);

    /// The menu's entries, in order; a menu id p + 1 (main), M + p + 1 ("Edit A"), 2M + p + 1
    /// ("Edit B") stands for entry p, with M entries.
    virtual std::vector<std::string> MenuEntries();
    /// Whether a side has entry p selected (its level above 0).
    virtual bool IsSelected(Side side, int entry);
    /// Selects entry p on one side.
    virtual void Select(Side side, int entry);

    /// The selection menu: the menu title, then the entries ticked in the colour of the side that
    /// selects them (no colour when both do), and the "Edit A" and "Edit B" sub-menus.
    juce::PopupMenu BuildSelectionMenu();
    /// Applies a menu id (0 or out of range: nothing), then updates the outputs.
    void ApplyMenuChoice(int itemId);
    /// Shows the selection menu at `target` and applies the choice when it comes.
    void ShowSelectionMenu(juce::Component& target);

    /// The choice a side's levels select: the largest level above 0, the lowest index among equal
    /// ones; 0 when none is above 0.
    static int CurrentChoice(const std::vector<float>& levels);
    /// A click that counts for the selectors: not dragged, with exactly one mouse button down.
    static bool IsPlainClick(const juce::MouseEvent& event);

    int GetChoiceCount() const { return mCount; }
    const std::string& GetMenuTitle() const { return mMenuTitle; }
    juce::Colour GetColourA() const { return mColourA; }
    juce::Colour GetColourB() const { return mColourB; }
    /// The levels of choice 0..n−1 on a side.
    std::vector<float> Levels(Side side);
    float MorphPosition();

protected:
    int LevelEntry(Side side, int choice) const { return 1 + (side == kSideA ? 0 : mCount) + choice; }
    int OutputEntry(int output) const { return 2 * mCount + 1 + output; }
    int MorphEntry() const { return 3 * mCount + 1 + mExtraOutputs; }
    float EntryValue(int entry);
    /// Writes an entry in a gesture of its own, unless it already holds the value.
    void WriteEntry(int entry, float value);
    /// Writes one side's choice levels one-hot on `choice`.
    void WriteOneHot(Side side, int choice);
    /// The `Button` named `name` anywhere below the root (CException `failure` when there is none).
    JuceKorvaneLib::Button* FindButton(const std::string& name, const char* failure);
    /// Starts listening to a button found after loading (and stops listening to `previous`).
    void Listen(juce::Component::SafePointer<JuceKorvaneLib::Button>& slot, JuceKorvaneLib::Button* button);

    int mCount = 0;
    int mExtraOutputs = 0;
    std::string mMenuTitle;
    juce::Colour mColourA {0xFFFFFFFFu};
    juce::Colour mColourB {0xFFFFFFFFu};
    /// Set while the outputs are written: their own updates come back and must not recurse.
    bool mUpdatingOutputs = false;
};

/// "lfowaveformselector": parameters selector, n A levels, n B levels, n outputs, morph (3n + 2).
/// A left click on "prev-button" or "next-button" steps the side the morph selects (A up to 0.5)
/// and writes the new choice to both sides, wrapping at the ends; a pop-up click on either opens
/// the selection menu there.
class LfoWaveformSelector : public DiscreteContinousParamWidget
{
public:
    static constexpr const char* kElement = "lfowaveformselector";

    /// Throws CException for a list other than 3n + 2 entries or a missing attribute.
    static std::unique_ptr<LfoWaveformSelector> Create(const Node& node, const std::string& title, SShared& shared);
    LfoWaveformSelector(const std::string& title, SShared& shared, const std::vector<uint32_t>& ids);

    void SetAttributes(const Node& node, const std::string& title, SShared& shared) override;
    /// Finds and listens to both buttons (CException when one is missing or no button).
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(JuceKorvaneLib::DeclarativeUI::SmartComponent* component) override;

    /// Steps the selected side's choice by −1 or +1 and writes it to both sides.
    void Step(int direction);
    JuceKorvaneLib::Button* GetPreviousButton() const { return mPrevious.getComponent(); }
    JuceKorvaneLib::Button* GetNextButton() const { return mNext.getComponent(); }

private:
    std::string mPreviousName;
    std::string mNextName;
    juce::Component::SafePointer<JuceKorvaneLib::Button> mPrevious;
    juce::Component::SafePointer<JuceKorvaneLib::Button> mNext;
};

/// "lforetrigselector": parameters selector, n A levels, n B levels, n + 1 outputs (the mono
/// flag's first), morph, mono A, mono B (3n + 5): the morph is the entry after the last output.
/// Its menu's first entry
/// "Mono Retrig" is mode 0 with the mono flag; a side is mono when its mono level and its level of
/// mode 0 are both above 0. A plain click on "button" opens the menu there.
class LfoRetrigSelector : public DiscreteContinousParamWidget
{
public:
    static constexpr const char* kElement = "lforetrigselector";
    static constexpr const char* kMonoEntry = "Mono Retrig";

    /// Throws CException for a list other than 3n + 5 entries or a missing attribute.
    static std::unique_ptr<LfoRetrigSelector> Create(const Node& node, const std::string& title, SShared& shared);
    LfoRetrigSelector(const std::string& title, SShared& shared, const std::vector<uint32_t>& ids);

    void UpdateOutputs() override;
    void SetAttributes(const Node& node, const std::string& title, SShared& shared) override;
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(JuceKorvaneLib::DeclarativeUI::SmartComponent* component) override;

    std::vector<std::string> MenuEntries() override;
    bool IsSelected(Side side, int entry) override;
    void Select(Side side, int entry) override;
    bool IsMono(Side side);
    JuceKorvaneLib::Button* GetButton() const { return mButton.getComponent(); }

private:
    int MonoEntry(Side side) const { return 3 * mCount + 3 + (side == kSideA ? 0 : 1); }

    std::string mButtonName;
    juce::Component::SafePointer<JuceKorvaneLib::Button> mButton;
};

} // namespace Korvane::QuartonyxEditor
