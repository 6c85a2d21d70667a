#pragma once

#include <QAbstractItemModel>
#include <map>
#include <string>

class QMouseEvent;

namespace Qvx {

// The flat, one-column base of the models a list view shows. Derived models override rowCount and data;
// tree models also index and parent. The view reads column 0 and the roles below, in ascending order.
class ListViewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles
    {
        EnabledRole = Qt::UserRole + 1, // bool: the row's enabled (visibility) button
        RowEnabledRole, // bool: the whole row enabled
        HighlightedRole, // bool: "highlighted" of the selection zone
        DefaultColorRole, // int: colour tag 1 to 7 of the enabled zone
        DimmedColorRole, // bool: "dimmedColor" of the enabled zone; missing counts as false
        CollapseStateRole, // int: CollapseState
    };
    enum CollapseState
    {
        NotCollapsible = 0,
        Expanded = 1,
        Collapsed = 2
    };

    explicit ListViewModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// What a list view asks of the object that makes its rows (usually the model itself).
class ListViewItemDelegate
{
public:
    virtual ~ListViewItemDelegate() = default;
    // A new widget showing the row; the row owns it.
    virtual QWidget* createWidget(const QModelIndex& index) = 0;
    // Once, after the row holding `widget` is in the tree and the layout.
    virtual void initWidget(QWidget* widget, const QModelIndex& index) = 0;
    // Dynamic properties set on the enabled and collapse buttons of every new row.
    virtual std::map<std::string, QVariant> buttonStyleProperties() { return {}; }
    // The row's collapse button was toggled.
    virtual void setCollapsed(const QModelIndex& index, bool collapsed);
    // The enabled-toggle gesture: its first flipped row, every further row, its end.
    virtual void beginEnabledToggle(const QModelIndex& index) = 0;
    virtual void applyEnabledToggle(const QModelIndex& index) = 0;
    virtual void endEnabledToggle() = 0;
    // Every selection request on a row, after the selection handled it. `state`: 0 not selected, 1 selected
    // alone or by a plain click, 2 selected with others after a Ctrl or Shift request.
    virtual void itemClicked(QWidget* widget, const QMouseEvent* event, int state);
};

} // namespace Qvx
