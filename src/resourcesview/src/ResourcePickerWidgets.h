#pragma once

// The two pages of the resource picker's pop-up.

#include <QModelIndex>
#include <QWidget>
#include <memory>

class QLineEdit;
class QListView;

namespace Qvx {

class AnchorListModel;
class ReferenceHoverScope;
class ResourceListModel;
class ResourcesFilter;

// The searchable grid of a picker. Its size follows the number of resources when it is built, so that the
// pop-up does not jump while the user types; the search text is the filter's last term.
class ResourcePickerWidget : public QWidget
{
    Q_OBJECT

public:
    ResourcePickerWidget(ResourceListModel* model, ResourcesFilter* filter, QWidget* parent = nullptr);

    // The grid's fixed size for n resources.
    static QSize gridSize(int n);

    QLineEdit* searchField;
    ResourcesFilter* filter;
    ResourceListModel* model;

signals:
    void clicked(QModelIndex index);

public slots:
    void setNameFilter(QString queryString);
    void resetQuery();

protected:
    void showEvent(QShowEvent* event) override;
};

// The list of anchor points; the hovered anchor lights up in the layer stack.
class AnchorsPickerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AnchorsPickerWidget(AnchorListModel* model, QWidget* parent = nullptr);
    ~AnchorsPickerWidget() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void clicked(QModelIndex index);

private:
    void hoverRow(const QModelIndex& index);

    AnchorListModel* model_;
    QListView* view_;
    std::unique_ptr<ReferenceHoverScope> hover;
};

} // namespace Qvx
