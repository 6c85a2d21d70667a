/*
 * Exercises the layout, palette, delegate, label and message box helpers through the state they
 * leave on real widgets. The message box tests need a special order: showMessageBox() blocks in
 * its own event loop, so a zero timer is queued first. That timer fires inside the loop, inspects
 * the box and clicks a button, which lets the call return.
 */
#include "k7widgets/src/WidgetHelpers.h"

#include "k7widgets/src/EditorFilterDelegate.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <gtest/gtest.h>
#include <memory>

TEST(WidgetHelpers, LayoutAndDisabledPalette)
{
    QWidget widget;
    QVBoxLayout* layout = Qvx::createVBoxLayout(&widget);
    EXPECT_EQ(widget.layout(), layout);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(layout->spacing(), 10);
    // Without a parent widget nothing owns the layout, so the test has to delete it.
    std::unique_ptr<QVBoxLayout> free(Qvx::createVBoxLayout(nullptr));
    EXPECT_EQ(free->parent(), nullptr);

    Qvx::hideDisabledTextShadow(&widget);
    EXPECT_EQ(widget.palette().brush(QPalette::Disabled, QPalette::Light).color().alpha(), 0);
    EXPECT_EQ(widget.palette().brush(QPalette::Disabled, QPalette::Light).style(), Qt::SolidPattern);
    // Only the Disabled group may lose its Light colour; the Active group must stay visible.
    EXPECT_NE(widget.palette().brush(QPalette::Active, QPalette::Light).color().alpha(), 0);
}

TEST(WidgetHelpers, TheFilterDelegateValidatesLineEditors)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("name"));
    Qvx::InputFiltering::EditorFilterDelegate delegate(QRegularExpression(QStringLiteral("[a-z_]+")));
    QWidget parent;
    // The default editor depends on the type of the cell's value: a string gives a QLineEdit, a
    // boolean another widget. That is why the same cell serves both cases.
    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(lineEdit, nullptr);
    ASSERT_NE(lineEdit->validator(), nullptr);
    // The validator belongs to the parent widget handed to createEditor(), not to the editor.
    EXPECT_EQ(lineEdit->validator()->parent(), &parent);
    QString good = QStringLiteral("base_color"), bad = QStringLiteral("base/color");
    int position = 0;
    EXPECT_EQ(lineEdit->validator()->validate(good, position), QValidator::Acceptable);
    // The slash matches nothing in [a-z_]+, so the result is Invalid rather than Intermediate and
    // a line edit would refuse the keystroke.
    EXPECT_EQ(lineEdit->validator()->validate(bad, position), QValidator::Invalid);

    // Another editor (a check of a boolean) is returned untouched.
    model.setData(model.index(0, 0), true);
    QWidget* other = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
    EXPECT_EQ(qobject_cast<QLineEdit*>(other), nullptr);
}

TEST(WidgetHelpers, AnElidedLabelKeepsTheFullTextAndShowsItAsToolTip)
{
    Qvx::ElidedLabel label;
    label.resize(60, 20);
    label.show();
    const QString text = QStringLiteral("A very long warning that cannot fit in sixty pixels");
    label.setText(text);
    EXPECT_EQ(label.text(), text);
    EXPECT_EQ(label.property("text").toString(), text);
    EXPECT_EQ(label.textElideMode(), Qt::ElideRight);
    // U+2026 is the ellipsis character. The inner label holds the shortened text while text() on
    // the outer one keeps the full string.
    EXPECT_TRUE(label.label()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.label()->toolTip(), text);

    label.resize(2000, 20);
    // Resize and layout events have to be delivered before the inner label shows the text for its
    // new width.
    QApplication::processEvents();
    EXPECT_EQ(label.label()->text(), text);
    EXPECT_TRUE(label.label()->toolTip().isEmpty());

    EXPECT_TRUE(label.setLabelStyleProperty("messageType", QStringLiteral("warning")));
    // Setting the same value again reports no change.
    EXPECT_FALSE(label.setLabelStyleProperty("messageType", QStringLiteral("warning")));
    EXPECT_EQ(label.label()->property("messageType").toString(), QStringLiteral("warning"));
}

TEST(WidgetHelpers, AMessageBoxCarriesItsNameAndAnswersTheButtonPressed)
{
    QString seenName, seenTitle, seenText;
    bool hadDefault = false;
    // The values are copied out here because the box is only inspected while it is open. The
    // assertions in the lambda leave the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenName = box->objectName();
        seenTitle = box->windowTitle();
        seenText = box->text();
        // The last argument of the call below names the default button, here Cancel rather than
        // Ok.
        hadDefault = box->defaultButton() == static_cast<QPushButton*>(box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    const auto answer
        = Qvx::showMessageBox(Qvx::MessageBoxKind::Question, nullptr, QStringLiteral("k7paint_test_message_box"),
            QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::Ok, QMessageBox::Cancel);
    EXPECT_EQ(answer, QMessageBox::Cancel);
    EXPECT_EQ(seenName, QStringLiteral("k7paint_test_message_box"));
    EXPECT_EQ(seenTitle, QStringLiteral("Title"));
    EXPECT_EQ(seenText, QStringLiteral("Text"));
    EXPECT_TRUE(hadDefault);
}

TEST(WidgetHelpers, AnApplicationBoxWithoutAnyWindowShowsTheInformationIcon)
{
    // The icon is tested for the case without a parent and without an active window, so a window
    // left over from another test would make this a different case.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QMessageBox::Icon seen = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    Qvx::showMessageBox(Qvx::MessageBoxKind::Application, nullptr, QStringLiteral("k7widgets_test_message_box"),
        QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::Ok);
    EXPECT_EQ(seen, QMessageBox::Information);
}
