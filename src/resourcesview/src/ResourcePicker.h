#pragma once

#include "data/src/Object.h"
#include "resourcesview/src/AnchorListModel.h"

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QMenu;

namespace Qvx {

class AbstractResource;
class ResourcesFilter;

// A pop-up menu at a screen position in which the user picks one resource of a resources filter, from a
// searchable icon grid, or, when the caller supplies them, one anchor point from a second page. The search
// field starts with the filter's last term and edits it in place, so the standard working filters remember
// it until they are reset. Created for one use: popup() runs the menu and returns once it closed, after the
// signals of the choice. GUI thread only.
class ResourcePicker : public QObject
{
    Q_OBJECT

public:
    enum AnchorsOption
    {
        ShowAnchorsFirst = 1,
    };
    Q_DECLARE_FLAGS(AnchorsOptions, AnchorsOption)

    // The anchor points a panel offers beside the resources; `options` may be empty.
    struct Anchors
    {
        AnchorListModel model;
        std::function<AnchorsOptions()> options;
    };

    // The grid lists the filter's resources but its last term, which the search field edits; `filter` must
    // not be null and must outlive the picker.
    explicit ResourcePicker(ResourcesFilter* filter);
    ~ResourcePicker() override;

    // Null offers resources only.
    void setAnchors(Anchors* anchors);
    void popup(const QPoint& globalPos);
    // The last resource chosen in this picker; null until one is.
    AbstractResource* selectedResource() const;
    AbstractResource* chosenResource() const { return selectedResource(); }

    // The pop-up menu while it is open; null otherwise.
    QMenu* menu() const;

signals:
    void resourceSelected(Qvx::AbstractResource* resource);
    void anchorSelected(Qvx::Object anchor);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_OPERATORS_FOR_FLAGS(Qvx::ResourcePicker::AnchorsOptions)
