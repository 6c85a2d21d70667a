// The matrix editor dialogs and the matrix widgets that open them, driven on the real widgets.

#include "widgets/src/MatrixDialogs.h"

#include "k7widgets/tests/WidgetTestWindow.h"
#include "widgets/src/MatrixWidgets.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// Titles are returned in tab order, so a comparison with an expected list checks which transforms
// are offered and their order at once.
QStringList tabTitles(const MatrixFloatDialog& dialog)
{
    QStringList titles;
    for (int i = 0; i < dialog.tabs()->count(); ++i)
        titles << dialog.tabs()->tabText(i);
    return titles;
}

// Finds a tool bar action by its visible text and returns null when nothing matches. The Clear
// step in a later test dereferences the result directly, so the text passed in must match exactly.
QAction* toolAction(const MatrixFloatDialog& dialog, const QString& text)
{
    for (QAction* action : dialog.toolBar()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// One dialog is taken through 4x4, a two-element vector, 3x3 and 2x3 in turn. Reusing it means
// that each shape also has to undo what the previous one set up: the vector hides the tool bar and
// the 3x3 matrix must bring it back with a different set of tabs.
TEST(MatrixFloatDialog, OffersTheOperationsOfItsShape)
{
    MatrixFloatDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Edit float-based matrix");
    EXPECT_EQ(dialog.currentMatrix(), Eigen::MatrixXf::Identity(4, 4));
    EXPECT_TRUE(dialog.offersToolBar());
    EXPECT_TRUE(dialog.offersTransforms());
    EXPECT_EQ(
        tabTitles(dialog), QStringList({ "Translate", "Rotate", "Scale", "LookAt", "Perspective", "Orthographic" }));
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    QStringList actions;
    for (QAction* action : dialog.toolBar()->actions())
        actions << action->text();
    EXPECT_EQ(actions, QStringList({ "Clear", "Inverse", "Transpose" }));

    // Eigen holds this vector as 2 rows by 1 column, but the table lays it out as one row with two
    // columns, so element 1 is looked up at item (0, 1).
    dialog.setCurrentMatrix(Eigen::Vector2f(1.5f, -2));
    EXPECT_EQ(dialog.table()->rowCount(), 1);
    EXPECT_EQ(dialog.table()->columnCount(), 2);
    EXPECT_EQ(dialog.table()->item(0, 1)->data(Qt::EditRole), QVariant(-2.0f));
    EXPECT_FALSE(dialog.offersToolBar());
    EXPECT_FALSE(dialog.offersTransforms());

    dialog.setCurrentMatrix(Eigen::MatrixXf::Identity(3, 3));
    EXPECT_TRUE(dialog.offersToolBar());
    EXPECT_TRUE(dialog.offersTransforms());
    EXPECT_EQ(tabTitles(dialog), QStringList({ "Translate2D", "Rotate2D", "Scale2D" }));

    // Non-square shapes are never inverted or transposed.
    dialog.setCurrentMatrix(Eigen::MatrixXf::Zero(2, 3));
    EXPECT_FALSE(dialog.offersToolBar());
    EXPECT_FALSE(dialog.offersTransforms());
    EXPECT_EQ(dialog.table()->rowCount(), 2);
    EXPECT_EQ(dialog.table()->columnCount(), 3);
}

// A new matrix of the same shape must leave the user's place in the dialog alone. The selected tab
// and a number typed into it serve as witnesses, because rebuilding the tabs would lose both.
TEST(MatrixFloatDialog, ASameShapeRewritesTheCellsAndKeepsTheTabs)
{
    MatrixFloatDialog dialog;
    dialog.tabs()->setCurrentIndex(2);
    // This pointer is used again after setCurrentMatrix, so the check relies on the field
    // surviving the call as the same object.
    auto* typed = dialog.tabs()->widget(2)->findChild<QDoubleSpinBox*>();
    typed->setValue(3.5);
    // The spy starts after the tab and the field were touched, so it counts setCurrentMatrix
    // alone: one signal for the whole matrix, not one for each of the 16 cells.
    QSignalSpy changed(&dialog, &MatrixFloatDialog::currentMatrixChanged);
    Eigen::MatrixXf m = Eigen::MatrixXf::Identity(4, 4);
    m(1, 3) = 7; // row 1, column 3
    dialog.setCurrentMatrix(m);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(dialog.tabs()->currentIndex(), 2);
    EXPECT_EQ(typed->value(), 3.5);
    EXPECT_EQ(dialog.table()->item(1, 3)->data(Qt::EditRole), QVariant(7.0f));
    EXPECT_EQ(dialog.property("currentMatrix").value<Eigen::MatrixXf>(), m);

    // The int dialog differs here: setting its matrix from code emits nothing, whether the shape
    // changes (first call) or stays the same (second call). The cells must still follow, so the
    // last one reads 6.
    VectorIntDialog ints;
    EXPECT_EQ(ints.windowTitle(), "Edit int vector");
    QSignalSpy silent(&ints, &VectorIntDialog::currentMatrixChanged);
    ints.setCurrentMatrix(Eigen::Vector3i(1, 2, 3));
    ints.setCurrentMatrix(Eigen::Vector3i(4, 5, 6));
    EXPECT_EQ(silent.count(), 0);
    EXPECT_EQ(ints.table()->columnCount(), 3);
    EXPECT_EQ(ints.table()->item(0, 2)->data(Qt::EditRole), QVariant(6));
}

// The steps share one matrix and build on each other: 0.123 at (0, 1) has to survive the edits of
// another cell, and the transform then works on the edited matrix. The spy is cleared before each
// counted step, so every count belongs to that step alone.
TEST(MatrixFloatDialog, CellStepsApplyTransformsAndClearChangeTheMatrix)
{
    MatrixFloatDialog dialog;
    Eigen::MatrixXf m = Eigen::MatrixXf::Identity(4, 4);
    m(0, 1) = 0.123f;
    dialog.setCurrentMatrix(m);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy changed(&dialog, &MatrixFloatDialog::currentMatrixChanged);

    // Opening and leaving the editor of a cell it cannot hold exactly (two decimals) keeps the value.
    dialog.table()->editItem(dialog.table()->item(0, 1));
    // The open cell editor is found as a spin box below the table. The search returns the first
    // match, so an earlier editor that still exists could be returned in place of the current one.
    auto* editor = dialog.table()->findChild<QDoubleSpinBox*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return); // Return re-announces the value
    QCoreApplication::processEvents();
    // Closed editors are deleted through a posted event. Delivering it here removes the first
    // editor, so that the next findChild cannot pick it up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The editor shows 0.12 for this cell. If Return wrote the displayed number back, the matrix
    // would change from 0.123 to 0.12.
    EXPECT_EQ(dialog.currentMatrix()(0, 1), 0.123f);
    EXPECT_EQ(dialog.table()->item(0, 1)->data(Qt::EditRole), QVariant(0.123f));

    // Two arrow steps on cell (2, 3): each one is committed at once.
    dialog.table()->editItem(dialog.table()->item(2, 3));
    editor = dialog.table()->findChild<QDoubleSpinBox*>();
    ASSERT_NE(editor, nullptr);
    changed.clear();
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_Up);
    // The cell goes from 0 to 1 to 2 with one signal per step, and the matrix is already up to
    // date before Return ends the edit.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(dialog.currentMatrix()(2, 3), 2.0f);
    EXPECT_EQ(dialog.currentMatrix()(0, 1), 0.123f);
    QTest::keyClick(editor, Qt::Key_Return);

    // "Apply transform" with the Translate tab's vector: this dialog's transform runs before later receivers.
    dialog.tabs()->setCurrentIndex(0);
    // The first field of the tab is the vector's x component, so the translation applied below is
    // (5, 0, 0).
    auto* x = dialog.tabs()->widget(0)->findChildren<QDoubleSpinBox*>().value(0);
    x->setValue(5);
    changed.clear();
    float seen = 0;
    // Qt calls receivers in the order they were connected. The dialog made its own connection
    // earlier, so this lambda must already read the translated matrix; a 0 would mean that the
    // transform ran after it.
    QObject::connect(
        &dialog, &MatrixFloatDialog::transformAboutToBeApplied, [&] { seen = dialog.currentMatrix()(0, 3); });
    // The search takes the first push button it meets, so the text is checked before the click to
    // be sure that it is the right one.
    QPushButton* apply = dialog.findChild<QPushButton*>();
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->text(), "Apply transform");
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(seen, 5.0f);
    EXPECT_EQ(changed.count(), 1);
    // The new element is row 0 of the matrix times (5, 0, 0, 1), that is 1 * 5 + 0.123 * 0 + 0 =
    // 5.
    EXPECT_EQ(dialog.currentMatrix()(0, 3), 5.0f);
    EXPECT_EQ(dialog.table()->item(0, 3)->data(Qt::EditRole), QVariant(5.0f));

    // Clear restores the identity and not a zero matrix, so the diagonal stays at 1 while the
    // translation of 5 goes back to 0.
    toolAction(dialog, "Clear")->trigger();
    EXPECT_EQ(dialog.currentMatrix(), Eigen::MatrixXf::Identity(4, 4));
    EXPECT_EQ(dialog.table()->item(0, 3)->data(Qt::EditRole), QVariant(0.0f));
}

// Closing the window ends both dialogs, but with different results: finished carries 1
// (QDialog::Accepted) for the float dialog and 0 (QDialog::Rejected) for the int one. Code that
// tests the result of exec() would see the two differently.
TEST(MatrixDialogs, TheWindowCloseButtonAcceptsOnlyTheFloatDialog)
{
    MatrixFloatDialog floats;
    VectorIntDialog ints;
    for (QDialog* dialog : std::initializer_list<QDialog*> { &floats, &ints }) {
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->close();
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished[0][0].toInt(), dialog == &floats ? 1 : 0);
    }
}

// The widget is compared pixel by pixel with an image drawn here by the same painter calls. Font
// and colours are taken from the widget itself, so the result does not depend on the desktop
// theme.
TEST(MatrixWidgets, PaintAVectorBetweenBracketsInEqualCells)
{
    TestWindow window;
    auto* widget = new MatrixFloatWidget(Eigen::Vector2f(1.5f, -2), &window);
    widget->setGeometry(0, 0, 120, 30);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 200, 60)));
    // Set again after the window is shown, so that the grab has the 120 by 30 pixels which the
    // reference assumes.
    widget->setGeometry(0, 0, 120, 30);
    const QImage grab = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The reference, painted by hand in the widget's palette and font.
    QImage reference(120, 30, QImage::Format_RGB32);
    {
        QPainter painter(&reference);
        painter.setFont(widget->font());
        painter.fillRect(reference.rect(), widget->palette().color(QPalette::Window));
        painter.setPen(widget->palette().color(QPalette::WindowText));
        // The brackets are full-height lines in the first and last pixel columns (0 and 119), each
        // with ticks reaching 10 pixels inwards along rows 0 and 29.
        painter.drawLine(0, 0, 0, 29);
        painter.drawLine(119, 0, 119, 29);
        painter.drawLine(0, 0, 10, 0);
        painter.drawLine(0, 29, 10, 29);
        painter.drawLine(119, 0, 109, 0);
        painter.drawLine(119, 29, 109, 29);
        // Two elements share 120 pixels, so each cell is 60 wide. Numbers are drawn without
        // trailing zeros: "-2", not "-2.00".
        painter.drawText(QRect(0, 0, 60, 30), Qt::AlignCenter, "1.5");
        painter.drawText(QRect(60, 0, 60, 30), Qt::AlignCenter, "-2");
    }
    EXPECT_EQ(grab, reference);
    // EXPECT_EQ does not stop the test, so on a mismatch both images can still be written out and
    // compared by eye.
    if (grab != reference) {
        grab.save("/tmp/matrix-widget-grab.png");
        reference.save("/tmp/matrix-widget-reference.png");
    }

    // The size hint is measured with the application's font, whereas the painting above uses the
    // widget's own font.
    const QFontMetrics metrics(QApplication::font());
    EXPECT_EQ(widget->sizeHint(), QSize(3 * metrics.horizontalAdvance("8."), 2 * metrics.height()));
}

// The double click does not return until the modal dialog is closed. Whatever has to happen inside
// the dialog is therefore queued first with a zero timer, which fires once the dialog's event loop
// runs; without it the test would hang in mouseDClick.
TEST(MatrixWidgets, ADoubleClickEditsInTheModalDialogAndClosingAnnounces)
{
    TestWindow window;
    auto* floats = new MatrixFloatWidget(&window);
    auto* ints = new MatrixIntWidget(Eigen::Vector3i(1, 2, 3), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(floats);
    layout->addWidget(ints);
    ASSERT_TRUE(window.showActive());

    QStringList heard;
    QObject::connect(floats, &MatrixFloatWidget::matrixChanged, [&] { heard << "matrixChanged"; });
    QObject::connect(floats, &MatrixFloatWidget::editingFinished, [&] { heard << "editingFinished"; });
    // While the dialog runs: one matrix change through it, then the window's close button.
    QTimer::singleShot(0, floats, [&] {
        // editable() is true while the dialog is open and false again once the double click has
        // returned.
        EXPECT_TRUE(floats->editable());
        EXPECT_TRUE(floats->dialog()->isVisible());
        Eigen::MatrixXf m = floats->matrix();
        m(0, 0) = 9;
        floats->dialog()->setCurrentMatrix(m);
        floats->dialog()->close();
    });
    QTest::mouseDClick(floats, Qt::LeftButton);
    EXPECT_FALSE(floats->editable());
    // One matrixChanged belongs to the change made in the dialog and one to closing it, followed
    // by editingFinished. The int widget below shows the closing part alone.
    EXPECT_EQ(heard, QStringList({ "matrixChanged", "matrixChanged", "editingFinished" }));
    EXPECT_EQ(floats->matrix()(0, 0), 9.0f);

    QSignalSpy finished(ints, &MatrixIntWidget::editingFinished);
    QSignalSpy changed(ints, &MatrixIntWidget::matrixChanged);
    // This dialog is closed untouched, and its result is a rejection, yet the widget still
    // announces matrixChanged and editingFinished once each. A receiver cannot take matrixChanged
    // as proof that the numbers differ.
    QTimer::singleShot(0, ints, [&] { ints->dialog()->close(); });
    QTest::mouseDClick(ints, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ints->matrix(), Eigen::MatrixXi(Eigen::Vector3i(1, 2, 3)));
}

} // namespace
} // namespace Qvx::test
