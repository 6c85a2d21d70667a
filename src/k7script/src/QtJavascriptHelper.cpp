/*
 * Gives plug-in scripts access to Qt objects: finding children, creating QML objects and timers,
 * and locating widgets on the screen. The screen search goes from the visible top-level windows
 * down to a widget matching a name, then to an entry or descendant within it, and ends at the
 * first hit. Objects created here belong to the script engine, while objects that are merely found
 * stay with C++.
 */
#include "k7script/src/QtJavascriptHelper.h"

#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptLog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QQmlComponent>
#include <QTimer>
#include <optional>

namespace Qvx {

namespace {

// Turns a label into the text the user sees: "Save && E&xit" becomes "Save & Exit". The doubled
// ampersand is parked as a control character first, or the removal of single ones would take it
// too.
QString withoutMnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// An empty name matches each widget. A name may also be a class name such as "QMenuBar", which
// matches subclasses as well.
bool widgetMatches(const QWidget* widget, const QString& name)
{
    if (name.isEmpty() || widget->objectName() == name || widget->accessibleName() == name
        || widget->inherits(name.toLatin1().constData()))
        return true;
    if (const auto* menu = qobject_cast<const QMenu*>(widget))
        return withoutMnemonic(menu->title()) == name;
    // Buttons, labels and whatever else shows a "text".
    const QVariant text = widget->property("text");
    // A widget without a "text" property gives an invalid variant, which the type test rejects.
    return text.userType() == QMetaType::QString && withoutMnemonic(text.toString()) == name;
}

// Hidden actions never match. A sub-menu's entry can also be found by the object name of the menu
// it opens.
bool actionMatches(const QAction* action, const QString& item)
{
    return action->isVisible()
        && (action->objectName() == item || withoutMnemonic(action->text()) == item
            || (action->menu() && action->menu()->objectName() == item));
}

QRect onScreen(const QWidget* widget, const QRect& local)
{
    // Just the corner is mapped and the size is kept: with the widget at (100, 50) on the screen,
    // a local (10, 5) sized 80 by 20 becomes (110, 55) with the same size.
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The rectangle of the entry `item` of a menu bar, a menu or an item view, on the screen.
std::optional<QRect> entryGeometry(const QWidget* widget, const QString& item)
{
    const auto* bar = qobject_cast<const QMenuBar*>(widget);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (bar || menu) {
        for (QAction* action : widget->actions())
            if (actionMatches(action, item))
                return onScreen(widget, bar ? bar->actionGeometry(action) : menu->actionGeometry(action));
        return std::nullopt;
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return std::nullopt;
    // The match descends into child rows but stays in its starting column, hence the loop over
    // columns. It asks for one hit per column.
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        const QModelIndexList found = model->match(model->index(0, column, view->rootIndex()), Qt::DisplayRole, item, 1,
            Qt::MatchExactly | Qt::MatchRecursive);
        // An item that is not laid out, such as one under a collapsed parent, has no valid
        // rectangle, and the search moves on to the next column.
        const QRect rect = found.isEmpty() ? QRect() : view->visualRect(found.first());
        if (rect.isValid())
            return onScreen(view->viewport(), rect);
    }
    return std::nullopt;
}

// The rectangle of `widget`'s entry `item`, on the screen: its own entry, or a shown descendant's, or a shown
// descendant of that name.
std::optional<QRect> itemGeometry(const QWidget* widget, const QString& item)
{
    if (const std::optional<QRect> rect = entryGeometry(widget, item))
        return rect;
    // For each shown descendant its own name is tried before its entries, so a button called item
    // is found as a whole widget.
    for (const QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisible())
            continue;
        if (widgetMatches(child, item))
            return onScreen(child, child->rect());
        if (const std::optional<QRect> rect = entryGeometry(child, item))
            return rect;
    }
    return std::nullopt;
}

std::optional<QRect> shownGeometry(const QString& name, const QString& item)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // findChildren() leaves out the window itself, so it is put in front and tested first.
        QList<QWidget*> candidates { top };
        candidates += top->findChildren<QWidget*>();
        for (const QWidget* widget : candidates) {
            if (!widget->isVisible() || !widgetMatches(widget, name))
                continue;
            if (item.isEmpty())
                return onScreen(widget, widget->rect());
            // A widget that matches the name but lacks the item does not end the search; a later
            // match, or another window, may have it.
            if (const std::optional<QRect> rect = itemGeometry(widget, item))
                return rect;
        }
    }
    return std::nullopt;
}

} // namespace

QtJavascriptHelper::QtJavascriptHelper(ScriptEngine* engine)
    : engine_(engine)
{
}

QtJavascriptHelper::~QtJavascriptHelper() = default;

QJSValue QtJavascriptHelper::findChild(QObject* parent, const QString& name)
{
    QObject* child = parent ? parent->findChild<QObject*>(name, Qt::FindChildrenRecursively) : nullptr;
    // C++ ownership keeps the garbage collector from deleting an object that its parent still
    // owns.
    return engine_->toScriptValue(child, QQmlEngine::CppOwnership);
}

QJSValue QtJavascriptHelper::createOrphanQmlObject(const QString& source)
{
    QQmlComponent component(engine_->qmlEngine());
    // With an empty base URL, relative paths in the source have no folder to resolve against.
    component.setData(source.toUtf8(), QUrl());
    logQmlErrors(component.errors());
    QObject* object = component.create();
    logQmlErrors(component.errors());
    // The object has no parent, so the script owns it and it can be collected once no script value
    // refers to it.
    return engine_->toScriptValue(object, QQmlEngine::JavaScriptOwnership);
}

QJSValue QtJavascriptHelper::screenGeometry(const QString& name, const QString& item)
{
    // The result is a snapshot; the numbers do not follow a widget that moves later. Scripts get
    // null when nothing shown matches.
    const std::optional<QRect> rect = shownGeometry(name, item);
    if (!rect)
        return QJSValue(QJSValue::NullValue);
    QJSValue answer = engine_->qmlEngine()->newObject();
    answer.setProperty(QStringLiteral("x"), rect->x());
    answer.setProperty(QStringLiteral("y"), rect->y());
    answer.setProperty(QStringLiteral("width"), rect->width());
    answer.setProperty(QStringLiteral("height"), rect->height());
    return answer;
}

QJSValue QtJavascriptHelper::createTimer()
{
    auto* timer = new QTimer();
    // Qt's default coarse timers may be about 5% off; this type aims at millisecond accuracy.
    timer->setTimerType(Qt::PreciseTimer);
    // The script must keep a reference to the timer while it needs it, since a collected timer
    // stops firing.
    return engine_->toScriptValue(timer, QQmlEngine::JavaScriptOwnership);
}

} // namespace Qvx
