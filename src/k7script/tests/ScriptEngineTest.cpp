/*
 * Drives a real script engine against a temporary folder and checks what scripts get back, what
 * reaches the log and what Qt itself prints. Tests mostly evaluate a line of JavaScript, turn the
 * result into text and compare it, so script errors show up as text too. Log messages are taken
 * out of a recorder as they are read, so the order of the checks matters: an emptiness check also
 * clears the way for the next count. Qt's own message handler is swapped for the length of each
 * test, which lets a test prove that a warning took the log channel and nothing else.
 */
#include "k7script/src/ScriptEngine.h"

#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"

#include <QEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qvx;
using Qvx::test::takeLogged;

namespace {

// The members are built in the order they are declared, and the handler is installed in the
// constructor body, after them. On the way out the handler is put back first, then the engine
// goes, then the folder, then the recorder, so the engine never outlives the files or the
// recorder.
class ScriptEngineTest : public ::testing::Test
{
public:
    ScriptEngineTest() { previousHandler = qInstallMessageHandler(&recordQtMessage); }
    ~ScriptEngineTest() override
    {
        // The message list is static and outlives the fixture, so it is emptied here; otherwise
        // one test's messages would fail the next test that expects none.
        qInstallMessageHandler(previousHandler);
        qtMessages().clear();
    }

    // Evaluates straight on the QML engine, past the script engine's own error reporting, so a
    // thrown error comes back as "error: " plus its message and logs nothing here. Other results
    // go through toString: true gives "true", a missing value "undefined".
    QString run(const QString& program)
    {
        const QJSValue value = engine.qmlEngine()->evaluate(program);
        return value.isError() ? QStringLiteral("error: ") + value.property("message").toString() : value.toString();
    }
    // Takes the messages out rather than peeking: the tests count on a second call returning only
    // what was logged since the first.
    QStringList logged() { return takeLogged(*recorder.recorder, QStringLiteral("Script")); }
    QString writeFile(const QString& name, const QByteArray& content)
    {
        // The file closes when this local goes out of scope, which flushes it, so the content is
        // on disk before the engine reads the returned path. The open is checked with EXPECT
        // because ASSERT needs a function returning void.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // What reaches Qt's message handler: the engine must print nothing of its own.
    static QStringList& qtMessages()
    {
        // Qt takes a plain function pointer as handler, with no object to reach, so the list has
        // to be static.
        static QStringList messages;
        return messages;
    }
    static void recordQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) { qtMessages() << text; }

    QtMessageHandler previousHandler = nullptr;
    GlobalRecorder recorder;
    // Qt replaces the X's with a unique ending and removes the folder with the object, so tests
    // can reuse file names.
    QTemporaryDir dir { testTempDir() + "/script-XXXXXX" };
    ScriptEngine engine;
};

} // namespace

TEST_F(ScriptEngineTest, ConstructionPreparesTheEnvironmentQuietly)
{
    // Joined into one string, so a single comparison covers the helpers and shows which one is
    // missing. Both clear functions must be the very same function, not merely two that act alike.
    EXPECT_EQ(run("[typeof __setupValue__, typeof __setupPackage__, typeof ToString, typeof setTimeout, "
                  "typeof setInterval, clearTimeout === clearInterval, typeof __internal__.qt.createTimer].join()"),
        "function,function,function,function,function,true,function");
    EXPECT_TRUE(logged().isEmpty());
    QObject owned;
    EXPECT_EQ(ScriptEngine::fromObject(&owned), nullptr) << "an object no engine owns";
    EXPECT_EQ(ScriptEngine::fromObject(nullptr), nullptr);
    // Has no parent and is never deleted here: with JavaScript ownership the engine's collector
    // frees it. The wrapped value below holds a reference, which keeps the object alive through
    // the checks.
    auto* scriptOwned = new QObject;
    const QJSValue wrapped = engine.toScriptValue(scriptOwned, QQmlEngine::JavaScriptOwnership);
    EXPECT_EQ(ScriptEngine::fromQObject(scriptOwned), &engine);
    EXPECT_EQ(QQmlEngine::objectOwnership(scriptOwned), QQmlEngine::JavaScriptOwnership);
    EXPECT_TRUE(engine.toScriptValue(nullptr, QQmlEngine::CppOwnership).isNull());
    // QMetaType gives 0 for a name it doesn't know, so the match needs the type registered under
    // exactly this text, namespace included.
    EXPECT_EQ(QMetaType::type("Qvx::ScriptEngine*"), qMetaTypeId<Qvx::ScriptEngine*>());
}

TEST_F(ScriptEngineTest, FilesAreEvaluatedOnceAndShareTheSetWithModuleKeys)
{
    // The script counts its own runs in a global: the first run finds no number and sets 0 + 1 =
    // 1, a second would make it 2. Reading 1 after two calls proves the second was skipped.
    const QString counter = writeFile("count.js", "var count = (typeof count === 'number' ? count : 0) + 1;");
    engine.evaluateFile(counter);
    engine.evaluateFile(counter);
    EXPECT_EQ(run("count"), "1");

    const QString module = writeFile("module.js", "var moduleRan = true;");
    EXPECT_TRUE(engine.markRegistered(module));
    engine.evaluateFile(module);
    EXPECT_EQ(run("typeof moduleRan"), "undefined") << "a marked key blocks the file of that name";
    EXPECT_FALSE(engine.markLoaded(counter)) << "and an evaluated file blocks the key";

    const QString missing = dir.filePath("missing.js");
    engine.evaluateFile(missing);
    engine.evaluateFile(missing);
    // Two calls, one message: a path that couldn't be opened is reported the first time and passed
    // over in silence after that.
    EXPECT_EQ(logged(), QStringList { QStringLiteral("Can't open file '%1'").arg(missing) });

    const QString throwing = writeFile("throw.js", "\nthrow new Error('broken on purpose');");
    engine.evaluateFile(throwing);
    const QStringList errors = logged();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("broken on purpose\n")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("throw.js:2")) << "the stack names the file and line: " << errors[0].toStdString();
    EXPECT_TRUE(qtMessages().isEmpty()) << qtMessages().join("\n").toStdString();
}

TEST_F(ScriptEngineTest, ValuesAndPackagesAtDottedPaths)
{
    // The rows share one engine and run in order, each building on what the earlier ones left:
    // 'a.b' is 5 after the first row, which is why setting 6 still gives 5. Moving a row changes
    // its expected result.
    const struct
    {
        const char* program;
        const char* result;
    } cases[] = {
        { "__setupValue__('a.b', 5)", "5" },
        { "typeof a + ' ' + Object.keys(a).join()", "object b" },
        { "__setupValue__('a.b', 6)", "5" }, // a truthy value stays
        { "__setupValue__('a.z', 0); __setupValue__('a.z', 2)", "2" }, // a falsy one is replaced
        { "__setupValue__('c.1d', 1)", "error: Invalid identifier" },
        { "typeof c", "object" }, // the tokens before the bad one stay created
        { "__setupValue__('', 1)", "error: Invalid identifier" },
        { "__setupPackage__('p.q') === __setupPackage__('p.q')", "true" },
        { "__setupValue__('setTimeout', 1) === setTimeout", "true" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.program), c.result) << c.program;

    EXPECT_EQ(engine.setupPackage("x.y").toString(), "[object Object]");
    EXPECT_EQ(run("typeof x.y"), "object");
    // The part "2" starts with a digit and so is no identifier, just as "1d" above.
    EXPECT_TRUE(engine.setupPackage("x.2").isError());
    // Pasted between the quotes of a call, this name would close the string and read f("q");
    // injected = ("1"), which assigns a global. The undefined check after it shows that no such
    // assignment ran.
    EXPECT_TRUE(engine.setupPackage("q\"); injected = (\"1").isError()) << "a name never becomes code";
    EXPECT_EQ(run("typeof injected"), "undefined");
    const QStringList errors = logged();
    // One message for each of the two failed calls from C++. The table's rows threw the same
    // error, but run() evaluates them directly and only returns it.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("Invalid identifier\n")) << errors[0].toStdString();
}

TEST_F(ScriptEngineTest, ToStringConversions)
{
    const struct
    {
        const char* argument;
        const char* result;
    } cases[] = {
        { "null", "null" },
        { "undefined", "undefined" },
        { "true", "true" },
        { "false", "false" },
        { "1.5", "1.5" },
        { "'text'", "text" },
        { "({})", "[object Object]" },
        { "[1, 2]", "1,2" },
        { "({ toString: function () { return 'own'; } })", "own" },
        { "Object.create(null)", "" },
        { "(function () { var o = Object.create(null); o.valueOf = function () { return 42; }; return o; })()", "42" },
        { "function () {}", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(QStringLiteral("ToString(%1)").arg(c.argument)), c.result) << c.argument;
    // The table can't tell the number 42 from the text "42", because run() turns both into the
    // same string; typeof inside the script can.
    EXPECT_EQ(run("typeof ToString((function () { var o = Object.create(null); "
                  "o.valueOf = function () { return 42; }; return o; })())"),
        "number")
        << "valueOf's result is returned unconverted";
}

TEST_F(ScriptEngineTest, WrappedObjectsCarryTheirClassChainAndEnumerationKeys)
{
    test::EnumDerived object;
    object.setObjectName("derived");
    // The object lives on the stack, so the script side must not own it: the collector would
    // otherwise try to delete it.
    engine.qmlEngine()->globalObject().setProperty("d", engine.newObject(&object, QQmlEngine::CppOwnership));
    EXPECT_EQ(run("[d.Small, d.Large, d.Red, d.Green, d.objectName].join()"), "3,7,0,4,derived");
    // Each class has its own prototype holding just its own keys: Small sits on the derived one,
    // the first step up from the object, and Red is absent there because it belongs to the base, a
    // step further.
    EXPECT_EQ(
        run("Object.getPrototypeOf(d).hasOwnProperty('Small') && !Object.getPrototypeOf(d).hasOwnProperty('Red')"),
        "true");
    EXPECT_EQ(run("Object.getPrototypeOf(Object.getPrototypeOf(d)).hasOwnProperty('Green')"), "true");
    // Compares the third step up with the fourth. Were QObject given no prototype of its own, the
    // chain would be shorter and this would not hold in the same way.
    EXPECT_EQ(run("Object.getPrototypeOf(Object.getPrototypeOf(Object.getPrototypeOf(d))) === "
                  "Object.getPrototypeOf(Object.getPrototypeOf(Object.getPrototypeOf(Object.getPrototypeOf(d))))"),
        "false")
        << "QObject's prototype is one more floor, above it the object prototype";
    // A second object of the same class, so equal prototypes can't come from looking up the same
    // object twice.
    test::EnumDerived other;
    EXPECT_TRUE(engine.prototypeFor(*other.metaObject()).strictlyEquals(engine.prototypeFor(*object.metaObject())))
        << "prototypes are made once per class";
}

TEST_F(ScriptEngineTest, ErrorsReportedOnlyForErrorValues)
{
    EXPECT_FALSE(ScriptEngine::reportError(QJSValue(5)));
    // Having a message member isn't enough to count as an error; the value must be a real error
    // object.
    EXPECT_FALSE(ScriptEngine::reportError(engine.qmlEngine()->evaluate("({ message: 'not an error' })")));
    EXPECT_TRUE(logged().isEmpty());
    // The 3 is the number given to the program's first line, so the stack must read probe.js:3
    // though the program is one line long.
    EXPECT_TRUE(ScriptEngine::reportError(engine.qmlEngine()->evaluate("undefinedName", "probe.js", 3)));
    const QStringList errors = logged();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].section('\n', 0, 0), "undefinedName is not defined") << "the message, then the stack";
    EXPECT_TRUE(errors[0].section('\n', 1).contains("probe.js:3")) << errors[0].toStdString();
}

TEST_F(ScriptEngineTest, NativeHelpersFindCreateAndTime)
{
    QObject root;
    // The named object is a grandchild of the root, so finding it needs a search through all
    // levels, not just direct children.
    auto* middle = new QObject(&root);
    auto* deep = new QObject(middle);
    deep->setObjectName("deep");
    engine.qmlEngine()->globalObject().setProperty("root", engine.toScriptValue(&root, QQmlEngine::CppOwnership));
    EXPECT_EQ(run("__internal__.qt.findChild(root, 'deep').objectName"), "deep");
    // The object belongs to its C++ parent, so handing it to a script must not pass ownership to
    // the script engine.
    EXPECT_EQ(QQmlEngine::objectOwnership(deep), QQmlEngine::CppOwnership);
    EXPECT_EQ(run("__internal__.qt.findChild(root, 'none') === null"), "true");
    EXPECT_EQ(run("__internal__.qt.findChild(null, 'deep') === null"), "true");

    EXPECT_EQ(run("__internal__.qt.createOrphanQmlObject('import QtQml 2.0; QtObject { objectName: \"made\" }')"
                  ".objectName"),
        "made");
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_EQ(run("__internal__.qt.createOrphanQmlObject('import QtQml 2.0; NoSuchType {}') === null"), "true");
    // Emptied just before the failing call, so the first message here must come from the unknown
    // type.
    const QStringList errors = logged();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors[0].contains("NoSuchType")) << errors[0].toStdString();

    // PreciseTimer is 0 in Qt, so the text is "0,false": the timer arrives set to precise and not
    // yet started.
    EXPECT_EQ(run("var t = __internal__.qt.createTimer(); [t.timerType, t.active].join()"),
        QStringLiteral("%1,false").arg(Qt::PreciseTimer));
}

// An outside tool finds a shown window's parts by name, where a user sees them: a menu bar's and a menu's
// entries, a list's row, a button by its text, a widget by its object or accessible name.
TEST_F(ScriptEngineTest, ScreenGeometryFindsShownWidgetsAndTheirEntries)
{
    QWidget window;
    window.setObjectName("window");
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QMenuBar;
    // The ampersand only marks the shortcut letter. The lookups below use "Edit" and "OK" without
    // it, so it must be dropped before texts are compared.
    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("edit");
    edit->addAction("Undo");
    QAction* settings = edit->addAction("Settings...");
    settings->setObjectName("settings");
    layout->setMenuBar(bar);
    auto* list = new QListWidget;
    list->setObjectName("pages");
    list->addItems({ "General", "Shelf" });
    layout->addWidget(list);
    auto* ok = new QPushButton("&OK");
    layout->addWidget(ok);
    auto* hidden = new QPushButton("Hidden");
    hidden->setAccessibleName("later");
    layout->addWidget(hidden);
    hidden->hide();
    // Moved off the screen's corner so that global and local positions differ; at 0,0 a missing
    // conversion could go unnoticed.
    window.move(40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The names are pasted between single quotes, so they must not contain one. A part that isn't
    // found comes back as null, which JSON.stringify turns into the text "null" used in the table.
    const auto geometry = [this](const QString& name, const QString& item) {
        return run(QStringLiteral("JSON.stringify(__internal__.qt.screenGeometry('%1', '%2'))").arg(name, item));
    };
    // Builds the same JSON text as the script, so the order of the keys counts. Only the corner is
    // mapped to the screen; width and height stay as they are.
    const auto rect = [](const QWidget* widget, const QRect& local) {
        const QPoint at = widget->mapToGlobal(local.topLeft());
        return QStringLiteral("{\"x\":%1,\"y\":%2,\"width\":%3,\"height\":%4}")
            .arg(at.x())
            .arg(at.y())
            .arg(local.width())
            .arg(local.height());
    };
    // Row 1 is the second entry, "Shelf". Its rectangle is relative to the list's viewport, not to
    // the list with its frame, hence the viewport in the expected values.
    const QModelIndex shelf = list->model()->index(1, 0);
    // An empty name searches without naming a container. The item may be an entry's text, an
    // object name, a class name such as QListWidget, or a button's text.
    const struct
    {
        QString name;
        QString item;
        QString expected;
    } cases[] = {
        { "window", "", rect(&window, window.rect()) },
        { "pages", "Shelf", rect(list->viewport(), list->visualRect(shelf)) },
        { "", "Shelf", rect(list->viewport(), list->visualRect(shelf)) },
        { "", "edit", rect(bar, bar->actionGeometry(edit->menuAction())) },
        { "", "Edit", rect(bar, bar->actionGeometry(edit->menuAction())) }, { "OK", "", rect(ok, ok->rect()) },
        { "window", "QListWidget", rect(list, list->rect()) }, { "window", "OK", rect(ok, ok->rect()) },
        { "pages", "Nowhere", "null" }, { "later", "", "null" }, // not shown
        { "edit", "settings", "null" }, // the menu is closed
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry(c.name, c.item), c.expected) << c.name.toStdString() << " / " << c.item.toStdString();

    // popup() returns at once, where exec() would wait for the user. The same lookup that gave
    // "null" with the menu closed must now give the entry's rectangle.
    edit->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    EXPECT_EQ(geometry("edit", "settings"), rect(edit, edit->actionGeometry(settings)));
    EXPECT_EQ(geometry("Edit", "Settings..."), rect(edit, edit->actionGeometry(settings)));
    edit->hide();
}

TEST_F(ScriptEngineTest, ObjectsAndWidgetsFromUrlsLogTheirErrors)
{
    const QString good
        = writeFile("Good.qml", "import QtQuick 2.0\nItem { objectName: 'good'; width: 20; height: 10 }");
    std::unique_ptr<QObject> object(engine.createObject(QUrl::fromLocalFile(good)));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->objectName(), "good");
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_EQ(engine.createObject(QUrl::fromLocalFile(dir.filePath("Missing.qml"))), nullptr);
    EXPECT_FALSE(logged().isEmpty());

    // Relative sources resolve against the base URL only once one is set.
    std::unique_ptr<QQuickWidget> unresolved(engine.createQuickWidget(QUrl("Good.qml")));
    EXPECT_EQ(unresolved->source(), QUrl("Good.qml"));
    EXPECT_FALSE(logged().isEmpty()) << "the widget's errors are logged, the widget still returned";
    // The closing slash matters: resolving a relative URL replaces everything after the base's
    // last slash, so without it "Good.qml" would be sought in the parent folder.
    engine.setBaseUrl(QUrl::fromLocalFile(dir.path() + "/"));
    EXPECT_EQ(engine.baseUrl(), QUrl::fromLocalFile(dir.path() + "/"));
    std::unique_ptr<QQuickWidget> widget(engine.createWidget(QUrl("Good.qml")));
    EXPECT_EQ(widget->source(), QUrl::fromLocalFile(good));
    EXPECT_EQ(widget->status(), QQuickWidget::Ready);
    EXPECT_EQ(widget->engine(), engine.qmlEngine());
    std::unique_ptr<QQuickWidget> absolute(engine.createWidget(QUrl::fromLocalFile(good)));
    EXPECT_EQ(absolute->source(), QUrl::fromLocalFile(good));
    EXPECT_TRUE(logged().isEmpty());

    // Leaving the widget first moves the pointer off every item, then the leave goes on.
    struct Recorder : QObject
    {
        QStringList seen;
        // Returns false so the event goes on to the widget; returning true would swallow the
        // leave, and no move would follow.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Leave)
                seen << "leave";
            if (event->type() == QEvent::MouseMove) {
                const auto* move = static_cast<QMouseEvent*>(event);
                seen << QStringLiteral("move %1,%2 %3 %4")
                            .arg(move->localPos().x())
                            .arg(move->localPos().y())
                            .arg(int(move->buttons()))
                            .arg(int(move->modifiers()));
            }
            return false;
        }
    } recorded;
    widget->installEventFilter(&recorded);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget.get(), &leave);
    // Qt calls the filter installed last before the others, so "leave" is noted before the widget
    // reacts to it. The move it then sends lies at -1,-1, outside the widget, with no buttons and
    // no modifiers.
    EXPECT_EQ(recorded.seen, QStringList({ "leave", "move -1,-1 0 0" }));
    widget->removeEventFilter(&recorded);
}

TEST_F(ScriptEngineTest, EngineWarningsGoToTheScriptChannelOnly)
{
    // The file is valid QML and only its binding fails when evaluated, so the object is still
    // created and the problem arrives as an engine warning rather than a load error.
    const QString broken = writeFile("Warn.qml", "import QtQml 2.0\nQtObject { property int value: missingName }");
    std::unique_ptr<QObject> object(engine.createObject(QUrl::fromLocalFile(broken)));
    ASSERT_TRUE(object);
    QStringList warnings;
    // Reads the raw records instead of logged(), because the severity has to be checked as well as
    // the channel.
    for (const Recorded& r : recorder.recorder->taken()) {
        if (r.channel == "Script" && r.severity == LogSeverity::Warning)
            warnings << r.message;
    }
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("missingName is not defined")) << warnings[0].toStdString();
    EXPECT_TRUE(qtMessages().isEmpty()) << qtMessages().join("\n").toStdString();
}
