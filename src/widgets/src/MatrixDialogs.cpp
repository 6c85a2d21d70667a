/*
 * Two dialogs that keep an Eigen matrix and a QTableWidget in step. setCurrentMatrix writes the
 * matrix into the cells; a spin box step travels back through MatrixViewDelegate, which commits
 * the cell and then emits valueChanged, upon which the dialog rereads the whole table into its
 * matrix. The float dialog has a second path: its tool bar and transform tabs work on an
 * EigenMatrixController that holds the matrix's address, and actionApplied brings the result back
 * to the cells. Edits reach the matrix at once, so closing a dialog does not undo them, whether it
 * accepts or rejects.
 */
#include "widgets/src/MatrixDialogs.h"

#include "utils/src/SignalsBlocker.h"
#include "widgets/src/EigenMatrixController.h"
#include "widgets/src/TransformDelegates.h"

#include <QAction>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <vector>

namespace Qvx {

namespace {

constexpr int kCellRange = 200;

// Where element i (in storage order) of a rows x cols matrix sits in the table: a vector lies in one row.
QPoint cellOf(Eigen::Index i, Eigen::Index rows, Eigen::Index cols)
{
    // In the returned point x is the column and y the row: a 3 x 1 matrix fills (0, 0), (1, 0) and
    // (2, 0).
    if (cols == 1)
        return QPoint(int(i), 0);
    // Relies on Eigen's default column-major storage: in a 3 x 4 matrix element 7 lies in column 7
    // / 3 = 2, row 7 % 3 = 1. rows is not zero here, since the callers loop over the m.size()
    // elements.
    return QPoint(int(i / rows), int(i % rows));
}

template <typename Matrix> void resizeTable(QTableWidget* table, const Matrix& m)
{
    table->clear();
    if (m.cols() == 1) {
        table->setRowCount(1);
        table->setColumnCount(int(m.rows()));
    } else {
        table->setRowCount(int(m.rows()));
        table->setColumnCount(int(m.cols()));
    }
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        const QPoint cell = cellOf(i, m.rows(), m.cols());
        // The table owns the new item. writeCells skips a cell without one, so each element has to
        // get its item here first.
        table->setItem(cell.y(), cell.x(), new QTableWidgetItem);
    }
}

template <typename Matrix> void writeCells(QTableWidget* table, const Matrix& m)
{
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        const QPoint cell = cellOf(i, m.rows(), m.cols());
        // The value is stored in the element's own type, so an untouched float cell gives
        // readCells back the exact float. Writing through the item bypasses the delegate: no
        // valueChanged, hence no loop back into the matrix.
        if (QTableWidgetItem* item = table->item(cell.y(), cell.x()))
            item->setData(Qt::EditRole, QVariant::fromValue(m.data()[i]));
    }
}

// Every cell back into `m`: a value of the element type as it is, another by conversion, 0 when none.
template <typename Matrix> void readCells(const QTableWidget* table, Matrix& m)
{
    using Scalar = typename Matrix::Scalar;
    // m keeps its shape, and that shape decides which cells are read, so the table must already be
    // laid out for it. After a spin box commit a float matrix finds a double in the edited cell
    // and converts it.
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        const QPoint cell = cellOf(i, m.rows(), m.cols());
        const QTableWidgetItem* item = table->item(cell.y(), cell.x());
        const QVariant value = item ? item->data(Qt::EditRole) : QVariant();
        m.data()[i] = value.canConvert<Scalar>() ? value.value<Scalar>() : Scalar(0);
    }
}

// Adding the table to the box's layout makes the box its parent; the box itself has none until the
// caller puts it into a layout. setItemDelegate takes no ownership, so both callers create the
// delegate as a child of the table.
QWidget* matrixBox(QTableWidget* table, MatrixViewDelegate* delegate, const QString& title)
{
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setItemDelegate(delegate);
    auto* box = new QGroupBox(title);
    box->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(table);
    return box;
}

} // namespace

void registerMatrixMetaTypes()
{
    // The initialiser of a function-local static runs once, so later dialogs skip the
    // registration.
    static const bool registered = [] {
        qRegisterMetaType<Eigen::MatrixXf>("Eigen::MatrixXf");
        qRegisterMetaType<Eigen::MatrixXi>("Eigen::MatrixXi");
        return true;
    }();
    (void)registered;
}

MatrixViewDelegate::MatrixViewDelegate(QObject* parent)
    : MatrixViewDelegate(0, parent)
{
}

MatrixViewDelegate::MatrixViewDelegate(int editorKind, QObject* parent)
    : QStyledItemDelegate(parent)
    , editorKind_(editorKind)
{
}

QWidget* MatrixViewDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (editorKind_ == 0) {
        auto* editor = new QSpinBox(parent);
        editor->setRange(-kCellRange, kCellRange);
        // Connected before the view loads the cell, which is why setEditorData has to block the
        // editor's signals.
        connect(editor, qOverload<int>(&QSpinBox::valueChanged), this, &MatrixViewDelegate::commitFromEditor);
        return editor;
    }
    if (editorKind_ == 1) {
        auto* editor = new QDoubleSpinBox(parent);
        // A QDoubleSpinBox shows two decimals by default, so a cell of 1.23456 appears as 1.23.
        editor->setRange(-kCellRange, kCellRange);
        connect(editor, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &MatrixViewDelegate::commitFromEditor);
        return editor;
    }
    // A base class editor is not connected to commitFromEditor, so its edits cause no
    // valueChanged.
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void MatrixViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Loading is not an edit: no commit.
    if (editorKind_ == 0) {
        // The cast relies on createEditor having used the same editorKind_, which is set in the
        // constructor and not changed afterwards.
        auto* box = static_cast<QSpinBox*>(editor);
        SignalsBlocker blocker(box);
        box->setValue(index.data(Qt::DisplayRole).toInt());
        // Taken from the box after setValue, so it is what the range left of the cell: 512 loads
        // as 200, and loadedValue is 200.
        box->setProperty("loadedValue", box->value());
    } else if (editorKind_ == 1) {
        auto* box = static_cast<QDoubleSpinBox*>(editor);
        SignalsBlocker blocker(box);
        box->setValue(index.data(Qt::DisplayRole).toFloat());
        box->setProperty("loadedValue", box->value());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void MatrixViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // An editor left as it was loaded keeps the cell's exact value, which it may have clamped or rounded.
    if (editorKind_ == 0) {
        auto* box = static_cast<QSpinBox*>(editor);
        // After a write the view reloads the open editor through setEditorData, which moves
        // loadedValue along. From 5, a step to 6 is stored and becomes the loaded value, so a step
        // back to 5 differs again and is stored too.
        if (box->property("loadedValue") != QVariant(box->value()))
            model->setData(index, QVariant(box->value()), Qt::EditRole);
    } else if (editorKind_ == 1) {
        auto* box = static_cast<QDoubleSpinBox*>(editor);
        if (box->property("loadedValue") != QVariant(box->value()))
            model->setData(index, QVariant(box->value()), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void MatrixViewDelegate::commitFromEditor()
{
    if (editorKind_ != 0 && editorKind_ != 1)
        return;
    // sender() is null when the slot is called directly instead of by a signal; there is then no
    // editor to commit.
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // The view answers commitData by calling setModelData. This must come before valueChanged,
    // whose receivers read the table: the other way round the matrix would take the cell's
    // previous value.
    emit commitData(editor);
    emit valueChanged();
}

class MatrixFloatDialog::Impl_
{
public:
    explicit Impl_(MatrixFloatDialog* owner)
        : owner(owner)
        , controller(&matrix)
    {
    }

    // Runs before the dialog's base destructor deletes the remaining children. The tool bar and
    // the transforms box may be detached, with no parent to delete them, so they are deleted here
    // in either state. tabs is a child of transformsBox and has to go first, or it would be
    // deleted twice. Each widget leaves its parent as it dies, so the dialog does not delete it
    // again.
    ~Impl_()
    {
        clearDelegates();
        delete tabs;
        delete toolBar;
        delete transformsBox;
        delete table;
        delete layout;
    }

    void clearDelegates()
    {
        // QTabWidget::clear() removes the pages without deleting them, so the tab widget has let
        // go of the delegates' widgets before the delegates are deleted.
        if (tabs)
            tabs->clear();
        for (AbstractTransformDelegate* delegate : delegates)
            delete delegate;
        delegates.clear();
    }

    void detachTransforms()
    {
        layout->removeWidget(transformsBox);
        // This hides the box, and the missing parent is what offersTransforms reads as detached.
        transformsBox->setParent(nullptr);
    }

    void detachToolBar()
    {
        layout->setMenuBar(nullptr);
        toolBar->setParent(nullptr);
    }

    // Takes ownership of the delegates and expects the list and the tabs to be empty:
    // applyCurrentTransform uses the tab index as an index into delegates, so both have to grow
    // together from zero. Putting the bar and the box into the layout makes the dialog their
    // parent again.
    void offer(std::vector<AbstractTransformDelegate*> offered)
    {
        layout->setMenuBar(toolBar);
        layout->addWidget(transformsBox);
        // Detaching hid them.
        toolBar->show();
        transformsBox->show();
        for (AbstractTransformDelegate* delegate : offered) {
            delegates.push_back(delegate);
            tabs->addTab(delegate->widget(), delegate->name());
        }
        tabs->setCurrentIndex(0);
    }

    MatrixFloatDialog* owner;
    Eigen::MatrixXf matrix;
    // Built from the address of matrix, so matrix stays declared before it, and new values are
    // assigned into that same object.
    EigenMatrixController controller;
    std::vector<AbstractTransformDelegate*> delegates;
    QHBoxLayout* layout = nullptr;
    QTableWidget* table = nullptr;
    QGroupBox* transformsBox = nullptr;
    QToolBar* toolBar = nullptr;
    QTabWidget* tabs = nullptr;
};

MatrixFloatDialog::MatrixFloatDialog(QWidget* parent)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    registerMatrixMetaTypes();
    setWindowTitle(tr("Edit float-based matrix"));

    impl_->transformsBox = new QGroupBox(tr("Transforms"));
    impl_->transformsBox->setAlignment(Qt::AlignHCenter);
    auto* transformsLayout = new QVBoxLayout(impl_->transformsBox);
    impl_->tabs = new QTabWidget(impl_->transformsBox);
    transformsLayout->addWidget(impl_->tabs);
    auto* apply = new QPushButton(tr("Apply transform"), impl_->transformsBox);
    transformsLayout->addWidget(apply);
    connect(apply, &QPushButton::clicked, this, &MatrixFloatDialog::transformAboutToBeApplied);

    impl_->toolBar = new QToolBar;
    EigenMatrixController* controller = &impl_->controller;
    connect(impl_->toolBar->addAction(tr("Clear")), &QAction::triggered, controller, &EigenMatrixController::reset);
    connect(impl_->toolBar->addAction(tr("Inverse")), &QAction::triggered, controller, &EigenMatrixController::inverse);
    connect(
        impl_->toolBar->addAction(tr("Transpose")), &QAction::triggered, controller, &EigenMatrixController::transpose);

    impl_->layout = new QHBoxLayout(this);
    impl_->layout->setMenuBar(impl_->toolBar);
    impl_->table = new QTableWidget;
    auto* cellDelegate = new MatrixViewDelegate(1, impl_->table);
    connect(cellDelegate, &MatrixViewDelegate::valueChanged, this, &MatrixFloatDialog::updateEigenMatrix);
    impl_->layout->addWidget(matrixBox(impl_->table, cellDelegate, tr("Matrix")));

    // Needs the table, layout, tabs and tool bar built above. The matrix is still 0 x 0, so this
    // counts as a new shape and lays out both the cells and the 4 x 4 tabs.
    setCurrentMatrix(Eigen::MatrixXf::Identity(4, 4));
    connect(this, &MatrixFloatDialog::transformAboutToBeApplied, this, &MatrixFloatDialog::applyCurrentTransform);
    connect(controller, &EigenMatrixController::actionApplied, this, &MatrixFloatDialog::updateView);
}

MatrixFloatDialog::~MatrixFloatDialog() = default;

Eigen::MatrixXf MatrixFloatDialog::currentMatrix() const
{
    return impl_->matrix;
}

void MatrixFloatDialog::setCurrentMatrix(const Eigen::MatrixXf& matrix)
{
    // Compared before the assignment, while impl_->matrix still has the old shape.
    const bool reshaped = matrix.rows() != impl_->matrix.rows() || matrix.cols() != impl_->matrix.cols();
    impl_->matrix = matrix;
    if (reshaped) {
        impl_->clearDelegates();
        resizeTable(impl_->table, matrix);
    }
    writeCells(impl_->table, matrix);
    // On a new shape the receivers run before the tabs are refilled and find them empty.
    emit currentMatrixChanged();
    if (!reshaped)
        return;
    // Both are detached even from 3 x 3 to 4 x 4, where offer puts them back with other tabs; for
    // other shapes they stay detached. During the constructor's call the box is not in the layout
    // yet, hence the check.
    if (offersTransforms())
        impl_->detachTransforms();
    if (offersToolBar())
        impl_->detachToolBar();
    if (matrix.rows() == 3 && matrix.cols() == 3)
        impl_->offer({ new Translate2DTransformDelegate, new Rotate2DTransformDelegate, new Scale2DTransformDelegate });
    else if (matrix.rows() == 4 && matrix.cols() == 4)
        impl_->offer({ new TranslateDelegate, new RotationTransformDelegate, new ScaleTransformDelegate,
            new LookAtTransformDelegate, new PerspectiveProjectionDelegate, new OrthoProjectionDelegate });
}

QTableWidget* MatrixFloatDialog::table() const
{
    return impl_->table;
}

QTabWidget* MatrixFloatDialog::tabs() const
{
    return impl_->tabs;
}

QToolBar* MatrixFloatDialog::toolBar() const
{
    return impl_->toolBar;
}

bool MatrixFloatDialog::offersToolBar() const
{
    return impl_->toolBar->parent() == this;
}

bool MatrixFloatDialog::offersTransforms() const
{
    return impl_->transformsBox->parent() == this;
}

void MatrixFloatDialog::closeEvent(QCloseEvent* event)
{
    // accept() hides the dialog and emits finished. Calling QWidget's handler next bypasses
    // QDialog::closeEvent, which would reject.
    accept();
    QWidget::closeEvent(event);
}

void MatrixFloatDialog::updateEigenMatrix()
{
    readCells(impl_->table, impl_->matrix);
    emit currentMatrixChanged();
}

void MatrixFloatDialog::updateView()
{
    // Cells are rewritten without a resize: the tool bar and tabs are offered for square matrices,
    // whose shape an inverse or transpose keeps.
    writeCells(impl_->table, impl_->matrix);
    emit currentMatrixChanged();
}

void MatrixFloatDialog::applyCurrentTransform()
{
    // currentIndex() is -1 when there are no tabs, as for a 2 x 5 matrix.
    const int current = impl_->tabs->currentIndex();
    if (current < 0 || current >= int(impl_->delegates.size()))
        return;
    impl_->delegates[size_t(current)]->apply(&impl_->controller);
}

class VectorIntDialog::Impl_
{
public:
    // The cell delegate is a child of the table and goes with it.
    ~Impl_() { delete table; }

    QTableWidget* table = nullptr;
    Eigen::MatrixXi matrix;
};

VectorIntDialog::VectorIntDialog(QWidget* parent)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>())
{
    // No matrix is set here, so until the first setCurrentMatrix it is 0 x 0 and the table has no
    // cells.
    registerMatrixMetaTypes();
    setWindowTitle(tr("Edit int vector"));
    auto* layout = new QVBoxLayout(this);
    impl_->table = new QTableWidget;
    auto* cellDelegate = new MatrixViewDelegate(0, impl_->table);
    connect(cellDelegate, &MatrixViewDelegate::valueChanged, this, &VectorIntDialog::updateEigenMatrix);
    layout->addWidget(matrixBox(impl_->table, cellDelegate, tr("Matrix")));
}

VectorIntDialog::~VectorIntDialog() = default;

Eigen::MatrixXi VectorIntDialog::currentMatrix() const
{
    return impl_->matrix;
}

void VectorIntDialog::setCurrentMatrix(const Eigen::MatrixXi& matrix)
{
    const bool reshaped = matrix.rows() != impl_->matrix.rows() || matrix.cols() != impl_->matrix.cols();
    impl_->matrix = matrix;
    if (reshaped)
        resizeTable(impl_->table, matrix);
    writeCells(impl_->table, matrix);
}

QTableWidget* VectorIntDialog::table() const
{
    return impl_->table;
}

void VectorIntDialog::updateEigenMatrix()
{
    // Reached from the cell delegate's valueChanged; setCurrentMatrix writes past the delegate and
    // so does not lead here.
    readCells(impl_->table, impl_->matrix);
    emit currentMatrixChanged();
}

} // namespace Qvx
