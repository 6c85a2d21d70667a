#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

class QMenu;

namespace Qvx {

class CloseListener;

// The application's one top-level window. Besides what QMainWindow does it keeps two UI modes, each with
// its own saved and built-in arrangement of docks and tool bars, stores the geometry and the arrangements
// in the settings group "Main window 2018", asks the close listener before closing, and keeps its title
// through a WindowTitleManager.
//
// Every dock and tool bar child carries the dynamic property "mode", the set of modes it exists in; a
// widget with the set m is available in the current mode c when m AND c equals c (and m is 0 when c is 0).
// GUI thread only.
class K7MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum UIMode
    {
        EDITION_MODE = 1,
        VISUALISATION_MODE = 2,
    };
    Q_DECLARE_FLAGS(UIModes, UIMode)
    Q_FLAG(UIModes)

    class WindowTitleManager;

    K7MainWindow();
    ~K7MainWindow() override;

    void setCloseListener(CloseListener* listener);
    CloseListener* closeListener() const;
    void setApplicationTitle(const QString& title);
    WindowTitleManager* titleManager() const;

    UIMode uiMode() const;
    bool isUIHidden() const;
    // The stored geometry, brought inside the available geometry of its screen; without one the window covers
    // the primary screen, maximised.
    void restoreGeometry();
    void restoreUIState(UIMode mode);
    void storeUIState();
    void switchToUIMode(UIMode mode);
    void hideUI(bool hide);
    // Writes the stored arrangement of every mode into "<folder>/<default file name>", the files the
    // built-in defaults are made from. Nothing happens for an empty folder.
    void saveUIState(const QString& folder);

    QMenu* createPopupMenu() override;

    static bool isAvailable(int widgetModes, int currentMode);
    // Settings key and built-in resource name of a mode; empty for a value that is no mode.
    static QString settingsKey(UIMode mode);
    static QString defaultStateFileName(UIMode mode);
    static QString settingsGroup();
    // Forgets the built-in arrangements read so far (they are read again on next use).
    static void clearDefaultStateCache();

signals:
    void uiModeChanged();
    void mainWindowAboutToClose();
    void uiStateAboutToBeSaved();
    // The built-in arrangement of the mode was applied (no stored one, or "Reset UI"): the modules that own
    // docks it does not know place them now.
    void defaultUIStateRestored(Qvx::K7MainWindow::UIMode mode);

public slots:
    void restoreDefaultUIState(Qvx::K7MainWindow::UIMode mode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void clampToScreen();
    void applyModeVisibility(bool hideOnly);
    void updateToggleViewActions();
    bool setCurrentMode(UIMode mode);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Keeps the main window's title: the application title, then " - " and the open project's name, with
// " (Read only)" when the project's archive cannot be written at its root.
class K7MainWindow::WindowTitleManager : public QObject
{
    Q_OBJECT

public:
    explicit WindowTitleManager(QMainWindow* window);
    ~WindowTitleManager() override;

    void setApplicationTitle(const QString& title);
    QString applicationTitle() const;
    QString projectText() const;

public slots:
    void onProjectOpened();
    void onProjectClosed();
    void onArchiveChanged();

private:
    void updateTitle();

    QMainWindow* window_;
    QString applicationTitle_;
    QString projectText_;
    QMetaObject::Connection archiveConnection_;
};

} // namespace Qvx

Q_DECLARE_OPERATORS_FOR_FLAGS(Qvx::K7MainWindow::UIModes)
Q_DECLARE_METATYPE(Qvx::K7MainWindow::UIMode)
