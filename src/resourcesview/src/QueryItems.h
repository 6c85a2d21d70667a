#pragma once

// The query bar of the resources view: one small box per term of its working filter, coloured by the kind of
// query it holds, with a tool tip that spells the query out in words and a button that deletes it.

#include "resourcesdb/src/Query.h"
#include "resourcesview/src/ResourcesFilter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QToolButton>

namespace Qvx {

// A query as readable HTML: each group on a line of its own ("usage equals texture", "<br>and "), its
// alternatives joined by "<br>    or ", values in the accent colour and escaped.
QString describeQuery(const ResourcesDB::QueryGroups& groups);
QString describeGroup(const ResourcesDB::QueryGroup& group);
QString describeTerm(const ResourcesDB::QueryTerm& term);

// One term: its label (or the folders, usages or text it holds) elided to 40 pixels, the style property
// "type" ("named_query", "usages_query", "paths_query", "free_query"), hidden while its query is empty.
class QueryItemWidget : public QFrame
{
    Q_OBJECT

public:
    explicit QueryItemWidget(QWidget* parent = nullptr);

    void setItem(const ResourcesFilter::Term& term);
    // The full text the label elides.
    QString displayText() const { return displayText_; }
    QLabel* label() const { return label_; }

signals:
    void deleteRequested();

private:
    QPointer<QHBoxLayout> layout_;
    QPointer<QToolButton> deleteButton_;
    QPointer<QLabel> label_;
    QString displayText_;
};

// The row of boxes. Boxes are made as needed and only hidden when fewer terms are shown, so a box keeps its
// position, which is also its term's position in the filter.
class QueryItemsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QueryItemsWidget(QWidget* parent = nullptr);

    // The filter's terms but the last `skip`; the last shown position carries "last" = true.
    void setItems(const ResourcesFilter& filter, int skip);
    const QList<QPointer<QueryItemWidget>>& items() const { return items_; }

signals:
    void deleteRequested(int index);

private:
    QList<QPointer<QueryItemWidget>> items_;
    QPointer<QHBoxLayout> layout_;
};

} // namespace Qvx
