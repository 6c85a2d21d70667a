#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace Qvx {

class WelcomeScreenPlugin;

// The dialogs of the Help menu that later modules bring: each runs modally over `parent`; empty until then,
// and its entry is disabled.
struct HelpMenuDialogs
{
    // Runs the bug-report dialog; true when the report was sent.
    std::function<bool(QWidget* parent)> reportBug;
    std::function<void(QWidget* parent)> irayAbout;
    std::function<void(QWidget* parent)> yebisAbout;
};

// Fills the main window's Help menu: About, the update check, the welcome screen, then "Support" (the menu's
// anchor: entries added later go before it), "Documentation" and "Partners". Made once by start-up after the
// welcome screen's plug-in; no parent. Its entries are children of their receivers. GUI thread only.
class HelpMenu : public QObject
{
    Q_OBJECT

public:
    // `updateChecker` has a slot checkForUpdate(); either may be null, and its entry is then absent.
    HelpMenu(QObject* updateChecker, WelcomeScreenPlugin* welcomeScreen, HelpMenuDialogs dialogs = {});
    ~HelpMenu() override;

    // "Log_<product>_<version>.txt", without the characters file names cannot hold.
    static QString defaultLogFileName();

public slots:
    void showAboutDialog();
    void showIrayAboutDialog();
    void showYebisAboutDialog();
    void reportBug();
    void exportLog();
    void feedback();
    void openOnlineDocumentation();
    void openOnlineShortcutsList();
    void openCustomShaderDoc();
    void openScriptDoc();

private:
    HelpMenuDialogs dialogs_;
};

// Copies the log file `source` to `target`, replacing a file there (the save dialog has asked); false, and a
// warning logged, when it fails.
bool exportLogFile(const QString& source, const QString& target);

} // namespace Qvx
