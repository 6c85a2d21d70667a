/*
 * Checks the properties pane of a resource: which rows it shows, how their texts are formatted,
 * and how a preset is renamed in it. Child widgets are found by object name, and a row counts as
 * present when its value label is visible. Renames are observed through the fixture agent's call
 * log.
 */
#include "shelf/src/ResourceView.h"

#include "ShelfTestSupport.h"
#include "k7widgets/src/ElidedLabel.h"
#include "resources/src/ResourceMetaData.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace Qvx::ShelfTest {
namespace {

using ResourceViewTest = ShelfFixture;

// The rows a pane shows, by value object name, with their texts.
QMap<QString, QString> shownRows(ResourceView& view)
{
    // Children of a window that was never shown report themselves as not visible, so without this
    // the result would be empty.
    view.show();
    QMap<QString, QString> rows;
    for (const char* name : { "usages", "category", "tags", "author", "authorurl", "physicalsize", "description" }) {
        auto* label = view.findChild<QLabel*>(QLatin1String(name));
        if (label && label->isVisible())
            rows.insert(QLatin1String(name), label->text());
    }
    // The path uses a different label class, so the QLabel lookup above does not cover it.
    if (auto* path = view.findChild<ElidedLabel*>(QStringLiteral("path")); path && path->isVisible())
        rows.insert(QStringLiteral("path"), path->text());
    return rows;
}

TEST_F(ResourceViewTest, OnlyRowsWithAValueAreShown)
{
    // No shelf and no allowed usages, so neither the path nor the usages row has anything to show.
    auto* bare = own(new ResourcesTest::TestResource("bare", nullptr));
    bare->allowed = AbstractResource::Usages();
    ResourceView plain(bare);
    EXPECT_TRUE(shownRows(plain).isEmpty());
    EXPECT_EQ(plain.findChild<QLabel*>("name")->text(), "bare");
    EXPECT_FALSE(plain.findChild<QLineEdit*>("editableName")->isVisible());
    EXPECT_FALSE(plain.findChild<QLabel*>("label_usages")->isVisible());
    EXPECT_EQ(plain.windowTitle(), "Preset");
    EXPECT_EQ(plain.minimumWidth(), 230);

    // Unsorted and with an empty entry: the pane drops the empty one and sorts the rest, giving
    // "Grey, rock".
    stone->setMetaData(MetaDataKeys::resourceKeywords(), QStringList({ "rock", "Grey", "" }));
    stone->setMetaData(MetaDataKeys::resourceCategory(), QStringLiteral("Minerals"));
    // The shown path adds the shelf in front and a slash at the end: "ground/stones" becomes
    // "/shelf/ground/stones/".
    stone->setMetaData(MetaDataKeys::relativeShelfPath(), QStringLiteral("ground/stones"));
    ResourceView described(stone.get());
    const QMap<QString, QString> rows = shownRows(described);
    EXPECT_EQ(rows.value("category"), "Minerals");
    EXPECT_EQ(rows.value("tags"), "Grey, rock");
    EXPECT_EQ(rows.value("path"), "/shelf/ground/stones/");
    EXPECT_TRUE(rows.contains("usages"));
    EXPECT_FALSE(rows.contains("author"));
    EXPECT_EQ(described.findChild<QLabel*>("category")->toolTip(), "Minerals");
}

TEST_F(ResourceViewTest, APresetOnAWritableShelfIsRenamedInPlace)
{
    ResourceLayersPreset* rust = layersPreset("rust");
    agent.writable = false;
    {
        // Scoped so that this pane is gone before the agent turns writable; the editable case gets
        // a pane of its own.
        ResourceView readOnly(rust);
        readOnly.show();
        EXPECT_TRUE(readOnly.findChild<QLabel*>("name")->isVisible());
        EXPECT_FALSE(readOnly.findChild<QLineEdit*>("editableName")->isVisible());
    }
    agent.writable = true;
    ResourceView view(rust);
    view.show();
    auto* name = view.findChild<QLineEdit*>("editableName");
    ASSERT_TRUE(name->isVisible());
    EXPECT_FALSE(view.findChild<QLabel*>("name")->isVisible());
    EXPECT_EQ(name->text(), "rust");

    // Unchanged: nothing.
    emit name->editingFinished();
    EXPECT_TRUE(agent.calls.isEmpty());
    // Typed: the validator refuses slashes and colons.
    name->clear();
    // Key events pass through the validator one character at a time, so the slash and the colon
    // are dropped and the rest is kept.
    QTest::keyClicks(name, "old/rust:2");
    EXPECT_EQ(name->text(), "oldrust2");
    emit name->editingFinished();
    // Pasted: cleaned before the rename.
    name->setText("a<>b");
    emit name->editingFinished();
    // Both entries start from rust, and the unchanged name emitted first has left no entry.
    EXPECT_EQ(agent.calls, QStringList({ "rename rust oldrust2", "rename rust a_b" }));
}

} // namespace
} // namespace Qvx::ShelfTest
