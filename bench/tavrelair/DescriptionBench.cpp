// Reading a package description of about 2 MiB (50 graphs of 100 inputs) into a PackageDesc, against a bare
// TinyXML parse of the same text. Aim: within 2x of the bare parse.
#include "tavrelair/src/PackageDesc.h"

#include <benchmark/benchmark.h>
#include <string>
#include <tinyxml.h>

namespace {

// Built once, on the first call, and shared by both benchmarks. Each of them fetches it before its
// loop, so building the text is never timed.
const std::string& description()
{
    static const std::string text = [] {
        std::string xml = "<tvsdescription asmuid=\"1\"><global><inputs>"
                          "<input type=\"0\" identifier=\"$time\" uid=\"9000\" alteroutputs=\"1\"/>"
                          "</inputs></global><graphs count=\"50\">";
        for (int g = 0; g < 50; ++g) {
            xml += "<graph pkgurl=\"pkg:///graph" + std::to_string(g)
                + "\" label=\"Graph\" category=\"Bench\" physicalSize=\"1,1,0.1\"><outputs count=\"4\">";
            for (int o = 1; o <= 4; ++o)
                xml += "<output uid=\"" + std::to_string(o)
                    + "\" identifier=\"out\" format=\"0\" width=\"1024\" height=\"1024\" mipmaps=\"1\">"
                      "<outputgui label=\"Output\"><channels><channel names=\"baseColor\"/></channels></outputgui>"
                      "</output>";
            xml += "</outputs><guigroups><guigroup identifier=\"g\" label=\"Group\"/></guigroups><inputs "
                   "count=\"100\">";
            for (int i = 0; i < 100; ++i) {
                // Cycles through three types: i = 0, 1, 2 give 2, 0, 4, so a graph has 34 inputs
                // of type 2 and 33 of each other type.
                const int type = i % 3 == 0 ? 2 : (i % 3 == 1 ? 0 : 4);
                // Input uids run from 100 to 199 and repeat in every graph; the preset below
                // refers to uid 100, the first input.
                xml += "<input type=\"" + std::to_string(type) + "\" identifier=\"input" + std::to_string(i)
                    + "\" uid=\"" + std::to_string(100 + i)
                    + "\" alteroutputs=\"1,2,4\" default=\"0.5,0.25,1\"><inputgui label=\"Input number "
                    + std::to_string(i)
                    + "\" group=\"g\" widget=\"slider\" description=\"A parameter of the benchmark graph, with a "
                      "description as long as real ones tend to be.\" visibleif=\"input1 &gt; 0.5\">"
                      "<guislider min=\"0,0,0\" max=\"1,1,1\" step=\"0.01\" clamp=\"on\" label0=\"X\" "
                      "label1=\"Y\" label2=\"Z\"/></inputgui></input>";
            }
            xml += "</inputs><tvspresets><tvspreset label=\"Preset\"><presetinput uid=\"100\" value=\"1,1,1\"/>"
                   "</tvspreset></tvspresets></graph>";
        }
        return xml + "</graphs></tvsdescription>";
    }();
    return text;
}

// The baseline: TinyXML builds its tree and nothing reads the attributes out of it.
void BM_BareTinyXmlParse(benchmark::State& state)
{
    const std::string& text = description();
    for (auto _ : state) {
        // Local to the iteration, so both building the tree and freeing it are part of the
        // measured time.
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_BareTinyXmlParse)->Unit(benchmark::kMillisecond);

// Takes the same text as the bare parse and reports bytes the same way, so dividing the two times
// gives the factor to hold against the aim.
void BM_PackageDescription(benchmark::State& state)
{
    const std::string& text = description();
    for (auto _ : state) {
        TavrelAir::PackageDesc desc(nullptr, 0, text.c_str(), TavrelAir::FormatOptions());
        // Guards against timing a description that was only partly read. The expected 101 inputs
        // are the graph's own 100 plus $time from the global block, the only other input in the
        // text.
        if (desc.graphs.size() != 50 || desc.graphs[0].inputs.size() != 101)
            state.SkipWithError("unexpected description");
        benchmark::DoNotOptimize(desc.graphs.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_PackageDescription)->Unit(benchmark::kMillisecond);

} // namespace
