// The resource editor over a registry of the test's own and a drop zone that records what it is given: lookups by
// URL, name and label, the states Empty, Bound, Waiting and Orphaned, the user's pick and clear, and the binding
// of a later registration of exactly the awaited name and version.

#include "views/src/ResourceWidget.h"

#include "datautils/tests/NamedResources.h"
#include "resources/src/ResourceUrl.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ResourceIconLookup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace ViewsTest {
namespace {

using Qvx::AbstractResource;

// Keeps what the widget hands to it instead of drawing it. The signals come from the base class,
// so a test plays the user by emitting resourceSelected or clearRequested on the zone.
class FakeDropZone : public Qvx::ResourceDropZone
{
public:
    using ResourceDropZone::ResourceDropZone;
    void setIcon(const QIcon& icon) override
    {
        hasIcon = !icon.isNull();
        // Counted even for a null icon, so a test can tell whether a call on the widget touched
        // the zone at all.
        ++refreshes;
    }
    void setText(const QString& value) override { text = value; }
    void setClearable(bool value) override { clearable = value; }
    void setTitle(const QString&) override {}
    void setIconSize(const QSize&) override {}
    void setAdvancedOptionsVisible(bool) override {}
    void setAnchorModel(Qvx::ResourcePicker::Anchors*) override {}
    void setResourcesFilterName(const QString& name) override { filter = name; }
    QString resourcesFilterName() const override { return filter; }

    bool hasIcon = false;
    int refreshes = 0;
    QString text;
    // Starts as true, so the false expected in the Empty state can only come from a call of
    // setClearable.
    bool clearable = true;
    QString filter;
};

class FakeIcons : public Qvx::ResourceIconLookup
{
public:
    // Gives the same icon for any resource. The pixmap is filled so that the icon is not null,
    // which is what hasIcon looks at.
    QIcon icon(const AbstractResource*) const override
    {
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
};

class ResourceWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory and the icon lookup are set before the widget is built, since the widget
        // asks for its zone through the factory. The static_cast below is valid only because this
        // factory makes a FakeDropZone.
        Qvx::ResourceDropZone::setFactory([](QWidget* parent) { return new FakeDropZone(parent); });
        Qvx::ResourceIconLookup::setInstance(&icons);
        widget = std::make_unique<Qvx::ResourceWidget>();
        zone = static_cast<FakeDropZone*>(widget->dropZone());
    }
    void TearDown() override
    {
        // The widget goes first, while the icons and resources it may use still exist. The empty
        // factory then gives the standard drop zone back to tests outside this fixture.
        widget.reset();
        Qvx::ResourceDropZone::setFactory({});
        Qvx::ResourceIconLookup::setInstance(nullptr);
    }
    AbstractResource* add(const QString& name, const QByteArray& version = {}, bool outdated = false)
    {
        AbstractResource* resource = resources.add(name);
        // The name is registered before the version is set. A waiting widget looks at the new
        // resource only when queued events are delivered, and by then the version and the outdated
        // flag are in place.
        resource->setVersion(version);
        resource->setOutdated(outdated);
        return resource;
    }
    static std::string urlOf(const AbstractResource* resource) { return resource->resourceUrl().toStdString(); }
    // Stands in for the event loop: a test that waits for a binding calls this after add and
    // before it looks at the widget.
    void deliverQueued() { QCoreApplication::sendPostedEvents(); }

    DataUtilsTest::NamedResources resources;
    FakeIcons icons;
    std::unique_ptr<Qvx::ResourceWidget> widget;
    FakeDropZone* zone = nullptr;
};

TEST_F(ResourceWidgets, LookupsPreferTheCurrentResourceAndTakeBracketsLiterally)
{
    AbstractResource* old = add(QStringLiteral("brick"), "v1", true);
    AbstractResource* current = add(QStringLiteral("brick"), "v2");
    AbstractResource* bracketed = add(QStringLiteral("brick [old]"), "v3");
    add(QStringLiteral("brick o"), "v4");
    // Two resources are called "brick". The bare name leads to the one that is not outdated,
    // whichever was registered first.
    EXPECT_EQ(Qvx::resourceFromString(QStringLiteral("brick")), current);
    EXPECT_EQ(Qvx::resourceFromString(QString::fromStdString(urlOf(old))), old) << "a URL names its version";
    EXPECT_EQ(Qvx::resourceFromString(QString::fromStdString(urlOf(bracketed))), bracketed);
    // Read as a wildcard, "[old]" would stand for one of the letters o, l or d and match "brick
    // o", which is registered above for that reason. "b*" finds nothing because it too is taken as
    // plain text.
    EXPECT_EQ(Qvx::resourceFromString(QStringLiteral("brick [old]")), bracketed);
    EXPECT_EQ(Qvx::resourceFromString(QStringLiteral("b*")), nullptr);
    EXPECT_EQ(Qvx::resourceFromString(QStringLiteral("nothing")), nullptr);
}

TEST_F(ResourceWidgets, SetValueIsSilentAndAPickOrAClearAlwaysEmitsOnce)
{
    QSignalSpy changed(widget.get(), &Qvx::ResourceWidget::valueChanged);
    EXPECT_EQ(zone->text, QStringLiteral("Select texture")) << "Empty";
    EXPECT_FALSE(zone->clearable);

    AbstractResource* brick = add(QStringLiteral("brick"), "v1");
    widget->setValue(urlOf(brick));
    EXPECT_EQ(widget->resource(), brick) << "Bound";
    EXPECT_EQ(zone->text, QStringLiteral("brick"));
    EXPECT_TRUE(zone->hasIcon);
    EXPECT_TRUE(zone->clearable);
    const int refreshes = zone->refreshes;
    widget->setValue(urlOf(brick));
    EXPECT_EQ(zone->refreshes, refreshes) << "the same bytes do nothing";
    EXPECT_EQ(changed.count(), 0);

    // Unlike setValue, which emitted nothing above, a pick by the user emits even when it names
    // the resource already bound.
    emit zone->resourceSelected(brick);
    EXPECT_EQ(changed.count(), 1) << "even unchanged";
    AbstractResource* stone = add(QStringLiteral("stone"), "v1", true);
    emit zone->resourceSelected(stone);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(widget->value(), urlOf(stone));
    // An outdated resource can be picked like any other; the mark appears in the zone's text and
    // not in the value.
    EXPECT_EQ(zone->text, QStringLiteral("stone (Outdated)"));
    emit zone->clearRequested();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(widget->value(), "");
    EXPECT_EQ(zone->text, QStringLiteral("Select texture"));
    EXPECT_FALSE(zone->hasIcon);

    widget->setResourcesFilterName(QStringLiteral("TEXTURE"));
    EXPECT_EQ(widget->resourcesFilterName(), QStringLiteral("Textures picker"));
    widget->setResourcesFilterName(QStringLiteral("LUT"));
    EXPECT_EQ(widget->resourcesFilterName(), QStringLiteral("Look-Up Tables picker"));
    // The keys are matched with their case, so the lower-case form is unknown. It has to empty the
    // filter name rather than leave the one set for "LUT".
    widget->setResourcesFilterName(QStringLiteral("texture"));
    EXPECT_EQ(widget->resourcesFilterName(), QString());
}

TEST_F(ResourceWidgets, AWaitingValueBindsOnlyTheRegistrationOfItsNameAndVersion)
{
    // Added only to learn the URL of a resource that comes later. Clearing the owners ends its
    // life, so from then on the copied string is used and not the pointer.
    AbstractResource* model = add(QStringLiteral("later"), "v2");
    const std::string awaited = urlOf(model);
    resources.owners.clear(); // gone again: the value must wait
    widget->setValue(awaited);
    EXPECT_TRUE(widget->isWaiting());
    EXPECT_EQ(widget->resource(), nullptr);
    EXPECT_EQ(zone->text, QStringLiteral("Select texture"));

    // One candidate shares only the name and the other only the version, so matching on either
    // alone would bind too early.
    add(QStringLiteral("later"), "v1");
    add(QStringLiteral("other"), "v2");
    deliverQueued();
    EXPECT_TRUE(widget->isWaiting()) << "another version or name";
    QSignalSpy changed(widget.get(), &Qvx::ResourceWidget::valueChanged);
    AbstractResource* exact = add(QStringLiteral("later"), "v2");
    deliverQueued();
    EXPECT_EQ(widget->resource(), exact);
    EXPECT_FALSE(widget->isWaiting());
    EXPECT_EQ(widget->value(), awaited);
    // Binding changes the resource but not the value, which is still the awaited URL, so there is
    // nothing to announce.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(zone->text, QStringLiteral("later"));

    // Orphaned: the shown resource goes; the next refresh shows the empty state and the value stays.
    resources.owners.clear();
    EXPECT_EQ(widget->resource(), nullptr);
    EXPECT_EQ(widget->value(), awaited);
    // Waiting and Orphaned both have a value and no resource. What separates them is that an
    // orphaned value had been bound before, and isWaiting is false for it.
    EXPECT_FALSE(widget->isWaiting());
}

TEST_F(ResourceWidgets, AValueWithoutVersionWaitsForAResourceWithoutOne)
{
    const std::string awaited = urlOf(add(QStringLiteral("plain")));
    resources.owners.clear();
    widget->setValue(awaited);
    EXPECT_TRUE(widget->isWaiting());
    // A missing version is matched as strictly as a given one: "v1" of the same name is passed
    // over, and only the resource without a version binds.
    add(QStringLiteral("plain"), "v1");
    deliverQueued();
    EXPECT_EQ(widget->resource(), nullptr);
    AbstractResource* plain = add(QStringLiteral("plain"));
    deliverQueued();
    EXPECT_EQ(widget->resource(), plain);
}

// Without a factory of the test's own, the editor shows the resource views' drop zone: it offers the
// parameter's standard filter, and a material dropped on it becomes the value.
TEST(StandardResourceDropZone, AnEditorDropsOnTheStandardFilterOfItsKey)
{
    DataUtilsTest::NamedResources resources;
    AbstractResource* brick = resources.add(QStringLiteral("brick"));
    // The usage is of the kind that the filter for the MATERIAL key is about, so this resource is
    // one the editor should take.
    brick->setUsage(AbstractResource::MATERIAL);
    Qvx::ResourceWidget widget;
    widget.setResourcesFilterName(QStringLiteral("MATERIAL"));
    auto* zone = widget.findChild<Qvx::DropZoneWidget*>();
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->resourcesFilterName(), QStringLiteral("Materials picker"));
    EXPECT_EQ(zone->text(), QStringLiteral("Select texture"));
    QSignalSpy changed(&widget, &Qvx::ResourceWidget::valueChanged);
    QWidget* area = zone->findChild<QWidget*>(QStringLiteral("dropzone"));
    const QUrl unregistered(QStringLiteral("resource://shelf/nothing"));
    // The unregistered URL goes first and must leave no trace, so the single valueChanged counted
    // after the loop belongs to brick.
    for (const QUrl& url : { unregistered, brick->resourceUrl().absolute() }) {
        QMimeData data;
        data.setUrls({ url });
        QDragEnterEvent enter(QPoint(2, 2), Qt::LinkAction, &data, Qt::LeftButton, {});
        // The event starts out as ignored, so an accepted state afterwards can only have been set
        // by the drop area.
        enter.ignore();
        QApplication::sendEvent(area, &enter);
        EXPECT_EQ(enter.isAccepted(), url != unregistered);
        QDropEvent drop(QPointF(2, 2), Qt::LinkAction, &data, Qt::LeftButton, {});
        // The drop is sent even after a refused enter, so the area has to reject the unknown URL
        // in its drop handling as well.
        QApplication::sendEvent(area, &drop);
    }
    ASSERT_EQ(changed.count(), 1) << "a URL of no resource is refused";
    EXPECT_EQ(widget.resource(), brick);
    EXPECT_EQ(zone->text(), QStringLiteral("brick"));
    EXPECT_EQ(zone->toolTip(), QStringLiteral("brick"));
}

} // namespace
} // namespace ViewsTest
