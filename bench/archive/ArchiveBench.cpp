// The project container's hot paths against plain files holding the same bytes, timed in the same
// iteration so that both see the same disk: entries written and read back (every read checks its
// checksum), and every entry of an existing container rewritten (the save-over case). The "ratio"
// counter is container time over plain-file time; MurmurHash3 on one core for reference. Neither side
// syncs to disk: the container's flushes hand its bytes to the system as the files' writes do.
//
// "hash_ms" is the time the container's checksums of the same bytes take on their own (every entry
// summed once when written and once when read back), and "floor" = (plain files + checksums) / plain
// files: the ratio a container that checksums every entry cannot go below, whatever its file format does.
//
//   BM_ContainerWriteAndReadBack/<entries>/<bytes>   aim: ratio <= 1.5
//   BM_ContainerRewrite/<entries>/<bytes>            aim: ratio <= 2
//
// BM_LibraryDatasetsWriteAndReadBack is the least the HDF5 library itself does for one dataset per
// entry, against the same plain files: a contiguous dataset created and linked, written, closed, then
// opened, read and closed, with no checksum, no attribute, no rewrite-by-swap and no folder look-up.
// "/0" flushes once at the end, "/1" after every entry as the container does so that a closed entry is
// in the file. Its ratio is the floor the file format's per-entry cost puts under the container's.
#include "archive/src/Hdf5Archive.h"
#include "archive/src/MurmurHash3.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <hdf5.h>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

QByteArray payload(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7) ^ (i >> 9));
    return bytes;
}

QString entryName(int i)
{
    return QStringLiteral("entries/%1").arg(i);
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

bool writeContainer(const QString& path, int entries, const QByteArray& bytes, bool readBack)
{
    Hdf5Archive archive(QUrl::fromLocalFile(path), AbstractArchive::ReadWrite);
    if (!archive.mount())
        return false;
    for (int i = 0; i < entries; ++i) {
        QIODevice* device = archive.open(QUrl(entryName(i)), QIODevice::WriteOnly);
        if (!device)
            return false;
        device->write(bytes);
        if (!archive.close(device))
            return false;
    }
    qint64 read = 0;
    for (int i = 0; readBack && i < entries; ++i) {
        QIODevice* device = archive.open(QUrl(entryName(i)), QIODevice::ReadOnly);
        if (!device)
            return false;
        read += device->readAll().size();
        archive.close(device);
    }
    return !readBack || read == qint64(entries) * bytes.size();
}

bool writeFiles(const QString& folder, int entries, const QByteArray& bytes, bool readBack)
{
    QDir().mkpath(folder + QStringLiteral("/entries"));
    for (int i = 0; i < entries; ++i) {
        QFile file(folder + QLatin1Char('/') + entryName(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    qint64 read = 0;
    for (int i = 0; readBack && i < entries; ++i) {
        QFile file(folder + QLatin1Char('/') + entryName(i));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        read += file.readAll().size();
    }
    return !readBack || read == qint64(entries) * bytes.size();
}

// Times the container (the benchmark's own time) and plain files in every iteration; `rewrite` first
// fills both with other bytes, untimed.
void containerAgainstFiles(benchmark::State& state, bool rewrite)
{
    const int entries = static_cast<int>(state.range(0));
    const QByteArray bytes = payload(static_cast<int>(state.range(1)), 1);
    const QByteArray older = rewrite ? payload(static_cast<int>(state.range(1)), 2) : QByteArray();
    double containerTotal = 0;
    double filesTotal = 0;
    double hashTotal = 0;
    int iteration = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString container = dir.filePath(QStringLiteral("bench.tlp"));
        const QString folder = dir.filePath(QStringLiteral("files"));
        if (rewrite
            && (!writeContainer(container, entries, older, false) || !writeFiles(folder, entries, older, false))) {
            state.SkipWithError("cannot prepare the existing container");
            return;
        }
        // Taking turns at going first, so that neither always meets the other's pages still being written out.
        const bool readBack = !rewrite;
        const bool filesFirst = iteration++ % 2 == 0;
        bool filesOk = true;
        bool containerOk = true;
        double files = 0;
        double elapsed = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn == 0) == filesFirst) {
                filesOk = writeFiles(folder, entries, bytes, readBack);
                files = seconds(start);
            } else {
                containerOk = writeContainer(container, entries, bytes, readBack);
                elapsed = seconds(start);
            }
        }
        if (!filesOk || !containerOk) {
            state.SkipWithError("a write or read failed");
            return;
        }
        state.SetIterationTime(elapsed);
        containerTotal += elapsed;
        filesTotal += files;
        const Clock::time_point hashStart = Clock::now();
        for (int i = 0; i < entries * (readBack ? 2 : 1); ++i)
            benchmark::DoNotOptimize(Hdf5Archive::checksum(bytes));
        hashTotal += seconds(hashStart);
    }
    state.SetBytesProcessed(state.iterations() * (rewrite ? 1 : 2) * qint64(entries) * bytes.size());
    state.counters["ratio"] = filesTotal > 0 ? containerTotal / filesTotal : 0;
    const double iterations = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["files_ms"] = 1000 * filesTotal / iterations;
    state.counters["hash_ms"] = 1000 * hashTotal / iterations;
    state.counters["floor"] = filesTotal > 0 ? (filesTotal + hashTotal) / filesTotal : 0;
}

void BM_ContainerWriteAndReadBack(benchmark::State& state)
{
    containerAgainstFiles(state, false);
}
BENCHMARK(BM_ContainerWriteAndReadBack)
    ->Args({ 1000, 64 << 10 })
    ->Args({ 16, 64 << 20 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ContainerRewrite(benchmark::State& state)
{
    containerAgainstFiles(state, true);
}
BENCHMARK(BM_ContainerRewrite)
    ->Args({ 1000, 64 << 10 })
    ->Args({ 16, 64 << 20 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One contiguous dataset per entry in "entries", through nothing but the library's own calls.
bool writeLibraryDatasets(const QString& path, int entries, const QByteArray& bytes, bool flushEach)
{
    const hid_t file = H5Fcreate(path.toUtf8().constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (file < 0)
        return false;
    bool ok = true;
    const hid_t group = H5Gcreate2(file, "entries", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    const hsize_t size = static_cast<hsize_t>(bytes.size());
    const hid_t space = H5Screate_simple(1, &size, &size);
    for (int i = 0; ok && i < entries; ++i) {
        const QByteArray name = QByteArray::number(i);
        const hid_t dataset
            = H5Dcreate2(group, name.constData(), H5T_STD_U8BE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        ok = dataset >= 0 && H5Dwrite(dataset, H5T_STD_U8BE, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.constData()) >= 0;
        if (dataset >= 0)
            H5Dclose(dataset);
        if (flushEach)
            H5Fflush(file, H5F_SCOPE_LOCAL);
    }
    QByteArray read(bytes.size(), Qt::Uninitialized);
    for (int i = 0; ok && i < entries; ++i) {
        const hid_t dataset = H5Dopen2(group, QByteArray::number(i).constData(), H5P_DEFAULT);
        ok = dataset >= 0 && H5Dread(dataset, H5T_STD_U8BE, H5S_ALL, H5S_ALL, H5P_DEFAULT, read.data()) >= 0;
        if (dataset >= 0)
            H5Dclose(dataset);
    }
    H5Sclose(space);
    H5Gclose(group);
    return H5Fclose(file) >= 0 && ok && read == bytes;
}

void BM_LibraryDatasetsWriteAndReadBack(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const QByteArray bytes = payload(static_cast<int>(state.range(1)), 1);
    const bool flushEach = state.range(2) != 0;
    double libraryTotal = 0;
    double filesTotal = 0;
    int iteration = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const bool filesFirst = iteration++ % 2 == 0;
        bool ok = true;
        double files = 0;
        double elapsed = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn == 0) == filesFirst) {
                ok = writeFiles(dir.filePath(QStringLiteral("files")), entries, bytes, true) && ok;
                files = seconds(start);
            } else {
                ok = writeLibraryDatasets(dir.filePath(QStringLiteral("bare.h5")), entries, bytes, flushEach) && ok;
                elapsed = seconds(start);
            }
        }
        if (!ok) {
            state.SkipWithError("a write or read failed");
            return;
        }
        state.SetIterationTime(elapsed);
        libraryTotal += elapsed;
        filesTotal += files;
    }
    state.SetBytesProcessed(state.iterations() * 2 * qint64(entries) * bytes.size());
    state.counters["ratio"] = filesTotal > 0 ? libraryTotal / filesTotal : 0;
    state.counters["files_ms"] = 1000 * filesTotal / std::max<double>(1, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LibraryDatasetsWriteAndReadBack)
    ->Args({ 1000, 64 << 10, 0 })
    ->Args({ 1000, 64 << 10, 1 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_MurmurHash3(benchmark::State& state)
{
    const QByteArray bytes = QByteArray(static_cast<int>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(murmurHash3_x64_128(bytes.constData(), bytes.size(), Hdf5Archive::ChecksumSeed));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash3)->Arg(64 << 10)->Arg(16 << 20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
