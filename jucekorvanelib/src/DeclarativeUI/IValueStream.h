#pragma once
// The engine's value streams as the displays read them: rings of floats filled on the audio side,
// reached by the parameter that names them, never by an address held in parameter data.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// One value stream: a single-producer single-consumer ring of floats at a sample rate. The
/// producer (the audio side) may replace the ring when the rate changes; every operation here
/// takes the stream's own guard, so a reader never meets a ring being replaced. Each stream has
/// one reader, on the message thread.
class IValueStream
{
public:
    virtual ~IValueStream() = default;
    /// Values per second; 0 until the stream is sized.
    virtual float GetSampleRate() const = 0;
    /// Values waiting to be read.
    virtual std::size_t GetAvailable() = 0;
    /// Takes up to `count` of the oldest values (null `values`: discards them); answers how many.
    virtual std::size_t Pop(float* values, std::size_t count) = 0;
};

/// The controller's streams. A widget asks for the stream of one of its stream parameters and
/// keeps the answer (shared ownership) for as long as it reads it; a later notification of the
/// parameter means the controller bound another stream, which the widget asks for again. The
/// parameter's own data carries no address and is never read as one. Message thread.
class IValueStreamSource
{
public:
    virtual ~IValueStreamSource() = default;
    /// The stream bound to the stream parameter `paramId`; null when the parameter is no stream
    /// parameter or its stream does not exist (yet).
    virtual std::shared_ptr<IValueStream> GetValueStream(uint32_t paramId) = 0;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
