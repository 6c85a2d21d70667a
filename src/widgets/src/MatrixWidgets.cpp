/*
 * Paints a small matrix between brackets and opens a modal dialog to edit it, for float and int
 * alike. The dialog holds the matrix; matrix(), painting and the size hint read it from there.
 * Both widgets share their mode logic through the MatrixDisplay template, which calls back into
 * its owner's slots and signals. A double click leads to setEditable(true), which blocks in
 * exec(); meanwhile the dialog's changes arrive at updateInternalMatrix, and its finished signal
 * ends the mode in backToDisplay.
 */
#include "widgets/src/MatrixWidgets.h"

#include "widgets/src/MatrixDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace Qvx {

namespace {

constexpr int kBracketStroke = 10;

QString cellText(float value)
{
    return QString::number(value, 'g', 8);
}

QString cellText(int value)
{
    return QString::number(value);
}

QString hintText(float value)
{
    // Six significant digits for measuring, against eight for painting: 0.123456789 is counted as
    // 0.123457, 8 characters.
    return QString::number(value, 'g', 6);
}

QString hintText(int value)
{
    return QString::number(value);
}

template <typename Matrix> QSize cellSizeOf(const QWidget* widget, const Matrix& m)
{
    // An empty matrix would lead to a division by zero; the invalid QSize makes paintMatrix stop
    // after the brackets.
    if (m.rows() == 0 || m.cols() == 0)
        return QSize();
    // A vector has its length in rows(), so three elements in a 300 x 40 widget get cells of 100 x
    // 40.
    return QSize(widget->width() / int(m.rows()), widget->height() / int(m.cols()));
}

// Bracket marks down both edges with strokes pointing inward from the corners, then the elements centred in
// their cells: a vector left to right, a matrix by rows and columns.
template <typename Matrix> void paintMatrix(QWidget* widget, const Matrix& m, QSize cell)
{
    QPainter painter(widget);
    const QRect r = widget->rect();
    painter.fillRect(r, widget->palette().color(QPalette::Window));
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.drawLine(r.topLeft(), r.topLeft() + QPoint(kBracketStroke, 0));
    painter.drawLine(r.bottomLeft(), r.bottomLeft() + QPoint(kBracketStroke, 0));
    painter.drawLine(r.topRight(), r.topRight() - QPoint(kBracketStroke, 0));
    painter.drawLine(r.bottomRight(), r.bottomRight() - QPoint(kBracketStroke, 0));
    // Besides an empty matrix this covers a paint before cellSize was first computed.
    if (!cell.isValid())
        return;
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        // Storage is column-major: in a 2 x 2 matrix with cells of 50 x 30, element 2 is column 1,
        // row 0 and lands at (50, 0).
        const QPoint at = m.cols() == 1 ? QPoint(int(i) * cell.width(), 0)
                                        : QPoint(int(i / m.rows()) * cell.width(), int(i % m.rows()) * cell.height());
        painter.drawText(QRect(at, cell), Qt::AlignCenter, cellText(m.data()[i]));
    }
}

template <typename Matrix> QSize matrixSizeHint(const QWidget* widget, const Matrix& m)
{
    // The qualified call reaches the base version; a plain sizeHint() would come back here through
    // the override.
    if (m.rows() == 0 && m.cols() == 0)
        return widget->QWidget::sizeHint();
    const QFontMetrics metrics(QApplication::font());
    int characters = 0;
    for (Eigen::Index i = 0; i < m.size(); ++i)
        characters = std::max(characters, int(hintText(m.data()[i]).size()));
    // Each character gets the width of a digit and a point. The 4 x 4 identity has one character
    // per element, so it asks for four such widths by four line heights.
    return QSize(
        characters * metrics.horizontalAdvance(QStringLiteral("8.")) * int(m.cols()), metrics.height() * int(m.rows()));
}

} // namespace

// The state both twins share; the dialog, a top-level window, holds the matrix.
template <typename Dialog> struct MatrixDisplay
{
    bool editable = false;
    // Cached for paintMatrix; invalid until the first resize or setMatrix.
    QSize cellSize;
    std::unique_ptr<Dialog> dialog = std::make_unique<Dialog>();

    // Returns whether the state changed.
    template <typename Widget> bool setEditable(Widget* owner, bool on)
    {
        if (on == editable)
            return false;
        // Set before exec(), which returns once the dialog has closed. By then finished has run
        // backToDisplay and editable is false again, though the result is still true.
        editable = on;
        if (on) {
            dialog->exec();
        } else {
            // close() makes either dialog emit finished, so backToDisplay and its signals run
            // inside this call. The cell size is computed afresh because resized() leaves it alone
            // while editing.
            dialog->close();
            cellSize = cellSizeOf(owner, dialog->currentMatrix());
        }
        owner->update();
        return true;
    }

    template <typename Widget> void doubleClicked(Widget* owner, QMouseEvent* event)
    {
        if (!editable) {
            owner->setEditable(true);
        } else {
            owner->QWidget::mouseDoubleClickEvent(event);
            owner->setEditable(false);
        }
    }

    template <typename Widget> void resized(Widget* owner, QResizeEvent* event)
    {
        owner->QWidget::resizeEvent(event);
        if (!editable)
            cellSize = cellSizeOf(owner, dialog->currentMatrix());
    }

    template <typename Widget> void connectDialog(Widget* owner)
    {
        // finished follows accept as well as reject, so it serves both dialogs. With owner as the
        // context object the connections end when it is destroyed.
        QObject::connect(dialog.get(), &QDialog::finished, owner, [owner] { owner->backToDisplayMode(); });
        QObject::connect(
            dialog.get(), &Dialog::currentMatrixChanged, owner, [owner] { owner->updateInternalMatrix(); });
    }

    template <typename Widget> void backToDisplay(Widget* owner)
    {
        // Cleared before the signals, so a receiver that asks editable() gets false.
        editable = false;
        owner->update();
        emit owner->matrixChanged();
        emit owner->editingFinished();
    }
};

class MatrixFloatWidget::Impl_ : public MatrixDisplay<MatrixFloatDialog>
{
};

class MatrixIntWidget::Impl_ : public MatrixDisplay<VectorIntDialog>
{
};

MatrixFloatWidget::MatrixFloatWidget(const Eigen::MatrixXf& m, QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->dialog->setCurrentMatrix(m);
    update();
    // Connected after the first setCurrentMatrix, so the starting value causes no matrixChanged.
    impl_->connectDialog(this);
}

MatrixFloatWidget::MatrixFloatWidget(QWidget* parent)
    : MatrixFloatWidget(Eigen::MatrixXf::Identity(4, 4), parent)
{
}

MatrixFloatWidget::~MatrixFloatWidget() = default;

Eigen::MatrixXf MatrixFloatWidget::matrix() const
{
    return impl_->dialog->currentMatrix();
}

void MatrixFloatWidget::setMatrix(const Eigen::MatrixXf& m)
{
    {
        // The float dialog's setter emits currentMatrixChanged, which would come out as
        // matrixChanged; the blocker silences it for this block.
        const QSignalBlocker blocker(impl_->dialog.get());
        impl_->dialog->setCurrentMatrix(m);
    }
    // The new matrix may have another shape.
    impl_->cellSize = cellSizeOf(this, m);
    update();
}

bool MatrixFloatWidget::editable() const
{
    return impl_->editable;
}

MatrixFloatDialog* MatrixFloatWidget::dialog() const
{
    return impl_->dialog.get();
}

QSize MatrixFloatWidget::sizeHint() const
{
    return matrixSizeHint(this, matrix());
}

void MatrixFloatWidget::setEditable(bool editable)
{
    impl_->setEditable(this, editable);
}

void MatrixFloatWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    impl_->doubleClicked(this, event);
}

void MatrixFloatWidget::paintEvent(QPaintEvent*)
{
    paintMatrix(this, matrix(), impl_->cellSize);
}

void MatrixFloatWidget::resizeEvent(QResizeEvent* event)
{
    impl_->resized(this, event);
}

void MatrixFloatWidget::updateInternalMatrix()
{
    // The dialog has already stored the change, so nothing is copied here.
    update();
    emit matrixChanged();
}

void MatrixFloatWidget::backToDisplayMode()
{
    impl_->backToDisplay(this);
}

MatrixIntWidget::MatrixIntWidget(const Eigen::MatrixXi& m, QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->dialog->setCurrentMatrix(m);
    update();
    impl_->connectDialog(this);
}

MatrixIntWidget::MatrixIntWidget(QWidget* parent)
    : MatrixIntWidget(Eigen::MatrixXi::Identity(4, 4), parent)
{
}

MatrixIntWidget::~MatrixIntWidget() = default;

Eigen::MatrixXi MatrixIntWidget::matrix() const
{
    return impl_->dialog->currentMatrix();
}

void MatrixIntWidget::setMatrix(const Eigen::MatrixXi& m)
{
    // No blocker as in the float twin: this dialog's setter emits nothing.
    impl_->dialog->setCurrentMatrix(m);
    impl_->cellSize = cellSizeOf(this, m);
    update();
}

bool MatrixIntWidget::editable() const
{
    return impl_->editable;
}

VectorIntDialog* MatrixIntWidget::dialog() const
{
    return impl_->dialog.get();
}

QSize MatrixIntWidget::sizeHint() const
{
    return matrixSizeHint(this, matrix());
}

void MatrixIntWidget::setEditable(bool editable)
{
    impl_->setEditable(this, editable);
}

void MatrixIntWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    impl_->doubleClicked(this, event);
}

void MatrixIntWidget::paintEvent(QPaintEvent*)
{
    paintMatrix(this, matrix(), impl_->cellSize);
}

void MatrixIntWidget::resizeEvent(QResizeEvent* event)
{
    impl_->resized(this, event);
}

void MatrixIntWidget::backToDisplayMode()
{
    impl_->backToDisplay(this);
}

void MatrixIntWidget::updateInternalMatrix()
{
    update();
    emit matrixChanged();
}

} // namespace Qvx
