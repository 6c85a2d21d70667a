#pragma once

// A manager test fixture without any GL header, shared by the GL-side and the Qt-side tests of the manager.
#include "log/src/LogManager.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSharedPointer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {

// Set at static initialisation, before the QApplication, as the application's start-up does.
extern const bool kDefaultFormatSet;

class LogCapture : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        QMutexLocker lock(&mutex);
        lines << channel + QStringLiteral(": ") + message;
    }
    int count(const QString& text) const
    {
        QMutexLocker lock(&mutex);
        int n = 0;
        for (const QString& line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    QString all() const
    {
        QMutexLocker lock(&mutex);
        return lines.join('\n');
    }
    mutable QMutex mutex;
    QStringList lines;
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kDefaultFormatSet);
        LogManager_::createInstance();
        LogManager_::installMessageHandler();
        log_ = QSharedPointer<LogCapture>::create();
        LogManager_::instance()->addDelegate(log_);
        LogManager_::instance()->stopBuffering();
    }
    void TearDown() override
    {
        for (QThread* t : threads_) {
            t->quit();
            t->wait();
        }
        manager_.reset();
        qDeleteAll(threads_);
        // Offscreen contexts hand their Qt objects to the GUI thread's deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LogManager_::instance()->removeDelegate(log_);
    }
    QThread* startThread(const char* name)
    {
        auto thread = std::make_unique<QThread>();
        thread->setObjectName(QString::fromLatin1(name));
        thread->start();
        threads_.push_back(thread.release());
        return threads_.back();
    }
    // Runs `work` on `thread` and waits for it.
    template <typename Work> static void runOn(QThread* thread, Work work)
    {
        QObject receiver;
        receiver.moveToThread(thread);
        QMetaObject::invokeMethod(&receiver, work, Qt::BlockingQueuedConnection);
    }
    QSharedPointer<LogCapture> log_;
    std::unique_ptr<QGLManager_> manager_;
    std::vector<QThread*> threads_;
};

} // namespace Qvx
