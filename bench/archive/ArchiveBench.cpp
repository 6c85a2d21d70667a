// The project container's hot paths: 1,000 entries of 64 KiB written and read back (every read checks
// its checksum) against raw file writes and reads of the same bytes, and MurmurHash3 on one core.
#include "archive/src/Hdf5Archive.h"
#include "archive/src/MurmurHash3.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace Qvx;

constexpr int kEntries = 1000;
constexpr int kEntrySize = 64 * 1024;

QByteArray payload(int seed)
{
    QByteArray bytes(kEntrySize, Qt::Uninitialized);
    for (int i = 0; i < kEntrySize; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7) ^ (i >> 9));
    return bytes;
}

void BM_ContainerWriteAndReadBack(benchmark::State& state)
{
    const QByteArray bytes = payload(1);
    for (auto _ : state) {
        QTemporaryDir dir;
        Hdf5Archive archive(QUrl::fromLocalFile(dir.filePath(QStringLiteral("bench.tlp"))), AbstractArchive::ReadWrite);
        if (!archive.mount()) {
            state.SkipWithError("cannot create the container");
            return;
        }
        for (int i = 0; i < kEntries; ++i) {
            QIODevice* device = archive.open(QUrl(QStringLiteral("entries/%1").arg(i)), QIODevice::WriteOnly);
            device->write(bytes);
            archive.close(device);
        }
        qint64 read = 0;
        for (int i = 0; i < kEntries; ++i) {
            QIODevice* device = archive.open(QUrl(QStringLiteral("entries/%1").arg(i)), QIODevice::ReadOnly);
            read += device->size();
            archive.close(device);
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * 2LL * kEntries * kEntrySize);
}
BENCHMARK(BM_ContainerWriteAndReadBack)->Unit(benchmark::kMillisecond);

void BM_RawFilesWriteAndReadBack(benchmark::State& state)
{
    const QByteArray bytes = payload(1);
    for (auto _ : state) {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("entries")));
        for (int i = 0; i < kEntries; ++i) {
            QFile file(dir.filePath(QStringLiteral("entries/%1").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        qint64 read = 0;
        for (int i = 0; i < kEntries; ++i) {
            QFile file(dir.filePath(QStringLiteral("entries/%1").arg(i)));
            file.open(QIODevice::ReadOnly);
            read += file.readAll().size();
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * 2LL * kEntries * kEntrySize);
}
BENCHMARK(BM_RawFilesWriteAndReadBack)->Unit(benchmark::kMillisecond);

void BM_MurmurHash3(benchmark::State& state)
{
    const QByteArray bytes = QByteArray(static_cast<int>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(murmurHash3_x64_128(bytes.constData(), bytes.size(), Hdf5Archive::ChecksumSeed));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash3)->Arg(kEntrySize)->Arg(16 << 20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
