#pragma once

#include <QMessageBox>
#include <QSettings>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx::test {

// The application's settings file (the test main moved it into the run folder), emptied around each test.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

QString settingsFilePath();
void clearSettings();

// A value of the settings file as crudini reads it, quotes removed; empty when absent.
QString storedText(const QString& section, const QString& key);
void storeText(const QString& section, const QString& key, const QString& value);

// Answers the next modal message box named `objectName` (any name when empty) with `button`, and tells what it
// said through `text` and `title`.
void answerNextBox(QMessageBox::StandardButton button, const QString& objectName = QString(), QString* text = nullptr,
    QString* title = nullptr);

} // namespace Qvx::test
