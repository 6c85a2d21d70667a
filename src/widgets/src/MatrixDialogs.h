#pragma once

#include <Eigen/Core>
#include <QDialog>
#include <QMetaType>
#include <QStyledItemDelegate>
#include <memory>

class QTableWidget;
class QTabWidget;
class QToolBar;

namespace Qvx {

// Registers Eigen::MatrixXf and Eigen::MatrixXi under those names, the types of the dialogs' currentMatrix
// property. Once per process; the dialogs call it.
void registerMatrixMetaTypes();

// The cell editor of the matrix tables: kind 0 edits integers in a QSpinBox, kind 1 decimals in a
// QDoubleSpinBox (both -200..200), any other kind is the plain styled delegate. Each step of an editor is
// committed at once and announced by valueChanged; opening and leaving an editor without changing it writes
// nothing, so a value outside the editor's range or precision survives.
class MatrixViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MatrixViewDelegate(QObject* parent = nullptr);
    MatrixViewDelegate(int editorKind, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void valueChanged();

private slots:
    void commitFromEditor();

private:
    int editorKind_ = 0;
};

// Edits a float matrix cell by cell. A vector (one column) shows as one row; any other shape by rows and
// columns. A 3 x 3 matrix also offers "Clear" (the identity), "Inverse" and "Transpose" and the 2D transforms in
// tabs, a 4 x 4 one the same with the 3D transforms and projections; other shapes offer neither (so a non-square
// matrix is never inverted or transposed). The matrix may hold non-finite elements (a singular inverse, a
// degenerate projection): they are shown as they are. Closing the window accepts. GUI thread only.
class MatrixFloatDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(Eigen::MatrixXf currentMatrix READ currentMatrix WRITE setCurrentMatrix)

public:
    explicit MatrixFloatDialog(QWidget* parent = nullptr);
    ~MatrixFloatDialog() override;

    Eigen::MatrixXf currentMatrix() const;
    // Emits currentMatrixChanged once. The same shape keeps the tabs and the parameters typed into them.
    void setCurrentMatrix(const Eigen::MatrixXf& matrix);

    QTableWidget* table() const;
    QTabWidget* tabs() const;
    QToolBar* toolBar() const;
    // False while the tool bar is detached.
    bool offersToolBar() const;
    bool offersTransforms() const;

signals:
    void currentMatrixChanged();
    // "Apply transform" was clicked; the dialog's own transform runs before later receivers.
    void transformAboutToBeApplied();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void updateEigenMatrix();
    void updateView();
    void applyCurrentTransform();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Edits an integer vector cell by cell in one row. Only a user's cell edit emits currentMatrixChanged; the
// window's close button rejects. GUI thread only.
class VectorIntDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(Eigen::MatrixXi currentMatrix READ currentMatrix WRITE setCurrentMatrix)

public:
    explicit VectorIntDialog(QWidget* parent = nullptr);
    ~VectorIntDialog() override;

    Eigen::MatrixXi currentMatrix() const;
    // No signal.
    void setCurrentMatrix(const Eigen::MatrixXi& matrix);

    QTableWidget* table() const;

signals:
    void currentMatrixChanged();

private slots:
    void updateEigenMatrix();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Eigen::MatrixXf)
Q_DECLARE_METATYPE(Eigen::MatrixXi)
