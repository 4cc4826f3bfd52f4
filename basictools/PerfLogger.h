#pragma once
// Developer-side performance measures: named stretches of work timed on the audio and worker
// threads, with statistics (and an optional text histogram of one measure) printed to the standard
// output every report period while "PERF_LOGGER" is "1".

#include "CSingleton.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Korvane
{

/// A value shared between the measuring thread (its only writer) and the report thread, read and
/// written with relaxed atomic operations: plain loads and stores on x86, no lock, no fence.
template <typename T>
class PerfRelaxed
{
public:
    PerfRelaxed(T value = T()) : mValue(value) {}
    PerfRelaxed(const PerfRelaxed& other) : mValue(other.Get()) {}
    PerfRelaxed& operator=(const PerfRelaxed& other)
    {
        Set(other.Get());
        return *this;
    }
    PerfRelaxed& operator=(T value)
    {
        Set(value);
        return *this;
    }
    operator T() const { return Get(); }
    T Get() const { return mValue.load(std::memory_order_relaxed); }
    void Set(T value) { mValue.store(value, std::memory_order_relaxed); }
    /// Single-writer increment: a load and a store, not a read-modify-write.
    PerfRelaxed& operator+=(T delta)
    {
        Set(Get() + delta);
        return *this;
    }
    PerfRelaxed& operator++() { return *this += T(1); }
    friend std::ostream& operator<<(std::ostream& out, const PerfRelaxed& value) { return out << value.Get(); }

private:
    std::atomic<T> mValue;
};

/// Settings of the performance logger (environment variables and "PERF_" lines of log.conf).
struct PerfLoggerConf
{
    static constexpr int32_t kMaxBars = 20;

    bool mEnabled = false;
    bool mColours = true;
    std::string mHistoName;
    int32_t mBarCount = 10;
    int32_t mHeight = 4;
    int64_t mTimeLower = 0;
    int64_t mTimeUpper = 1000000;
    float mRatioLower = 0.0f;
    float mRatioUpper = 100.0f;
    int32_t mCharset = 0; ///< 0 FillBlock, 1 Shaded, 2 Ascii
    int64_t mReportPeriodMs = 2000;

    /// Settings from `table` (key -> value text) and, where a variable of the same name is set,
    /// the environment (which wins). Bad values print one "PerfLogger error: " line each to `out`
    /// and fall back to their defaults; bar count and height are kept to 1..20 and 1 or more.
    static PerfLoggerConf FromSettings(const std::map<std::string, std::string>& table, bool useEnvironment,
                                       std::ostream& out);

    /// Reads the "PERF_" keys of a log.conf text; a later line with the same key wins.
    static std::map<std::string, std::string> ReadConfFile(std::istream& in);

    /// `number` in `unit` ("ns", "us", "ms", "s") as nanoseconds (truncated before scaling), or
    /// nothing with a "PerfLogger error: " line on `out`.
    static std::optional<int64_t> ParseDuration(double number, const std::string& unit, std::ostream& out);
};

/// The process-wide performance logger; alive while a client (or CreateClient) holds a reference.
class PerfLogger : public CRefCountedSingleton<PerfLogger>, private PerfLoggerConf
{
public:
    static constexpr int kHistogramCounters = 22;
    static constexpr int kAboveCounter = 20;
    static constexpr int kBelowCounter = 21;

    struct Column
    {
        std::string name;
        uint64_t startTick = 0;
        int64_t banked = 0;
        PerfRelaxed<int64_t> budget = 0; ///< also read by the report when it resets a buffer
    };

    struct ColumnStats
    {
        PerfRelaxed<bool> ratio = false;
        PerfRelaxed<int64_t> minTime = INT64_MAX;
        PerfRelaxed<int64_t> maxTime = 0;
        PerfRelaxed<int64_t> totalTime = 0;
        PerfRelaxed<double> minRatio = 0.0;
        PerfRelaxed<double> maxRatio = 0.0;
        PerfRelaxed<double> totalRatio = 0.0;
        PerfRelaxed<uint32_t> count = 0u;
        PerfRelaxed<uint32_t> ratioCount = 0u;

        void ResetTime() { *this = ColumnStats(); }
        void ResetRatio();
    };

    /// One measuring party with its columns. Start, stop and budget run on the audio thread:
    /// no lock, no allocation, no system call.
    class Client
    {
    public:
        ~Client();
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

        void StartMeasure(uint32_t column)
        {
            if (column < mColumns.size())
                mColumns[column].startTick = ReadTicks();
        }

        void StopMeasure(uint32_t column)
        {
            if (column >= mColumns.size())
                return;
            Column& c = mColumns[column];
            if (c.startTick != 0)
            {
                const double ns = static_cast<double>(ReadTicks() - c.startTick) * 1000.0 * mMicrosPerTick;
                PerfLogger::AddMeasure(*this, column, static_cast<int64_t>(ns) + c.banked);
            }
            else if (c.banked != 0)
            {
                PerfLogger::AddMeasure(*this, column, c.banked);
            }
        }

        /// Budget in nanoseconds; above 0 makes a ratio column, 0 or less a time column.
        void SetBudget(uint32_t column, int64_t budget);

        bool IsEnabled() const { return mEnabled; }
        bool HasHistogram() const { return mHistoEnabled; }
        uint32_t GetHistogramColumn() const { return mHistoColumn; }
        int32_t GetBarCount() const { return mBarCount; }
        int32_t GetHeight() const { return mHeight; }
        int64_t GetTimeLower() const { return mTimeLower; }
        int64_t GetTimeUpper() const { return mTimeUpper; }
        float GetRatioLower() const { return mRatioLower; }
        float GetRatioUpper() const { return mRatioUpper; }
        const std::vector<Column>& GetColumns() const { return mColumns; }
        const ColumnStats& GetStats(int buffer, uint32_t column) const { return mStats[buffer & 1][column]; }
        const std::array<PerfRelaxed<uint32_t>, kHistogramCounters>& GetHistogram(int buffer) const
        {
            return mHisto[buffer & 1];
        }

    private:
        friend class PerfLogger;
        Client(int32_t displayUnit, std::atomic<int32_t>* bufferIndex, bool enabled);

        static uint64_t ReadTicks()
        {
#if defined(__x86_64__) || defined(__i386__)
            return __rdtsc();
#else
            return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
        }

        int32_t mDisplayUnit;
        std::atomic<int32_t>* mBufferIndex;
        std::vector<ColumnStats> mStats[2];
        std::vector<Column> mColumns;
        mutable std::mutex mMutex;
        double mMicrosPerTick = 1.0;
        bool mEnabled;
        std::array<PerfRelaxed<uint32_t>, kHistogramCounters> mHisto[2] {};
        uint32_t mHistoColumn = 0;
        bool mHistoEnabled = false;
        int32_t mBarCount = 10;
        int32_t mHeight = 4;
        int64_t mTimeLower = 0;
        int64_t mTimeUpper = 1000000;
        float mRatioLower = 0.0f;
        float mRatioUpper = 100.0f;
        int32_t mCharset = 0;
        CRefCountedSingleton<PerfLogger>::Ref mRef;
    };

    /// Reads the settings: environment, then the "PERF_" lines of log.conf.
    PerfLogger();
    ~PerfLogger() override;

    /// A new client with one column per name (the names are moved out of `names`); display unit
    /// 0 ns, 1 us, 2 ms. Starts the report thread with the first client when enabled.
    static std::unique_ptr<Client> CreateClient(std::vector<std::string>& names, int32_t displayUnit);

    /// Records `duration` nanoseconds for `column` in the client's current buffer (no lock).
    static void AddMeasure(Client& client, uint32_t column, int64_t duration);

    /// One report cycle without the period's sleep: flip the buffers, wait 1 ms, print the buffer
    /// that was current to `out`. Answers whether anything was printed.
    bool ReportOnce(std::ostream& out);

    /// Prints one client's lines and histogram from `buffer`; answers whether anything was printed.
    static bool PrintClient(const Client& client, int buffer, std::size_t nameWidth, bool colours,
                            std::ostream& out);

    /// Duration text of the report: nanoseconds divided by 1000 per unit step, with its suffix.
    static std::string FormatDuration(int64_t nanoseconds, int32_t displayUnit);

    /// The logger's name (the mixer names it after the rate it processes at); under its mutex.
    void SetName(const std::string& name);
    std::string GetName() const;

    const PerfLoggerConf& GetConf() const { return *this; }
    /// Replaces the settings (tools and tests); takes effect for clients registered afterwards.
    void SetConf(const PerfLoggerConf& conf);

private:
    std::unique_ptr<Client> RegisterClient(std::vector<std::string>& names, int32_t displayUnit);
    void UnregisterClient(Client* client);
    void ReportLoop();
    void FlipBuffers();

    std::thread mThread;
    std::atomic<bool> mStop {false};
    std::atomic<int32_t> mBufferIndex {0};
    mutable std::mutex mMutex;
    std::string mName;
    std::vector<Client*> mClients;
    std::condition_variable mWake;
};

} // namespace Korvane
