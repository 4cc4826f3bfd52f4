#include "widgets/text/TextBoxControlled.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/text/TextNames.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

TextBoxControlled::TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                                     IParameterControllerGenerator* generator, uint32_t paramId)
    : TextBox(name, attributes), IViewControlled(generator, {paramId}, this)
{
}

TextBoxControlled::~TextBoxControlled()
{
    // An edit never stays open at the host.
    CloseEditGesture();
}

std::unique_ptr<TextBoxControlled> TextBoxControlled::Create(const Node& node, const std::string& name,
                                                             SShared& shared, const STextBoxAttribute& record)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, "textbox", name, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto box = std::make_unique<TextBoxControlled>(name, record, shared.mGenerator, id);
    auto* controller = box->Controller();
    const bool data = controller != nullptr && controller->IsDataParameter();
    const bool discrete = controller != nullptr && controller->IsDiscrete() && controller->GetNbDiscreteValues() > 0;
    if (!data && !discrete)
        KORVANE_THROW(name + ": TextBox parameter must be data or discrete.");
    if (!data && record.mDataType != Dec && record.mDataType != Hex)
        KORVANE_THROW(name + ": TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".");
    box->InitFromNode(&node, name, shared, parameters, false);
    box->UpdateViewFromModel(kNoParam);
    return box;
}

IParameterController* TextBoxControlled::Controller()
{
    return GetParamControllerAt(GetCurrentIndex() >= 0 ? GetCurrentIndex() : 0);
}

std::vector<unsigned char> TextBoxControlled::NumberBlock(uint32_t value)
{
    return {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
            static_cast<unsigned char>((value >> 16) & 0xFF), static_cast<unsigned char>((value >> 24) & 0xFF)};
}

void TextBoxControlled::CloseEditGesture()
{
    if (!mEditGestureOpen)
        return;
    mEditGestureOpen = false;
    if (auto* controller = Controller())
        controller->EndEdit();
}

void TextBoxControlled::EncodeText()
{
    TextBox::EncodeText();
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    // A write outside an edit (the box switched off with text pending) is a gesture of its own.
    const bool ownGesture = !mEditGestureOpen && !mReady;
    if (!mEditGestureOpen)
    {
        controller->BeginEdit();
        mEditGestureOpen = true;
    }
    const std::string value = GetText();
    if (controller->IsDataParameter())
    {
        std::vector<unsigned char> block;
        if (mDataType == Dec || mDataType == Hex)
        {
            bool tooBig = false;
            const auto number = ParseNumber(value, mDataType == Hex, tooBig);
            if (!number)
                KLOG("gui", kLogError, "EncodeText: the text entered in textbox is non ",
                     mDataType == Hex ? "hexa" : "", "decimal : ", value);
            else if (tooBig)
                KLOG("gui", kLogWarning, "the integer entered in textbox is too big : ", value, ".");
            block = NumberBlock(number.value_or(0));
        }
        else
            block.assign(value.begin(), value.end());
        block.resize(controller->GetDataSize(), 0);
        controller->SetData(block.data(), block.size(), true);
    }
    else if (value.empty() || value.size() >= 10)
        UpdateViewFromModel(controller->GetParamId());
    else
    {
        const bool hex = mDataType == Hex;
        const long long read = std::strtoll(value.c_str(), nullptr, hex ? 16 : 10);
        const long long n = read - mDiscreteOffset;
        const int count = controller->GetNbDiscreteValues();
        const bool outside = n < 0 || n >= count;
        SetAllParamsValue(outside, DiscreteIndexToValue(n, count));
        // The box shows the item actually written.
        if (outside)
            UpdateViewFromModel(controller->GetParamId());
    }
    if (ownGesture)
        CloseEditGesture();
}

void TextBoxControlled::NotifyTextValidated(bool validated)
{
    mUnvalidatedEdit = false;
    ForEachListener([this, validated](ISmartComponentListener* l) { l->onSmartComponentTextValidated(this, validated); });
    if (validated)
        (*mTextValidatedSuccessfully)(GetText());
    CloseEditGesture();
}

void TextBoxControlled::textEditorFocusLost(juce::TextEditor& editor)
{
    TextBox::textEditorFocusLost(editor);
    CloseEditGesture();
}

void TextBoxControlled::enablementChanged()
{
    TextBox::enablementChanged();
    // Disabled, or no longer editable: the edit is over.
    if (!IsEditable())
        CloseEditGesture();
}

void TextBoxControlled::UpdateViewFromModel(uint32_t)
{
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    std::string text;
    if (controller->IsDataParameter())
    {
        if (mDataType == Dec || mDataType == Hex)
        {
            // The number's raw bytes: a text read would stop at the first zero byte (256 is 0, 1, 0, 0).
            const auto [data, size] = controller->GetData();
            uint32_t number = 0;
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (std::size_t i = 0; bytes != nullptr && i < std::min<std::size_t>(size, 4); ++i)
                number |= static_cast<uint32_t>(bytes[i]) << (8 * i);
            text = FormatNumber(number, mDataType == Hex);
        }
        else
            text = controller->GetDataAsString();
    }
    else
    {
        const int index = controller->GetDiscreteIndex();
        text = FormatNumber(static_cast<uint64_t>(static_cast<long long>(index) + mDiscreteOffset), mDataType == Hex);
        if (mDataType != Hex && static_cast<long long>(index) + mDiscreteOffset < 0)
            text = std::to_string(static_cast<long long>(index) + mDiscreteOffset);
    }
    if (text != GetText())
    {
        SmartComponent::SetText(text);
        if (mEllipsize)
            mFullText = text;
        ShowEditorText(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
        if (!mEditing)
            ApplyHideEditorRule();
        repaint();
    }
    if (mTextUpdated)
        (*mTextUpdated)(GetText());
}

bool TextBoxControlled::RegisterSignalImpl(const std::string& name)
{
    if (name == Names::TextBoxControlled::kTextUpdated)
    {
        if (mTextUpdated == nullptr)
        {
            mTextUpdated = std::make_unique<StringSignal>();
            RegisterSignal(name, e_void_string, mTextUpdated.get());
        }
        return true;
    }
    if (TextBox::RegisterSignalImpl(name))
        return true;
    return false;
}

} // namespace Korvane::JuceKorvaneLib
