#include "PerfLogger.h"
#include "AudioBlockCode.h"
#include "PathFunctions.h"
#include "Resources.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <sys/time.h>
#include <unistd.h>

namespace Korvane
{
// Beside the performance logger: the other record of the block's own measuring.
AudioBlockStatics gAudioBlockStatics;

namespace
{
const char* const kErrorPrefix = "PerfLogger error: ";

struct Setting
{
    bool present = false;
    std::string value;
};

Setting Lookup(const std::map<std::string, std::string>& table, bool useEnvironment, const char* key)
{
    if (useEnvironment)
        if (const char* value = std::getenv(key))
            return {true, value};
    const auto it = table.find(key);
    if (it != table.end())
        return {true, it->second};
    return {};
}

bool HasValue(const Setting& s) { return s.present && !s.value.empty(); }

const char* UnitSuffix(int32_t unit)
{
    switch (unit)
    {
    case 0:
        return "ns";
    case 1:
        return "us";
    default:
        return "ms";
    }
}

int64_t ScaleToUnit(int64_t nanoseconds, int32_t unit)
{
    for (int32_t step = 0; step < unit && step < 2; ++step)
        nanoseconds /= 1000;
    return nanoseconds;
}

std::string Centred(const std::string& label, std::size_t width)
{
    if (label.size() >= width)
        return label;
    const std::size_t space = width - label.size();
    return std::string(space - space / 2, ' ') + label + std::string(space / 2, ' ');
}

std::string RightAligned(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// UTF-8 glyphs of the three character sets, level 0 first.
const std::vector<const char*>& Glyphs(int32_t charset)
{
    static const std::vector<const char*> fill = {" ", "\u2581", "\u2582", "\u2583", "\u2584",
                                                  "\u2585", "\u2586", "\u2587", "\u2588"};
    static const std::vector<const char*> shaded = {" ", "\u2591", "\u2592", "\u2593", "\u2588"};
    static const std::vector<const char*> ascii = {" ", "_", ".", ":", "!", "|"};
    switch (charset)
    {
    case 1:
        return shaded;
    case 2:
        return ascii;
    default:
        return fill;
    }
}
} // namespace

// ---------------------------------------------------------------- settings

std::map<std::string, std::string> PerfLoggerConf::ReadConfFile(std::istream& in)
{
    std::map<std::string, std::string> table;
    std::string word;
    while (in >> word)
    {
        std::string rest;
        std::getline(in, rest);
        if (word[0] == '#' || word[0] == '/')
            continue;
        if (word.size() < 5 || word.compare(0, 5, "PERF_") != 0)
            continue;
        std::size_t i = rest.find_first_not_of(" \t");
        std::string value;
        if (i != std::string::npos)
        {
            if (rest[i] == '"')
            {
                const std::size_t close = rest.find('"', i + 1);
                value = rest.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            }
            else
            {
                const std::size_t end = rest.find_first_of(" \t#/", i);
                value = rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
            }
        }
        table[word] = value;
    }
    return table;
}

std::optional<int64_t> PerfLoggerConf::ParseDuration(double number, const std::string& unit, std::ostream& out)
{
    const auto tooBig = [&]() {
        out << kErrorPrefix << number << unit << " is too big for a measure duration." << '\n';
        return std::optional<int64_t>();
    };
    if (number > 9223372036854775808.0)
        return tooBig();
    int64_t factor = 0;
    if (unit == "ns")
        factor = 1;
    else if (unit == "us")
        factor = 1000;
    else if (unit == "ms")
        factor = 1000000;
    else if (unit == "s")
        factor = 1000000000;
    else
    {
        out << kErrorPrefix << "PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, s."
            << '\n';
        return std::nullopt;
    }
    if (!(number >= -9223372036854775808.0) || number >= 9223372036854775808.0)
        return tooBig();
    const int64_t whole = static_cast<int64_t>(number);
    if (whole > INT64_MAX / factor || whole < INT64_MIN / factor)
        return tooBig();
    return whole * factor;
}

PerfLoggerConf PerfLoggerConf::FromSettings(const std::map<std::string, std::string>& table, bool useEnvironment,
                                            std::ostream& out)
{
    PerfLoggerConf conf;
    const auto get = [&](const char* key) { return Lookup(table, useEnvironment, key); };

    conf.mEnabled = get("PERF_LOGGER").value == "1";
    const Setting colour = get("PERF_LOGGER_COLOR");
    conf.mColours = !(colour.present && colour.value == "0");

    const Setting histo = get("PERF_HISTO");
    conf.mHistoName = histo.present ? histo.value : std::string();
    if (conf.mHistoName.empty())
        return conf;

    const Setting height = get("PERF_HISTO_HEIGHT");
    const Setting bars = get("PERF_HISTO_NB_BARS");
    conf.mHeight = HasValue(height) ? std::atoi(height.value.c_str()) : 4;
    conf.mBarCount = HasValue(bars) ? std::atoi(bars.value.c_str()) : 10;
    // The histogram has 20 bar counters and the report divides by the height.
    if (conf.mBarCount < 1 || conf.mBarCount > kMaxBars)
    {
        const int32_t kept = std::clamp(conf.mBarCount, 1, kMaxBars);
        out << kErrorPrefix << "PERF_HISTO_NB_BARS must be between 1 and " << kMaxBars << " : " << bars.value
            << ", " << kept << " is used." << '\n';
        conf.mBarCount = kept;
    }
    if (conf.mHeight < 1)
    {
        out << kErrorPrefix << "PERF_HISTO_HEIGHT must be 1 or more : " << height.value << ", 1 is used." << '\n';
        conf.mHeight = 1;
    }

    const Setting charset = get("PERF_HISTO_CHARSET");
    if (!HasValue(charset) || charset.value == "FillBlock")
        conf.mCharset = 0;
    else if (charset.value == "Shaded")
        conf.mCharset = 1;
    else if (charset.value == "Ascii")
        conf.mCharset = 2;
    else
    {
        out << kErrorPrefix << "unknown PERF_HISTO_CHARSET : " << charset.value << '\n';
        conf.mCharset = 0;
    }

    const Setting minimum = get("PERF_HISTO_MIN");
    const Setting maximum = get("PERF_HISTO_MAX");
    if (!HasValue(minimum) || !HasValue(maximum))
    {
        out << kErrorPrefix << "PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty." << '\n';
        conf.mRatioLower = 0.0f;
        conf.mRatioUpper = 1.0f;
        conf.mTimeLower = 0;
        conf.mTimeUpper = 1000000;
        return conf;
    }
    const auto split = [](const std::string& text, double& number, std::string& unit) {
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        if (end == text.c_str())
            number = 0.0;
        unit = std::string(end);
    };
    double minNumber = 0.0, maxNumber = 0.0;
    std::string minUnit, maxUnit;
    split(minimum.value, minNumber, minUnit);
    split(maximum.value, maxNumber, maxUnit);
    if (minUnit == "%")
    {
        if (maxUnit != "%")
        {
            out << kErrorPrefix << "PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit." << '\n';
            maxNumber = 100.0;
        }
        conf.mRatioLower = static_cast<float>(minNumber * 0.01);
        conf.mRatioUpper = static_cast<float>(maxNumber * 0.01);
    }
    else
    {
        const auto lower = ParseDuration(minNumber, minUnit, out);
        const auto upper = ParseDuration(maxNumber, maxUnit, out);
        conf.mTimeLower = lower ? *lower : 0;
        conf.mTimeUpper = upper ? *upper : 1000000;
    }
    return conf;
}

// ---------------------------------------------------------------- statistics

void PerfLogger::ColumnStats::ResetRatio()
{
    *this = ColumnStats();
    ratio = true;
    minRatio = DBL_MAX;
    minTime = 0;
}

// ---------------------------------------------------------------- client

PerfLogger::Client::Client(int32_t displayUnit, std::atomic<int32_t>* bufferIndex, bool enabled)
    : mDisplayUnit(displayUnit), mBufferIndex(bufferIndex), mEnabled(enabled)
{
    // Microseconds per processor tick, measured over 10 ms.
    timeval before {}, after {};
    const uint64_t t0 = ReadTicks();
    ::gettimeofday(&before, nullptr);
    ::usleep(10000);
    const uint64_t t1 = ReadTicks();
    ::gettimeofday(&after, nullptr);
    const double micros = (after.tv_sec - before.tv_sec) * 1e6 + (after.tv_usec - before.tv_usec);
    if (t1 > t0 && micros > 0)
        mMicrosPerTick = micros / static_cast<double>(t1 - t0);
}

PerfLogger::Client::~Client()
{
    PerfLogger::GetInstance()->UnregisterClient(this);
}

void PerfLogger::Client::SetBudget(uint32_t column, int64_t budget)
{
    if (column >= mColumns.size())
        return;
    Column& c = mColumns[column];
    ColumnStats& stats = mStats[mBufferIndex->load() & 1][column];
    if (c.budget <= 0 && budget > 0)
        stats.ResetRatio();
    else if (c.budget > 0 && budget <= 0)
        stats.ResetTime();
    c.budget = budget;
}

// ---------------------------------------------------------------- logger

PerfLogger::PerfLogger()
{
    std::map<std::string, std::string> table;
    std::string path;
    std::ifstream file;
    if (Resources::GetInstance()->FindFile("log.conf", path, false, false))
        file.open(path);
    if (!file.is_open())
    {
        const std::string folder = GetParentFolder(GetDyLibFullPath());
        file.open(folder + "/" + "log.conf");
        if (!file.is_open())
            file.open(GetParentFolder(GetParentFolder(folder)) + "/" + "log.conf");
    }
    if (file.is_open())
        table = ReadConfFile(file);
    static_cast<PerfLoggerConf&>(*this) = FromSettings(table, true, std::cout);
    std::cout.flush();
}

PerfLogger::~PerfLogger()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop.store(true);
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
    mClients.clear();
}

void PerfLogger::SetConf(const PerfLoggerConf& conf)
{
    std::lock_guard<std::mutex> lock(mMutex);
    static_cast<PerfLoggerConf&>(*this) = conf;
    mBarCount = std::clamp(mBarCount, 1, kMaxBars);
    mHeight = std::max(mHeight, 1);
}

std::unique_ptr<PerfLogger::Client> PerfLogger::CreateClient(std::vector<std::string>& names, int32_t displayUnit)
{
    CRefCountedSingleton<PerfLogger>::Ref ref;
    return ref->RegisterClient(names, displayUnit);
}

std::unique_ptr<PerfLogger::Client> PerfLogger::RegisterClient(std::vector<std::string>& names, int32_t displayUnit)
{
    int64_t histoIndex = -1;
    if (!mHistoName.empty())
    {
        const auto it = std::find(names.begin(), names.end(), mHistoName);
        if (it != names.end())
            histoIndex = it - names.begin();
    }

    std::unique_ptr<Client> client(new Client(displayUnit, &mBufferIndex, mEnabled));
    client->mColumns.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        client->mColumns[i].name = std::move(names[i]);
    client->mStats[0].assign(names.size(), ColumnStats());
    client->mStats[1].assign(names.size(), ColumnStats());

    std::lock_guard<std::mutex> lock(mMutex);
    mClients.push_back(client.get());
    if (mClients.size() == 1 && !mThread.joinable() && mEnabled && mReportPeriodMs > 0)
    {
        mStop.store(false);
        mThread = std::thread([this] { ReportLoop(); });
    }
    if (histoIndex >= 0)
    {
        Client& c = *client;
        c.mHistoColumn = static_cast<uint32_t>(histoIndex);
        c.mHistoEnabled = true;
        c.mBarCount = std::clamp(mBarCount, 1, kMaxBars);
        c.mHeight = std::max(mHeight, 1);
        c.mTimeLower = mTimeLower;
        c.mTimeUpper = mTimeUpper;
        c.mRatioLower = mRatioLower;
        c.mRatioUpper = mRatioUpper;
        c.mCharset = mCharset;
        if (c.mRatioLower > c.mRatioUpper)
            std::swap(c.mRatioLower, c.mRatioUpper);
        else if (c.mRatioLower == c.mRatioUpper)
            c.mRatioUpper = c.mRatioLower + 1.0f;
        if (c.mTimeLower > c.mTimeUpper)
            std::swap(c.mTimeLower, c.mTimeUpper);
        else if (c.mTimeLower == c.mTimeUpper)
            c.mTimeUpper = c.mTimeLower + 1;
        c.mHisto[mBufferIndex.load() & 1].fill(0u);
    }
    return client;
}

void PerfLogger::UnregisterClient(Client* client)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = std::find(mClients.begin(), mClients.end(), client);
    if (it != mClients.end())
        mClients.erase(it);
}

void PerfLogger::AddMeasure(Client& client, uint32_t column, int64_t d)
{
    if (column >= client.mColumns.size())
        return;
    Column& c = client.mColumns[column];
    if (client.mEnabled)
    {
        const int buffer = client.mBufferIndex->load(std::memory_order_relaxed) & 1;
        ColumnStats& s = client.mStats[buffer][column];
        const int64_t b = c.budget;
        const bool histogram = client.mHistoEnabled && column == client.mHistoColumn;
        const int64_t bars = client.mBarCount;
        int64_t counter = -1;
        if (b > 0)
        {
            if (d > b)
                ++s.count;
            const double r = static_cast<double>(d) / static_cast<double>(b);
            s.totalRatio += r;
            if (r < s.minRatio)
                s.minRatio = r;
            if (r > s.maxRatio)
                s.maxRatio = r;
            ++s.ratioCount;
            if (histogram)
            {
                const double lower = client.mRatioLower, upper = client.mRatioUpper;
                if (r < lower)
                    counter = kBelowCounter;
                else if (r >= upper)
                    counter = kAboveCounter;
                else
                    counter = std::min<int64_t>(static_cast<int64_t>((r - lower) * bars / (upper - lower)), bars - 1);
            }
        }
        else
        {
            if (d < s.minTime)
                s.minTime = d;
            if (d > s.maxTime)
                s.maxTime = d;
            s.totalTime += d;
            ++s.count;
            if (histogram)
            {
                const int64_t lower = client.mTimeLower, upper = client.mTimeUpper;
                if (d < lower)
                    counter = kBelowCounter;
                else if (d >= upper)
                    counter = kAboveCounter;
                else
                    counter = static_cast<int64_t>(static_cast<__int128>(d - lower) * bars / (upper - lower));
            }
        }
        if (counter >= 0 && counter < kHistogramCounters)
            ++client.mHisto[buffer][static_cast<std::size_t>(counter)];
    }
    c.startTick = 0;
    c.banked = 0;
}

void PerfLogger::FlipBuffers()
{
    // The caller holds mMutex.
    const int next = (mBufferIndex.load() & 1) ^ 1;
    for (Client* client : mClients)
    {
        std::lock_guard<std::mutex> lock(client->mMutex);
        for (std::size_t i = 0; i < client->mColumns.size(); ++i)
        {
            if (client->mColumns[i].budget > 0)
                client->mStats[next][i].ResetRatio();
            else
                client->mStats[next][i].ResetTime();
        }
        client->mHisto[next].fill(0u);
    }
    mBufferIndex.exchange(next);
}

bool PerfLogger::ReportOnce(std::ostream& out)
{
    int printedBuffer = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        printedBuffer = mBufferIndex.load() & 1;
        FlipBuffers();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t width = 0;
    for (Client* client : mClients)
    {
        std::lock_guard<std::mutex> clientLock(client->mMutex);
        for (const Column& c : client->mColumns)
            width = std::max(width, c.name.size());
    }
    bool printed = false;
    for (Client* client : mClients)
    {
        std::lock_guard<std::mutex> clientLock(client->mMutex);
        printed = PrintClient(*client, printedBuffer, width, mColours, out) || printed;
    }
    if (printed)
        out << '\n' << std::flush;
    return printed;
}

void PerfLogger::ReportLoop()
{
    while (!mStop.load())
    {
        ReportOnce(std::cout);
        int64_t period = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            period = mReportPeriodMs;
        }
        std::unique_lock<std::mutex> lock(mMutex);
        if (period > 0)
        {
            const auto limit = std::chrono::milliseconds(std::min<int64_t>(period, INT64_MAX / 1000000));
            mWake.wait_for(lock, limit, [this] { return mStop.load(); });
        }
    }
}

void PerfLogger::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mName = name;
}

std::string PerfLogger::GetName() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mName;
}

std::string PerfLogger::FormatDuration(int64_t nanoseconds, int32_t displayUnit)
{
    return std::to_string(ScaleToUnit(nanoseconds, displayUnit)) + UnitSuffix(displayUnit);
}

bool PerfLogger::PrintClient(const Client& client, int buffer, std::size_t nameWidth, bool colours, std::ostream& out)
{
    const char* red = colours ? "\33[1;31m" : "";
    const char* yellow = colours ? "\33[1;33m" : "";
    const char* green = colours ? "\33[1;32m" : "";
    const char* reset = colours ? "\33[0m" : "";
    const auto& stats = client.mStats[buffer & 1];
    bool printed = false;

    for (std::size_t i = 0; i < client.mColumns.size(); ++i)
    {
        const ColumnStats& s = stats[i];
        const std::string& name = client.mColumns[i].name;
        const std::string padded = name + std::string(nameWidth > name.size() ? nameWidth - name.size() : 0, ' ');
        if (!s.ratio)
        {
            if (s.count == 0)
                continue;
            out << padded << "| Avg: " << FormatDuration(s.totalTime / static_cast<int64_t>(s.count), client.mDisplayUnit)
                << ", Min: " << FormatDuration(s.minTime, client.mDisplayUnit)
                << ", Max: " << FormatDuration(s.maxTime, client.mDisplayUnit) << ", N: " << s.count << ".\n";
            printed = true;
        }
        else
        {
            if (s.ratioCount == 0)
                continue;
            const double m = s.maxRatio * 100.0;
            const char* colour = m >= 100.0 ? red : m >= 40.0 ? yellow : m >= 10.0 ? green : "";
            out << std::fixed << std::setprecision(1) << std::right;
            out << colour << padded << reset << "| Avg: " << std::setw(4) << s.totalRatio * 100.0 / s.ratioCount
                << "%, Min: " << std::setw(4) << s.minRatio * 100.0 << "%, Max: " << colour << std::setw(4) << m
                << reset << "%. >100%: " << s.count << ", N: " << s.ratioCount << ".\n";
            printed = true;
        }
    }

    if (!client.mHistoEnabled || client.mHistoColumn >= client.mColumns.size())
        return printed;
    const auto& histo = client.mHisto[buffer & 1];
    const uint32_t c = *std::max_element(histo.begin(), histo.end(),
                                         [](uint32_t a, uint32_t b) { return a < b; });
    if (c == 0)
        return printed;
    const std::string& histoName = client.mColumns[client.mHistoColumn].name;
    if (!histoName.empty())
        out << histoName << ":\n";

    const int64_t bars = std::clamp<int64_t>(client.mBarCount, 1, PerfLoggerConf::kMaxBars);
    const int64_t rows = std::min<int64_t>(c, std::max<int32_t>(client.mHeight, 1));
    const int64_t step = c / rows;
    const bool ratio = stats[client.mHistoColumn].ratio;
    const auto label = [&](double ratioValue, int64_t timeValue) {
        return ratio ? std::to_string(std::llround(ratioValue * 100.0))
                     : std::to_string(ScaleToUnit(timeValue, client.mDisplayUnit));
    };
    const std::string unit = ratio ? "%" : UnitSuffix(client.mDisplayUnit);
    const std::string lowerLabel = label(client.mRatioLower, client.mTimeLower);
    const std::string upperLabel = label(client.mRatioUpper, client.mTimeUpper);
    const std::size_t w = std::max(lowerLabel.size(), upperLabel.size());
    const std::size_t g = std::max(std::to_string(c).size() + 1, unit.size() + 2);
    const auto& glyphs = Glyphs(client.mCharset);
    const int64_t levels = static_cast<int64_t>(glyphs.size());

    const auto cell = [&](uint32_t n, int64_t row) {
        const int64_t base = row * step;
        int64_t level = 0;
        if (n <= base)
            level = 0;
        else if (static_cast<int64_t>(n) - base >= step)
            level = levels - 1;
        else
        {
            level = (static_cast<int64_t>(n) - base) * levels / step;
            if (level == 0 && row == 0)
                level = 1;
        }
        std::string text;
        for (std::size_t k = 0; k < w; ++k)
            text += glyphs[static_cast<std::size_t>(level)];
        return text;
    };

    for (int64_t r = rows - 1; r >= 0; --r)
    {
        out << RightAligned(r == rows - 1 ? std::to_string(c) + "|" : std::string("|"), g);
        out << cell(histo[kBelowCounter], r);
        for (int64_t j = 0; j < bars; ++j)
            out << ' ' << cell(histo[static_cast<std::size_t>(j)], r);
        out << ' ' << cell(histo[kAboveCounter], r) << "|\n";
    }

    out << RightAligned(unit + " |", g) << std::string(w / 2 + 1, ' ');
    for (int64_t j = 0; j < bars; ++j)
    {
        const double ratioValue =
            client.mRatioLower + (static_cast<double>(client.mRatioUpper) - client.mRatioLower) * j / bars;
        const int64_t timeValue = client.mTimeLower + static_cast<int64_t>(
                                      static_cast<__int128>(client.mTimeUpper - client.mTimeLower) * j / bars);
        out << Centred(label(ratioValue, timeValue), w) << ' ';
    }
    out << Centred(upperLabel, w) << std::string((w + 1) / 2, ' ') << "|\n";
    return true;
}

} // namespace Korvane
