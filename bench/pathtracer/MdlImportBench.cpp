// Importing MDL modules (the eight standard ones, paid at every start, and a generated module of 1,000
// functions) against the library's own lexer pass over the same texts: reading the text is the floor.

#include "MdlLexer.h"
#include "MdlStandardModules.h"
#include "ptsdk/Handle.h"
#include "ptsdk/IDatabase.h"
#include "ptsdk/IModule.h"
#include "ptsdk/INeuray.h"
#include "ptsdk/IRenderingConfiguration.h"
#include "ptsdk/IScope.h"
#include "ptsdk/ITransaction.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ptsdk;

// A module of `count` exported functions with a few parameters, defaults and annotations each.
std::string generatedModule(int count)
{
    std::string text = "mdl 1.4;\n\nimport ::anno::*;\nimport ::base::*;\n\n";
    for (int i = 0; i < count; ++i)
        text += "export float f" + std::to_string(i) + "(uniform float a = " + std::to_string(i)
            + ".5, color c = color(0.5), base::texture_return r = base::texture_return(), int n = 3)\n"
              "    [[ anno::description(\"function "
            + std::to_string(i)
            + "\"), anno::hard_range(0.0, 1.0) ]]\n"
              "{\n    return a * float(n) + r.mono;\n}\n\n";
    return text;
}

// The library, started, with an MDL folder holding the generated module.
class Library
{
public:
    Library()
    {
        handle_ = dlopen(LIMNEX_NEURAY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr)
            throw std::runtime_error(dlerror());
        const auto factory = reinterpret_cast<Neuray_factory>(dlsym(handle_, "mi_neuray_factory"));
        neuray_ = Handle<INeuray>(factory(nullptr, NEURAY_API_VERSION));
        char folder[] = "/tmp/limnex-mdl-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder_ = folder;
        text_ = generatedModule(1000);
        std::ofstream(folder_ + "/generated.mdl") << text_;
        Handle<IRendering_configuration>(neuray_->get_api_component<IRendering_configuration>())
            ->add_mdl_path(folder_.c_str());
        neuray_->start(true);
        database_ = Handle<IDatabase>(neuray_->get_api_component<IDatabase>());
        import_ = Handle<IImport_api>(neuray_->get_api_component<IImport_api>());
    }

    ~Library()
    {
        import_.reset();
        database_.reset();
        neuray_->shutdown(true);
        neuray_.reset();
        std::remove((folder_ + "/generated.mdl").c_str());
        rmdir(folder_.c_str());
        dlclose(handle_);
    }

    // Imports in one transaction of a scope of its own, dropped afterwards, so that every call reads anew;
    // false when an import fails. Making and dropping the scope is not timed.
    bool importInFreshScope(benchmark::State& state, const std::vector<std::string>& urls)
    {
        state.PauseTiming();
        Handle<IScope> scope(database_->create_scope(nullptr, 1, true));
        Handle<ITransaction> transaction(scope->create_transaction());
        state.ResumeTiming();
        bool ok = true;
        for (const std::string& url : urls) {
            Handle<const IImport_result> result(import_->import_elements(transaction.get(), url.c_str(), nullptr));
            ok = ok && result->get_error_number() == 0;
        }
        state.PauseTiming();
        transaction->abort();
        transaction.reset();
        database_->remove_scope(scope->get_id());
        state.ResumeTiming();
        return ok;
    }

    const std::string& generatedText() const { return text_; }

private:
    void* handle_ = nullptr;
    Handle<INeuray> neuray_;
    Handle<IDatabase> database_;
    Handle<IImport_api> import_;
    std::string folder_;
    std::string text_;
};

Library& library()
{
    static Library instance;
    return instance;
}

std::size_t standardBytes()
{
    std::size_t bytes = 0;
    for (const char* name : ptsdk::core::standardModuleNames)
        bytes += std::string(ptsdk::core::standardModuleText(name)).size();
    return bytes;
}

void BM_LexStandardModules(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* name : ptsdk::core::standardModuleNames)
            benchmark::DoNotOptimize(ptsdk::core::lexMdl(ptsdk::core::standardModuleText(name)));
    state.SetBytesProcessed(std::int64_t(state.iterations() * standardBytes()));
}
BENCHMARK(BM_LexStandardModules)->Unit(benchmark::kMicrosecond);

// All eight in one transaction, as the start imports them: each is read once.
void BM_ImportStandardModules(benchmark::State& state)
{
    Library& mdl = library();
    std::vector<std::string> urls;
    for (const char* name : ptsdk::core::standardModuleNames)
        urls.push_back(std::string("${shader}/") + name + ".mdl");
    for (auto _ : state)
        if (!mdl.importInFreshScope(state, urls))
            state.SkipWithError("the import failed");
    state.SetBytesProcessed(std::int64_t(state.iterations() * standardBytes()));
}
BENCHMARK(BM_ImportStandardModules)->Unit(benchmark::kMicrosecond);

void BM_LexGeneratedModule(benchmark::State& state)
{
    const std::string& text = library().generatedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ptsdk::core::lexMdl(text));
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_LexGeneratedModule)->Unit(benchmark::kMillisecond);

// The generated module imports base (and with it anno, state and tex), read anew each time too.
void BM_ImportGeneratedModule(benchmark::State& state)
{
    Library& mdl = library();
    for (auto _ : state)
        if (!mdl.importInFreshScope(state, { "${shader}/generated.mdl" }))
            state.SkipWithError("the import failed");
    state.SetBytesProcessed(std::int64_t(state.iterations() * mdl.generatedText().size()));
}
BENCHMARK(BM_ImportGeneratedModule)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
