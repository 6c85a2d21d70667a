/*
 * Lets code that asks the replacement hooks or the URL lookup work on graphs that exist only in
 * memory. A test fills a FakeGraph through chained calls, creates a FakeGraphHooks so that the
 * hooks hand out its description, and enters it in a UrlLookup if it must be found by URL. The
 * hooks and the lookup are global settings, saved on construction and put back on destruction, so
 * nested scopes have to end in the reverse order of their creation.
 */
#pragma once

// Procedural graphs described in memory: a graph resource of the test's own whose description is built in
// code, the resource hooks that make it read as a procedural graph for as long as a scope lives, and a URL
// lookup over named resources.

#include "datautils/src/ResourceLookup.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"
#include "tavrelair/src/FrameworkMemory.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/InputDescString.h"

#include <QMap>
#include <QReadWriteLock>
#include <string>
#include <utility>
#include <vector>

namespace DataUtilsTest {

// The resource side is inert: loading does nothing, the size is 0 and there is no metadata store.
// The builder methods return the object itself, so calls can be chained, and entries keep the
// order of the calls.
class FakeGraph : public Qvx::AbstractResource
{
public:
    explicit FakeGraph(const QString& name = QStringLiteral("wood/graph"))
        : AbstractResource(name, QByteArray())
    {
    }
    void doLoad() override { }
    void doUnload() override { }
    uint64_t computeMemorySize() const override { return 0; }
    // The method is const but hands out a lock that callers change, hence the mutable member.
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    Qvx::ResourceMetaData* metaDataStore() override { return nullptr; }
    Qvx::ResourceUrl fileUrl(const Qvx::ResourceUrl& hint) const override { return hint; }
    Usages allowedUsages() const override { return Usages(MATERIAL); }

    // An image output; `usage` is a usage name ("baseColor", a custom name) or empty for none.
    FakeGraph& output(
        const std::string& identifier, const std::string& usage = {}, const std::string& userTag = {}, int type = 5)
    {
        TavrelAir::OutputDesc out;
        out.identifier = identifier.c_str();
        out.type = type;
        out.userTag = userTag.c_str();
        // Name and usage code are added together so that the two lists stay parallel; an empty
        // usage leaves both empty.
        if (!usage.empty()) {
            out.channelNames.emplace_back(usage.c_str());
            out.channelUsages.push_back(TavrelAir::channelUsageCode(usage.c_str()));
        }
        graph.outputs.push_back(out);
        return *this;
    }
    FakeGraph& imageInput(const std::string& identifier, const std::string& usage = {}, const std::string& userTag = {})
    {
        auto* input = TavrelAir::frameworkNew<TavrelAir::InputDescImage>();
        input->type = 5;
        return add(input, identifier, usage, userTag);
    }
    // The type code is stored as given, so the caller has to pass the one that goes with T.
    template <typename T> FakeGraph& numericInput(const std::string& identifier, int type, const T& value)
    {
        auto* input = TavrelAir::frameworkNew<TavrelAir::InputDescNumerical<T>>();
        input->type = type;
        input->defaultValue = value;
        return add(input, identifier, {}, {});
    }
    FakeGraph& stringInput(const std::string& identifier, const std::string& value)
    {
        auto* input = TavrelAir::frameworkNew<TavrelAir::InputDescString>();
        input->type = 6;
        input->defaultValue = value.c_str();
        return add(input, identifier, {}, {});
    }

    TavrelAir::GraphDesc graph;
    // Counts the descriptions handed out through FakeGraphHooks, so a test can tell how often the
    // graph was read; direct access to the graph doesn't count.
    int reads = 0;

private:
    // Shared end of the input builders: sets the common fields through the base class and hands
    // the new input over to the graph's list.
    FakeGraph& add(TavrelAir::InputDescBase* input, const std::string& identifier, const std::string& usage,
        const std::string& userTag)
    {
        input->identifier = identifier.c_str();
        input->userTag = userTag.c_str();
        if (!usage.empty()) {
            input->channelNames.emplace_back(usage.c_str());
            input->channelUsages.push_back(TavrelAir::channelUsageCode(usage.c_str()));
        }
        graph.inputs.emplace_back(input);
        return *this;
    }

    mutable QReadWriteLock lock_ { QReadWriteLock::Recursive };
};

// While it lives, FakeGraph resources are procedural graphs whose description is their `graph`.
class FakeGraphHooks
{
public:
    FakeGraphHooks()
        : saved_(Qvx::resourceReplacementHooks())
    {
        // Starts from the hooks already in place and changes two of them, so the others keep
        // working.
        Qvx::ResourceReplacementHooks hooks = saved_;
        hooks.isProceduralGraph
            = [](const Qvx::AbstractResource* r) { return dynamic_cast<const FakeGraph*>(r) != nullptr; };
        hooks.graphDescription = [](Qvx::AbstractResource* r) -> std::optional<TavrelAir::GraphDesc> {
            // A resource of another class gives an empty optional and isn't counted.
            auto* graph = dynamic_cast<FakeGraph*>(r);
            if (!graph)
                return std::nullopt;
            ++graph->reads;
            return graph->graph;
        };
        Qvx::setResourceReplacementHooks(std::move(hooks));
    }
    ~FakeGraphHooks() { Qvx::setResourceReplacementHooks(saved_); }

private:
    Qvx::ResourceReplacementHooks saved_;
};

// Resolves URL texts to the resources put in `byUrl`, installed while it lives.
class UrlLookup : public Qvx::IResourceLookup
{
public:
    // The previous lookup is read in the initialiser, before this object takes its place; the
    // other order would save the object itself.
    UrlLookup()
        : saved_(Qvx::resourceLookup())
    {
        Qvx::setResourceLookup(this);
    }
    ~UrlLookup() override { Qvx::setResourceLookup(saved_); }
    Qvx::AbstractResource* findResourceByUrl(const QString& url, void*, int) const override
    {
        // The text must match a key exactly, version included. An unknown URL gives null, and the
        // other two arguments play no part.
        return byUrl.value(url, nullptr);
    }
    QMap<QString, Qvx::AbstractResource*> byUrl;

private:
    const Qvx::IResourceLookup* saved_;
};

} // namespace DataUtilsTest
