#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

namespace Qvx {

class ScriptEngine;

// The native side of `__internal__.qt`. Lives on the script heap (JavaScript ownership); the environment it
// points to outlives it, since the environment's engine owns the heap.
class QtJavascriptHelper : public QObject
{
    Q_OBJECT

public:
    explicit QtJavascriptHelper(ScriptEngine* engine);
    ~QtJavascriptHelper() override;

    // The first descendant named `name` (native ownership); null without a match or a parent.
    Q_INVOKABLE QJSValue findChild(QObject* parent, const QString& name);
    // The root object of the QML text, without parent and owned by the script heap; null when it fails.
    Q_INVOKABLE QJSValue createOrphanQmlObject(const QString& source);
    // A precise timer (the coarse default drifts by up to 5 %), owned by the script heap.
    Q_INVOKABLE QJSValue createTimer();
    // Where a shown widget is on the screen, for a tool that drives the application from outside through
    // the display (the process tests): {x, y, width, height} in screen pixels, or null when nothing shown
    // matches. A widget matches `name` by its object name, its accessible name, its class (or one it
    // inherits), its "text" (a button's, a label's) or a menu's title (without "&"); an empty name matches
    // every widget. With `item`, the answer is the rectangle of the matching widget's entry of that object
    // name or text: an action of a menu bar or menu (a menu's action by the menu's object name too), a row
    // of an item view (any column, nested rows too), or else a shown descendant that matches `item` as a
    // widget matches a name. The first match in the order of the top-level widgets and their children wins.
    Q_INVOKABLE QJSValue screenGeometry(const QString& name, const QString& item = QString());

private:
    ScriptEngine* engine_;
};

} // namespace Qvx
