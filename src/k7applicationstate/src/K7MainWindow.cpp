/*
 * Switches a window between two arrangements of docks and tool bars, each saved under its own
 * settings key, with a built-in resource as fallback. A switch stores the current arrangement,
 * changes the mode, applies the new one, then hides what does not belong to it and disables its
 * toggle actions. The current mode, the modes applied so far and the hidden flag in Impl_ decide
 * whether storeUIState may write, so restoreGeometry and restoreUIState have to run before
 * closeEvent has anything to save. The title is kept apart, driven by signals of the application
 * core and the project.
 */
#include "k7applicationstate/src/K7MainWindow.h"

#include "archive/src/AbstractArchive.h"
#include "k7applicationstate/src/CloseListener.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <algorithm>
#include <array>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("K7 Main Window");

struct ModeEntry
{
    K7MainWindow::UIMode mode;
    const char* settingsKey;
    const char* defaultFile;
};

// Ordered by mode; saveUIState writes the files in this order.
constexpr std::array<ModeEntry, 2> kModeTable { {
    { K7MainWindow::EDITION_MODE, "state", "defaultwindowuistate.data" },
    { K7MainWindow::VISUALISATION_MODE, "stateIRay", "defaultwindowuistateiray.data" },
} };

// Doubles as the validity check for modes: only 1 and 2 have a row, so 0 or the combined value 3
// gives null, which callers must test for.
const ModeEntry* modeEntry(int mode)
{
    for (const ModeEntry& entry : kModeTable)
        if (entry.mode == mode)
            return &entry;
    return nullptr;
}

// The built-in arrangements read so far; an empty entry counts as not read.
QMap<int, QByteArray>& defaultStateCache()
{
    static QMap<int, QByteArray> cache;
    return cache;
}

// A widget without the property yields 0 and is unavailable in both modes: for mode 1, 0 & 1 is 0,
// which is not 1.
int modesOf(const QWidget* widget)
{
    return widget->property("mode").toInt();
}

template <typename Visit> void forEachDockThenToolBar(QMainWindow* window, Visit visit)
{
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        visit(static_cast<QWidget*>(dock), dock->toggleViewAction());
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        visit(static_cast<QWidget*>(bar), bar->toggleViewAction());
}

} // namespace

struct K7MainWindow::Impl_
{
    CloseListener* closeListener = nullptr;
    std::unique_ptr<WindowTitleManager> titleManager;
    int uiHidden = 0;
    UIMode currentMode = EDITION_MODE;
    UIModes loadedModes;
    // Set at the end of restoreGeometry. closeEvent saves the geometry only then, so a window that
    // was never placed leaves the stored value alone.
    bool geometryRestored = false;
};

K7MainWindow::K7MainWindow()
    : impl_(std::make_unique<Impl_>())
{
    impl_->titleManager = std::make_unique<WindowTitleManager>(this);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
}

K7MainWindow::~K7MainWindow() = default;

void K7MainWindow::setCloseListener(CloseListener* listener)
{
    impl_->closeListener = listener;
}

CloseListener* K7MainWindow::closeListener() const
{
    return impl_->closeListener;
}

void K7MainWindow::setApplicationTitle(const QString& title)
{
    impl_->titleManager->setApplicationTitle(title);
}

K7MainWindow::WindowTitleManager* K7MainWindow::titleManager() const
{
    return impl_->titleManager.get();
}

K7MainWindow::UIMode K7MainWindow::uiMode() const
{
    return impl_->currentMode;
}

bool K7MainWindow::isUIHidden() const
{
    return impl_->uiHidden != 0;
}

// The modes are compared as bits: for widget modes 3 and current mode 2, 3 & 2 = 2 and the widget
// is available; for widget modes 1 the result is 0 and it is not.
bool K7MainWindow::isAvailable(int widgetModes, int currentMode)
{
    if (currentMode == 0)
        return widgetModes == 0;
    return (widgetModes & currentMode) == currentMode;
}

QString K7MainWindow::settingsKey(UIMode mode)
{
    const ModeEntry* entry = modeEntry(mode);
    return entry ? QString::fromLatin1(entry->settingsKey) : QString();
}

QString K7MainWindow::defaultStateFileName(UIMode mode)
{
    const ModeEntry* entry = modeEntry(mode);
    return entry ? QString::fromLatin1(entry->defaultFile) : QString();
}

QString K7MainWindow::settingsGroup()
{
    return QStringLiteral("Main window 2018");
}

void K7MainWindow::clearDefaultStateCache()
{
    defaultStateCache().clear();
}

// The mode is assigned before the signal, so a slot that calls uiMode() sees the new one. An
// unchanged mode also returns true, which lets restoreUIState apply it again.
bool K7MainWindow::setCurrentMode(UIMode mode)
{
    // Scripts reach the mode slots with any integer; a value outside the table would read past it.
    if (!modeEntry(mode)) {
        logDebugError(kChannel).noquote() << "Unknown UI mode" << int(mode);
        return false;
    }
    if (mode != impl_->currentMode) {
        impl_->currentMode = mode;
        emit uiModeChanged();
    }
    return true;
}

void K7MainWindow::restoreGeometry()
{
    ensurePolished();
    QSettings settings;
    settings.beginGroup(settingsGroup());
    const QByteArray geometry = settings.value(QStringLiteral("geometry"), QByteArray()).toByteArray();
    if (!geometry.isEmpty()) {
        QMainWindow::restoreGeometry(geometry);
        clampToScreen();
    } else {
        // Without a window manager (or with one that ignores the state) the window still covers the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
    }
    settings.endGroup();
    impl_->geometryRestored = true;
}

void K7MainWindow::clampToScreen()
{
    // A geometry saved on a larger screen (or another arrangement of screens) would put the title bar or
    // the docks out of reach.
    const QRect current = geometry();
    const QScreen* screen = QGuiApplication::screenAt(current.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    QRect clamped = current;
    // The size comes first: for a window wider than the screen the upper bound given to std::clamp
    // would fall below the lower one, which is undefined behaviour.
    clamped.setSize(current.size().boundedTo(available.size()));
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919 a window 800
    // wide can start at 1120 at most, so a left of 1500 becomes 1120.
    clamped.moveLeft(std::clamp(clamped.left(), available.left(), available.right() + 1 - clamped.width()));
    clamped.moveTop(std::clamp(clamped.top(), available.top(), available.bottom() + 1 - clamped.height()));
    if (clamped != current)
        setGeometry(clamped);
}

// The mode has to change first, because applyModeVisibility and updateToggleViewActions read
// currentMode. A stored state wins; without one, restoreDefaultUIState applies the built-in
// arrangement and does the hiding itself.
void K7MainWindow::restoreUIState(UIMode mode)
{
    if (!setCurrentMode(mode))
        return;
    QSettings settings;
    settings.beginGroup(settingsGroup());
    const QByteArray state = settings.value(settingsKey(mode), QByteArray()).toByteArray();
    if (!state.isEmpty()) {
        restoreState(state, 0);
        applyModeVisibility(true);
    } else {
        restoreDefaultUIState(mode);
    }
    settings.endGroup();
    updateToggleViewActions();
    // Marked last, so that a storeUIState() triggered by a signal during the first restore of a
    // mode does not save a half-applied arrangement.
    impl_->loadedModes |= mode;
}

// Writes under the key of the current mode only. With mode 2 current and loadedModes still 1, 2 &
// 1 = 0 differs from 2 and nothing is saved.
void K7MainWindow::storeUIState()
{
    const int current = impl_->currentMode;
    const int loaded = int(impl_->loadedModes);
    if (impl_->uiHidden || (current & loaded) != current || (current == 0 && loaded != 0))
        return; // an arrangement that was never applied must not overwrite the saved one
    emit uiStateAboutToBeSaved();
    QSettings settings;
    settings.beginGroup(settingsGroup());
    settings.setValue(settingsKey(impl_->currentMode), saveState(0));
    settings.endGroup();
}

void K7MainWindow::switchToUIMode(UIMode mode)
{
    if (!modeEntry(mode)) {
        logDebugError(kChannel).noquote() << "Unknown UI mode" << int(mode);
        return;
    }
    // Storing has to precede the restore: it files the arrangement on screen under currentMode,
    // which restoreUIState changes.
    storeUIState();
    restoreUIState(mode);
}

void K7MainWindow::hideUI(bool hide)
{
    if (!impl_->uiHidden && hide) {
        // Has to run before the docks are hidden and the flag is set, or there would be no
        // arrangement to come back to.
        storeUIState();
        for (QDockWidget* dock : findChildren<QDockWidget*>())
            dock->hide();
        impl_->uiHidden = 1;
    } else if (impl_->uiHidden && !hide) {
        // Cleared first: restoring must apply the arrangement stored when hiding, and store nothing.
        impl_->uiHidden = 0;
        restoreUIState(impl_->currentMode);
    }
}

// Reads the resource of a mode once and shares the bytes among all windows of the process; after a
// failed or empty read the next call tries again. The signal is sent even when there is no
// arrangement, once all widgets of the mode have been shown.
void K7MainWindow::restoreDefaultUIState(UIMode mode)
{
    const ModeEntry* entry = modeEntry(mode);
    if (!entry) {
        logDebugError(kChannel).noquote() << "Unknown UI mode" << int(mode);
        return;
    }
    QMap<int, QByteArray>& cache = defaultStateCache();
    if (cache.value(mode).isEmpty()) {
        QFile file(QStringLiteral(":/%1").arg(QString::fromLatin1(entry->defaultFile)));
        if (file.open(QIODevice::ReadOnly))
            cache[mode] = file.readAll();
        else
            logError(kChannel, QStringLiteral("Cannot load default state"));
    }
    setCurrentMode(mode);
    const QByteArray state = cache.value(mode);
    if (!state.isEmpty()) {
        restoreState(state, 0);
        // A dock the built-in arrangement does not know keeps its visibility; one of the other mode
        // must not stay on screen.
        applyModeVisibility(true);
    } else {
        applyModeVisibility(false);
    }
    emit defaultUIStateRestored(mode);
}

// Exports what the settings hold, so the arrangement on screen is stored first. A mode that was
// never saved gives an empty file, and a failure for one mode does not stop the other.
void K7MainWindow::saveUIState(const QString& folder)
{
    if (folder.isEmpty())
        return;
    storeUIState();
    QSettings settings;
    settings.beginGroup(settingsGroup());
    const QDir dir(folder);
    for (const ModeEntry& entry : kModeTable) {
        const QString path = dir.absoluteFilePath(QString::fromLatin1(entry.defaultFile));
        const QByteArray bytes = settings.value(QString::fromLatin1(entry.settingsKey), QByteArray()).toByteArray();
        QFile file(path);
        // A short write or a failed close (full disk) is a failure too, not only a failed open.
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        if (file.isOpen()) {
            // flush() stands first so that it runs even after a short write; error() is read after
            // close() to catch what closing reports.
            written = file.flush() && written;
            file.close();
            written = written && file.error() == QFileDevice::NoError;
        }
        if (!written) {
            logError(kChannel, QStringLiteral("Failed to save main window state to file: ") + path);
            continue;
        }
        logInfo(kChannel, QStringLiteral("UI state saved in %1").arg(path));
    }
    settings.endGroup();
}

// A hidden window refuses to close without asking the listener. The arrangement is stored before
// floating docks and bars are closed, since closing hides them and they would be saved as hidden.
void K7MainWindow::closeEvent(QCloseEvent* event)
{
    if (!isVisible() || (impl_->closeListener && !impl_->closeListener->canClose())) {
        event->ignore();
        return;
    }
    if (impl_->geometryRestored) {
        QSettings settings;
        settings.beginGroup(settingsGroup());
        settings.setValue(QStringLiteral("geometry"), saveGeometry());
        settings.endGroup();
    }
    storeUIState();
    setUpdatesEnabled(false);
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        if (dock->isFloating())
            dock->close();
    for (QToolBar* bar : findChildren<QToolBar*>())
        if (bar->isFloating())
            bar->close();
    setUpdatesEnabled(true);
    emit mainWindowAboutToClose();
    QMainWindow::closeEvent(event);
}

// Lists the toggle actions of the widgets available in the current mode. The texts are map keys,
// so of two docks with the same text only the last one found is in the menu. While the UI is
// hidden docks are left out, so that none is brought back on its own.
QMenu* K7MainWindow::createPopupMenu()
{
    auto* menu = new QMenu(); // the caller owns it
    const int current = impl_->currentMode;
    const auto availableActions = [&](auto widgets) {
        QMap<QString, QAction*> byText; // QString's operator< compares code units: capitals first
        for (auto* widget : widgets)
            if (isAvailable(modesOf(widget), current))
                byText.insert(widget->toggleViewAction()->text(), widget->toggleViewAction());
        return byText;
    };
    if (!impl_->uiHidden) {
        for (QAction* action : availableActions(findChildren<QDockWidget*>()))
            menu->addAction(action);
        menu->addSeparator();
    }
    for (QAction* action : availableActions(findChildren<QToolBar*>()))
        menu->addAction(action);
    menu->addSeparator();
    return menu;
}

// With hideOnly, available widgets keep the visibility a restored state gave them; without it they
// are all shown, which is the fallback when there is no arrangement to apply.
void K7MainWindow::applyModeVisibility(bool hideOnly)
{
    const int current = impl_->currentMode;
    forEachDockThenToolBar(this, [&](QWidget* widget, QAction*) {
        const bool available = isAvailable(modesOf(widget), current);
        if (!hideOnly)
            widget->setVisible(available);
        else if (!available)
            widget->hide();
    });
}

void K7MainWindow::updateToggleViewActions()
{
    const int current = impl_->currentMode;
    forEachDockThenToolBar(
        this, [&](QWidget* widget, QAction* toggle) { toggle->setEnabled(isAvailable(modesOf(widget), current)); });
}

// ---- WindowTitleManager

K7MainWindow::WindowTitleManager::WindowTitleManager(QMainWindow* window)
    : window_(window)
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    connect(core, &K7CoreApplication_::projectOpened, this, &WindowTitleManager::onProjectOpened);
    connect(core, &K7CoreApplication_::projectAboutToClose, this, &WindowTitleManager::onProjectClosed);
}

K7MainWindow::WindowTitleManager::~WindowTitleManager() = default;

void K7MainWindow::WindowTitleManager::setApplicationTitle(const QString& title)
{
    applicationTitle_ = title;
    updateTitle();
}

QString K7MainWindow::WindowTitleManager::applicationTitle() const
{
    return applicationTitle_;
}

QString K7MainWindow::WindowTitleManager::projectText() const
{
    return projectText_;
}

// Drops the connection to the former project before following the new one. The direct call at the
// end is needed because the archive may have been set before this connection existed.
void K7MainWindow::WindowTitleManager::onProjectOpened()
{
    disconnect(archiveConnection_);
    if (K7CoreApplication_* core = K7CoreApplication_::existingInstance())
        if (K7PaintProject* project = core->project())
            archiveConnection_
                = connect(project, &K7PaintProject::archiveChanged, this, &WindowTitleManager::onArchiveChanged);
    onArchiveChanged();
}

// Clears the text itself instead of calling onArchiveChanged, which would read the name again if
// the core still holds the project while it is about to close.
void K7MainWindow::WindowTitleManager::onProjectClosed()
{
    disconnect(archiveConnection_);
    projectText_.clear();
    updateTitle();
}

void K7MainWindow::WindowTitleManager::onArchiveChanged()
{
    K7CoreApplication_* core = K7CoreApplication_::existingInstance();
    K7PaintProject* project = core ? core->project() : nullptr;
    if (!project) {
        projectText_.clear();
    } else {
        const AbstractArchive* archive = project->archive();
        // An unsaved project is not read-only for the user (Save As writes it); a file opened read-only is.
        const bool readOnly = archive && !project->filePath().isEmpty() && !archive->isWritable(QUrl());
        projectText_ = readOnly ? QStringLiteral("%1 (%2)").arg(project->name(), tr("Read only")) : project->name();
    }
    updateTitle();
}

// "App" with the project text "Car (Read only)" gives "App - Car (Read only)"; without a project
// the application title stands alone.
void K7MainWindow::WindowTitleManager::updateTitle()
{
    QString title = applicationTitle_;
    if (!projectText_.isEmpty())
        title += QStringLiteral(" - %2").arg(projectText_);
    window_->setWindowTitle(title);
}

} // namespace Qvx
