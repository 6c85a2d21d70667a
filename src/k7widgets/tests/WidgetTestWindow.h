#pragma once

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>
#include <memory>

namespace Qvx::test {

// A shown, active top-level window in the Fusion style with a pinned DejaVu Sans font, so that geometry and
// pixels do not depend on the desktop. Nothing application-wide changes.
class TestWindow : public QWidget
{
public:
    TestWindow()
        : style_(QStyleFactory::create(QStringLiteral("Fusion")))
    {
        setStyle(style_.get());
        setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    ~TestWindow() override
    {
        // The window and its children leave the style before it goes.
        hide();
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        setStyle(nullptr);
    }

    // Shows the window at `geometry`, gives every child the window's style, and makes it active.
    bool showActive(const QRect& geometry = QRect(100, 100, 420, 200))
    {
        adoptChildren();
        setGeometry(geometry);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        QApplication::setActiveWindow(this);
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    // A widget's style does not pass to its children: every descendant gets it here.
    void adoptChildren()
    {
        for (QWidget* child : findChildren<QWidget*>())
            child->setStyle(style_.get());
    }

private:
    std::unique_ptr<QStyle> style_;
};

// Sends a mouse event as the window system would, with buttons and modifiers of the caller's choice.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

} // namespace Qvx::test
