// Project saves against the file work they cannot avoid, timed in the same iteration so that both see the
// same disk. A project of <entries> documents of <bytes> each; one small document changed.
//
//   BM_IncrementalSave/<entries>/<bytes>  in-place incremental save over copying the file and writing the
//                                         changed document into the copy            aim: ratio <= 1.3
//   BM_FullSave/<entries>/<bytes>         full save to a new file over writing the same entries through a
//                                         bare container                           aim: ratio <= 1.2
// The saves also flush the new file to disk before it replaces the old one; the references do not.
#include "archive/src/ArchiveDevice.h"
#include "archive/src/Hdf5Archive.h"
#include "k7applicationstate/src/IProjectDocument.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourcesManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

// Compares project saves with the bare file work behind them. A project is filled with in-memory
// documents, then each iteration times one save and one reference with a steady clock and adds
// them to separate totals. The result is in the counters: the benchmark's own time covers both
// halves and the cleanup between them. Setup, such as making the first file and the payloads,
// mostly stays outside the clocks.
double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Depends only on size and seed, so a reference can write the same bytes as a document without
// sharing its buffer. The multiplier alone would repeat every 256 bytes; the shifted term alters
// the pattern from one 512-byte stretch to the next. With seed 1, byte 0 is 7 and byte 512 is 6.
// Sizes must stay below about 16 million, where i * 131 leaves the range of int.
QByteArray payload(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7) ^ (i >> 9));
    return bytes;
}

// A document that registers itself with its project on construction and unregisters in its
// destructor, so it must not outlive the project. It starts out modified, and saving writes its
// complete bytes from memory without consulting the source archive.
class BytesDocument : public IProjectDocument
{
public:
    BytesDocument(K7PaintProject* project, const QString& entry, QByteArray bytes)
        : project_(project)
        , entry_(entry)
        , bytes_(std::move(bytes))
    {
        project_->addDocument(this);
    }
    ~BytesDocument() override { project_->removeDocument(this); }
    QString documentName() const override { return entry_; }
    int isModified() const override { return modified ? Modified : NotModified; }
    void save(const AbstractArchive*, AbstractArchive* destination) override
    {
        ProjectEntry entry = createEntry(destination, entry_);
        entry->write(bytes_);
        entry.commit();
    }
    // Once cleared, the flag stays down until a benchmark raises it again.
    void markSaved(AbstractArchive*) override { modified = false; }
    bool modified = true;

private:
    K7PaintProject* project_;
    QString entry_;
    QByteArray bytes_;
};

struct Project
{
    Project(const QString& path, int entries, int bytes)
    {
        project = std::make_unique<K7PaintProject>(path, &settings, K7PaintProject::FromPath());
        for (int i = 0; i < entries; ++i)
            documents.push_back(std::make_unique<BytesDocument>(
                project.get(), QStringLiteral("blobs/%1.bin").arg(i), payload(bytes, i)));
        small = std::make_unique<BytesDocument>(project.get(), QStringLiteral("editor/state.ini"), payload(512, 1));
    }
    ~Project()
    {
        // The documents go first because their destructors call into the project. The settings,
        // declared ahead of it, are destroyed last, since the project was given their address.
        small.reset();
        documents.clear();
        project.reset();
    }
    ProjectSettings settings;
    std::unique_ptr<K7PaintProject> project;
    std::vector<std::unique_ptr<BytesDocument>> documents;
    std::unique_ptr<BytesDocument> small;
};

void BM_IncrementalSave(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const int bytes = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    // The inner scope closes the project that made the file before the same path is opened again
    // below.
    const QString file = dir.filePath("project.tlp");
    {
        // The first save of a new file is a full one.
        Project made(file, entries, bytes);
        if (!made.project->save(file, 1)) {
            state.SkipWithError("the project could not be made");
            return;
        }
    }
    Project opened(file, entries, bytes);
    // New documents count as modified. Without this reset the first timed save would see all of
    // them as changed, not just the small one.
    for (auto& document : opened.documents)
        document->modified = false;
    double saving = 0, reference = 0;
    for (auto _ : state) {
        // Raised on every pass, because markSaved clears it.
        opened.small->modified = true;
        auto start = Clock::now();
        if (!opened.project->save(QString(), 0)) {
            state.SkipWithError("save failed");
            return;
        }
        saving += seconds(start);

        const QString copy = dir.filePath("copy.tlp");
        // QFile::copy refuses to overwrite an existing file, so the last pass's copy is removed
        // first, before the clock restarts.
        QFile::remove(copy);
        start = Clock::now();
        QFile::copy(file, copy);
        {
            // The archive lives in its own scope so that its destructor, and any closing work
            // there, runs before the reference time is read.
            Hdf5Archive archive(QUrl::fromLocalFile(copy), AbstractArchive::ReadWrite);
            archive.mount();
            ArchiveDevice device(&archive, QUrl("editor/state.ini"), QIODevice::WriteOnly);
            device.device()->write(payload(512, 1));
            device.close();
        }
        reference += seconds(start);
    }
    // A ratio of totals, not a mean of ratios: three saves taking 0.6 s in all against 0.5 s of
    // copying give 1.2, with save_s at 0.2.
    state.counters["ratio"] = saving / reference;
    state.counters["save_s"] = saving / state.iterations();
    state.counters["copy_s"] = reference / state.iterations();
}

void BM_FullSave(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const int bytes = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    const QString file = dir.filePath("project.tlp");
    Project project(file, entries, bytes);
    // Generated ahead of the loop, so that the reference is not charged for computing the large
    // payloads.
    std::vector<QByteArray> payloads;
    for (int i = 0; i < entries; ++i)
        payloads.push_back(payload(bytes, i));
    double saving = 0, reference = 0;
    int round = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("saved%1.tlp").arg(round++));
        auto start = Clock::now();
        if (!project.project->save(target, 1)) {
            state.SkipWithError("save failed");
            return;
        }
        saving += seconds(start);
        const QString bare = dir.filePath("bare.tlp");
        QFile::remove(bare);
        start = Clock::now();
        {
            Hdf5Archive archive(QUrl::fromLocalFile(bare), AbstractArchive::ReadWrite);
            archive.mount();
            for (int i = 0; i < entries; ++i) {
                ArchiveDevice device(&archive, QUrl(QStringLiteral("blobs/%1.bin").arg(i)), QIODevice::WriteOnly);
                device.device()->write(payloads[i]);
                device.close();
            }
            ArchiveDevice device(&archive, QUrl("editor/state.ini"), QIODevice::WriteOnly);
            device.device()->write(payload(512, 1));
            device.close();
        }
        reference += seconds(start);
        // The round was already advanced, so this removes the target before the current one: after
        // saved1 is written, saved0 goes. The newest file stays until the next save is done, and
        // at most two exist at once. On the first pass the name matches nothing and the call has
        // no effect.
        QFile::remove(dir.filePath(QStringLiteral("saved%1.tlp").arg(round - 2)));
    }
    state.counters["ratio"] = saving / reference;
    state.counters["save_s"] = saving / state.iterations();
    state.counters["bare_s"] = reference / state.iterations();
}

// Two hundred documents of 1 MiB each. The fixed count of three passes stops the library from
// choosing its own, which for files of this size could mean a long run.
BENCHMARK(BM_IncrementalSave)->Args({ 200, 1 << 20 })->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSave)->Args({ 200, 1 << 20 })->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    LogManager_::createInstance();
    // Lives on the stack of main, so it outlasts every project the benchmarks create.
    ResourcesManager_ resources;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
