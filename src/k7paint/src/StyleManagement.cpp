/*
 * Loads the application's style sheet from a location kept in the settings and offers a menu to
 * change, reload, watch or reset it. Every change of location is stored first and then applied by
 * reload, which reads the location back from the settings, so those are the single source for it.
 * The file watcher leads to the same reload. A separate debug mode filters the events of the whole
 * application, marks the widget under the mouse and describes it in a floating label until a click
 * or Escape ends it.
 */
#include "k7paint/src/StyleManagement.h"

#include "k7paint/src/ShellHost.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7widgets/src/StyleProperties.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QStyleFactory>
#include <QTextStream>

namespace Qvx {

namespace {
QString systemOpenFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

// Replaceable through setOpenFileDialog and never null, so it can be called unchecked.
StyleManagement::OpenFileDialog g_openFileDialog = &systemOpenFileDialog;

QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return g_openFileDialog(parent, caption, folder, filter);
}
} // namespace

struct StyleManagement::Impl_
{
    StyleManagement* owner = nullptr;
    QPointer<QWidget> inspectedWidget;
    std::unique_ptr<QLabel> inspector;
    QPointer<QMenu> menu;
    QAction* loadAction = nullptr;
    QAction* resetAction = nullptr;
    QAction* reloadAction = nullptr;
    QAction* watchAction = nullptr;
    QAction* debugUIAction = nullptr;
    QFileSystemWatcher watcher;

    // Compares the resolved location, which works because a resource path counts as absolute and
    // comes back from location() unchanged.
    bool isDefault() const { return owner->location() == defaultLocation(); }

    // The actions are null until the menu is created, and the constructor's reload already comes
    // through here, hence the checks.
    void updateActions()
    {
        const bool custom = !isDefault();
        if (resetAction)
            resetAction->setEnabled(custom);
        if (reloadAction)
            reloadAction->setEnabled(custom);
        if (loadAction)
            loadAction->setToolTip(StyleManagement::tr("Current Stylesheet: ")
                + (custom ? owner->location() : StyleManagement::tr("default")));
    }

    // Only stores the location and moves the watch to it; the caller has to call reload to apply
    // it.
    void storeLocation(const QString& location)
    {
        QSettings().setValue(settingsKey(), location);
        if (watchAction && watchAction->isChecked()) {
            unwatchAll();
            watcher.addPath(location);
        }
    }

    // Qt prints a warning when asked to remove an empty list of paths, hence the check.
    void unwatchAll()
    {
        if (!watcher.files().isEmpty())
            watcher.removePaths(watcher.files());
    }

    // `cursor`: the global position of the mouse, from the event that moved it.
    void inspect(const QPoint& cursor)
    {
        // The offset keeps the label off the pointer: a cursor at 100,200 puts it at 103,203.
        inspector->move(cursor + QPoint(3, 3));
        QWidget* widget = QApplication::widgetAt(cursor);
        if (!widget) {
            inspector->setText(QString());
            return;
        }
        // Mouse moves within one widget stop here, so the styling and the description are redone
        // only when the widget changes. The label itself is never inspected.
        if (widget == inspectedWidget || widget == inspector.get())
            return;
        // The old mark goes before the new one is set, so no two widgets are marked together. The
        // QPointer skips this when the old widget has been deleted.
        if (inspectedWidget)
            setStyleProperty(inspectedWidget, "debugUI", QVariant());
        setStyleProperty(widget, "debugUI", QVariant(QStringLiteral("true")));
        inspectedWidget = widget;
        inspector->setText(describe(widget));
        inspector->adjustSize();
    }

    // The label shows this as rich text, so object names and property values are escaped. Each
    // list goes from the nearest parent outwards. A property that converts to a string is shown in
    // quotes; another gives its type, as in "Type QSize".
    static QString describe(QWidget* widget)
    {
        QString parents;
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            parents += QStringLiteral("<li>%1 (Name: %2)</li>")
                           .arg(QString::fromLatin1(parent->metaObject()->className()),
                               parent->objectName().toHtmlEscaped());
        QString properties;
        for (const QByteArray& name : widget->dynamicPropertyNames()) {
            const QVariant value = widget->property(name.constData());
            const QString shown = value.canConvert<QString>()
                ? QStringLiteral("\"%1\"").arg(value.toString().toHtmlEscaped())
                : QStringLiteral("Type ") + QString::fromLatin1(value.typeName());
            properties += QStringLiteral("<li>%1: %2</li>").arg(QString::fromLatin1(name), shown);
        }
        // All six values go in with one arg call, so a percent sign inside an object name is not
        // taken for a placeholder.
        return QStringLiteral(
            "<b>Name:</b> %1<br><b>Class:</b> %2<br><b>Size:</b> %3,%4<br><b>Parents:</b><ul>%5</ul><b>Dynamic "
            "properties:</b><ul>%6</ul>")
            .arg(widget->objectName().toHtmlEscaped(), QString::fromLatin1(widget->metaObject()->className()),
                QString::number(widget->width()), QString::number(widget->height()), parents, properties);
    }

    // Undoes what onDebugUI set up: one override cursor, one event filter, the label and the mark.
    // Call it only while inspecting, as restoring the cursor without a matching override would
    // take away someone else's.
    void stopInspector()
    {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(owner);
        inspector.reset();
        if (inspectedWidget)
            setStyleProperty(inspectedWidget, "debugUI", QVariant());
        inspectedWidget = nullptr;
    }
};

StyleManagement::StyleManagement()
    : impl_(std::make_unique<Impl_>())
{
    // Must be set before reload, which reaches the owner through updateActions.
    impl_->owner = this;
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windows")))
        QApplication::setStyle(style);
    reload();
    // Read after the style is set, because changing the style can change the application palette.
    // Both link colours become RGB 26,141,255 in all three groups, so a visited link looks like a
    // new one.
    QPalette palette = QApplication::palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setBrush(group, QPalette::Link, QBrush(QColor(0x1A, 0x8D, 0xFF)));
        palette.setBrush(group, QPalette::LinkVisited, QBrush(QColor(0x1A, 0x8D, 0xFF)));
    }
    QApplication::setPalette(palette);
    connect(&impl_->watcher, &QFileSystemWatcher::fileChanged, this, &StyleManagement::reload);
}

StyleManagement::~StyleManagement()
{
    // The event filter and the override cursor belong to the application and would otherwise
    // outlast this object's inspector.
    if (impl_->inspector)
        impl_->stopInspector();
    // A menu that no menu bar adopted is still ours.
    if (impl_->menu && !impl_->menu->parent())
        delete impl_->menu.data();
}

QString StyleManagement::settingsKey()
{
    return QStringLiteral("style_management/style_sheet_location");
}

QString StyleManagement::defaultLocation()
{
    return QStringLiteral(":/style.qss");
}

// A relative path in the settings is resolved against the executable's folder, not the working
// directory: "themes/a.qss" becomes that file below the folder of the program.
QString StyleManagement::location() const
{
    const QString stored = QSettings().value(settingsKey(), defaultLocation()).toString();
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(stored);
}

void StyleManagement::reload()
{
    QFile file(location());
    // A file that cannot be opened leaves the application with no style sheet rather than the
    // previous one.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qApp->setStyleSheet(QString());
        return;
    }
    ShellHost* host = ShellHost::current();
    QTextStream stream(&file);
    QString sheet;
    while (!stream.atEnd()) {
        // Each line passes through the host's gradient step when a host exists, and is taken as it
        // stands otherwise.
        const QString line = stream.readLine();
        sheet += host ? host->styleSheetGradients(line) : line;
    }
    qApp->setStyleSheet(sheet);
    impl_->updateActions();
}

// Builds the menu once; later calls return the same one for as long as it exists.
QMenu* StyleManagement::createMenu()
{
    if (impl_->menu)
        return impl_->menu;
    auto* menu = new QMenu(tr("Style"));
    menu->setObjectName(QStringLiteral("Style"));
    menu->setToolTipsVisible(true);

    impl_->loadAction = menu->addAction(tr("Load StyleSheet"), this, &StyleManagement::onOpenStyleSheet);
    impl_->reloadAction = menu->addAction(tr("Reload"), this, &StyleManagement::reload);
    impl_->reloadAction->setObjectName(QStringLiteral("RELOAD_STYLE"));
    registerDefaultShortcut(impl_->reloadAction);
    impl_->watchAction = menu->addAction(tr("Watch modifications"));
    impl_->watchAction->setCheckable(true);
    connect(impl_->watchAction, &QAction::toggled, this, [this](bool on) {
        // Clearing first keeps at most one file watched. Switching on also reloads, to catch edits
        // made while nothing was watching.
        impl_->unwatchAll();
        if (on) {
            impl_->watcher.addPath(location());
            reload();
        }
    });
    impl_->resetAction = menu->addAction(tr("Reset to default path"), this, &StyleManagement::onResetStyleSheetPath);
    menu->addSeparator();
    impl_->debugUIAction = menu->addAction(tr("Debug UI"), this, &StyleManagement::onDebugUI);
    impl_->debugUIAction->setObjectName(QStringLiteral("DEBUG_UI"));
    registerDefaultShortcut(impl_->debugUIAction);
    impl_->updateActions();

    impl_->menu = menu;
    // Without a host the menu stays parentless, and the destructor deletes it.
    if (ShellHost* host = ShellHost::current())
        host->insertMenuBeforeHelp(menu);
    return menu;
}

QMenu* StyleManagement::menu() const
{
    return impl_->menu;
}
QAction* StyleManagement::reloadAction() const
{
    return impl_->reloadAction;
}
QAction* StyleManagement::loadAction() const
{
    return impl_->loadAction;
}
QAction* StyleManagement::resetAction() const
{
    return impl_->resetAction;
}
QAction* StyleManagement::watchAction() const
{
    return impl_->watchAction;
}
QAction* StyleManagement::debugUIAction() const
{
    return impl_->debugUIAction;
}
bool StyleManagement::isInspecting() const
{
    return impl_->inspector != nullptr;
}

// Null brings back the system dialog.
void StyleManagement::setOpenFileDialog(OpenFileDialog dialog)
{
    g_openFileDialog = dialog ? dialog : &systemOpenFileDialog;
}

void StyleManagement::onOpenStyleSheet()
{
    ShellHost* host = ShellHost::current();
    const QString chosen = openFileName(
        host ? host->mainWidget() : nullptr, tr("Select StyleSheet"), location(), tr("Qt Style Sheet (*.qss)"));
    // An empty result means the dialog was cancelled, and nothing changes.
    if (chosen.isEmpty())
        return;
    // A missing file removes the current sheet but is not stored, so a later reload returns to the
    // stored location.
    if (!QFile::exists(chosen)) {
        qApp->setStyleSheet(QString());
        return;
    }
    impl_->storeLocation(chosen);
    reload();
}

void StyleManagement::onResetStyleSheetPath()
{
    impl_->storeLocation(defaultLocation());
    reload();
}

void StyleManagement::onDebugUI()
{
    // Starting again while inspecting ends the old session first, so cursor overrides do not pile
    // up.
    if (impl_->inspector)
        impl_->stopInspector();
    impl_->inspector = std::make_unique<QLabel>();
    // Transparent for input, so the label floating beside the pointer does not take the clicks
    // meant to end the inspection.
    impl_->inspector->setWindowFlags(
        Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    impl_->inspector->show();
    impl_->inspect(QCursor::pos());
    QApplication::setOverrideCursor(Qt::CrossCursor);
    qApp->installEventFilter(this);
}

// Installed on the application, so it sees the events of every object. Mouse moves and presses are
// consumed while inspecting: the click that ends the mode does not also press the button beneath
// it. Keys other than Escape pass through.
bool StyleManagement::eventFilter(QObject* watched, QEvent* event)
{
    if (!impl_->inspector)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        impl_->inspect(static_cast<QMouseEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonPress:
        impl_->stopInspector();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            impl_->stopInspector();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Qvx
