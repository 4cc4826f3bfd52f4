// Speed of the arithmetic expressions of layout attributes and of reading and writing a
// layout-sized XML file.

#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

using namespace Korvane;

namespace
{
ConstantsMap MakeLayoutConstants()
{
    ConstantsMap constants;
    for (const char* name : {"PW", "PH", "PXB", "PXE", "PXC", "PYB", "PYE", "PYC", "FILL", "THIS_W", "THIS_H"})
        constants[name] = 100.0 + constants.size();
    for (int i = 0; i < 500; ++i)
        constants["KNOB_SIZE_" + std::to_string(i)] = i;
    return constants;
}

const char* const kExpressions[] = {"42", "PW/2", "PXE + 10", "(PW - 2 * KNOB_SIZE_12) / 3 + PYB",
                                    "FILL > 0 && THIS_W <= PW || 0", "KNOB_SIZE_499 m PW M 3 ^ 2"};

/// A layout of about `components` widgets in groups of 20, with the attribute mix of real skins.
std::string MakeLayout(int components)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
    for (int i = 0; i < components; ++i)
    {
        if (i % 20 == 0)
            text += "\t<container title=\"group" + std::to_string(i / 20) + "\" x=\"PXE + 4\" y=\"0\" w=\"PW\" h=\"200\">\n";
        text += "\t\t<knob title=\"knob" + std::to_string(i) +
                "\" predefined-style=\"big-knob\" x=\"PXE + 8\" y=\"PYB\" w=\"KNOB_SIZE_12\" h=\"KNOB_SIZE_12\""
                " param=\"Osc1_Shape_" + std::to_string(i) +
                "\" tooltip=\"Shape &amp; level of \xC3\xA9tage " + std::to_string(i) + "\" visible=\"1\"/>\n";
        if (i % 20 == 19)
            text += "\t</container>\n";
    }
    text += "</rootnode>\n";
    return text;
}

void BM_EvaluateExpression(benchmark::State& state)
{
    const ConstantsMap constants = MakeLayoutConstants();
    const char* text = kExpressions[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(ArithmeticExpression::Evaluate(text, constants));
    state.SetLabel(text);
}
BENCHMARK(BM_EvaluateExpression)->DenseRange(0, 5);

void BM_EvaluateExpressionOrderedTable(benchmark::State& state)
{
    const ConstantsMap hashed = MakeLayoutConstants();
    const std::map<std::string, double> constants(hashed.begin(), hashed.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(ArithmeticExpression::Evaluate(kExpressions[3], constants));
}
BENCHMARK(BM_EvaluateExpressionOrderedTable);

void BM_ParseLayout(benchmark::State& state)
{
    const std::string layout = MakeLayout(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto document = XmlTools::ParseStringToNewDocument(layout, false);
        benchmark::DoNotOptimize(document->root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * layout.size()));
    state.counters["file_bytes"] = static_cast<double>(layout.size());
}
BENCHMARK(BM_ParseLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PrintLayout(benchmark::State& state)
{
    const auto document = XmlTools::ParseStringToNewDocument(MakeLayout(static_cast<int>(state.range(0))), false);
    std::size_t size = 0;
    for (auto _ : state)
    {
        const std::string printed = XmlTools::PrintToString(document->document);
        size = printed.size();
        benchmark::DoNotOptimize(printed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["printed_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PrintLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadParseWriteFile(benchmark::State& state)
{
    const std::string row = QnxBench::RowName(__func__, {state.range(0)});
    if (QnxBench::RowFailedBefore(state, row))
        return;
    char folder[] = "/tmp/qnx-xml-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
    {
        QnxBench::FailRow(state, row, "no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/in.xml";
    const std::string out = std::string(folder) + "/out.xml";
    {
        const std::string layout = MakeLayout(static_cast<int>(state.range(0)));
        std::FILE* file = std::fopen(in.c_str(), "wb");
        std::fwrite(layout.data(), 1, layout.size(), file);
        std::fclose(file);
    }
    for (auto _ : state)
    {
        std::unique_ptr<rapidxml::xml_document<char>> document;
        std::string buffer;
        XmlTools::ParseFile(in, document, buffer, false);
        benchmark::DoNotOptimize(XmlTools::WriteFile(out, document));
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_ReadParseWriteFile)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

#include "xml/XmlParse.h"

namespace
{
void BM_NestingCheck(benchmark::State& state)
{
    const std::string layout = MakeLayout(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanXmlNesting(layout, kMaxXmlNestingDepth, false));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * layout.size()));
}
BENCHMARK(BM_NestingCheck)->Unit(benchmark::kMillisecond);

void BM_RapidxmlParseOnly(benchmark::State& state)
{
    const std::string layout = MakeLayout(10000);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::string text = layout;
        auto document = std::make_unique<rapidxml::xml_document<char>>();
        state.ResumeTiming();
        document->parse<rapidxml::parse_default>(text.data());
        benchmark::DoNotOptimize(document->first_node());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * layout.size()));
}
BENCHMARK(BM_RapidxmlParseOnly)->Unit(benchmark::kMillisecond);
} // namespace
