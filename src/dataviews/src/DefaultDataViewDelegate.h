#pragma once

#include "data/src/DataType.h"
#include "dataviews/src/MemberClass.h"

#include <QStringList>
#include <QStyledItemDelegate>
#include <memory>
#include <string>

class QAction;

namespace Qvx {

class DataClassType;

// A colour with alpha as a swatch over the transparency checkerboard in a 2-pixel black frame. Painting only.
class RgbaColorIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit RgbaColorIndicator(QWidget* parent = nullptr);
    ~RgbaColorIndicator() override;

    const PaintData::Float4& color() const { return color_; }
    // Repaints only when a component differs (a NaN always does).
    void setColor(const PaintData::Float4& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintData::Float4 color_ = PaintData::Float4(0, 0, 0, 1);
};

// The item delegate of the generic tree editor. It edits each value kind of the "Value" column in its own
// editor (vectors and matrices in the matrix dialogs, colours in colour dialogs, numbers in spin boxes with
// the full range of their type, 64-bit numbers and references as typed decimals) and commits every step at
// once; it paints vectors, matrices and colours with the widgets that edit them. Loading an editor, or leaving
// one unchanged, writes nothing; a matrix with non-finite elements is not written. The right-click menus of
// column 0 add an element to an array ("Add " + class) or delete one ("Delete"), as requests the view makes
// into edits. GUI thread only.
class DefaultDataViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DefaultDataViewDelegate(QObject* parent = nullptr);
    ~DefaultDataViewDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The right-click menus of column 0.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    // Dialog editors keep their own window geometry; the others cover the cell.
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Renders `widget` into the cell (a colour swatch 50 pixels wide).
    virtual void paintWidget(QPainter* painter, const QStyleOptionViewItem& option, QWidget* widget) const;

    // The classes an array of `type` may receive: its registered derived classes in name order, an abstract
    // intermediate class replaced by its own (except "DataActionSeparator", offered too), or the class alone.
    static QStringList concreteClassNames(const DataClassType& type);

signals:
    void requestDeleteData();
    void requestAddData(Qvx::MemberClass memberClass, std::string objectType);
    // Before a menu opens: the row it acts on.
    void setCurrentIndexRequested(const QModelIndex& index);

public slots:
    void commitAndCloseEditor();
    void emit_requestAddData(QAction* action);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
