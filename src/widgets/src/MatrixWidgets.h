#pragma once

#include <Eigen/Core>
#include <QWidget>
#include <memory>

namespace Qvx {

class MatrixFloatDialog;
class VectorIntDialog;
template <typename Dialog> struct MatrixDisplay;

// A small float matrix or vector shown as numbers between bracket marks (a vector left to right, a matrix by
// rows and columns); a double click opens the modal MatrixFloatDialog on it. While the dialog is open every
// change it reports repaints and emits matrixChanged; closing it in any way emits matrixChanged, then
// editingFinished. The dialog holds the matrix. GUI thread only.
class MatrixFloatWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool editable READ editable WRITE setEditable)

public:
    explicit MatrixFloatWidget(const Eigen::MatrixXf& m, QWidget* parent = nullptr);
    // Starts with the 4 x 4 identity.
    explicit MatrixFloatWidget(QWidget* parent = nullptr);
    ~MatrixFloatWidget() override;

    Eigen::MatrixXf matrix() const;
    // No signal: for a caller that shows a value.
    void setMatrix(const Eigen::MatrixXf& m);
    bool editable() const;
    MatrixFloatDialog* dialog() const;

    QSize sizeHint() const override;

public slots:
    // True runs the dialog modally (returning when it closes); false closes it.
    void setEditable(bool editable);

signals:
    void matrixChanged();
    void editingFinished();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void updateInternalMatrix();
    void backToDisplayMode();

private:
    template <typename Dialog> friend struct MatrixDisplay;
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The integer twin of MatrixFloatWidget, editing through a VectorIntDialog.
class MatrixIntWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool editable READ editable WRITE setEditable)

public:
    explicit MatrixIntWidget(const Eigen::MatrixXi& m, QWidget* parent = nullptr);
    explicit MatrixIntWidget(QWidget* parent = nullptr);
    ~MatrixIntWidget() override;

    Eigen::MatrixXi matrix() const;
    void setMatrix(const Eigen::MatrixXi& m);
    bool editable() const;
    VectorIntDialog* dialog() const;

    QSize sizeHint() const override;

public slots:
    void setEditable(bool editable);

signals:
    void matrixChanged();
    void editingFinished();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void backToDisplayMode();
    void updateInternalMatrix();

private:
    template <typename Dialog> friend struct MatrixDisplay;
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
