/*
 * Turns the terms of a ResourcesFilter into a row of boxes and spells out their queries as HTML
 * for the tool tips. QueryItemsWidget gives each shown term to the box at the same index; the box
 * parses the query, takes its style type and short text from the groups, and builds its tool tip
 * with the describe functions, which nest from query to group to term. A click on a delete button
 * leaves the row as a term index; nothing here changes the filter itself.
 */
#include "resourcesview/src/QueryItems.h"

#include "k7widgets/src/Style.h"
#include "k7widgets/src/StyleProperties.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace Qvx {

namespace {

// Free functions have no tr() of their own, so their strings are looked up under this context;
// changing it loses their existing translations.
constexpr char kContext[] = "Qvx::ResourcesView";

QString translated(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// 0 marks a group without a field. An unknown letter gives an empty label, so the description goes
// on with the operator and value alone.
QString fieldLabel(char field)
{
    switch (field) {
    case 'u':
        return translated("usage");
    case 'n':
        return translated("name");
    case 's':
        return translated("location");
    case 'p':
        return translated("path");
    case 'c':
        return translated("category");
    case 't':
        return translated("tag");
    case 0:
        return translated("any property");
    default:
        return QString();
    }
}

QString operatorLabel(char op)
{
    switch (op) {
    case 0:
        return translated("matches approximately");
    case '!':
        return translated("contains");
    case '#':
        return translated("matches regular expression");
    case '$':
        return translated("ends with");
    case '=':
        return translated("equals");
    case '^':
        return translated("starts with");
    default:
        return QString();
    }
}

// Preformatted white space keeps the four spaces that describeGroup puts before "or"; HTML would
// otherwise collapse them.
QString toolTipOf(const QString& body)
{
    return QStringLiteral("<html><p style='white-space:pre'>%1</p></html>").arg(body);
}

} // namespace

// The arguments go into one arg() call because that replaces all markers in a single pass. With
// chained calls, a search text containing "%1" would itself be substituted.
QString describeTerm(const ResourcesDB::QueryTerm& term)
{
    const QString colour = Style::roleColor(1).name();
    const QString value = QStringLiteral("<font color='%1'>%2</font>").arg(colour, term.text.toHtmlEscaped());
    if (term.negated)
        return translated("<font color='%1'>don't</font> %2 %3").arg(colour, operatorLabel(term.op), value);
    return translated("%1 %2").arg(operatorLabel(term.op), value);
}

// The field label appears once, before the first alternative: field 'u' with "=" terms a and b
// reads "usage equals a", then "or equals b" on an indented line.
QString describeGroup(const ResourcesDB::QueryGroup& group)
{
    QStringList terms;
    for (const ResourcesDB::QueryTerm& term : group.terms)
        terms << describeTerm(term);
    return QStringLiteral("%1 %2").arg(fieldLabel(group.field), terms.join(QStringLiteral("<br>    or ")));
}

QString describeQuery(const ResourcesDB::QueryGroups& groups)
{
    QStringList described;
    for (const ResourcesDB::QueryGroup& group : groups)
        described << describeGroup(group);
    return described.join(QStringLiteral("<br>and "));
}

QueryItemWidget::QueryItemWidget(QWidget* parent)
    : QFrame(parent)
    , layout_(new QHBoxLayout(this))
    , deleteButton_(new QToolButton(this))
    , label_(new QLabel(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    deleteButton_->setToolTip(tr("Delete filter"));
    layout_->addWidget(label_);
    layout_->addWidget(deleteButton_);
    connect(deleteButton_, &QToolButton::clicked, this, &QueryItemWidget::deleteRequested);
}

void QueryItemWidget::setItem(const ResourcesFilter::Term& term)
{
    // Returns before anything else is updated, so a hidden box keeps the text, type and tool tip
    // of its previous term.
    if (term.query.isEmpty()) {
        hide();
        return;
    }
    show();
    const ResourcesDB::Query parsed(term.query);
    const ResourcesDB::QueryGroups& groups = parsed.groups;
    QString type;
    if (!term.label.isEmpty()) {
        type = QStringLiteral("named_query");
        displayText_ = term.label;
        setToolTip(toolTipOf(QStringLiteral("%1:<br><br>%2").arg(term.label, describeQuery(groups))));
    } else {
        // A label takes precedence over the query's kind. Without one, just a query of a single
        // group gets the usage or path form; several groups, or none, show the raw query. The
        // check also guards the access to groups[0].
        const bool single = groups.size() == 1;
        QStringList values;
        if (single && groups[0].field == 'u') {
            type = QStringLiteral("usages_query");
            for (const ResourcesDB::QueryTerm& t : groups[0].terms)
                values << t.text;
            displayText_ = values.join(QLatin1Char(','));
        } else if (single && groups[0].field == 'p') {
            type = QStringLiteral("paths_query");
            for (const ResourcesDB::QueryTerm& t : groups[0].terms) {
                QString path = t.text;
                if (path.endsWith(QLatin1Char('/')))
                    path.chop(1);
                // Keeps the last folder: "shelf/wood/" loses its final slash and gives "wood".
                // Without any slash lastIndexOf returns -1, so mid(0) keeps the whole text.
                values << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            }
            displayText_ = values.join(QLatin1Char(','));
        } else {
            type = QStringLiteral("free_query");
            displayText_ = term.query;
        }
        setToolTip(toolTipOf(describeQuery(groups)));
    }
    setStyleProperty(this, "type", type);
    label_->setText(label_->fontMetrics().elidedText(displayText_, Qt::ElideRight, 40));
}

QueryItemsWidget::QueryItemsWidget(QWidget* parent)
    : QWidget(parent)
    , layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void QueryItemsWidget::setItems(const ResourcesFilter& filter, int skip)
{
    setUpdatesEnabled(false);
    const int n = filter.termCount() - skip;
    // Covers the new terms and the existing boxes. With 2 terms and 5 boxes, boxes 2 to 4 are
    // hidden; if `skip` exceeds the term count, n is negative and every box is hidden.
    const int count = std::max(n, int(items_.size()));
    for (int i = 0; i < count; ++i) {
        if (i >= items_.size()) {
            auto* item = new QueryItemWidget(this);
            items_.append(item);
            // The captured index stays valid because boxes are appended in order and never removed
            // or moved.
            connect(item, &QueryItemWidget::deleteRequested, this, [this, i] { emit deleteRequested(i); });
            // The expanding spacer stays the last layout item, so the boxes remain packed at the
            // left.
            layout_->insertWidget(layout_->count() - 1, item);
        }
        QueryItemWidget* item = items_[i];
        if (i < n) {
            // Must precede setItem, which hides the box again when the term's query is empty.
            item->show();
            item->setItem(filter.termAt(i));
            setStyleProperty(item, "last", i == n - 1);
        } else {
            item->hide();
        }
    }
    setUpdatesEnabled(true);
}

} // namespace Qvx
