/*
 * Paints and edits the tree's values according to the type held in each QVariant. kindOf sorts a
 * value into a Kind, and painting, measuring, creating an editor, loading it and writing it back
 * all choose their branch by that; what has no branch goes to QStyledItemDelegate. Most editors
 * report each change to commitAndCloseEditor, upon which the view calls setModelData, and that
 * drops values that are not a real change. Right clicks in the first column open the menus that
 * add or delete array elements. The widgets used for painting are shared between cells, so they
 * are loaded with a cell's value right before use.
 */
#include "dataviews/src/DefaultDataViewDelegate.h"

#include "data/src/DataTypeRegistry.h"
#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/DataViewsConstants.h"
#include "dataviews/src/ExplorerModel.h"
#include "dataviews/src/ObjectItem.h"
#include "dataviews/src/ObjectMemberItem.h"
#include "dataviews/src/PrimitiveVariant.h"
#include "dataviews/src/StructItem.h"
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/ColorDialog.h"
#include "k7widgets/src/ImageHelpers.h"
#include "utils/src/SignalsBlocker.h"
#include "widgets/src/MatrixDialogs.h"
#include "widgets/src/MatrixWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTextOption>
#include <cfloat>
#include <climits>
#include <set>

namespace Qvx {

namespace {

using namespace PaintData;

// How the delegate treats a value, which is not quite its type: Text differs from Other only when
// an editor is loaded, and both are otherwise left to the base class.
enum class Kind
{
    Int2,
    Int3,
    Int4,
    Float2,
    Float3,
    Float4,
    Matrix3,
    Matrix4,
    Enum,
    WeakRef,
    ByteArray,
    Float,
    Int,
    UInt,
    UInt64,
    Bool,
    Text,
    Other,
};

// The ids of the custom types are handed out at run time and cannot be case labels, so they are
// compared through a table; Qt's built-in ids go through the switch. An invalid variant ends up as
// Other.
Kind kindOf(const QVariant& value)
{
    registerDataValueMetaTypes();
    const int type = value.userType();
    const std::pair<int, Kind> custom[] = {
        { qMetaTypeId<PaintData::Int2>(), Kind::Int2 },
        { qMetaTypeId<PaintData::Int3>(), Kind::Int3 },
        { qMetaTypeId<PaintData::Int4>(), Kind::Int4 },
        { qMetaTypeId<PaintData::Float2>(), Kind::Float2 },
        { qMetaTypeId<PaintData::Float3>(), Kind::Float3 },
        { qMetaTypeId<PaintData::Float4>(), Kind::Float4 },
        { qMetaTypeId<PaintData::Matrix3>(), Kind::Matrix3 },
        { qMetaTypeId<PaintData::Matrix4>(), Kind::Matrix4 },
        { qMetaTypeId<EnumBase>(), Kind::Enum },
        { qMetaTypeId<DataWeakRefBase>(), Kind::WeakRef },
        { qMetaTypeId<PaintData::ByteArray>(), Kind::ByteArray },
    };
    for (const auto& [id, kind] : custom)
        if (type == id)
            return kind;
    switch (type) {
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::Int:
        return Kind::Int;
    case QMetaType::UInt:
        return Kind::UInt;
    case QMetaType::ULongLong:
        return Kind::UInt64;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

bool isIntVector(Kind kind)
{
    return kind == Kind::Int2 || kind == Kind::Int3 || kind == Kind::Int4;
}

// Float2 belongs here because it is edited in the matrix dialog. Float3 and Float4 are missing on
// purpose: they are shown and edited as colours.
bool isFloatMatrix(Kind kind)
{
    return kind == Kind::Float2 || kind == Kind::Matrix3 || kind == Kind::Matrix4;
}

// Vectors as one column, matrices square, both in the value's storage order.
Eigen::MatrixXi intMatrix(const QVariant& value, Kind kind)
{
    // Int4 is the default branch, so callers check isIntVector first. Another kind would be read
    // as an Int4 it does not hold.
    switch (kind) {
    case Kind::Int2:
        return value.value<PaintData::Int2>();
    case Kind::Int3:
        return value.value<PaintData::Int3>();
    default:
        return value.value<PaintData::Int4>();
    }
}

Eigen::MatrixXf floatMatrix(const QVariant& value, Kind kind)
{
    // As with the integer vectors, the last type is the default branch, and callers check
    // isFloatMatrix first.
    switch (kind) {
    case Kind::Float2:
        return value.value<PaintData::Float2>();
    case Kind::Matrix3:
        return value.value<PaintData::Matrix3>();
    default:
        return value.value<PaintData::Matrix4>();
    }
}

// Copies the elements in storage order into a value of fixed size, starting from zeros. Missing
// elements stay zero and surplus ones are dropped: the two elements 5 and 6 turned into an Int3
// give 5, 6, 0.
template <typename Fixed, typename Dynamic> QVariant fixedVariant(const Dynamic& m)
{
    Fixed fixed = Fixed::Zero();
    const Eigen::Index n = std::min<Eigen::Index>(fixed.size(), m.size());
    std::copy(m.data(), m.data() + n, fixed.data());
    return QVariant::fromValue(fixed);
}

QVariant intVariant(const Eigen::MatrixXi& m, Kind kind)
{
    switch (kind) {
    case Kind::Int2:
        return fixedVariant<PaintData::Int2>(m);
    case Kind::Int3:
        return fixedVariant<PaintData::Int3>(m);
    default:
        return fixedVariant<PaintData::Int4>(m);
    }
}

QVariant floatVariant(const Eigen::MatrixXf& m, Kind kind)
{
    switch (kind) {
    case Kind::Float2:
        return fixedVariant<PaintData::Float2>(m);
    case Kind::Matrix3:
        return fixedVariant<PaintData::Matrix3>(m);
    default:
        return fixedVariant<PaintData::Matrix4>(m);
    }
}

// Each component is limited to the range QColor accepts, so (1.5, -0.2, 0, 1) is shown as (1, 0,
// 0, 1). The result is for display and for loading the colour dialog; the stored value keeps its
// own numbers.
QColor toColor(const PaintData::Float4& value)
{
    QColor color;
    color.setRedF(qBound(0.0f, value.x(), 1.0f));
    color.setGreenF(qBound(0.0f, value.y(), 1.0f));
    color.setBlueF(qBound(0.0f, value.z(), 1.0f));
    color.setAlphaF(qBound(0.0f, value.w(), 1.0f));
    return color;
}

// Meant for ByteArray, Enum and WeakRef alone, since the default branch reads the uid of a weak
// reference. An enum appears as its number.
QString plainText(const QVariant& value, Kind kind)
{
    switch (kind) {
    case Kind::ByteArray:
        return QString::fromStdString(value.value<PaintData::ByteArray>());
    case Kind::Enum:
        return QString::number(value.value<EnumBase>().value);
    default:
        return QString::number(value.value<DataWeakRefBase>().uid);
    }
}

// Collects the classes that have no derived classes of their own. If A has the derived classes B
// and C, and C has D, the list gets B and D but neither A nor C; a class without derived classes
// gives just itself. A class reached along two paths is added twice, and concreteClassNames
// removes the repeats.
void appendConcrete(const DataTypeRegistry& registry, const std::string& name, QStringList& names)
{
    const std::set<std::string> derived = registry.derivedClasses(name);
    if (derived.empty()) {
        names << QString::fromStdString(name);
        return;
    }
    for (const std::string& each : derived) {
        if (registry.derivedClasses(each).empty()) {
            names << QString::fromStdString(each);
            continue;
        }
        // An intermediate class stands for its own derived classes; the separator can also be created itself.
        if (each == "DataActionSeparator")
            names << QString::fromStdString(each);
        appendConcrete(registry, each, names);
    }
}

// What an editor holds, as the variant written back; invalid for an editor the base class serves.
QVariant editorValue(QWidget* editor, Kind kind)
{
    // Each test needs both the widget class and the kind, because one widget class can serve
    // several kinds: a QDoubleSpinBox may hold a float, an unsigned number or an enum, and each
    // goes back as a different type.
    if (auto* dialog = qobject_cast<VectorIntDialog*>(editor); dialog && isIntVector(kind))
        return intVariant(dialog->currentMatrix(), kind);
    if (auto* dialog = qobject_cast<MatrixFloatDialog*>(editor); dialog && isFloatMatrix(kind))
        return floatVariant(dialog->currentMatrix(), kind);
    if (auto* dialog = qobject_cast<ColorDialog*>(editor); dialog && kind == Kind::Float3)
        return QVariant::fromValue(dialog->color());
    if (auto* dialog = qobject_cast<QColorDialog*>(editor); dialog && kind == Kind::Float4) {
        const QColor color = dialog->currentColor();
        return QVariant::fromValue(
            PaintData::Float4(float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF())));
    }
    if (auto* box = qobject_cast<QCheckBox*>(editor); box && kind == Kind::Bool)
        return QVariant(box->isChecked());
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        if (kind == Kind::Float)
            return QVariant(float(spin->value()));
        if (kind == Kind::UInt)
            return QVariant(uint(spin->value()));
        // Enums are edited as unsigned numbers with the same bits: -1 is loaded as 4294967295, and
        // the two casts turn that back into -1. The loading side in setEditorData must use the
        // matching cast.
        if (kind == Kind::Enum)
            return QVariant::fromValue(EnumBase(int32_t(uint32_t(spin->value()))));
    }
    // 64-bit numbers are edited as text, because a double spin box holds whole numbers exactly
    // only up to 2^53. Text that is not a decimal number reads as 0.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (kind == Kind::UInt64)
            return QVariant(qulonglong(line->text().toULongLong(nullptr, 10)));
        if (kind == Kind::WeakRef)
            return QVariant::fromValue(DataWeakRefBase(line->text().toULongLong(nullptr, 10)));
        if (kind == Kind::ByteArray)
            return QVariant::fromValue(PaintData::ByteArray(line->text().toStdString()));
    }
    if (auto* box = qobject_cast<QSpinBox*>(editor); box && kind == Kind::Int)
        return QVariant(box->value());
    // setModelData takes an invalid variant as the sign to leave the writing to the base class.
    return QVariant();
}

// The editor's value right after loading, kept on the editor.
constexpr char kLoadedValue[] = "qvxLoadedValue";

} // namespace

RgbaColorIndicator::RgbaColorIndicator(QWidget* parent)
    : QWidget(parent)
{
}

RgbaColorIndicator::~RgbaColorIndicator() = default;

void RgbaColorIndicator::setColor(const PaintData::Float4& color)
{
    // Stops at the first component that differs and takes over the whole colour. Four equal
    // components schedule no repaint.
    for (int i = 0; i < 4; ++i) {
        // A NaN compares unequal to everything, itself included.
        if (!(color[i] == color_[i])) {
            color_ = color;
            update();
            return;
        }
    }
}

void RgbaColorIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPixmap swatch(size());
    swatch.fill(toColor(color_));
    // The checkerboard goes under the swatch, so that it shows through wherever alpha is below 1.
    // The frame comes last, with no brush, so that it leaves the colour visible.
    painter.drawPixmap(rect(), QPixmap::fromImage(transparencyCheckerboard()));
    painter.drawPixmap(rect(), swatch);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect());
}

// One painting widget per kind, reused for every cell: the matrix widgets each own a dialog with its tab
// forms, far too heavy to build per cell and paint.
class DefaultDataViewDelegate::Impl_
{
public:
    MatrixIntWidget* intWidget() { return made(intMatrixWidget); }
    // One per shape, so that cells of different shapes never rebuild a dialog's tabs.
    MatrixFloatWidget* floatWidget(Kind kind)
    {
        // Slot 0 is for Float2, 1 for Matrix3, and whatever else is passed lands in slot 2, the
        // one for Matrix4.
        return made(floatMatrixWidgets[kind == Kind::Float2 ? 0 : kind == Kind::Matrix3 ? 1 : 2]);
    }
    ColorButton* button() { return made(colorButton); }
    RgbaColorIndicator* indicator() { return made(colorIndicator); }

private:
    // Builds the widget at its first use, so a kind that never appears costs nothing. The
    // unique_ptr stays the owner and callers merely borrow the pointer.
    template <typename Widget> static Widget* made(std::unique_ptr<Widget>& widget)
    {
        if (!widget)
            widget = std::make_unique<Widget>();
        return widget.get();
    }

    std::unique_ptr<MatrixIntWidget> intMatrixWidget;
    std::unique_ptr<MatrixFloatWidget> floatMatrixWidgets[3];
    std::unique_ptr<ColorButton> colorButton;
    std::unique_ptr<RgbaColorIndicator> colorIndicator;
};

DefaultDataViewDelegate::DefaultDataViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , impl_(std::make_unique<Impl_>())
{
    registerDataValueMetaTypes();
    registerMatrixMetaTypes();
}

DefaultDataViewDelegate::~DefaultDataViewDelegate() = default;

// Matrices and colours are drawn by loading a shared widget and rendering it into the cell. Each
// branch sets the value before paintWidget, since the widget still holds the last cell that used
// it.
void DefaultDataViewDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    const Kind kind = kindOf(value);
    if (isIntVector(kind)) {
        MatrixIntWidget* widget = impl_->intWidget();
        // Sized first: the cells are laid out by the size the matrix arrives at.
        widget->setGeometry(painter->deviceTransform().mapRect(option.rect));
        widget->setMatrix(intMatrix(value, kind));
        paintWidget(painter, option, widget);
    } else if (isFloatMatrix(kind)) {
        MatrixFloatWidget* widget = impl_->floatWidget(kind);
        widget->setGeometry(painter->deviceTransform().mapRect(option.rect));
        widget->setMatrix(floatMatrix(value, kind));
        paintWidget(painter, option, widget);
    } else if (kind == Kind::ByteArray || kind == Kind::Enum || kind == Kind::WeakRef) {
        // These kinds are written straight onto the painter, without the base class's item
        // styling.
        painter->drawText(QRectF(option.rect), plainText(value, kind), QTextOption());
    } else if (kind == Kind::Float3) {
        ColorButton* button = impl_->button();
        {
            // Loading the shared button is not a colour choice, so its signals are held back while
            // the cell's value is set.
            const QSignalBlocker blocker(button);
            button->setValue(value.value<PaintData::Float3>());
        }
        paintWidget(painter, option, button);
    } else if (kind == Kind::Float4) {
        RgbaColorIndicator* indicator = impl_->indicator();
        indicator->setColor(value.value<PaintData::Float4>());
        paintWidget(painter, option, indicator);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
}

// Renders a widget at the cell's place in device coordinates. The two colour widgets get a fixed
// width at the left edge: with an unscaled painter, a cell 200 wide and 24 high gets a swatch of
// 50 by 24. Other widgets fill the cell.
void DefaultDataViewDelegate::paintWidget(QPainter* painter, const QStyleOptionViewItem& option, QWidget* widget) const
{
    constexpr int kSwatchWidth = 50;
    const QRect target = painter->deviceTransform().mapRect(option.rect);
    if (qobject_cast<RgbaColorIndicator*>(widget) || qobject_cast<ColorButton*>(widget))
        widget->setGeometry(QRect(target.topLeft(), QSize(kSwatchWidth, target.height())));
    else
        widget->setGeometry(target);
    // The same painter goes on to the next cells, so its state is put back after the rendering.
    painter->save();
    widget->render(painter, target.topLeft(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter->restore();
}

// The matrix widgets are loaded before they are asked, as they would otherwise answer for the cell
// they showed last. They are the same widgets that paint uses, so neither method may rely on what
// they held before.
QSize DefaultDataViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    const Kind kind = kindOf(value);
    if (isIntVector(kind)) {
        MatrixIntWidget* widget = impl_->intWidget();
        widget->setMatrix(intMatrix(value, kind));
        return widget->sizeHint();
    }
    if (isFloatMatrix(kind)) {
        MatrixFloatWidget* widget = impl_->floatWidget(kind);
        widget->setMatrix(floatMatrix(value, kind));
        return widget->sizeHint();
    }
    // Both colour kinds take the button's hint, which keeps their rows alike; no value is loaded
    // for it.
    if (kind == Kind::Float3 || kind == Kind::Float4)
        return impl_->button()->sizeHint();
    return QStyledItemDelegate::sizeHint(option, index);
}

QWidget* DefaultDataViewDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Kind kind = kindOf(index.data(Qt::DisplayRole));
    // One slot serves all the change signals. It finds the editor through sender(), so the signal
    // has to come from the editor widget itself and not from a child of it.
    const auto commit = &DefaultDataViewDelegate::commitAndCloseEditor;
    switch (kind) {
    case Kind::Int2:
    case Kind::Int3:
    case Kind::Int4: {
        auto* editor = new VectorIntDialog(parent);
        connect(editor, &VectorIntDialog::currentMatrixChanged, this, commit);
        return editor;
    }
    case Kind::Float2:
    case Kind::Matrix3:
    case Kind::Matrix4: {
        auto* editor = new MatrixFloatDialog(parent);
        connect(editor, &MatrixFloatDialog::currentMatrixChanged, this, commit);
        return editor;
    }
    case Kind::Float3: {
        auto* editor = new ColorDialog(true, parent);
        connect(editor, &ColorDialog::colorChanged, this, commit);
        return editor;
    }
    case Kind::Float4: {
        auto* editor = new QColorDialog(parent);
        // The fourth component is edited as alpha, which the dialog offers only with this option.
        editor->setOption(QColorDialog::ShowAlphaChannel);
        connect(editor, &QColorDialog::currentColorChanged, this, commit);
        return editor;
    }
    case Kind::Bool: {
        auto* editor = new QCheckBox(parent);
        connect(editor, &QCheckBox::stateChanged, this, commit);
        return editor;
    }
    case Kind::Float: {
        // The full float range: a stored value is never clamped by merely opening the editor.
        auto* editor = new QDoubleSpinBox(parent);
        editor->setRange(-FLT_MAX, FLT_MAX);
        // A spin box rounds to its decimals, so 0.1234567 is loaded as 0.123457. setModelData
        // compares with the loaded value too, which keeps this rounding from being stored when
        // nothing was edited.
        editor->setDecimals(6);
        connect(editor, qOverload<double>(&QDoubleSpinBox::valueChanged), this, commit);
        return editor;
    }
    case Kind::UInt:
    case Kind::Enum: {
        // A QSpinBox works with int and ends at 2147483647. The double version covers all 32-bit
        // unsigned numbers exactly; with no decimals and its default minimum of 0, it accepts
        // whole numbers up to 4294967295.
        auto* editor = new QDoubleSpinBox(parent);
        editor->setDecimals(0);
        editor->setMaximum(4294967295.0);
        connect(editor, qOverload<double>(&QDoubleSpinBox::valueChanged), this, commit);
        return editor;
    }
    case Kind::UInt64:
    case Kind::WeakRef:
    case Kind::ByteArray:
        // No change signal is connected here, so half-typed text is not written. The base class
        // commits a line edit when the user presses Enter or leaves it.
        return new QLineEdit(parent);
    case Kind::Int: {
        auto* editor = new QSpinBox(parent);
        // A spin box starts with the range 0 to 99 and would clamp other values while they are
        // loaded.
        editor->setRange(INT_MIN, INT_MAX);
        connect(editor, qOverload<int>(&QSpinBox::valueChanged), this, commit);
        return editor;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void DefaultDataViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    const Kind kind = kindOf(value);
    // Loading is not an edit: the editors' change signals would commit.
    SignalsBlocker blocker(editor);
    // A variable declared in one of these conditions stays in scope in the branches after it. That
    // is why later tests use spin and line without a new cast, and why the order of the branches
    // cannot be changed freely.
    if (auto* dialog = qobject_cast<VectorIntDialog*>(editor); dialog && isIntVector(kind)) {
        dialog->setCurrentMatrix(intMatrix(value, kind));
    } else if (auto* dialog = qobject_cast<MatrixFloatDialog*>(editor); dialog && isFloatMatrix(kind)) {
        dialog->setCurrentMatrix(floatMatrix(value, kind));
    } else if (auto* dialog = qobject_cast<ColorDialog*>(editor); dialog && kind == Kind::Float3) {
        dialog->setColor(value.value<PaintData::Float3>());
    } else if (auto* dialog = qobject_cast<QColorDialog*>(editor); dialog && kind == Kind::Float4) {
        dialog->setCurrentColor(toColor(value.value<PaintData::Float4>()));
    } else if (auto* box = qobject_cast<QCheckBox*>(editor); box && kind == Kind::Bool) {
        box->setChecked(value.toBool());
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor); spin && kind == Kind::Float) {
        spin->setValue(value.toFloat());
    } else if (spin && kind == Kind::UInt) {
        spin->setValue(value.toUInt());
    } else if (spin && kind == Kind::Enum) {
        spin->setValue(uint32_t(value.value<EnumBase>().value));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor);
               line && (kind == Kind::UInt64 || kind == Kind::WeakRef || kind == Kind::ByteArray)) {
        line->setText(kind == Kind::UInt64 ? QString::number(value.toULongLong()) : plainText(value, kind));
    } else if (auto* box = qobject_cast<QSpinBox*>(editor); box && kind == Kind::Int) {
        box->setValue(value.toInt());
    } else if (line && kind == Kind::Text) {
        const QString text = value.toString();
        line->setText(text);
        line->setSelection(0, text.size() - 1);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Read back from the editor instead of copied from the model, since the editor may have
    // rounded or limited the value: a Float4 with x at 1.5 sits in the colour dialog as 1. For
    // editors served by the base class this stores an invalid variant.
    editor->setProperty(kLoadedValue, editorValue(editor, kind));
}

void DefaultDataViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QVariant current = index.data(Qt::DisplayRole);
    const Kind kind = kindOf(current);
    if (auto* dialog = qobject_cast<MatrixFloatDialog*>(editor);
        dialog && isFloatMatrix(kind) && !dialog->currentMatrix().allFinite()) {
        // A singular inverse or a degenerate projection: shown in the dialog, never stored.
        logDebugError(kDefaultDataViewLog) << QStringLiteral("A matrix with non-finite elements is not written to %1")
                                                  .arg(index.sibling(index.row(), 0).data().toString());
        // Only this write is skipped. The dialog stays as it is, and a later matrix with finite
        // elements is written as usual.
        return;
    }
    const QVariant value = editorValue(editor, kind);
    // Text and the other kinds without a conversion of their own are written by the base class,
    // without the comparison below.
    if (!value.isValid()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // An editor left as it was loaded asks for nothing, also where it could not hold the value exactly.
    const Primitive edited = variantToPrimitive(value);
    // The first test finds a value equal to the stored one, the second an editor nobody touched.
    // The loaded value is cleared after a write so that going back still counts: after 1 is loaded
    // and 2 is written, a return to 1 differs from the stored 2 and must not be dropped for
    // matching the old loaded 1.
    if (edited == variantToPrimitive(current) || edited == variantToPrimitive(editor->property(kLoadedValue)))
        return;
    model->setData(index, value, Qt::EditRole);
    // From now on the stored value is what the editor is compared with.
    editor->setProperty(kLoadedValue, QVariant());
}

void DefaultDataViewDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A dialog is a window of its own; the base class would squeeze it into the cell's rectangle.
    if (qobject_cast<QDialog*>(editor))
        return;
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

void DefaultDataViewDelegate::commitAndCloseEditor()
{
    // sender() is null when the slot is called directly instead of by a signal, and then there is
    // no editor to commit.
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // The view answers this signal by calling setModelData for the editor, so the value is written
    // before the editor can be closed.
    emit commitData(editor);
    // These editors signal at each step, such as one click on a spin box arrow or one move in a
    // colour dialog. They stay open after the commit, or the first step would end the edit.
    const bool live = qobject_cast<QSpinBox*>(editor) || qobject_cast<QDoubleSpinBox*>(editor)
        || qobject_cast<QCheckBox*>(editor) || qobject_cast<ColorDialog*>(editor) || qobject_cast<QColorDialog*>(editor)
        || qobject_cast<VectorIntDialog*>(editor) || qobject_cast<MatrixFloatDialog*>(editor);
    if (!live)
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DefaultDataViewDelegate::emit_requestAddData(QAction* action)
{
    // The class name travels in the action's data, because the visible text is translated and has
    // a prefix.
    const std::string name = action->data().toString().toStdString();
    // A name the registry does not know asks for nothing. The kind sent along tells the receiver
    // whether to create an object or a struct.
    if (const DataClassType* type = DataTypeRegistry::instance().findClass(name))
        emit requestAddData(MemberClass(type->kind()), name);
}

QStringList DefaultDataViewDelegate::concreteClassNames(const DataClassType& type)
{
    QStringList names;
    appendConcrete(DataTypeRegistry::instance(), type.name(), names);
    names.removeDuplicates();
    return names;
}

bool DefaultDataViewDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Returning false leaves the press to the view, so left clicks and presses on the value column
    // act as usual.
    if (index.column() != 0 || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    // The row's item can be reached only through an ExplorerModel; with another model, a proxy
    // included, there is no menu.
    auto* explorer = qobject_cast<ExplorerModel*>(model);
    if (!explorer)
        return false;
    Item* item = explorer->itemAt(index);
    // Lets through any member that is not a primitive. DefaultDataView checks for an array when
    // the request arrives.
    if (auto* array = qobject_cast<ObjectMemberItem*>(item); array && array->member()->kind != MemberKind_Primitive) {
        // The element class is looked up by the row's tool tip, so that text has to remain the
        // bare class name; with anything added to it the lookup would fail and no menu would open.
        const DataClassType* type = DataTypeRegistry::instance().findClass(array->toolTip().toStdString());
        const QStringList names = type ? concreteClassNames(*type) : QStringList();
        if (names.isEmpty())
            return false;
        // Sent before the menu opens, because the request that follows carries no row: the
        // receiver works on the tree's current one.
        emit setCurrentIndexRequested(index);
        QMenu menu;
        for (const QString& name : names)
            menu.addAction(tr("Add ") + name)->setData(name);
        connect(&menu, &QMenu::triggered, this, &DefaultDataViewDelegate::emit_requestAddData);
        // exec returns after the menu has closed, and the chosen action is signalled before that,
        // so a menu on the stack lives long enough.
        menu.exec(QCursor::pos());
        return true;
    }
    const auto* object = qobject_cast<ObjectItem*>(item);
    const auto* structure = qobject_cast<StructItem*>(item);
    // Delete is offered for the entries of object and struct arrays. An item can lack a member, so
    // the pointer is tested before its kind is read.
    if ((object && object->member() && object->member()->kind == MemberKind_ObjectArray)
        || (structure && structure->member() && structure->member()->kind == MemberKind_StructArray)) {
        emit setCurrentIndexRequested(index);
        QMenu menu;
        connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &DefaultDataViewDelegate::requestDeleteData);
        menu.exec(QCursor::pos());
        return true;
    }
    return false;
}

} // namespace Qvx
