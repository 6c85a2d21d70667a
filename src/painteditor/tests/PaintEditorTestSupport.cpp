/*
 * Gives document tests in-memory projects and stored bytes without real files of the user or
 * dialogs. The encode and decode helpers pass data through temporary files to a Python child
 * process, while the header helper writes its bytes directly. The fixture swaps process-wide hooks
 * for message boxes and logging in its set-up and puts things back in its tear-down, so projects
 * have to be opened between the two.
 */
#include "PaintEditorTestSupport.h"

#include "archive/src/MemoryArchive.h"
#include "data/src/BinaryCodec.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>

namespace Qvx::test {

namespace {

QByteArray runCodec(const QStringList& arguments)
{
    // A failed expectation here marks the test as failed but does not stop it, so the caller still
    // gets whatever the script printed, possibly nothing.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(LIMNEX_TEST_DATA_DIR "/settings_codec.py") } + arguments);
    EXPECT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

class PartlyOpenableArchive : public MemoryArchive
{
public:
    PartlyOpenableArchive(const QString& name, const QStringList& unopenable)
        : MemoryArchive(name)
        , unopenable_(unopenable)
    {
    }

protected:
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override
    {
        // The leading slash makes the match cover whole path segments: the entry "a.bin" blocks
        // "/x/a.bin" but not "/x/ba.bin". The entry's data stays in the archive, and only opening
        // it fails.
        for (const QString& entry : unopenable_)
            if (url.path().endsWith(QLatin1Char('/') + entry))
                return nullptr;
        return MemoryArchive::open_(url, mode);
    }

private:
    QStringList unopenable_;
};

QString severityLetter(LogSeverity severity)
{
    switch (severity) {
    case LogSeverity::Info:
        return QStringLiteral("I");
    case LogSeverity::Warning:
        return QStringLiteral("W");
    case LogSeverity::Error:
        return QStringLiteral("E");
    default:
        return QStringLiteral("D");
    }
}

} // namespace

QByteArray encodeStored(unsigned version, const std::string& rootJson)
{
    QTemporaryDir dir;
    const QString jsonPath = dir.filePath(QStringLiteral("stored.json"));
    const QString binPath = dir.filePath(QStringLiteral("stored.bin"));
    QFile json(jsonPath);
    EXPECT_TRUE(json.open(QIODevice::WriteOnly));
    // The root text is spliced in unquoted, so it has to be valid JSON itself: version 3 and root
    // [] give {"version": 3, "root": []}.
    json.write(QByteArray("{\"version\": ") + QByteArray::number(version)
        + ", \"root\": " + QByteArray::fromStdString(rootJson) + "}");
    // Closing flushes the buffered text to disk; the script would otherwise read an incomplete
    // file.
    json.close();
    runCodec({ QStringLiteral("encode"), jsonPath, binPath });
    QFile bin(binPath);
    EXPECT_TRUE(bin.open(QIODevice::ReadOnly));
    return bin.readAll();
}

QByteArray decodeStored(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString binPath = dir.filePath(QStringLiteral("stored.bin"));
    QFile bin(binPath);
    EXPECT_TRUE(bin.open(QIODevice::WriteOnly));
    bin.write(bytes);
    bin.close();
    return runCodec({ QStringLiteral("decode"), binPath });
}

QByteArray codecHeader(unsigned version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default. With this setting version 7 ends the twelve bytes
    // as 07 00 00 00.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(0x1B7C2FDD) << quint32(0) << quint32(version);
    return bytes;
}

std::unique_ptr<AbstractArchive> makeMemoryArchive(
    const QMap<QString, QByteArray>& entries, const QStringList& unopenable)
{
    // The running number gives each archive of the test process its own name, starting with
    // paint-editor-test-0.
    static std::atomic<int> counter { 0 };
    auto archive
        = std::make_unique<PartlyOpenableArchive>(QStringLiteral("paint-editor-test-%1").arg(counter++), unopenable);
    EXPECT_TRUE(archive->mount());
    for (auto it = entries.begin(); it != entries.end(); ++it)
        archive->setData(it.key(), it.value());
    return archive;
}

void DocumentFixture::SetUp()
{
    // Start-up registers the document classes; they stay registered for the whole program.
    PaintData::registerPaintDataClasses();
    K7CoreApplication_::instance();
    K7AppState::resetInstance();
    recorder_ = std::make_unique<GlobalRecorder>();
    // The replacement writes into this fixture and answers Ok whatever buttons were offered, so
    // code under test never waits for a user.
    previousBox_ = detail::setMessageBoxFunction(
        [this](MessageBoxKind kind, QWidget* parent, const QString& objectName, const QString& title,
            const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
            boxes.push_back({ kind, parent, objectName, title, text, buttons, defaultButton });
            return QMessageBox::Ok;
        });
}

void DocumentFixture::TearDown()
{
    // The project goes first, while the application, the recorder and the box replacement it may
    // use are still in place. The previous box function must return before the fixture dies,
    // because the replacement holds its address.
    project.reset();
    detail::setMessageBoxFunction(std::move(previousBox_));
    recorder_.reset();
    K7AppState::resetInstance();
    K7CoreApplication_::destroyInstance();
}

K7PaintProject* DocumentFixture::openProject(const QMap<QString, QByteArray>& entries, const QStringList& unopenable)
{
    // A second call destroys the earlier project and leaves its returned pointer dangling; the
    // settings object carries over to the new one.
    project = std::make_unique<K7PaintProject>(makeMemoryArchive(entries, unopenable), &settings);
    return project.get();
}

QStringList DocumentFixture::logged(const QString& channel)
{
    for (Recorded& line : recorder_->recorder->taken())
        log_.push_back(std::move(line));
    QStringList lines;
    std::vector<Recorded> rest;
    for (Recorded& line : log_) {
        if (line.channel == channel)
            lines << severityLetter(line.severity) + QLatin1Char(' ') + line.message;
    }
    log_.clear();
    return lines;
}

} // namespace Qvx::test
