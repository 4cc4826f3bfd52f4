#pragma once
// The step-sequencer note grid: its model, its parameter binding, its named signals and slots,
// its attributes, its drawing and its mouse and keyboard editing.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class DragGesture;
namespace DeclarativeUI
{
class SShared;
}

/// One float per cell, stored row after row: (row, step) is at step + row × column count.
struct NoteGrid
{
    std::vector<float> values;
    uint32_t rowCount = 0;
    uint32_t columnCount = 0;

    /// Sizes the grid to rows × columns zeros.
    void Resize(uint32_t rows, uint32_t columns);
    /// The cell's index, or -1 outside the grid.
    int64_t IndexOf(int32_t row, int32_t step) const;
};

/// A (row, step) reference of the note editing; (-1, -1) while unset.
struct GridCell
{
    int32_t row = -1;
    int32_t step = -1;
};

/// The note grid of the editor: rows (tracks) by steps. Parameter list positions: 0 to 2 the
/// sequencer's mandatory parameters, 3 the note lengths, 4 and 5 the two per-cell parameters,
/// 6 the track lengths, 7 the polyrhythm switch, 8 the on/off switch (4 on optional). A grid
/// bound to a data parameter is sized at creation to rows × steps and only ever sent whole, as
/// rows × steps × 4 bytes. Message thread only.
class PianoRoll : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr int kIsRunningIndex = 0;
    static constexpr int kPlayStepIndex = 1;
    static constexpr int kPlayInStepIndex = 2;
    static constexpr int kLengthsIndex = 3;
    static constexpr int kParam1Index = 4;
    static constexpr int kParam2Index = 5;
    static constexpr int kTrackLengthIndex = 6;
    static constexpr int kPolyrhythmIndex = 7;
    static constexpr int kOnOffIndex = 8;

    /// The options of the roll ("edit" and the attributes ReadAttributes reads).
    struct SOptions
    {
        bool edit = false;
        bool stepEdit = true;
        bool showParamInStep = false;
        bool showSelectedStep = true;
        bool showParam1AsNote = false;
        bool showParam2AsVelocity = false;
        bool resetParam2 = true;
        float param1Default = 0.0f;
        float param2Default = 0.0f;
        float param1Sensitivity = 0.004f;
        float param2Sensitivity = 0.004f;
        bool colorKeyRows = false;
        int colorKeyRowsOffset = 0;
        bool multiSelect = false;
        bool freeDraw = false;
        bool dragTopStep = true;
        bool lengthInHalfSteps = false;
        int maxStepsPerColumn = 0;
        bool delKey = false;
        bool selectAll = false;
        bool notesResizing = true;
    };

    /// The colours of the drawing.
    struct SColours
    {
        juce::Colour bgDark {0xff4c4c4c};
        juce::Colour bgLight {0xff545454};
        juce::Colour inactive {0xff404040};
        juce::Colour lines {0xff404040};
        juce::Colour steps {0xff202020};
        juce::Colour editedNote {0xffffffff};
        juce::Colour trackLength {0xffffffff};
        juce::Colour playbackLine {0xffff4040};
    };

    /// The role names of the data form, in list order.
    static const std::vector<std::string>& DataFormNames();

    /// The "pianoroll" element in its data form: "rows-count" (default 4) and "steps-count"
    /// (default 32) as decimal integers, the node's parameters matched against DataFormNames.
    /// The first four roles must be bound ("Piano Roll : unable to find mandatory
    /// parameter(s) : ..."); the grids are sized (CheckDataParamSize) and the attributes read;
    /// "param-type" "float" is refused. Throws CException.
    static std::unique_ptr<PianoRoll> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                             DeclarativeUI::SShared& shared);

    /// Binds the parameters by name, creates the six signals and runs Initialize. The grids
    /// stay empty until CheckDataParamSize sizes them.
    PianoRoll(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes, uint32_t rows,
              uint32_t steps, SOptions options);
    PianoRoll(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes, uint32_t rows,
              uint32_t steps);
    ~PianoRoll() override;

    /// Sizes the per-track vectors to the track count (track length = steps, no play step,
    /// position 0) and registers the roll's signals and slots. Once per roll, at construction.
    void Initialize();
    /// Sizes the grid of a bound data parameter to rows × steps zeros; an unbound one stays
    /// empty. Throws CException "Piano Roll : Parameter <role> expected size is <bytes>" when the
    /// parameter's block is not rows × steps × 4 bytes.
    void CheckDataParamSize(int index, NoteGrid& grid);
    /// Reads the option and colour attributes of the element (then its style). Throws
    /// CException on a bad value and on free-draw with multi-select or with more than one note
    /// per step.
    void ReadAttributes(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
                        DeclarativeUI::SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void ParamMappingChanged(int index, uint32_t paramId) override;
    /// Writes the grids (and the track lengths) to their parameters.
    virtual void WriteToParameters();
    /// Emits the edited cell's signals.
    virtual void NotifyEditedNote();
    /// The parameters a press or the Delete key may write, opened as one host gesture at the
    /// press (a form that writes many parameters adds each as it writes it instead).
    virtual std::vector<uint32_t> GestureParams(bool withTrackLength) const;
    /// Writes a grid an edit slot changed (the data form sends that grid whole), as one host
    /// gesture unless a press holds one open.
    virtual void WriteEditedGrid(int index);
    /// The MIDI note of parameter 1 at 1.0 when it is shown as a note name.
    virtual int GetNoteNameRange() const { return 127; }
    /// The steps colour with the alpha of v (clamped to 0..1).
    virtual juce::Colour GetNoteColour(float v) const;

    /// The start step of the note covering (row, position), or -1 (also outside the grid).
    int FindNoteStartAt(int row, float position) const;
    /// The name of a MIDI note ("C-2" for 0, "C3" for 60, "G8" for 127); the index is kept in 0..127.
    static std::string NoteName(int note);
    /// The text shown in a note (empty when none is shown; "0" drawn as no note at all).
    std::string NoteText(int row, int step, bool& drawn) const;

    void PaintContent(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override {}

    // Editing.
    enum class DragMode
    {
        None = 0,
        ResizeStart = 1,
        ResizeEnd = 2,
        Move = 3,
        TrackLength = 4,
        Param1 = 5,
        Param2 = 6,
        RubberBand = 7,
        FreeDraw = 8
    };
    /// Chooses the gesture a press at (x, y) starts; Shift comes from the event's modifiers.
    void UpdateHover(float x, float y, juce::ModifierKeys mods);
    DragMode GetDragMode() const { return mDragMode; }
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // Note operations: they change the model only; the gesture writes the parameters at its end.
    bool AddNote(int row, int step);
    bool RemoveNote(int row, int step, bool alsoFromSelection);
    bool MoveNote(int row, int start, int newRow, int newStep, bool copy, float length);
    bool MoveNoteStart(int row, int start, int newStart);
    bool SetNoteEnd(int row, int start, int last);
    bool SetNoteEndHalfSteps(int row, int start, float end);
    void SelectNotesInRect(int step, int row, int width, int height);
    virtual void DragNoteValue(int row, int step, float delta);
    /// Notes that start in the step, in any row.
    int CountNotesInStep(int step) const;

    uint32_t GetTrackCount() const { return mRows; }
    uint32_t GetStepCount() const { return mSteps; }
    /// The cell the edit slots change: the edited note, else the drag cell.
    GridCell GetEditedCell() const;
    /// Whether the list has a bound parameter at the position.
    bool IsBound(int index) const;
    bool IsOn() const { return mOn; }
    bool IsRunning() const { return mRunning; }
    bool HasOwnTrackLengths() const { return mOwnTrackLengths; }

    // Model (public: the note widgets and their tests read and write it directly).
    NoteGrid mLengths;
    NoteGrid mParam1;
    NoteGrid mParam2;
    std::vector<float> mTrackLengths;
    std::vector<float> mPlayStep;
    std::vector<float> mPlayInStep;
    GridCell mEditedNote;
    GridCell mDragCell;
    GridCell mHoverCell;
    int mStepOffset = 0;
    int mLengthDelta = 0;
    int mRowOffset = 0;
    float mStartLength = 0.0f;
    float mNewLength = 0.0f;
    /// The rubber band in cells.
    int mBandStep = 0;
    int mBandRow = 0;
    int mBandWidth = 0;
    int mBandHeight = 0;
    bool mBandShown = false;
    /// The selected notes (row, start step), multi-select only.
    std::vector<std::pair<uint32_t, uint32_t>> mSelection;
    SOptions mOptions;
    SColours mColours;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mEditedNoteOnSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedLengthSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedParam1Signal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedParam2Signal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mEditedStepInfoSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mCurrentStepSignal;

protected:
    /// The cell of a position clamped into the component: (row, step), and in half steps the
    /// position p.
    void CellAt(float x, float y, int& row, int& step, float& p) const;
    bool LimitApplies() const { return mOptions.maxStepsPerColumn < static_cast<int>(mRows); }
    void ResetDragState();
    /// Sets the parameter cells of (row, step) to their defaults.
    void ClearParamsAt(int row, int step);
    float ValueAt(const NoteGrid& grid, int row, int step) const;
    void SetValueAt(NoteGrid& grid, int row, int step, float value);

    /// Hands the whole grid to the parameter at the position (notification off); a grid that
    /// is not rows × steps (unbound, never sized) sends nothing.
    void SendGrid(int index, const NoteGrid& grid);
    /// The position of a parameter id in the list, or -1.
    int IndexOfParam(uint32_t paramId) const;
    /// The controller of a bound position of the list, or null (looked up once per binding).
    DeclarativeUI::IParameterController* ControllerAtPosition(int index) const;

    uint32_t mRows;
    uint32_t mSteps;
    DragMode mDragMode = DragMode::None;
    float mParam1Start = -1.0f;
    float mParam2Start = -1.0f;
    juce::Point<int> mScreenPosition;
    juce::Point<float> mPressPosition;
    /// The host edit gesture of a press, on the roll's written parameters.
    std::unique_ptr<DragGesture> mGesture;
    bool mOn = true;
    bool mRunning = false;
    bool mOwnTrackLengths = false;

private:
    /// The look-up tables of IndexOfParam and ControllerAtPosition, rebuilt after the list's ids
    /// changed (ParamMappingChanged is where they change).
    void RefreshLookups() const;
    mutable bool mLookupsStale = true;
    mutable std::vector<std::pair<uint32_t, int>> mPositionsById;
    mutable std::vector<int> mEntryOfPosition;
    void OnEditedLengthChanged(float value);
    void OnEditedParamChanged(int index, NoteGrid& grid, float value);
    void OnParam1TrackChanged(double value, int track);
    void RepaintRoll();
    void DrawNote(juce::Graphics& g, float x, float y, float length, float stepW, float rowH, const std::string& text,
                  juce::Justification justification, float v);
};

} // namespace Korvane::JuceKorvaneLib
