#pragma once

// Shelf trees made in code for the shelf back end's tests: folders, small PNGs, a shader, a tool preset, the
// procedural sample package; a resources manager per case, and the Qt messages a case sees (the crawl and
// lock lines go through Qt's handler).

#include "resources/src/ResourcesManager.h"
#include "shelfagent/src/Shelves.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace Qvx::ShelfAgentTest {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A 4 x 4 PNG, its colour from `seed` so that every file has content of its own.
inline void writePng(const QString& path, int seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(QColor(seed % 256, (seed * 7) % 256, (seed * 13) % 256, 255));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

inline QString sampleTvar()
{
    return QStringLiteral(LIMNEX_SOURCE_DIR "/src/painteditor/resources/shape.tvar");
}

// Every Qt message of the case, from any thread.
struct QtMessages
{
    QtMessages()
    {
        current = this;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard<std::mutex> locker(current->mutex);
            current->texts << text;
        });
    }
    ~QtMessages()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList all()
    {
        std::lock_guard<std::mutex> locker(mutex);
        return texts;
    }
    int count(const QString& part) { return all().filter(part).size(); }
    std::mutex mutex;
    QStringList texts;
    QtMessageHandler previous;
    static inline QtMessages* current = nullptr;
};

// A resources manager and a clean registry for one case; every shelf is removed before the manager goes.
struct ShelvesFixture : ::testing::Test
{
    ShelvesFixture()
        : manager(std::make_unique<ResourcesManager_>())
    {
        Shelves::instance()->clear();
        Shelves::instance()->setCrawlThread(nullptr);
    }
    ~ShelvesFixture() override { Shelves::instance()->clear(); }

    QString folder(const QString& name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> manager;
};

} // namespace Qvx::ShelfAgentTest
