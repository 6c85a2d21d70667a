// The view base over a recording view: what setData and reloads call, in which order, per watch mode; the
// listeners; the data property; and a view that switches its Object from inside its watcher's emission.

#include "dataviews/src/AbstractDataView.h"

#include "ViewFixture.h"
#include "dataviews/src/DataViewListener.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace Qvx;
using namespace DataViewsTest;

namespace {

// Appends a line to a shared list for each hook the base calls. The view and its listeners write
// to the same list, so it shows the order of calls across them; the list must outlive them all.
class RecordingView : public AbstractDataView
{
public:
    RecordingView(int mode, QStringList* calls)
        : mode_(mode)
        , calls_(calls)
    {
    }
    // Runs inside updateFromData, after the call is recorded, which lets a test call back into the
    // view while it is still updating.
    std::function<void(const Object&)> onUpdate;

protected:
    void updateFromData(const Object& object) override
    {
        *calls_ << QStringLiteral("update %1").arg(QString::fromStdString(object.typeName()));
        if (onUpdate)
            onUpdate(object);
    }
    void clearData() override { *calls_ << QStringLiteral("clear"); }
    int watchMode() const override { return mode_; }
    // Records the call and sets up no watcher, which is why an edit in the mode 2 cases brings no
    // further update.
    void watchData(const Object& object) override
    {
        *calls_ << QStringLiteral("watch %1").arg(object.isValid() ? "valid" : "null");
    }

private:
    int mode_;
    QStringList* calls_;
};

class RecordingListener : public DataViewListener
{
public:
    // The optional counter goes up here and down in the destructor, so a test can see when the
    // view deletes its listeners.
    RecordingListener(const QString& name, QStringList* calls, int* alive = nullptr)
        : name_(name)
        , calls_(calls)
        , alive_(alive)
    {
        if (alive_)
            ++*alive_;
    }
    ~RecordingListener() override
    {
        if (alive_)
            --*alive_;
    }
    void refresh(const Object& object) override
    {
        *calls_ << QStringLiteral("refresh %1 %2").arg(name_, QString::fromStdString(object.typeName()));
    }

private:
    QString name_;
    QStringList* calls_;
    int* alive_;
};

// Both roots have the type name DvRoot, so the recorded texts do not tell the two documents apart;
// the tests compare view.data() or count the calls for that.
class DataViewBase : public ::testing::Test
{
protected:
    ViewDocument doc;
    ViewDocument other;
};

} // namespace

// Steps: "A" / "B" set the document root / another document's root, "null" sets a null handle, "reload" calls
// reloadData, "edit A" changes a member of the root, "edit child" a member of one of its children, "edit B"
// the other root.
TEST_F(DataViewBase, SetDataAndReloadFollowTheWatchMode)
{
    struct Case
    {
        int mode;
        QStringList steps;
        QStringList calls;
        bool enabled;
    };
    const QString a = QStringLiteral("update DvRoot");
    const QString refresh = QStringLiteral("refresh L DvRoot");
    // Listeners run before the view's own update, so one update shows as the pair refresh, a. Mode
    // 0 follows edits of the root and of its children, mode 1 only those of the root, and mode 2
    // leaves the watching to watchData. For example "A", "B", "edit A" gives two pairs, one per
    // setData, and none for the edit, since the first root is no longer watched.
    const Case cases[] = {
        { 0, {}, {}, false },
        { 0, { "null" }, {}, false }, // the same (null) handle as a new view's
        { 0, { "A" }, { refresh, a }, true },
        { 0, { "A", "A" }, { refresh, a }, true },
        { 0, { "A", "edit A" }, { refresh, a, refresh, a }, true },
        { 0, { "A", "edit child" }, { refresh, a, refresh, a }, true },
        { 1, { "A", "edit A" }, { refresh, a, refresh, a }, true },
        { 1, { "A", "edit child" }, { refresh, a }, true },
        { 0, { "A", "null" }, { refresh, a, "clear" }, false },
        { 0, { "A", "null", "edit A" }, { refresh, a, "clear" }, false },
        { 0, { "A", "B", "edit A" }, { refresh, a, refresh, a }, true },
        { 0, { "A", "B", "edit B" }, { refresh, a, refresh, a, refresh, a }, true },
        { 0, { "A", "reload" }, { refresh, a, refresh, a }, true },
        { 0, { "reload" }, { "clear" }, false },
        { 2, { "A", "edit A" }, { "watch valid", refresh, a }, true },
        { 2, { "A", "null" }, { "watch valid", refresh, a, "watch null", "clear" }, false },
        { 5, { "A", "edit A" }, { refresh, a }, true },
    };
    int value = 10; // every edit writes a new value
    // The view, its listener and the call list are new for each case, but the documents keep their
    // edits, so the value counter has to run on across the cases.
    for (const Case& c : cases) {
        QStringList calls;
        RecordingView view(c.mode, &calls);
        view.addListener(new RecordingListener("L", &calls));
        for (const QString& step : c.steps) {
            if (step == "A")
                view.setData(doc.root);
            else if (step == "B")
                view.setData(other.root);
            else if (step == "null")
                view.setData(Object());
            else if (step == "reload")
                view.reloadData();
            else if (step == "edit A")
                doc.root.setPrimitive("b", Primitive(int32_t(++value)));
            else if (step == "edit child")
                doc.child(1).setPrimitive("count", Primitive(int32_t(++value)));
            else if (step == "edit B")
                other.root.setPrimitive("b", Primitive(int32_t(++value)));
        }
        const QString script = QStringLiteral("mode %1: %2").arg(c.mode).arg(c.steps.join(", "));
        EXPECT_EQ(calls, c.calls) << script.toStdString() << "\n got: " << calls.join(" | ").toStdString();
        EXPECT_EQ(view.isEnabled(), c.enabled) << script.toStdString();
    }
}

TEST_F(DataViewBase, ListenersAreRefreshedInOrderFromASnapshotAndOwnedByTheView)
{
    QStringList calls;
    int alive = 0;
    {
        RecordingView view(0, &calls);
        view.addListener(new RecordingListener("first", &calls, &alive));
        EXPECT_TRUE(calls.isEmpty()); // a disabled view refreshes nothing yet
        // The hook runs for the setData and again for the reload; the flag limits it to one added
        // listener, so two are alive at the end and not three.
        bool added = false;
        view.onUpdate = [&](const Object&) {
            if (!added) {
                added = true;
                // Refreshed at once, since the view shows a valid Object.
                view.addListener(new RecordingListener("late", &calls, &alive));
            }
        };
        view.setData(doc.root);
        EXPECT_EQ(calls, QStringList({ "refresh first DvRoot", "update DvRoot", "refresh late DvRoot" }));
        calls.clear();
        // The late listener was added during an update and so came after it the first time. Now it
        // is in the list from the start and runs before the update, behind the first one.
        view.reloadData();
        EXPECT_EQ(calls, QStringList({ "refresh first DvRoot", "refresh late DvRoot", "update DvRoot" }));
        EXPECT_EQ(alive, 2);
    }
    // The test deletes no listener itself: the view went out of scope and took both with it, from
    // 2 to 0.
    EXPECT_EQ(alive, 0);
}

TEST_F(DataViewBase, TheDataPropertyIsTheUserPropertyOfTypeObject)
{
    QStringList calls;
    RecordingView view(1, &calls);
    // A WidgetCoordinator created without a property name binds this USER property. As it has no
    // NOTIFY signal, such a binding would only write to the view and hear nothing back.
    const QMetaProperty property = view.metaObject()->userProperty();
    EXPECT_STREQ(property.name(), "data");
    EXPECT_FALSE(property.hasNotifySignal());
    // The id found by name and the id of the C++ type must agree, so that a property declared
    // under that name accepts what QVariant::fromValue makes.
    EXPECT_EQ(QMetaType::type("Qvx__Object"), qMetaTypeId<Object>());
    EXPECT_EQ(property.userType(), qMetaTypeId<Object>());

    EXPECT_TRUE(property.write(&view, QVariant::fromValue(doc.root)));
    EXPECT_EQ(view.data(), doc.root);
    EXPECT_EQ(property.read(&view).value<Object>(), doc.root);
}

TEST_F(DataViewBase, TheRequestSignalsAreDeclaredInOrder)
{
    QStringList signalList;
    const QMetaObject& meta = AbstractDataView::staticMetaObject;
    // Starting at methodOffset skips the inherited methods, so the list holds just the signals
    // AbstractDataView declares. The texts keep the parameter types as the header spells them, so
    // adding a namespace qualifier there would change a signature.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signalList << QString::fromLatin1(meta.method(i).methodSignature());
    }
    EXPECT_EQ(signalList,
        QStringList({ "set_object_primitive_requested(Object,QString,Primitive)",
            "set_struct_primitive_requested(Struct,QString,Primitive)", "set_object_requested(Object,QString,Object)",
            "add_object_requested(Object,QString,int,Object)", "add_struct_requested(Object,QString,int,Struct)",
            "remove_object_requested(Object,QString,int)", "remove_struct_requested(Object,QString,int)",
            "startMacro(QString)", "startImmediateMacro(QString,DataContext*)", "endMacro()",
            "apply_generic_action(GenericAction)" }));
}

// The reload of a change switches the view to another Object, which drops the watcher that is emitting.
TEST_F(DataViewBase, AViewMaySwitchItsObjectInsideItsWatchersEmission)
{
    QStringList calls;
    RecordingView view(0, &calls);
    // The hook is installed after this call, so the switch happens in the update that the edit to
    // 40 sets off.
    view.setData(doc.root);
    view.onUpdate = [&](const Object& shown) {
        // The condition ends the recursion: the nested setData updates the view again, this time
        // with the other root, for which the hook does nothing.
        if (shown == doc.root)
            view.setData(other.root);
    };
    doc.root.setPrimitive("b", Primitive(int32_t(40)));
    EXPECT_EQ(view.data(), other.root);
    calls.clear();

    // The former root is no longer watched, so this edit records nothing, while the next one, on
    // the new root, records exactly one update.
    doc.root.setPrimitive("b", Primitive(int32_t(41)));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(" | ").toStdString();
    other.root.setPrimitive("b", Primitive(int32_t(42)));
    EXPECT_EQ(calls, QStringList({ "update DvRoot" }));
    // No event loop runs here, so objects given to deleteLater wait for this call. The last edit
    // then shows that the watcher of the new root is still at work, bringing the calls to two.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    other.root.setPrimitive("b", Primitive(int32_t(43)));
    EXPECT_EQ(calls.size(), 2);
}
