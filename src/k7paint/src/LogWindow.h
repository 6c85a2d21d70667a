#pragma once

#include <QColor>
#include <QModelIndex>
#include <QWidget>
#include <memory>

class QListView;

namespace Qvx {

class LogModel;

// The list of log lines in the log dock, coloured by severity through three properties that the style
// sheet sets. It stays at the bottom while the user is there, and an error always brings it back there.
// Main thread only.
class LogWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor infoColor READ infoColor WRITE setInfoColor)
    Q_PROPERTY(QColor warningColor READ warningColor WRITE setWarningColor)
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor)

public:
    LogWindow(LogModel* model, QWidget* parent = nullptr);
    ~LogWindow() override;

    QColor infoColor() const;
    void setInfoColor(const QColor& color);
    QColor warningColor() const;
    void setWarningColor(const QColor& color);
    QColor errorColor() const;
    void setErrorColor(const QColor& color);

    QListView* view() const;
    QAction* copyAction() const;
    QAction* clearAction() const;
    // Scrolls to the bottom; connected to the zero-interval timer that gathers a burst of new lines.
    void scrollToBottomNow();
    int scrollCount() const; // scrolls done so far, for diagnostics

    using QWidget::show;

public slots:
    // Shows, raises and focuses the dock holding the window, then brings `index` into view.
    void show(const QModelIndex& index);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
