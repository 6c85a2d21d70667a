// Encode into a QBuffer, decode + translate, and the content hash with "*/uid" against the same walk with a
// visitor that does nothing, on one synthetic document of about 50 MB.

#include "data/src/BinaryCodec.h"
#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/DynamicValue.h"
#include "data/src/HashVisitor.h"
#include "data/src/IDataSerializer.h"
#include "data/src/Object.h"
#include "data/src/StreamDevice.h"
#include "data/src/TranslatedValue.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <memory>

namespace BenchDoc {

using namespace Qvx::PaintData;

// Points sit by value in a stroke's DataArray, while strokes and layers hang from pointer arrays,
// so the one document exercises both kinds of container.
class BenchPoint : public DataContentBase
{
public:
    QVX_DATA_CLASS(BenchPoint)
    Float3 position;
    float pressure;
};

class BenchStroke : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BenchStroke)
    ByteArray brush;
    float size;
    Float4 color;
    bool enabled;
    DataArray<BenchPoint> points;
};

class BenchLayer : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BenchLayer)
    ByteArray name;
    float opacity;
    int32_t blending;
    Matrix4 transform;
    DataPointerArray<BenchStroke> strokes;
};

class BenchDocument : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BenchDocument)
    ByteArray title;
    DataPointerArray<BenchLayer> layers;
};

// Every data field declared above is listed again here under its class, so a field added to a
// class needs an entry in its descriptor too.
QVX_DATA_DESCRIPTOR(BenchPoint, DataContentBase, QVX_DATA_FIELD(position) QVX_DATA_FIELD(pressure))
QVX_DATA_DESCRIPTOR(BenchStroke, DataObjectBase,
    QVX_DATA_FIELD(brush) QVX_DATA_FIELD(size) QVX_DATA_FIELD(color) QVX_DATA_FIELD(enabled) QVX_DATA_FIELD(points))
QVX_DATA_DESCRIPTOR(BenchLayer, DataObjectBase,
    QVX_DATA_FIELD(name) QVX_DATA_FIELD(opacity) QVX_DATA_FIELD(blending) QVX_DATA_FIELD(transform)
        QVX_DATA_FIELD(strokes))
QVX_DATA_DESCRIPTOR(BenchDocument, DataObjectBase, QVX_DATA_FIELD(title) QVX_DATA_FIELD(layers))

} // namespace BenchDoc

namespace {

using namespace Qvx;

// 400 layers of 25 strokes of 90 points: about 900,000 points, 50 MB encoded.
struct Fixture
{
    Fixture()
    {
        // Registration comes first because createObject below is given class names as strings, not
        // types.
        DataTypeRegistry::registerClass<BenchDoc::BenchPoint>();
        DataTypeRegistry::registerClass<BenchDoc::BenchStroke>();
        DataTypeRegistry::registerClass<BenchDoc::BenchLayer>();
        DataTypeRegistry::registerClass<BenchDoc::BenchDocument>();
        root = context.createObject("BenchDocument");
        root.setPrimitive("title", Primitive(std::string("benchmark")));
        for (int l = 0; l < 400; ++l) {
            Object layer = context.createObject("BenchLayer");
            auto* lp = layer.as<BenchDoc::BenchLayer>();
            lp->name = "layer " + std::to_string(l);
            lp->opacity = 0.5f;
            lp->transform.setIdentity();
            for (int s = 0; s < 25; ++s) {
                Object stroke = context.createObject("BenchStroke");
                auto* sp = stroke.as<BenchDoc::BenchStroke>();
                sp->brush = "round";
                sp->size = float(s);
                sp->color = PaintData::Float4(1, 0.5f, 0.25f, 1);
                sp->enabled = true;
                BenchDoc::BenchPoint point;
                for (int p = 0; p < 90; ++p) {
                    // The loop indices make the points differ: point 45 of stroke 3 in layer 7
                    // gets position (45, 3, 7) and pressure 45 / 90 = 0.5. Pressure stays below 1,
                    // as p ends at 89.
                    point.position = PaintData::Float3(float(p), float(s), float(l));
                    point.pressure = float(p) / 90;
                    sp->points.push_back(point);
                }
                // The tree grows from the bottom up: a stroke has all its points before it is
                // appended, and the layer joins the root only after its 25 strokes.
                layer.appendObject("strokes", stroke);
            }
            root.appendObject("layers", layer);
        }
        // These bytes serve twice: as the input of the decode benchmarks and, through their size,
        // as the byte count behind the throughput figures.
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        Stream::QIODeviceStream out { Stream::details::QIODevice_Device(&buffer) };
        IDataSerializer::binaryEncode(out, TranslatedValue(root), 0);
        // One walk before timing: the first walk over a tree also makes the handle records of its structs.
        IDataVisitor warmUp;
        root.accept(warmUp);
    }

    // Declared before root, so the context is constructed before the object it creates and
    // destroyed after it.
    DataContext context;
    Object root;
    QByteArray encoded;
};

Fixture& fixture()
{
    // Built on the first call, by whichever benchmark runs first, and then shared. Callers fetch
    // it ahead of their timing loop, so building the document is not measured.
    static Fixture f;
    return f;
}

void BM_EncodeIntoQBuffer(benchmark::State& state)
{
    Fixture& f = fixture();
    QByteArray bytes;
    bytes.reserve(f.encoded.size());
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Stream::QIODeviceStream out { Stream::details::QIODevice_Device(&buffer) };
        // Wrapping the root in a TranslatedValue happens inside the loop and counts towards the
        // encode time, as does opening the buffer and stream.
        IDataSerializer::binaryEncode(out, TranslatedValue(f.root), 0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.encoded.size());
}
BENCHMARK(BM_EncodeIntoQBuffer)->Unit(benchmark::kMillisecond);

// Runs `read` on a fresh stream over the encoded document per iteration.
template <typename Read> void readEncoded(benchmark::State& state, Read read)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QBuffer buffer(&f.encoded);
        buffer.open(QIODevice::ReadOnly);
        Stream::QIODeviceStream in { Stream::details::QIODevice_Device(&buffer) };
        read(in);
    }
    // Both decode benchmarks report against the encoded size, so their bytes per second compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * f.encoded.size());
}

// Times the decode together with the translation; set against BM_DecodeOnly, the difference is
// roughly what translating costs. The result dies at the end of the lambda, so freeing it is timed
// as well.
void BM_DecodeAndTranslate(benchmark::State& state)
{
    readEncoded(state, [](std::istream& in) {
        auto read = binaryDecodeStream(in, 0, [](DynamicValue&, uint64_t) { return false; });
        benchmark::DoNotOptimize(read);
    });
}
BENCHMARK(BM_DecodeAndTranslate)->Unit(benchmark::kMillisecond);

// Stops at the DynamicValue tree. Its destruction falls inside the timed iteration here too, which
// keeps the two decode figures alike in what they include.
void BM_DecodeOnly(benchmark::State& state)
{
    readEncoded(state, [](std::istream& in) {
        DynamicValue tree = binaryDecodeValue(in, 0);
        benchmark::DoNotOptimize(tree);
    });
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

struct CountingVisitor : IDataVisitor
{
    int64_t members = 0;
    bool beginMember(const DataMemberType&) override
    {
        ++members;
        return true;
    }
};

// The floor for BM_ContentHashWithoutUids: it walks the same root, so the time the hash takes
// beyond this is spent on hashing and on the uid pattern.
void BM_WalkWithNullVisitor(benchmark::State& state)
{
    Fixture& f = fixture();
    int64_t members = 0;
    for (auto _ : state) {
        // A new visitor for each iteration keeps the reported counter at the members of a single
        // walk, however many iterations run.
        CountingVisitor visitor;
        f.root.accept(visitor);
        members = visitor.members;
    }
    state.counters["members"] = double(members);
}
BENCHMARK(BM_WalkWithNullVisitor)->Unit(benchmark::kMillisecond);

void BM_ContentHashWithoutUids(benchmark::State& state)
{
    Fixture& f = fixture();
    // Built once outside the loop, so only what contentHash itself does with the patterns is
    // timed.
    const QStringList patterns = { "*/uid" };
    for (auto _ : state)
        benchmark::DoNotOptimize(contentHash(f.root, patterns, 1));
}
BENCHMARK(BM_ContentHashWithoutUids)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
