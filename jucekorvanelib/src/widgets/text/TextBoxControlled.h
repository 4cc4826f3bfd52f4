#pragma once
// The text box bound to a parameter: a data parameter (text, or an unsigned 32-bit number for
// "dec" and "hex") or a discrete one (its item number, with an offset).

#include "DeclarativeUI/IViewControlled.h"
#include "widgets/text/TextBox.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// A "textbox" with a "param". Every change of the value writes the parameter inside one edit
/// gesture of the host, opened by the first write of an edit and closed when the edit ends:
/// Return, Escape, any loss of keyboard focus, the box disabled or destroyed. The parameter shows
/// as: the data block's text; for "dec"/"hex" data its first four bytes, least significant first;
/// for a discrete parameter the item index plus "discrete-offset". Message thread only.
class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~TextBoxControlled() override;

    /// Builds the box for `node` with its parsed attributes. Throws CException for a parameter
    /// that is neither data nor discrete, and for a discrete one with a text data type.
    static std::unique_ptr<TextBoxControlled> Create(const Node& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared, const STextBoxAttribute& record);

    /// The bytes written for a "dec"/"hex" number: four, least significant first.
    static std::vector<unsigned char> NumberBlock(uint32_t value);

    void NotifyTextValidated(bool validated) override;
    void EncodeText() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSignalImpl(const std::string& name) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void enablementChanged() override;

    bool IsEditGestureOpen() const { return mEditGestureOpen; }

private:
    DeclarativeUI::IParameterController* Controller();
    void CloseEditGesture();

    bool mEditGestureOpen = false;
    std::unique_ptr<DeclarativeUI::StringSignal> mTextUpdated;
};

} // namespace Korvane::JuceKorvaneLib
