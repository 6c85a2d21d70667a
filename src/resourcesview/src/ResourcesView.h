#pragma once

#include "k7widgets/src/StylableWidget.h"
#include "resourcesview/src/ResourcesFilter.h"

#include <QList>
#include <QPoint>
#include <memory>

class QDragEnterEvent;
class QDropEvent;

namespace Qvx {

class AbstractResource;
class ResourceListModel;
class ResourceListView;
class ResourcesView;

// What the owner of a resources view does with drags over its grid and with the context menu of a resource;
// the view owns the installed one.
class ResourcesViewDelegate
{
public:
    virtual ~ResourcesViewDelegate() = default;
    virtual void dragEnter(ResourcesView* view, QDragEnterEvent* event) = 0;
    virtual void drop(ResourcesView* view, QDropEvent* event) = 0;
    // `pos` in the coordinates of the grid's viewport.
    virtual void contextMenu(ResourcesView* view, const QPoint& pos, Qvx::AbstractResource* resource) = 0;
};

// The filterable resource browser of the shelf: a thumbnail grid under a query bar, and a filter editor on the
// left that builds a text query from selected folders, selected usages or typed text. Its working filter holds
// the given filter flattened into one term, the queries the user saved, then the editor's text query and the
// search text; the grid lists the fixed terms' resources narrowed by the last two, edited(bool) tells whether
// the user's filter differs from the given one, and a click on a resource applies it to the edited tool.
// GUI thread only.
class ResourcesView : public Style::StylableWidget
{
    Q_OBJECT

public:
    enum IconMode
    {
        SmallIcons = 0,
        MediumIcons = 1,
        LargeIcons = 2,
    };

    explicit ResourcesView(const ResourcesFilter& filter);
    ~ResourcesView() override;

    // The reference of later resets; the working filter starts again from it.
    void setFilter(const ResourcesFilter& filter);
    // Copies that keep the filters' default links.
    ResourcesFilter currentFilter() const;
    ResourcesFilter referenceFilter() const;
    ResourcesFilter assignedFilter() const { return referenceFilter(); }

    // Adds the listed ones to the grid's selection and scrolls to the first; false when none is listed.
    bool selectResources(const QList<Qvx::AbstractResource*>& resources);
    void clearSelection();
    // Owned by the view from now on; null removes the installed one.
    void setDelegate(ResourcesViewDelegate* delegate);
    // A widget of the owner's at the start of the header row.
    void insertHeaderWidget(QWidget* widget);

    ResourceListView* resourcesList() const;
    ResourceListModel* model() const;

public slots:
    // 0, 1 or 2 (IconMode); any other value is ignored.
    void setIconSize(int sizeMode);

signals:
    void edited(bool modified);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
