/*
 * Shows the log model in a word-wrapped list, with one delegate that colours and sizes the rows,
 * and actions to copy and clear lines. New rows reach the window through the model's rowsInserted
 * signal, which decides whether to start a zero-interval timer that scrolls to the end. The
 * delegate reads the severity colours back from the window, and takes text and severity from the
 * model by row. Both guard their model pointer, because the model can be deleted before the
 * window.
 */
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
//
// The list view lays out every row again whenever rows are added and asks each one's size; with word wrap
// an exact size is a text layout, far too slow for a log of many thousand lines that grows while the user
// works. A row's size is therefore first estimated from its line breaks, and measured exactly when the row
// is painted: only the rows on screen are ever laid out, and a row whose exact size differs from the
// estimate asks the view for a new layout. Exact sizes are kept until the width, the font or the model
// content changes (rows never change once added).
class LogViewDelegate : public QStyledItemDelegate
{
public:
    LogViewDelegate(LogWindow* window, LogModel* model)
        : QStyledItemDelegate(window)
        , window_(window)
        , model_(model)
    {
        // Sizes are stored by row number, so after a reset they would be applied to unrelated new
        // lines.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { sizes_.clear(); });
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        if (row < 0 || !model_)
            return QStyledItemDelegate::sizeHint(option, index);
        follow(option);
        // The cache grows only in paint(), so it can be shorter than the model, and a row skipped
        // by scrolling leaves an invalid size in it. Both cases fall through to the estimate.
        if (row < sizes_.size() && sizes_[row].isValid())
            return sizes_[row];
        return estimate(option, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        if (row >= 0 && model_) {
            QStyleOptionViewItem sizing = option;
            // Measures with the width last seen by sizeHint() rather than that of the painted
            // rectangle. If the two differed, follow() would drop all the cached sizes on every
            // switch between layout and painting.
            sizing.rect.setWidth(width_);
            follow(sizing);
            if (row >= sizes_.size())
                sizes_.resize(row + 1);
            if (!sizes_[row].isValid()) {
                sizes_[row] = QStyledItemDelegate::sizeHint(sizing, index);
                // The exact size is stored before the signal goes out, so the layout it triggers
                // reads that size and the row is not announced again. Only heights are compared.
                // The cast is needed because paint() is const and the signal is not.
                if (sizes_[row].height() != estimate(sizing, index).height())
                    emit const_cast<LogViewDelegate*>(this)->sizeHintChanged(index);
            }
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A foreground colour supplied by the model would win over the severity colours; LogModel
        // supplies none. Without a model there is no severity to look up.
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
    void follow(const QStyleOptionViewItem& option) const
    {
        // Sizes hold for one width and one font. A change of either drops them all, along with the
        // one-line measure that estimate() builds on.
        if (option.rect.width() == width_ && option.font == font_)
            return;
        sizes_.clear();
        width_ = option.rect.width();
        font_ = option.font;
        oneLine_ = QSize();
    }

    QSize estimate(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        if (!oneLine_.isValid()) {
            // The style's padding and the height of one line, measured once per width and font.
            QStyleOptionViewItem probe = option;
            // The text is set again after initStyleOption(), which replaces it with the row's own.
            // The measure must come from a single short line, as it serves for every row.
            probe.text = QStringLiteral("X");
            initStyleOption(&probe, index);
            probe.text = QStringLiteral("X");
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            oneLine_ = style->sizeFromContents(QStyle::CT_ItemViewItem, &probe, QSize(), widget);
            lineSpacing_ = QFontMetrics(option.font).lineSpacing();
        }
        // Counts explicit line breaks only, so a long line that wraps is estimated too low until
        // it is painted. With a one-line height of 18 and a spacing of 15, a text with two breaks
        // gets 18 + 2 * 15 = 48.
        const int lines = model_->entry(index).text.count(QLatin1Char('\n')) + 1;
        return QSize(oneLine_.width(), oneLine_.height() + (lines - 1) * lineSpacing_);
    }

    LogWindow* window_;
    QPointer<LogModel> model_;
    // Indexed by row; an invalid size means the row has not been measured yet. The cache is
    // mutable because the const sizeHint() and paint() fill it.
    mutable QVector<QSize> sizes_;
    mutable int width_ = -1;
    mutable QFont font_;
    mutable QSize oneLine_;
    mutable int lineSpacing_ = 0;
};

} // namespace

struct LogWindow::Impl_
{
    // Owned by the window as its child widget, unlike the actions, the menu and the timer, which
    // are members and go with this struct.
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

    // Starting a single-shot timer that is already running only restarts it, so several insertions
    // in one pass of the event loop end in one scroll.
    impl_->scrollTimer.setSingleShot(true);
    impl_->scrollTimer.setInterval(0);
    connect(&impl_->scrollTimer, &QTimer::timeout, this, &LogWindow::scrollToBottomNow);

    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!impl_->model)
            return;
        // An error anywhere in the block forces the scroll, even while the user reads older lines,
        // so this search comes before the scroll bar test.
        for (int row = first; row <= last; ++row) {
            if (impl_->model->entry(impl_->model->index(row, 0)).severity == LogSeverity::Error) {
                impl_->scrollTimer.start();
                return;
            }
        }
        const QScrollBar* bar = impl_->view->verticalScrollBar();
        // While all lines fit, value and maximum are both 0, which counts as being at the bottom.
        if (bar->value() != bar->maximum())
            return; // the user reads older lines
        impl_->scrollTimer.start();
    });

    impl_->clearAction.setText(tr("Clear..."));
    connect(&impl_->clearAction, &QAction::triggered, model, &LogModel::clear);
    impl_->view->addAction(&impl_->clearAction);

    impl_->copyAction.setText(tr("Copy to clipboard..."));
    impl_->copyAction.setShortcut(QKeySequence::Copy);
    // Limits the copy shortcut to the list itself, so it does not compete with copy in other
    // widgets of the same window.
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
    // The delegate asks for the colour whenever it prepares a row, so nothing needs to be rebuilt.
    // Cached sizes stay valid because a colour does not affect them.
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
    // The parent widget is taken to be the dock. A window without a parent has nothing to raise,
    // and the call ends without scrolling.
    if (!dock)
        return;
    dock->show();
    dock->raise();
    dock->setFocus(Qt::OtherFocusReason);
    if (index.isValid())
        impl_->view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

} // namespace Qvx
