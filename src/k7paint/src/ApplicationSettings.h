#pragma once

#include <QObject>
#include <memory>

class QAction;

namespace Qvx {

class K7GuiApplication_;
class GeneralSettings_;
class SettingsManager_;
class ShortcutSettings_;

// The preferences of the running application: the preferences dialog with its "General" page (whose stored
// interface language is installed at once) and the shortcut registry as its "Shortcuts" page, made (and loaded from the
// settings store) before the main window so that every component registers its shortcuts as it is built; then, once the
// window exists, wired into it: the registry's host widget, the Edit menu's "Settings..." and File's "Quit", the
// restart the dialog asks for, and the notices the registry logs when the application has started. Start-up owns it and
// destroys it after the window. Main thread.
class ApplicationSettings : public QObject
{
    Q_OBJECT

public:
    ApplicationSettings();
    ~ApplicationSettings() override;

    // The three start-up steps after the window exists: the registry's host widget and the menu entries;
    // the restart the dialog asks for; the registry's notices once the application has started.
    void attachWindow(K7GuiApplication_& application);
    void connectRestart(K7GuiApplication_& application);
    void connectApplicationStarted();
    // All three at once.
    void attach(K7GuiApplication_& application);

    SettingsManager_* dialog() const;
    GeneralSettings_* general() const;
    ShortcutSettings_* shortcuts() const;
    QAction* settingsAction() const;
    QAction* quitAction() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
