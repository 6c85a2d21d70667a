#pragma once

#include <QFrame>
#include <QWidget>
#include <memory>

class QAction;
class QVBoxLayout;

namespace Qvx {

// The collapsible group of the parameter panels: a header (an arrow and a bold title button, or a plain title
// label when the group cannot collapse, then the header actions' buttons) above a content frame whose layout
// the owning panel fills. The style sheet picks the arrow from the `collapsed` property. A group with a hidden
// header is a plain container whose state is frozen. GUI thread only.
class GroupWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool collapsed READ isCollapsed WRITE setCollapsed)
    Q_PROPERTY(bool collapsable READ isCollapsable WRITE setCollapsable)
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    // The kinds of header action addTitleAction creates: a check, a lock, a reset push button.
    enum TitleActionKind
    {
        EnableAction = 0,
        LockAction = 1,
        ResetAction = 2
    };

    explicit GroupWidget(const QString& title, QWidget* parent = nullptr);
    explicit GroupWidget(QWidget* parent = nullptr);
    ~GroupWidget() override;

    QVBoxLayout* contentLayout() const;

    bool isCollapsed() const;
    bool isCollapsable() const;
    bool isHeaderHidden() const;
    QString title() const;

    void setTitle(const QString& title);
    // A non-collapsable group hides its buttons, shows its title label and is expanded.
    void setCollapsable(bool collapsable);
    // Hides the header's buttons and freezes the collapse state until the header shows again.
    void setHeaderHidden(bool hidden);

    // Adds a header action of `kind` (named "enable", "lock" or "reset"; "reset" is enabled only while the
    // group is expanded) and returns it, owned by the group. The caller connects it and sets its tool tip.
    static QAction* addTitleAction(QWidget* group, int kind);

public slots:
    // Collapses only a collapsable group: on any other, true expands it too.
    void setCollapsed(bool collapsed);

signals:
    // Every collapse or expand the group applies, also one that changes nothing.
    void collapsed(bool state);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    class Impl_;
    Impl_* impl_;
};

// A frame holding one label: the title of a bookmark page and the heading of property sections.
class GroupTitle : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    explicit GroupTitle(QWidget* parent = nullptr);
    ~GroupTitle() override;

    QString title() const;
    void setTitle(const QString& title);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
