// What the import widget costs at every drag-enter over the shelf, in one run:
//
//   BM_ImportablePathsOfAFolder  ImportWidget::importablePaths of a drop carrying one folder of 2,000 files over
//                                five levels (half PNG, half text) against a bare QDirIterator walk of the same
//                                tree with the same filters and one suffix lookup per file.
//                                "ratio" = importablePaths / walk.                                aim: <= 1.3
#include "shelf/src/ImportWidget.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// 2,000 files spread over five folder levels, 400 per level; the PNGs are empty: only names are read.
QString makeTree(const QTemporaryDir& dir)
{
    const QString root = dir.filePath(QStringLiteral("drop"));
    QString folder = root;
    for (int level = 0; level < 5; ++level) {
        QDir().mkpath(folder);
        for (int i = 0; i < 400; ++i)
            QFile(QStringLiteral("%1/f%2.%3").arg(folder).arg(i).arg(i % 2 ? "txt" : "png")).open(QIODevice::WriteOnly);
        folder += QStringLiteral("/level%1").arg(level + 1);
    }
    return root;
}

void BM_ImportablePathsOfAFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString root = makeTree(dir);
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(root) });
    const QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QSet<QString> suffixes;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        suffixes.insert(QString::fromLatin1(format));
    double importUs = 0;
    double walkUs = 0;
    int found = 0;
    int walked = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QStringList paths = Qvx::ImportWidget::importablePaths(&drop);
        const auto middle = Clock::now();
        QStringList bare;
        QDirIterator it(
            root, QDir::Files | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (suffixes.contains(it.fileInfo().suffix().toLower()))
                bare << path;
        }
        const auto end = Clock::now();
        benchmark::DoNotOptimize(bare);
        found = paths.size();
        walked = bare.size();
        importUs += micros(middle - start);
        walkUs += micros(end - middle);
    }
    const double n = double(state.iterations());
    state.counters["importable"] = found;
    state.counters["walked"] = walked;
    state.counters["import_ms"] = importUs / n / 1000.0;
    state.counters["walk_ms"] = walkUs / n / 1000.0;
    state.counters["ratio"] = importUs / walkUs;
}
BENCHMARK(BM_ImportablePathsOfAFolder)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
