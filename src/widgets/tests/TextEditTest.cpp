/*
 * Tests the TextEdit widget through simulated key events, clipboard pastes and size queries. Three
 * of the tests build a small window with two stacked editors, show it and give one of them focus
 * before sending keys, because key handling and shortcuts depend on an active window. Edits are
 * observed through the valueChanged signal or value(). The size test needs no window and queries
 * bare editors at several font sizes.
 */
#include "widgets/src/TextEdit.h"

#include "k7widgets/tests/WidgetTestWindow.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// The window is the parent of both editors and frees them, so the raw pointers are valid only
// while this struct lives. The second editor gives focus somewhere to go.
struct TextWindow
{
    TextWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TextEdit(&window);
        other = new TextEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
    }
    TestWindow window;
    TextEdit* edit;
    TextEdit* other;
};

TEST(TextEdit, EveryKeystrokeReportsTheWholeText)
{
    TextWindow w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 300, 300)));
    w.edit->setFocus();
    QSignalSpy spy(w.edit, &TextEdit::valueChanged);
    QTest::keyClicks(w.edit, QStringLiteral("abc"));
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("ab"));
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("abc"));
    // The three typed letters merge into one undo step, so a single undo goes from "abc" to empty
    // and adds exactly one signal, the fourth.
    QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(3).at(0).toString(), QString()) << "an undo reports too (the typing was one undo step)";

    w.edit->setValue(QStringLiteral("one\ntwo"));
    ASSERT_EQ(spy.count(), 5);
    EXPECT_EQ(spy.at(4).at(0).toString(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(w.edit->property("value").toString(), QStringLiteral("one\ntwo"));

    // A tab is four spaces wide.
    EXPECT_DOUBLE_EQ(w.edit->tabStopDistance(), 4 * QFontMetricsF(w.edit->font()).horizontalAdvance(' '));

    // Leaving the widget shows the start of the text.
    w.edit->moveCursor(QTextCursor::End);
    w.other->setFocus();
    // Handles pending events from the focus change before the cursor is checked.
    QApplication::processEvents();
    EXPECT_EQ(w.edit->textCursor().position(), 0);
    EXPECT_FALSE(w.edit->textCursor().hasSelection());
}

TEST(TextEdit, PastedRichTextArrivesAsPlainText)
{
    TextWindow w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 300, 300)));
    w.edit->setFocus();
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b> <i>text</i>"));
    // Offers the same content in both forms, so the editor has a rich version it could have taken.
    mime->setText(QStringLiteral("bold text"));
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    QSignalSpy spy(w.edit, &TextEdit::valueChanged);
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    // A paste may report more than once; only the last report has to hold the full text.
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("bold text"));
    EXPECT_FALSE(w.edit->toHtml().contains(QStringLiteral("font-weight:600")));
}

TEST(TextEdit, KeysGoToTheTextInsteadOfApplicationShortcuts)
{
    TextWindow w;
    int fired = 0;
    auto* plain = new QAction(&w.window);
    plain->setShortcut(QKeySequence(Qt::Key_Q));
    auto* save = new QAction(&w.window);
    save->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_S));
    for (QAction* action : { plain, save }) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, [&] { ++fired; });
        w.window.addAction(action);
    }
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 300, 300)));

    // The shortcuts are live: they fire from a widget that does not claim them.
    auto* button = new QWidget(&w.window);
    button->setFocusPolicy(Qt::StrongFocus);
    button->show();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Q);
    // Without this check, a count that stays unchanged below could just mean the shortcuts never
    // worked.
    ASSERT_EQ(fired, 1);

    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_Q);
    QTest::keyClick(w.edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    // Ctrl+S neither triggers the action nor inserts a character, so only the "q" arrives.
    EXPECT_EQ(w.edit->value(), QStringLiteral("q"));
}

TEST(TextEdit, NeverShrinksBelowFourLines)
{
    for (int pointSize : { 7, 9, 16 }) {
        TextEdit edit;
        edit.setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
        // Three line breaks separate four empty lines, which gives the height of four lines in
        // this font.
        const int fourLines = QFontMetrics(edit.font()).boundingRect(QRect(), 0, QStringLiteral("\n\n\n")).height();
        EXPECT_EQ(edit.sizeHint().height(), fourLines + 2) << pointSize;
        EXPECT_EQ(edit.minimumSizeHint().height(), edit.sizeHint().height()) << pointSize;
        // Guards the measurement itself: a result of three lines or fewer would make the checks
        // above meaningless.
        EXPECT_GT(fourLines, 3 * QFontMetrics(edit.font()).height()) << pointSize;
    }
}

} // namespace
} // namespace Qvx::test
