// The view-mode list shared by the dock's and the viewports' combo boxes: its rows and sections, the user's
// activation, the dock's selections and steps, and how the delegate paints each kind of row.

#include "painteditor/src/ViewModeSelector.h"

#include "GuiFixture.h"
#include "datautils/src/MeshMapUsage.h"
#include "painteditor/src/ViewerSettingsData.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <memory>
#include <utility>

namespace Qvx::test {
namespace {

// A 200 x 20 row in DejaVu Sans 10, black on white unless a test says otherwise.
QStyleOptionViewItem rowOption()
{
    // fontMetrics is a field of its own and does not follow the font, so it is built from the font
    // set just before it. The indent test measures four spaces with these same metrics; with stale
    // ones its expected indent would not match the painted text.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled;
    option.palette.setColor(QPalette::Text, Qt::black);
    return option;
}

// Renders one row by calling the delegate directly, without a view. The image has the size of the
// option's rectangle, and that rectangle starts at (0, 0), so a pixel of the image has the same
// coordinates as in the row. The white fill means that whatever is not white was painted by the
// delegate.
QImage paintRow(const ComboBoxDelegate& delegate, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    // The painter lets go of the image before it is returned; a paint device must not go away
    // under an active painter.
    painter.end();
    return image;
}

// Two combo boxes share one selector. The box given to the constructor is the dock's, which sets
// the reference row; the viewport's box joins through addComboBox. No stack is set, so every test
// starts from the same 13 rows.
class ViewModeSelectorTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        dockBox = std::make_unique<QComboBox>();
        viewportBox = std::make_unique<QComboBox>();
        selector = std::make_unique<ViewModeSelector>(dockBox.get());
        selector->addComboBox(viewportBox.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the selector was given raw pointers to both boxes, so it goes
        // before them, and the widgets go before the base fixture ends.
        selector.reset();
        viewportBox.reset();
        dockBox.reset();
        GuiFixture::TearDown();
    }

    // The display texts of column 0 from top to bottom, headers included, so that a test can
    // compare order and content at once.
    QStringList texts() const
    {
        QStringList out;
        for (int row = 0; row < selector->model()->rowCount(); ++row)
            out << selector->model()->index(row, 0).data().toString();
        return out;
    }

    std::unique_ptr<QComboBox> dockBox;
    std::unique_ptr<QComboBox> viewportBox;
    std::unique_ptr<ViewModeSelector> selector;
};

TEST_F(ViewModeSelectorTest, WithoutAStackTheListHoldsTheLightingTheCombinedNormalAndTheMeshMaps)
{
    // The tester listens to the model's signals for the whole test, so the rebuild further down is
    // checked too. In Fatal mode the first inconsistency aborts the run.
    QAbstractItemModelTester tester(selector->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(texts(),
        (QStringList { "Lighting", "Material", "Single channel", "Normal+Height+Mesh", "Mesh maps", "Normal",
            "World space normal", "ID", "Ambient occlusion", "Curvature", "Position", "Thickness", "Other..." }));
    // A section is described by half-open bounds: rows from begin up to end belong to it, and
    // stepping stays below cycleEnd. Mesh maps give 5, 12, 13: rows 5 to 11 take part in the
    // steps, row 12 ("Other...") belongs to the section but is left out of them.
    const auto range = [this](int mode) {
        const ViewModeSelector::ModeRange r = selector->range(mode);
        return std::vector<int> { r.begin, r.cycleEnd, r.end };
    };
    EXPECT_EQ(range(Material), (std::vector<int> { 1, 2, 2 }));
    EXPECT_EQ(range(Solo), (std::vector<int> { 3, 4, 4 }));
    EXPECT_EQ(range(AdditionalMap), (std::vector<int> { 5, 12, 13 }));
    const QModelIndex header = selector->model()->index(0, 0);
    EXPECT_EQ(header.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("parent"));
    EXPECT_FALSE(header.flags() & Qt::ItemIsEnabled);
    // "Other..." carries -1 where the other entries hold their own value; the activation test
    // expects this same -1 in the signal.
    EXPECT_EQ(selector->model()->index(12, 0).data(Qt::UserRole), QVariant(int(-1)));
    // Filling the list selects nothing: row 0 is a header, so an automatic choice of the first row
    // would be wrong.
    EXPECT_EQ(dockBox->currentIndex(), -1);
    // Rebuilding leaves the model sound.
    selector->rebuild(Object(), Object());
    EXPECT_EQ(texts().size(), 13);
}

TEST_F(ViewModeSelectorTest, StepsWrapInsideTheirSectionAndNeverVisitOther)
{
    struct Case
    {
        int from;
        int offset;
        int to;
    };
    // The mesh maps step in a ring of 7 rows starting at 5. From 5, -1 wraps to 11; from 11, +1
    // wraps to 5; from 5, +8 is one full turn and one more, hence 6. Row 12 lies outside the ring,
    // so any step from it, whatever its size, lands on 5. The sections of rows 1 and 3 have one
    // entry each and stay where they are.
    for (const Case& c : { Case { 5, -1, 11 }, Case { 11, 1, 5 }, Case { 5, 8, 6 }, Case { 12, 3, 5 },
             Case { 12, -1, 5 }, Case { 1, 1, 1 }, Case { 3, 1, 3 } }) {
        dockBox->setCurrentIndex(c.from);
        viewportBox->setCurrentIndex(c.from);
        // Created after both boxes have been placed, so it counts only what cycle itself would
        // emit.
        QSignalSpy emitted(selector.get(), &IViewModeSelector::viewerModeChanged);
        selector->cycle(c.offset);
        EXPECT_EQ(dockBox->currentIndex(), c.to) << c.from << " " << c.offset;
        EXPECT_EQ(viewportBox->currentIndex(), c.to) << c.from << " " << c.offset;
        EXPECT_TRUE(emitted.isEmpty());
    }
}

TEST_F(ViewModeSelectorTest, AnActivatedEntryIsReportedAndTheDocksSelectionsEmitNothing)
{
    QSignalSpy emitted(selector.get(), &IViewModeSelector::viewerModeChanged);
    selector->selectMeshMap(int(MeshMapUsage_Thickness));
    EXPECT_EQ(dockBox->currentIndex(), 11);
    EXPECT_EQ(viewportBox->currentIndex(), 11);
    // The section then shows row 3 rather than keeping the mesh map that was selected before.
    selector->selectSoloChannel(0x2u); // not listed: the section's first entry
    EXPECT_EQ(dockBox->currentIndex(), 3);
    EXPECT_TRUE(emitted.isEmpty());

    // A key click reaches the box as a user's action only when its window is exposed and it has
    // the focus.
    viewportBox->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewportBox.get()));
    viewportBox->setFocus();
    // Puts both boxes on row 11 again, since the solo selection left them on 3; one Down then
    // lands exactly on row 12.
    selector->selectMeshMap(int(MeshMapUsage_Thickness));
    // The user moves the viewport's box down onto "Other...".
    QTest::keyClick(viewportBox.get(), Qt::Key_Down);
    // An assertion, because the next lines read the arguments of the first emission.
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted[0][0].toInt(), int(AdditionalMap));
    EXPECT_EQ(emitted[0][1], QVariant(int(-1)));
    // The activation is reported but the dock's box is not moved: it stays on row 11 until the
    // dock itself selects. currentMode still names the mesh maps, the section of row 11.
    EXPECT_EQ(dockBox->currentIndex(), 11);
    EXPECT_EQ(selector->currentMode(), int(AdditionalMap));

    // A box that joins now shows the reference row without a word.
    QComboBox late;
    // The late box takes row 11 from the dock's box, not row 12 from the viewport's, and the
    // signal count stays at 1.
    selector->addComboBox(&late);
    EXPECT_EQ(late.currentIndex(), 11);
    EXPECT_EQ(emitted.size(), 1);
}

TEST_F(ViewModeSelectorTest, TheDelegatePaintsASeparatorAsAGrayLineAndIndentsEntries)
{
    ComboBoxDelegate delegate;
    // The delegate tells the kinds of row apart by the text under AccessibleDescriptionRole, so a
    // plain item model with that role set is enough. The third row has no such text and serves as
    // the unindented reference.
    QStandardItemModel model;
    auto* separator = new QStandardItem();
    separator->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
    auto* child = new QStandardItem(QStringLiteral("WWWW"));
    child->setData(QStringLiteral("child"), Qt::AccessibleDescriptionRole);
    auto* plain = new QStandardItem(QStringLiteral("WWWW"));
    model.appendRow({ separator });
    model.appendRow({ child });
    model.appendRow({ plain });
    const QStyleOptionViewItem option = rowOption();
    // The separator is 10 pixels high and asks for no width, so it never widens the list.
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(0, 10));

    const auto paint = [&](int row) { return paintRow(delegate, option, model.index(row, 0)); };
    const QImage line = paint(0);
    // The centre of a rectangle 20 high that starts at 0 is y = 9 in integer arithmetic. The pixel
    // at y = 2 in the same column must stay white, which rules out a row filled with gray.
    EXPECT_EQ(QColor(line.pixel(100, option.rect.center().y())), QColor(Qt::gray));
    EXPECT_EQ(QColor(line.pixel(100, 2)), QColor(Qt::white));

    // Scans column by column from the left and returns the first x holding a pixel darker than
    // half lightness, or -1 for an empty row. The threshold skips the faint edge of antialiased
    // glyphs.
    const auto firstInk = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (QColor(image.pixel(x, y)).lightness() < 128)
                    return x;
        return -1;
    };
    // Both rows hold the same text in the same font, so the side bearing of the first glyph
    // cancels out and the difference of the two ink positions is the indent alone.
    const int indent = option.fontMetrics.horizontalAdvance(QStringLiteral("    "));
    // If the plain row had no ink, firstInk would give -1 and the difference below would mean
    // nothing.
    ASSERT_GT(firstInk(paint(2)), -1);
    EXPECT_EQ(firstInk(paint(1)) - firstInk(paint(2)), indent);
}

TEST_F(ViewModeSelectorTest, AHeaderIsPaintedInTheNormalTextColourThoughItCannotBeChosen)
{
    ComboBoxDelegate delegate;
    QStandardItemModel model;
    // The empty kind leaves the role unset, which makes a disabled but ordinary row. It is the
    // control: it must turn red, otherwise a black header would prove nothing.
    for (const char* kind : { "parent", "" }) {
        auto* item = new QStandardItem(QStringLiteral("WWWW"));
        if (*kind)
            item->setData(QString::fromLatin1(kind), Qt::AccessibleDescriptionRole);
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        model.appendRow(item);
    }
    // A combo box's popup paints an item without ItemIsEnabled with a disabled state: red text here, black when
    // enabled.
    QStyleOptionViewItem option = rowOption();
    // State_None also drops State_Enabled, so the delegate sees a disabled row and the disabled
    // colour group applies unless it decides otherwise.
    option.state = QStyle::State_None;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        option.palette.setColor(group, QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::Disabled, QPalette::Text, Qt::red);

    // Whether the row's text is inked in red (the disabled colour) or in black: antialiased pixels keep the hue.
    struct Ink {
        // Both marks can be set for one row; the expectations therefore check that one is present
        // and also that the other is absent.
        bool red = false;
        bool black = false;
    };
    const auto ink = [&](int row) {
        const QImage image = paintRow(delegate, option, model.index(row, 0));
        Ink found;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c(image.pixel(x, y));
                // Red text blended into white keeps red high while green falls: (255, 128, 128)
                // differs by 127 and counts, gray or black differ by 0. Black ink must be dark and
                // nearly neutral: (100, 100, 100) counts, while (255, 0, 0) fails on its red
                // value.
                found.red |= c.red() - c.green() > 100;
                found.black |= c.red() < 128 && qAbs(c.red() - c.green()) < 16 && qAbs(c.red() - c.blue()) < 16;
            }
        return found;
    };
    const Ink header = ink(0);
    EXPECT_TRUE(header.black);
    EXPECT_FALSE(header.red);
    const Ink plain = ink(1);
    EXPECT_TRUE(plain.red);
    EXPECT_FALSE(plain.black);

    // The list's own headers are those disabled items, in italics.
    EXPECT_TRUE(selector->model()->index(0, 0).data(Qt::FontRole).value<QFont>().italic());
}

TEST_F(ViewModeSelectorTest, TheOpenListShowsItsHeadersInTheNormalTextColour)
{
    // Black text, red where disabled: the grab of the open list tells which colour each row used.
    QPalette palette = dockBox->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::Text, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::red);
    palette.setColor(QPalette::Base, Qt::white);
    dockBox->setPalette(palette);
    // The popup's view is a widget of its own, so it gets the palette explicitly as well as the
    // box.
    dockBox->view()->setPalette(palette);
    dockBox->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    dockBox->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dockBox.get()));
    dockBox->showPopup();
    QAbstractItemView* list = dockBox->view();
    // Showing the popup may take some turns of the event loop; grabbing before the list is visible
    // could miss its rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    // The viewport is grabbed, not the whole view, because visualRect answers in viewport
    // coordinates. The grab is kept as an image, so the popup can be closed before the pixels are
    // examined.
    const QImage grab = list->viewport()->grab().toImage();
    dockBox->hidePopup();

    // Applies the same two colour rules as the single-row test, to the part of the grab a row
    // covers. right() and bottom() of a QRect are its last pixels, hence the inclusive loops. The
    // pair is ordered dark first, then red, so (true, false) means normal text only.
    const auto inkOf = [&](int row) {
        const QRect rect = list->visualRect(selector->model()->index(row, 0));
        bool red = false, dark = false;
        for (int x = rect.left(); x <= rect.right(); ++x)
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const QColor c(grab.pixel(x, y));
                red |= c.red() - c.green() > 100;
                dark |= c.red() < 128 && qAbs(c.red() - c.green()) < 16 && qAbs(c.red() - c.blue()) < 16;
            }
        return std::make_pair(dark, red);
    };
    // Rows 0, 2 and 4 are "Lighting", "Single channel" and "Mesh maps". The role is asserted
    // first, so that a changed list fails here rather than testing ordinary entries as headers.
    for (int header : { 0, 2, 4 }) {
        ASSERT_EQ(selector->model()->index(header, 0).data(Qt::AccessibleDescriptionRole).toString(),
            QStringLiteral("parent"));
        EXPECT_EQ(inkOf(header), std::make_pair(true, false)) << header;
    }
    // The popup highlights the first entry; the next one is drawn as any chosen row.
    EXPECT_EQ(inkOf(3), std::make_pair(true, false)) << "an entry";
}

} // namespace
} // namespace Qvx::test
