#pragma once

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "log/tests/RecordingDelegate.h"

#include <QApplication>
#include <QSettings>
#include <QSharedPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx::test {

// Debug errors ("[DBG ERROR][channel] ...") arrive as Qt critical messages; this keeps them per test.
class QtMessageCapture
{
public:
    QtMessageCapture();
    ~QtMessageCapture();
    // The messages since the last call, without the quotes the debug stream puts around its prefix.
    QStringList taken();

private:
    QtMessageHandler previous_;
};

// A GUI application of its own for each test, with the main window's settings cleared, log lines recorded
// and the core application made by the GUI application (as at start-up).
class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    K7GuiApplication_* gui() const { return gui_.get(); }
    K7MainWindow* window() const { return gui_->mainWindow(); }
    // Runs the event loop until the core application announced the start and the window is shown.
    void start();
    void destroyGui();
    // Log lines (channel, message) recorded since the last call.
    QStringList logged(const QString& channel);

    std::unique_ptr<K7GuiApplication_> gui_;
    QSharedPointer<RecordingDelegate> recorder_;
    std::unique_ptr<QtMessageCapture> debug_;
};

void clearWindowSettings();

} // namespace Qvx::test
