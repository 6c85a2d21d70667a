#include "k7paint/src/LogWindow.h"

#include "k7paint/src/LogModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace Qvx {

namespace {
// Colours each line by its severity; selected lines in a lighter tone of the same colour.
class LogViewDelegate : public QStyledItemDelegate
{
public:
    LogViewDelegate(LogWindow* window, LogModel* model)
        : QStyledItemDelegate(window)
        , window_(window)
        , model_(model)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(Qt::ForegroundRole).isNull() || !model_)
            return;
        QColor color;
        switch (model_->entry(index).severity) {
        case LogSeverity::Info:
            color = window_->infoColor();
            break;
        case LogSeverity::Warning:
            color = window_->warningColor();
            break;
        default:
            color = window_->errorColor();
            break;
        }
        option->palette.setBrush(QPalette::All, QPalette::Text, QBrush(color, Qt::SolidPattern));
        option->palette.setBrush(
            QPalette::All, QPalette::HighlightedText, QBrush(color.lighter(150), Qt::SolidPattern));
    }

private:
    LogWindow* window_;
    QPointer<LogModel> model_;
};
} // namespace

struct LogWindow::Impl_
{
    QListView* view = nullptr;
    QPointer<LogModel> model;
    QColor infoColor = Qt::black;
    QColor warningColor = Qt::darkYellow;
    QColor errorColor = Qt::red;
    QAction copyAction;
    QAction clearAction;
    QMenu contextMenu;
    QTimer scrollTimer;
    int scrolls = 0;
};

LogWindow::LogWindow(LogModel* model, QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->model = model;
    impl_->view = new QListView(this);
    impl_->view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    impl_->view->setModel(model);
    impl_->view->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(impl_->view);
    impl_->view->setItemDelegate(new LogViewDelegate(this, model));
    setWindowTitle(tr("Log"));

    impl_->scrollTimer.setSingleShot(true);
    impl_->scrollTimer.setInterval(0);
    connect(&impl_->scrollTimer, &QTimer::timeout, this, &LogWindow::scrollToBottomNow);

    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!impl_->model)
            return;
        for (int row = first; row <= last; ++row) {
            if (impl_->model->entry(impl_->model->index(row, 0)).severity == LogSeverity::Error) {
                impl_->scrollTimer.start();
                return;
            }
        }
        const QScrollBar* bar = impl_->view->verticalScrollBar();
        if (bar->value() != bar->maximum())
            return; // the user reads older lines
        impl_->scrollTimer.start();
    });

    impl_->clearAction.setText(tr("Clear..."));
    connect(&impl_->clearAction, &QAction::triggered, model, &LogModel::clear);
    impl_->view->addAction(&impl_->clearAction);

    impl_->copyAction.setText(tr("Copy to clipboard..."));
    impl_->copyAction.setShortcut(QKeySequence::Copy);
    impl_->copyAction.setShortcutContext(Qt::WidgetShortcut);
    connect(&impl_->copyAction, &QAction::triggered, this, [this] {
        QStringList lines;
        if (impl_->model)
            for (const QModelIndex& index : impl_->view->selectionModel()->selectedIndexes())
                lines.append(impl_->model->entry(index).text);
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')), QClipboard::Clipboard);
    });
    impl_->view->addAction(&impl_->copyAction);

    impl_->contextMenu.addAction(&impl_->copyAction);
    impl_->contextMenu.addSeparator();
    impl_->contextMenu.addAction(&impl_->clearAction);
    impl_->view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(impl_->view, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { impl_->contextMenu.exec(impl_->view->mapToGlobal(pos)); });
}

LogWindow::~LogWindow() = default;

QColor LogWindow::infoColor() const
{
    return impl_->infoColor;
}
void LogWindow::setInfoColor(const QColor& color)
{
    impl_->infoColor = color;
}
QColor LogWindow::warningColor() const
{
    return impl_->warningColor;
}
void LogWindow::setWarningColor(const QColor& color)
{
    impl_->warningColor = color;
}
QColor LogWindow::errorColor() const
{
    return impl_->errorColor;
}
void LogWindow::setErrorColor(const QColor& color)
{
    impl_->errorColor = color;
}
QListView* LogWindow::view() const
{
    return impl_->view;
}
QAction* LogWindow::copyAction() const
{
    return &impl_->copyAction;
}
QAction* LogWindow::clearAction() const
{
    return &impl_->clearAction;
}

void LogWindow::scrollToBottomNow()
{
    ++impl_->scrolls;
    impl_->view->scrollToBottom();
}

int LogWindow::scrollCount() const
{
    return impl_->scrolls;
}

void LogWindow::show(const QModelIndex& index)
{
    QWidget* dock = parentWidget();
    if (!dock)
        return;
    dock->show();
    dock->raise();
    dock->setFocus(Qt::OtherFocusReason);
    if (index.isValid())
        impl_->view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

} // namespace Qvx
