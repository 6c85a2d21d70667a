/*
 * Builds and takes down the world each panel test runs in. SetUp registers the data classes and
 * resources, starts the GUI through GuiFixture, then grows a document tree inside one DataContext
 * and keeps handles to the nodes tests need. Nothing is opened or shown at that point: a test
 * calls makeShortcuts, openDocument and showWindow as it needs them, then checks the result with
 * undoAction and isDocked. K7AppState is shared by the whole process, so it is reset at both ends
 * of a test.
 */
#include "PanelsFixture.h"

#include "archive/src/ArchiveSchemes.h"
#include "data/src/Primitive.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/DefaultToolResources.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QSettings>
#include <QTest>

namespace Qvx::test {

namespace {

// Attaches the new object before returning it, so callers fill it in afterwards; this relies on
// Object being a handle to the node the owner now holds.
Object append(DataContext& context, Object owner, const std::string& member, const std::string& className)
{
    Object made = context.createObject(className);
    owner.appendObject(member, made);
    return made;
}

Object addLayer(DataContext& context, Object layers, const std::string& label)
{
    Object made = append(context, layers, "items", "DataLayerColor");
    made.setPrimitive("label", Primitive(label));
    made.setObject("actions", context.createObject("DataStackActions"));
    return made;
}

} // namespace

void PanelsFixture::SetUp()
{
    PaintData::registerPaintDataClasses();
    initPaintEditorResources();
    QDir::addSearchPath(QStringLiteral("style"), QStringLiteral(":/"));
    K7AppState::resetInstance();
    GuiFixture::SetUp();
    // An archive already mounted at this URL is left in place; qtScheme_ then stays null and its
    // reset in TearDown does nothing.
    if (!AbstractArchive::mountedArchiveAt(QUrl(QStringLiteral("qt:///"))))
        qtScheme_ = createQtScheme();

    context = std::make_unique<DataContext>();
    DataContext& c = *context;
    document = c.createObject("DataDocument");
    c.setRoot(document);
    material = append(c, document, "materials", "DataMaterial");
    // The size is stored as a power of two: 11 gives 2^11 = 2048 on each side.
    material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(11, 11)));
    stack = append(c, material, "stacks", "DataMaterialStack");
    for (int type : { 0x1, 0x2 }) {
        Object channel = append(c, stack, "channels", "DataChannel");
        channel.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
    }
    Object layers = c.createObject("DataStackLayers");
    stack.setObject("stack", layers);
    layer = addLayer(c, layers, "layer 0");
    group = append(c, layer.getObject("actions"), "items", "DataActionGroup");
    fill = append(c, layer.getObject("actions"), "items", "DataActionFill");
    // Only the first layer gets mask actions, so tests have a layer with a mask and one without.
    layer.setObject("maskActions", c.createObject("DataStackActions"));
    maskGroup = append(c, layer.getObject("maskActions"), "items", "DataActionGroup");
    otherLayer = addLayer(c, layers, "layer 1");
    otherGroup = append(c, otherLayer.getObject("actions"), "items", "DataActionGroup");
}

void PanelsFixture::TearDown()
{
    // The order matters: the application state lets go of the document first, the registry goes
    // before the GUI that hosts it, and the handles are cleared before the context that created
    // their objects.
    K7AppState::resetInstance();
    shortcuts.reset();
    GuiFixture::TearDown();
    K7CoreApplication_::destroyInstance();
    qtScheme_.reset();
    document = material = stack = layer = group = maskGroup = fill = otherLayer = otherGroup = Object();
    context.reset();
}

void PanelsFixture::makeShortcuts(const QString& identifier, const QString& key)
{
    QSettings store(storeDir_.filePath(QStringLiteral("shortcuts.ini")), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Shortcuts"));
    // The group is still open here and during load, so an identifier "A" is stored as
    // "Shortcuts/A". Without an identifier nothing is written.
    if (!identifier.isEmpty())
        store.setValue(identifier, key);
    shortcuts = std::make_unique<ShortcutSettings_>();
    shortcuts->load(store);
    shortcuts->setHostWidget(window());
}

void PanelsFixture::openDocument()
{
    K7AppState::instance()->setDocument(document);
    K7AppState::instance()->setEditedStack(stack);
}

void PanelsFixture::showWindow()
{
    K7MainWindow* main = window();
    main->show();
    main->activateWindow();
    QApplication::setActiveWindow(main);
    // A failed assertion returns from this helper only; the calling test carries on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, 5000));
}

QAction* PanelsFixture::undoAction() const
{
    for (QAction* action : gui()->menu(K7GuiApplication_::EDIT_MENU)->actions())
        if (action->objectName() == QLatin1String("UNDO"))
            return action;
    return nullptr;
}

::testing::AssertionResult PanelsFixture::isDocked(
    QWidget* content, const QString& name, const QString& title, Qt::DockWidgetArea area, int mode) const
{
    // QDockWidget makes its content a direct child, so the parent is enough. Null content ends in
    // the same failure as undocked content.
    auto* frame = content ? qobject_cast<QDockWidget*>(content->parentWidget()) : nullptr;
    if (!frame)
        return ::testing::AssertionFailure() << "not in a dock";
    // Both sides are formatted alike, so one comparison covers all four values and a failure
    // prints them together. Padding around the dock's title is ignored, and an unset "mode"
    // property reads as 0.
    const QString got = QStringLiteral("%1 \"%2\" area %3 mode %4")
                            .arg(frame->objectName(), frame->windowTitle().trimmed())
                            .arg(int(window()->dockWidgetArea(frame)))
                            .arg(frame->property("mode").toInt());
    const QString wanted = QStringLiteral("%1 \"%2\" area %3 mode %4").arg(name, title).arg(int(area)).arg(mode);
    if (got != wanted)
        return ::testing::AssertionFailure() << got.toStdString() << " instead of " << wanted.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace Qvx::test
