#pragma once

// Shared pieces of the paint editor's document tests: projects over memory archives, the message boxes the
// documents would show, log lines, and stored bytes written by the independent encoder in data/.

#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "log/tests/RecordingDelegate.h"
#include "painteditor/src/PaintEditorMessageBox.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::test {

struct ShownBox
{
    MessageBoxKind kind;
    QWidget* parent;
    QString objectName;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

// Bytes of {"version": N, "root": TREE} in the notation of tests/data/settings_codec.py.
QByteArray encodeStored(unsigned version, const std::string& rootJson);
// The JSON the independent reader gives for stored bytes ("version", "root", "magic", "format").
QByteArray decodeStored(const QByteArray& bytes);
// The codec header alone, for data of a version this program does not know.
QByteArray codecHeader(unsigned version);

// An archive whose listed entries exist but cannot be opened.
std::unique_ptr<AbstractArchive> makeMemoryArchive(
    const QMap<QString, QByteArray>& entries, const QStringList& unopenable = {});

// A running core application, the application state reset, the message boxes recorded instead of shown,
// every log line recorded.
class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A project over a memory archive holding `entries`.
    K7PaintProject* openProject(const QMap<QString, QByteArray>& entries, const QStringList& unopenable = {});
    // Lines of `channel` since the last call, as "<severity> <message>" with severity I, W or E.
    QStringList logged(const QString& channel);

    ProjectSettings settings;
    std::unique_ptr<K7PaintProject> project;
    std::vector<ShownBox> boxes;

private:
    std::unique_ptr<GlobalRecorder> recorder_;
    std::vector<Recorded> log_;
    MessageBoxFunction previousBox_;
};

} // namespace Qvx::test
