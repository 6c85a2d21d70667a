#pragma once

// The shelf dock: a list of tabs (built-in queries per resource kind, then the user's saved queries) beside
// one resources view showing the selected tab's filter, which the user refines; buttons collapse the tab
// list, make sub-shelves (docks of their own showing one filter), save the view's filter as a tab, hide the
// built-in tabs and open the import dialog; an undo bar offers to undo the last resource operation. Saved
// queries and sub-shelves live in "shelf.ini" in the documents folder: read when the shelf is made, written
// when a project is about to close and when the shelf goes. Made once at start-up, GUI thread only.

#include "k7widgets/src/StylableWidget.h"

#include <QString>
#include <memory>

namespace Qvx {

class ResourcesFilter;

class Shelf : public Style::StylableWidget
{
    Q_OBJECT

public:
    explicit Shelf(QWidget* parent = nullptr);
    ~Shelf() override;

    // "shelf.ini" in the documents folder.
    static QString shelfIniPath();
    // The name a saved query or a sub-shelf made from the filter gets: the label of its first term and the last
    // part of its last non-empty value, joined by " - "; empty when it has neither.
    static QString defaultFilterName(const ResourcesFilter& filter);

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
