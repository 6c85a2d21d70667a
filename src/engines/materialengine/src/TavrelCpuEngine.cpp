// The CPU material engine behind the 26 entry points: a handle renders the graphs of its binary (a graph
// file, see FORMAT.md) on the calling thread of tavrelHandleStart, with as many worker threads as its
// hardware record enables.
#include "engines/materialengine/src/MaterialGraph.h"
#include "engines/materialengine/src/PixelFormats.h"
#include "engines/materialengine/src/TavrelEngine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifdef TAVREL_GL_ENGINE
namespace TavrelEngine {
bool renderNodeGl(
    const Graph& graph, int node, std::uint32_t width, std::uint32_t height, const RenderValues& values, Rgba* out);
std::uint32_t renderNodeGlTexture(const Graph& graph, int node, std::uint32_t width, std::uint32_t height,
    const RenderValues& values, std::int32_t engineFormat);
std::uint32_t uploadTextureGl(const void* pixels, std::uint32_t width, std::uint32_t height, std::int32_t engineFormat);
void deleteTextureGl(std::uint32_t texture);
} // namespace TavrelEngine
#endif

namespace {

using OutputComputed = void (*)(TavrelHandle*, uint32_t outputIndex, void* userData);
using Processed = void (*)(TavrelHandle*, void* userData);
using Allocate = void* (*)(size_t size, size_t alignment);
using Free = void (*)(void* pointer);
using ImageLock = void (*)(TavrelHandle*, uint32_t inputIndex, uint32_t reserved, const TavrelTextureInput** image);
using ImageUnlock = void (*)(TavrelHandle*, uint32_t inputIndex, uint32_t reserved, const TavrelTextureInput* image);

constexpr uint32_t engineVersion = 0x10008;
constexpr uint32_t engineWord = 0x43505531; // "CPU1"
constexpr uint32_t hintOption = 0x800;
constexpr uint32_t stateOptionsRefused = 0x8;
// The last start was ended by a stop: what it did not compute waits for the next start.
constexpr uint32_t stateStopped = 0x10;

} // namespace

struct TavrelContext_
{
    OutputComputed outputComputed = nullptr;
    Processed processed = nullptr;
    Allocate allocate = nullptr;
    Free release = nullptr;
    ImageLock lockImage = nullptr;
    ImageUnlock unlockImage = nullptr;
    TavrelCallback cache = nullptr;
    // Image results as GL textures (the OpenGL engine only).
    bool glTextures = false;

    void* allocateBlock(size_t size)
    {
        return allocate ? allocate(size, 16) : std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void freeBlock(void* pointer)
    {
        if (release)
            release(pointer);
        else
            std::free(pointer);
    }
    // A texture's pixels, or its GL texture.
    void freeTexture(const TavrelTexture& texture)
    {
        if (texture.buffer)
            freeBlock(texture.buffer);
#ifdef TAVREL_GL_ENGINE
        else
            TavrelEngine::deleteTextureGl(texture.reserved[0]);
#endif
    }
};

namespace {

struct ValuePush
{
    uint32_t index;
    uint32_t type;
    std::array<uint32_t, 4> value {};
    const TavrelTextureInput* image = nullptr;
    void* userData;
};

struct OutputRequest
{
    std::vector<uint32_t> indices;
    void* userData;
    // How many value pushes were queued before this request: they, and no later ones, are its values.
    std::size_t valuesBefore = 0;
};

struct ComputedOutput
{
    bool present = false;
    TavrelTexture texture {};
    std::array<uint32_t, 4> value {};
};

} // namespace

// An engine input or output of a handle: which graph, which of its inputs or outputs, and the uid the link
// gave it.
struct EngineInput
{
    std::size_t graph;
    std::size_t input;
    uint32_t uid;
};

struct EngineOutput
{
    // A component of a derived output: channel `shuffle` of the source output's node (-1: none, 0), mapped
    // onto [low, high].
    struct Component
    {
        int node = -1;
        int shuffle = 0;
        float low = 0.f, high = 1.f;
    };

    std::size_t graph;
    std::size_t output;
    uint32_t uid;
    int32_t format;
    uint32_t mipmaps;
    bool remapped = false;
    std::array<Component, 4> components {};
};

struct TavrelHandle_
{
    TavrelContext* context = nullptr;
    std::vector<TavrelEngine::Graph> graphs;
    std::vector<EngineInput> inputs;
    std::vector<EngineOutput> outputs;
    std::vector<TavrelEngine::RenderValues> values;
    std::vector<const TavrelTextureInput*> images;
    std::deque<ValuePush> valuePushes;
    std::deque<OutputRequest> requests;
    std::vector<ComputedOutput> computed;
    unsigned threads = 1;
    uint64_t memoryBudget = 0;
    uint32_t state = 0;
    uint32_t label = 0;
    void* userData = nullptr;
    std::atomic<bool> stopRequested { false };
    bool stopped = false;
    std::mutex lock;
    // The text of each graph, hashed: cached node images are known by content, so a relinked handle that
    // takes the cache over finds them again.
    std::vector<uint64_t> graphHashes;
    // The graph state each linked graph belongs to (0 when the binary does not say).
    std::vector<uint32_t> graphStates;
    uint32_t graphStateOf(std::size_t g) const { return g < graphStates.size() ? graphStates[g] : 0; }
    // When each image input was last pushed (a process-wide count), so that new pixels miss the cache.
    std::vector<uint64_t> imageStamps;

    // Node images kept between renders, within the memory budget; over it the least recently used ones go
    // to the host through callback 11 when the host takes them, and are dropped otherwise.
    struct CacheEntry
    {
        uint64_t key = 0;
        uint32_t id = 0;
        uint32_t width = 0, height = 0;
        TavrelEngine::Rgba* pixels = nullptr; // null while the host holds it
        uint64_t lastUse = 0;
        std::size_t bytes() const { return std::size_t(width) * height * sizeof(TavrelEngine::Rgba); }
    };
    // By (graph, node, size): one image per node and size, the newest values only.
    std::map<std::tuple<uint64_t, int, uint32_t, uint32_t>, CacheEntry> cache;
    std::size_t cacheBytes = 0;
    uint64_t cacheClock = 0;

    using CacheCallback = void (*)(TavrelHandle*, uint32_t flags, uint32_t id, void* data, size_t size);
    CacheCallback cacheCallback() const { return reinterpret_cast<CacheCallback>(context->cache); }

    // Runs `band(begin, end)` over the rows [0, height) split between the workers; false when a band answered
    // false (a stop ended it).
    template <typename Band> bool forRowBands(uint32_t height, Band band) const
    {
        std::atomic<bool> complete { true };
        const auto run = [&](uint32_t begin, uint32_t end) {
            if (begin < end && !band(begin, end))
                complete = false;
        };
        const unsigned workers = std::max(1u, std::min(threads, height));
        std::vector<std::thread> others;
        for (unsigned t = 1; t < workers; ++t)
            others.emplace_back(run, height * t / workers, height * (t + 1) / workers);
        run(0, height / workers);
        for (auto& other : others)
            other.join();
        return complete;
    }

    // False when a stop ended the render before every row was written.
    bool renderParallel(const TavrelEngine::Graph& graph, int node, uint32_t width, uint32_t height,
        const TavrelEngine::RenderValues& values, TavrelEngine::Rgba* out) const
    {
#ifdef TAVREL_GL_ENGINE
        // The OpenGL engine draws on the caller's current context; without one the image stays black. One draw
        // cannot be broken off: the stop is looked at around it, and a node drawn after a stop is not kept.
        if (TavrelEngine::stopHeard(&stopRequested, TavrelEngine::StopPoint::NodeRow))
            return false;
        if (!TavrelEngine::renderNodeGl(graph, node, width, height, values, out))
            std::fill(out, out + std::size_t(width) * height, TavrelEngine::Rgba {});
        return !stopRequested;
#endif
        return forRowBands(height, [&](uint32_t begin, uint32_t end) {
            return TavrelEngine::renderRows(
                graph, node, width, height, values, begin, end, out + std::size_t(begin) * width, &stopRequested);
        });
    }

    // The node image converted into the output's format row by row, each row after a look at the stop flag:
    // a large output spends as long here as on its node. False when a stop ended it.
    bool encodeParallel(
        const TavrelEngine::Rgba* pixels, uint32_t width, uint32_t height, int32_t format, uint8_t* target) const
    {
        const std::size_t rowBytes = TavrelEngine::bytesPerPixel(format) * width;
        return forRowBands(height, [&](uint32_t begin, uint32_t end) {
            for (uint32_t y = begin; y < end; ++y) {
                if (TavrelEngine::stopHeard(&stopRequested, TavrelEngine::StopPoint::ConversionRow))
                    return false;
                TavrelEngine::encodePixels(pixels + std::size_t(y) * width, width, format, target + y * rowBytes);
            }
            return true;
        });
    }

    uint64_t valuesKey(std::size_t g, const TavrelEngine::RenderValues& values) const
    {
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](const void* data, std::size_t size) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            for (std::size_t i = 0; i < size; ++i)
                h = (h ^ bytes[i]) * 1099511628211ull;
        };
        mix(&graphHashes[g], 8);
        for (const auto& [uid, value] : values.numbers) {
            mix(&uid, 4);
            mix(value.data(), 16);
        }
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inputs[i].graph == g && images[i]) {
                mix(&images[i], sizeof(images[i]));
                mix(&imageStamps[i], 8);
            }
        }
        return h;
    }

    void dropEntry(CacheEntry& entry)
    {
        if (entry.id == 0)
            return;
        if (entry.pixels) {
            context->freeBlock(entry.pixels);
            cacheBytes -= entry.bytes();
            entry.pixels = nullptr;
        } else if (CacheCallback callback = cacheCallback()) {
            callback(this, 0x4, entry.id, nullptr, 0);
        }
    }

    // Evicts the least recently used resident images until the budget holds, never `keep`.
    void enforceBudget(const CacheEntry* keep)
    {
        while (cacheBytes > memoryBudget) {
            auto victim = cache.end();
            for (auto it = cache.begin(); it != cache.end(); ++it) {
                if (it->second.pixels && &it->second != keep
                    && (victim == cache.end() || it->second.lastUse < victim->second.lastUse))
                    victim = it;
            }
            if (victim == cache.end())
                return;
            CacheEntry& entry = victim->second;
            if (CacheCallback callback = cacheCallback()) {
                callback(this, 0x1, entry.id, entry.pixels, entry.bytes());
                context->freeBlock(entry.pixels);
                cacheBytes -= entry.bytes();
                entry.pixels = nullptr;
            } else {
                dropEntry(entry);
                cache.erase(victim);
            }
        }
    }

    // The image of a node at this size with the graph's current values: from the cache, fetched back from
    // the host, or rendered now. Null when a stop ended the render: a part-drawn image is never kept.
    const TavrelEngine::Rgba* nodePixels(std::size_t g, int node, uint32_t width, uint32_t height)
    {
        const TavrelEngine::RenderValues& graphValues = values[g];
        const uint64_t key = valuesKey(g, graphValues);
        const auto slot = std::make_tuple(graphHashes[g], node, width, height);
        CacheEntry& entry = cache[slot];
        if (entry.key != key || (entry.width == 0 && entry.height == 0)) {
            dropEntry(entry);
            static std::atomic<uint32_t> ids { 0 };
            entry.key = key;
            entry.id = ++ids;
            entry.width = width;
            entry.height = height;
            entry.pixels
                = static_cast<TavrelEngine::Rgba*>(context->allocateBlock(std::max<std::size_t>(entry.bytes(), 1)));
            cacheBytes += entry.bytes();
            if (!renderParallel(graphs[g], node, width, height, graphValues, entry.pixels)) {
                dropEntry(entry);
                cache.erase(slot);
                return nullptr;
            }
        } else if (!entry.pixels) {
            entry.pixels
                = static_cast<TavrelEngine::Rgba*>(context->allocateBlock(std::max<std::size_t>(entry.bytes(), 1)));
            cacheBytes += entry.bytes();
            // Fetched and given up at once: the host keeps no copy of a resident image.
            cacheCallback()(this, 0x2 | 0x4, entry.id, entry.pixels, entry.bytes());
        }
        entry.lastUse = ++cacheClock;
        enforceBudget(&entry);
        return entry.pixels;
    }

    void releaseCache()
    {
        for (auto& [slot, entry] : cache)
            dropEntry(entry);
        cache.clear();
    }

    void applyHardware(const void* record)
    {
        const auto* bytes = static_cast<const uint8_t*>(record);
        threads = 0;
        for (int k = 0; k < 32; ++k)
            threads += bytes[4 + k] == 0 ? 1 : 0;
        threads = threads ? threads : 1;
        std::memcpy(&memoryBudget, bytes + 72, 8);
        memoryBudget &= ~uint64_t(0x4000);
        state = memoryBudget == 0 ? stateOptionsRefused : 0;
    }

    bool load(const std::string& binary);

    // The output size: the graph's "$outputsize" input (log2 width, log2 height), 256 x 256 without one.
    void outputSize(std::size_t g, uint32_t& width, uint32_t& height) const
    {
        int32_t log2w = 8, log2h = 8;
        for (const auto& input : graphs[g].inputs) {
            if (input.identifier == "$outputsize" && input.type == 8) {
                auto it = values[g].numbers.find(input.uid);
                const auto& v = it != values[g].numbers.end() ? it->second : input.defaultValue;
                std::memcpy(&log2w, &v[0], 4);
                std::memcpy(&log2h, &v[1], 4);
            }
        }
        width = 1u << std::min(std::max(log2w, 0), 14);
        height = 1u << std::min(std::max(log2h, 0), 14);
    }

    // False when a stop ended it: the output then has no result, and keeps none from before.
    bool compute(uint32_t index)
    {
        const EngineOutput& entry = outputs[index];
        const TavrelEngine::Graph& graph = graphs[entry.graph];
        TavrelEngine::RenderValues& graphValues = values[entry.graph];
        const TavrelEngine::GraphOutput& output = graph.outputs[entry.output];
        ComputedOutput& slot = computed[index];
        uint32_t width, height;
        outputSize(entry.graph, width, height);
        // Image inputs are read under their owners' locks; the engine reads RGBA8 (format 0) images.
        graphValues.images.clear();
        std::vector<std::pair<uint32_t, const TavrelTextureInput*>> locked;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const TavrelTextureInput* image = images[i];
            const auto& input = graphs[inputs[i].graph].inputs[inputs[i].input];
            if (inputs[i].graph != entry.graph || input.type != 5 || !image)
                continue;
            if (context->lockImage)
                context->lockImage(this, uint32_t(i), 0, &image);
            locked.emplace_back(uint32_t(i), image);
            if (image->texture.buffer && image->texture.pixelFormat == 0)
                graphValues.images[input.uid]
                    = { static_cast<const uint8_t*>(image->texture.buffer), image->level0Width, image->level0Height };
#ifdef TAVREL_GL_ENGINE
            // A GL texture of the caller's context, sampled where it is.
            if (!image->texture.buffer && image->texture.reserved[0] != 0)
                graphValues.images[input.uid] = { nullptr, image->level0Width, image->level0Height,
                    image->texture.reserved[0], (image->pixelFormat & 12u) == 12u };
#endif
        }
        if (slot.present)
            context->freeTexture(slot.texture);
        slot = ComputedOutput();
        slot.present = true;
        const auto stopped = [&](void* block) {
            if (block)
                context->freeBlock(block);
            slot = ComputedOutput();
            unlockImages(locked);
            return false;
        };
        // A stop heard once the output is whole still keeps it from being published: it waits, with its node
        // image kept, for the next start.
        const auto finished = [&]() {
            if (TavrelEngine::stopHeard(&stopRequested, TavrelEngine::StopPoint::Publication)) {
                context->freeTexture(slot.texture);
                return stopped(nullptr);
            }
            unlockImages(locked);
            return true;
        };
        if (output.kind == TavrelEngine::GraphOutput::MeanOutput) {
            const TavrelEngine::Rgba* pixels = nodePixels(entry.graph, output.node, width, height);
            if (!pixels)
                return stopped(nullptr);
            double sum = 0;
            const std::size_t count = std::size_t(width) * height;
            for (uint32_t y = 0; y < height; ++y) {
                if (TavrelEngine::stopHeard(&stopRequested, TavrelEngine::StopPoint::MeanRow))
                    return stopped(nullptr);
                for (const TavrelEngine::Rgba *p = pixels + std::size_t(y) * width, *end = p + width; p != end; ++p)
                    sum += (*p)[0];
            }
            const float mean = count ? float(sum / double(count)) : 0.f;
            std::memcpy(&slot.value[0], &mean, 4);
        } else {
            slot.texture.width = uint16_t(width);
            slot.texture.height = uint16_t(height);
            slot.texture.pixelFormat = uint8_t(entry.format);
#ifdef TAVREL_GL_ENGINE
            // Drawn straight into a texture of the output's format: no read-back, and nothing kept, since the
            // host keeps what it renders.
            if (context->glTextures && !entry.remapped) {
                if (TavrelEngine::stopHeard(&stopRequested, TavrelEngine::StopPoint::NodeRow))
                    return stopped(nullptr);
                slot.texture.reserved[0]
                    = TavrelEngine::renderNodeGlTexture(graph, output.node, width, height, graphValues, entry.format);
                slot.texture.mipmapCount = 1;
                return finished();
            }
#endif
            const std::size_t pixelBytes = TavrelEngine::bytesPerPixel(entry.format);
            const std::size_t count = std::size_t(width) * height;
            auto* target = static_cast<uint8_t*>(context->allocateBlock(std::max<std::size_t>(pixelBytes * count, 1)));
            if (!entry.remapped) {
                const TavrelEngine::Rgba* pixels = nodePixels(entry.graph, output.node, width, height);
                if (!pixels || !encodeParallel(pixels, width, height, entry.format, target))
                    return stopped(target);
            } else {
                // Each component from a channel of a source output's node image, mapped onto its range.
                std::vector<TavrelEngine::Rgba> mixed(count);
                for (int c = 0; c < 4; ++c) {
                    const auto& component = entry.components[std::size_t(c)];
                    const TavrelEngine::Rgba* source
                        = component.node >= 0 ? nodePixels(entry.graph, component.node, width, height) : nullptr;
                    if (component.node >= 0 && !source)
                        return stopped(target);
                    for (uint32_t y = 0; y < height; ++y) {
                        if (TavrelEngine::stopHeard(&stopRequested, TavrelEngine::StopPoint::MixRow))
                            return stopped(target);
                        for (std::size_t p = std::size_t(y) * width, end = p + width; p < end; ++p)
                            mixed[p][std::size_t(c)] = source ? component.low
                                    + (component.high - component.low) * source[p][std::size_t(component.shuffle)]
                                                              : 0.f;
                    }
                }
                if (!encodeParallel(mixed.data(), width, height, entry.format, target))
                    return stopped(target);
            }
            slot.texture.buffer = target;
            slot.texture.mipmapCount = uint8_t(std::max<uint32_t>(entry.mipmaps, 1));
#ifdef TAVREL_GL_ENGINE
            if (context->glTextures) {
                slot.texture.reserved[0] = TavrelEngine::uploadTextureGl(target, width, height, entry.format);
                slot.texture.buffer = nullptr;
                slot.texture.mipmapCount = 1;
                context->freeBlock(target);
            }
#endif
        }
        return finished();
    }

    void unlockImages(const std::vector<std::pair<uint32_t, const TavrelTextureInput*>>& locked)
    {
        for (const auto& [i, image] : locked) {
            if (context->unlockImage)
                context->unlockImage(this, i, 0, image);
        }
    }
};

// A binary is a graph file (every input and output, uids as written) or a linked binary of the linker
// (FORMAT.md): graph files with the uids the link gave their inputs and outputs.
namespace {

uint64_t textHash(const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

std::atomic<uint64_t> imagePushes { 0 };

} // namespace

bool TavrelHandle_::load(const std::string& binary)
{
    std::istringstream in(binary);
    in.imbue(std::locale::classic());
    std::string word;
    in >> word;
    std::string error;
    if (word == "tavrel-graph") {
        graphs.emplace_back();
        if (!graphs.back().parse(binary, error))
            return false;
        graphHashes.push_back(textHash(binary));
        for (std::size_t i = 0; i < graphs[0].inputs.size(); ++i)
            inputs.push_back({ 0, i, graphs[0].inputs[i].uid });
        for (std::size_t o = 0; o < graphs[0].outputs.size(); ++o) {
            const auto& output = graphs[0].outputs[o];
            outputs.push_back({ 0, o, output.uid, output.format, output.mipmaps });
        }
        return true;
    }
    int version = 0;
    if (word != "tavrel-linked" || !(in >> version) || version != 1)
        return false;
    while (in >> word) {
        if (word == "graph") {
            std::size_t length = 0;
            if (!(in >> length) || in.get() != '\n')
                return false;
            std::string text(length, '\0');
            if (!in.read(&text[0], std::streamsize(length)))
                return false;
            graphs.emplace_back();
            if (!graphs.back().parse(text, error))
                return false;
            graphHashes.push_back(textHash(text));
        } else if (word == "state") {
            std::size_t g = 0;
            uint32_t state = 0;
            if (!(in >> g >> state) || g >= graphs.size())
                return false;
            graphStates.resize(graphs.size(), 0);
            graphStates[g] = state;
        } else if (word == "input" || word == "output") {
            std::size_t g = 0;
            uint32_t original = 0, linked = 0;
            if (!(in >> g >> original >> linked) || g >= graphs.size())
                return false;
            const auto& graph = graphs[g];
            if (word == "input") {
                std::size_t i = 0;
                while (i < graph.inputs.size() && graph.inputs[i].uid != original)
                    ++i;
                if (i == graph.inputs.size())
                    return false;
                inputs.push_back({ g, i, linked });
            } else {
                int32_t format = 0;
                uint32_t mipmaps = 0;
                if (!(in >> format >> mipmaps))
                    return false;
                std::size_t o = 0;
                while (o < graph.outputs.size() && graph.outputs[o].uid != original)
                    ++o;
                if (o == graph.outputs.size())
                    return false;
                outputs.push_back({ g, o, linked, format, mipmaps });
            }
        } else if (word == "remap") {
            std::size_t g = 0;
            uint32_t linked = 0;
            if (!(in >> g >> linked) || g >= graphs.size())
                return false;
            EngineOutput* target = nullptr;
            for (EngineOutput& output : outputs) {
                if (output.graph == g && output.uid == linked)
                    target = &output;
            }
            if (!target)
                return false;
            target->remapped = true;
            for (EngineOutput::Component& c : target->components) {
                uint32_t source = 0;
                if (!(in >> source >> c.shuffle >> c.low >> c.high))
                    return false;
                c.shuffle = std::min(std::max(c.shuffle, 0), 3);
                c.node = -1;
                for (const auto& output : graphs[g].outputs) {
                    if (source != 0 && output.uid == source)
                        c.node = output.node;
                }
            }
        } else {
            return false;
        }
    }
    return true;
}

extern "C" {

TavrelResult tavrelGetCurrentVersionImpl(void* versionRecord, uint32_t)
{
    auto* bytes = static_cast<uint8_t*>(versionRecord);
    std::memset(bytes, 0, TAVREL_VERSION_RECORD_SIZE);
    std::memcpy(bytes + TAVREL_VERSION_OFFSET, &engineVersion, 4);
    std::memcpy(bytes + TAVREL_ENGINE_WORD_OFFSET, &engineWord, 4);
    return 0;
}

TavrelResult tavrelContextInitImpl(TavrelContext** context, void* platformData, uint32_t, uint32_t)
{
    if (!context)
        return 1;
    *context = new TavrelContext_;
#ifdef TAVREL_GL_ENGINE
    uint32_t word = 0;
    if (platformData)
        std::memcpy(&word, platformData, 4);
    (*context)->glTextures = (word & TAVREL_CONTEXT_GL_TEXTURES) != 0;
#else
    (void)platformData;
#endif
    return 0;
}

TavrelResult tavrelContextRelease(TavrelContext* context)
{
    delete context;
    return 0;
}

TavrelResult tavrelContextSetCallback(TavrelContext* context, uint32_t kind, TavrelCallback callback)
{
    if (!context)
        return 1;
    switch (kind) {
    case 2:
        context->outputComputed = reinterpret_cast<OutputComputed>(callback);
        return 0;
    case 4:
        context->processed = reinterpret_cast<Processed>(callback);
        return 0;
    case 5:
        context->allocate = reinterpret_cast<Allocate>(callback);
        return 0;
    case 6:
        context->release = reinterpret_cast<Free>(callback);
        return 0;
    case 9:
        context->lockImage = reinterpret_cast<ImageLock>(callback);
        return 0;
    case 10:
        context->unlockImage = reinterpret_cast<ImageUnlock>(callback);
        return 0;
    case 11:
        context->cache = callback;
        return 0;
    default:
        return 1;
    }
}

TavrelResult tavrelContextMemoryFree(TavrelContext* context, void* pointer)
{
    if (!context)
        return 1;
    context->freeBlock(pointer);
    return 0;
}

TavrelResult tavrelContextTextureRelease(TavrelContext* context, const void* textureDescriptor)
{
    if (!context || !textureDescriptor)
        return 1;
    context->freeTexture(static_cast<const TavrelTextureDescriptor*>(textureDescriptor)->texture);
    return 0;
}

TavrelResult tavrelContextRestoreStates(TavrelContext*)
{
    return 0;
}

TavrelResult tavrelHandleInit(TavrelHandle** handle, TavrelContext* context, const void* binaryData, size_t binarySize,
    const void* hardwareResources)
{
    if (!handle || !context || (!binaryData && binarySize))
        return 1;
    auto created = std::make_unique<TavrelHandle_>();
    created->context = context;
    if (!created->load(std::string(static_cast<const char*>(binaryData), binarySize)))
        return 2;
    created->images.assign(created->inputs.size(), nullptr);
    created->imageStamps.assign(created->inputs.size(), 0);
    created->computed.resize(created->outputs.size());
    created->values.resize(created->graphs.size());
    for (std::size_t g = 0; g < created->graphs.size(); ++g) {
        for (const auto& input : created->graphs[g].inputs)
            created->values[g].numbers[input.uid] = input.defaultValue;
    }
    if (hardwareResources)
        created->applyHardware(hardwareResources);
    *handle = created.release();
    return 0;
}

TavrelResult tavrelHandleRelease(TavrelHandle* handle)
{
    if (!handle)
        return 1;
    // Outputs computed and never taken go back with the handle, and so does the cache.
    for (auto& slot : handle->computed) {
        if (slot.present)
            handle->context->freeTexture(slot.texture);
    }
    handle->releaseCache();
    delete handle;
    return 0;
}

TavrelResult tavrelHandlePushOutputs(
    TavrelHandle* handle, uint32_t options, const uint32_t* outputIndices, uint32_t count, void* userData)
{
    if (!handle || (count && !outputIndices))
        return 1;
    if (options & hintOption)
        return 0;
    OutputRequest request { std::vector<uint32_t>(outputIndices, outputIndices + count), userData };
    for (uint32_t index : request.indices) {
        if (index >= handle->outputs.size())
            return 2;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    request.valuesBefore = handle->valuePushes.size();
    handle->requests.push_back(std::move(request));
    return 0;
}

TavrelResult tavrelHandleFlush(TavrelHandle* handle)
{
    if (!handle)
        return 1;
    std::lock_guard<std::mutex> guard(handle->lock);
    handle->valuePushes.clear();
    handle->requests.clear();
    return 0;
}

TavrelResult tavrelHandleStart(TavrelHandle* handle, uint32_t)
{
    if (!handle)
        return 1;
    handle->stopRequested = false;
    handle->stopped = false;
    std::deque<ValuePush> pushes;
    std::deque<OutputRequest> requests;
    {
        std::lock_guard<std::mutex> guard(handle->lock);
        pushes.swap(handle->valuePushes);
        requests.swap(handle->requests);
    }
    TavrelContext* context = handle->context;
    // Values and requests in the order they were pushed: a request is computed with the values pushed before
    // it, so two pushes of one graph with different values in one start each get their own.
    std::size_t applied = 0;
    const auto applyUpTo = [&](std::size_t end) {
        for (; applied < std::min(end, pushes.size()); ++applied) {
            const ValuePush& push = pushes[applied];
            const EngineInput& entry = handle->inputs[push.index];
            const auto& input = handle->graphs[entry.graph].inputs[entry.input];
            if (input.type == 5) {
                handle->images[push.index] = push.image;
                handle->imageStamps[push.index] = ++imagePushes;
            } else
                handle->values[entry.graph].numbers[input.uid] = push.value;
            if (context->processed)
                context->processed(handle, push.userData);
        }
    };
    while (!requests.empty()) {
        OutputRequest& request = requests.front();
        applyUpTo(request.valuesBefore);
        while (!request.indices.empty()) {
            const uint32_t index = request.indices.front();
            if (handle->stopRequested || !handle->compute(index)) {
                // A stopped start keeps what it did not compute or apply for the next start, the output it was
                // computing included; a flush drops it.
                handle->stopped = true;
                std::lock_guard<std::mutex> guard(handle->lock);
                const std::size_t kept = pushes.size() - applied;
                for (OutputRequest& later : handle->requests)
                    later.valuesBefore += kept;
                for (OutputRequest& left : requests)
                    left.valuesBefore = left.valuesBefore > applied ? left.valuesBefore - applied : 0;
                handle->valuePushes.insert(
                    handle->valuePushes.begin(), pushes.begin() + std::ptrdiff_t(applied), pushes.end());
                handle->requests.insert(handle->requests.begin(), requests.begin(), requests.end());
                return 0;
            }
            request.indices.erase(request.indices.begin());
            if (context->outputComputed)
                context->outputComputed(handle, index, request.userData);
        }
        if (context->processed)
            context->processed(handle, request.userData);
        requests.pop_front();
    }
    applyUpTo(pushes.size());
    return 0;
}

TavrelResult tavrelHandleGetState(TavrelHandle* handle, uint32_t, uint32_t* state)
{
    if (!handle || !state)
        return 1;
    *state = handle->state | (handle->stopped ? stateStopped : 0);
    return 0;
}

TavrelResult tavrelHandleSwitchHard(TavrelHandle* handle, uint32_t, const void* hardwareResources, uint32_t, uint32_t)
{
    if (!handle || !hardwareResources)
        return 1;
    handle->applyHardware(hardwareResources);
    return 0;
}

TavrelResult tavrelHandleStop(TavrelHandle* handle, uint32_t)
{
    if (!handle)
        return 1;
    handle->stopRequested = true;
    return 0;
}

TavrelResult tavrelHandleGetOutputs(
    TavrelHandle* handle, uint32_t flags, uint32_t outputIndex, uint32_t count, void* out)
{
    if (!handle || !out || count != 1 || outputIndex >= handle->computed.size())
        return 1;
    ComputedOutput& slot = handle->computed[outputIndex];
    if (!slot.present)
        return 2;
    if (flags & 16) {
        std::memcpy(out, slot.value.data(), 16);
        return 0;
    }
    // The texture passes to the caller, who gives it back with tavrelContextTextureRelease.
    auto* descriptor = static_cast<TavrelTextureDescriptor*>(out);
    descriptor->texture = slot.texture;
    slot.texture = TavrelTexture {};
    slot.present = false;
    return 0;
}

TavrelResult tavrelHandlePushSetInput(
    TavrelHandle* handle, uint32_t options, uint32_t inputIndex, uint32_t inputType, const void* value, void* userData)
{
    if (!handle || inputIndex >= handle->inputs.size())
        return 1;
    if (options & hintOption)
        return 0;
    ValuePush push { inputIndex, inputType, {}, nullptr, userData };
    const EngineInput& entry = handle->inputs[inputIndex];
    const int32_t type = handle->graphs[entry.graph].inputs[entry.input].type;
    if (type == 5) {
        push.image = static_cast<const TavrelTextureInput*>(value);
    } else if (value && type != 6) {
        const std::size_t components
            = type >= 0 && type <= 3 ? std::size_t(type) + 1 : (type >= 8 ? std::size_t(type) - 6 : 1);
        std::memcpy(push.value.data(), value, 4 * std::min<std::size_t>(components, 4));
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    handle->valuePushes.push_back(push);
    return 0;
}

TavrelResult tavrelHandleGetDesc(TavrelHandle* handle, uint32_t* outputCount, uint32_t* inputCount)
{
    if (!handle || !outputCount || !inputCount)
        return 1;
    *outputCount = uint32_t(handle->outputs.size());
    *inputCount = uint32_t(handle->inputs.size());
    return 0;
}

TavrelResult tavrelHandleGetOutputDesc(TavrelHandle* handle, uint32_t outputIndex, uint32_t* uid)
{
    if (!handle || !uid || outputIndex >= handle->outputs.size())
        return 1;
    *uid = handle->outputs[outputIndex].uid;
    return 0;
}

TavrelResult tavrelHandleGetInputDesc(TavrelHandle* handle, uint32_t inputIndex, uint32_t* uid)
{
    if (!handle || !uid || inputIndex >= handle->inputs.size())
        return 1;
    *uid = handle->inputs[inputIndex].uid;
    return 0;
}

TavrelResult tavrelHandleSyncSetLabel(TavrelHandle* handle, uint32_t label)
{
    if (!handle)
        return 1;
    handle->label = label;
    return 0;
}

TavrelResult tavrelHandleSyncGetLabel(TavrelHandle* handle, uint32_t* label)
{
    if (!handle || !label)
        return 1;
    *label = handle->label;
    return 0;
}

TavrelResult tavrelHandleGetParentContext(TavrelHandle* handle, TavrelContext** context)
{
    if (!handle || !context)
        return 1;
    *context = handle->context;
    return 0;
}

TavrelResult tavrelHandleTransferCache(TavrelHandle* newHandle, TavrelHandle* oldHandle, uintptr_t)
{
    // Values pushed to the old handle carry over (by graph state and linked uid), so that the new one renders
    // the same state.
    if (!newHandle || !oldHandle)
        return 1;
    for (const EngineInput& old : oldHandle->inputs) {
        for (const EngineInput& now : newHandle->inputs) {
            // A graph state new to this link starts from its defaults, even when it reuses a linked uid.
            if (now.uid != old.uid || newHandle->graphStateOf(now.graph) != oldHandle->graphStateOf(old.graph))
                continue;
            const uint32_t oldUid = oldHandle->graphs[old.graph].inputs[old.input].uid;
            const uint32_t newUid = newHandle->graphs[now.graph].inputs[now.input].uid;
            auto value = oldHandle->values[old.graph].numbers.find(oldUid);
            if (value != oldHandle->values[old.graph].numbers.end())
                newHandle->values[now.graph].numbers[newUid] = value->second;
        }
    }
    // Cached images are known by graph text, node, size and values: they stay valid in the new handle. Both
    // handles share one context, so the blocks and the host's copies move as they are.
    if (newHandle->context == oldHandle->context) {
        for (auto& [slot, entry] : oldHandle->cache) {
            auto& target = newHandle->cache[slot];
            if (target.width != 0) {
                oldHandle->dropEntry(entry);
                continue;
            }
            target = entry;
            if (entry.pixels)
                newHandle->cacheBytes += entry.bytes();
            entry.pixels = nullptr;
        }
        oldHandle->cache.clear();
        oldHandle->cacheBytes = 0;
        newHandle->enforceBudget(nullptr);
    }
    return 0;
}

TavrelResult tavrelHandleSetUserData(TavrelHandle* handle, void* userData)
{
    if (!handle)
        return 1;
    handle->userData = userData;
    return 0;
}

TavrelResult tavrelHandleGetUserData(TavrelHandle* handle, void** userData)
{
    if (!handle || !userData)
        return 1;
    *userData = handle->userData;
    return 0;
}

} // extern "C"
