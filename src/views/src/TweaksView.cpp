/*
 * Fills a panel with rows of tweak editors and keeps them in step with the delegate's descriptors.
 * A reload goes through rebuild, which drops all content, asks the delegate for each tweak's
 * descriptor and passes both to place. The delegate's tweakUpdated signal ends in place too, which
 * then keeps, replaces or moves the existing row. The maps from group paths to levels, from groups
 * to tweaks and from identifiers to rows are shared by these paths and must be cleared together
 * with the widgets they point to.
 */
#include "views/src/TweaksView.h"

#include "data/src/DataClassType.h"
#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "datautils/src/ITweaksDelegate.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/GroupWidget.h"
#include "paintdata/src/DataTweaks.h"
#include "views/src/TweakEditors.h"
#include "views/src/ViewsLogChannels.h"

#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// Read when a group is built and written when it is folded or unfolded, so a rebuild brings the
// groups back as they were left.
const char kCollapsedState[] = "collapsedState";

// One level of rows: a grid (labels in column 0, editors in column 1, full rows across both) above a stretch.
class TweaksWidget : public QWidget
{
public:
    TweaksWidget()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        grid = new QGridLayout();
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(10);
        grid->setColumnMinimumWidth(0, 50);
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
        column->addStretch();
    }

    // Hands out 0, 1, 2 and so on and never reuses a number. A deleted row leaves its grid row
    // empty, so the rows below keep their positions.
    int takeRow() { return rows++; }

    QGridLayout* grid = nullptr;
    int rows = 0;
};

// The label stays at the top of tall editors.
QWidget* labelCell(const QString& text)
{
    auto* cell = new QWidget();
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QLabel(text));
    column->addStretch();
    return cell;
}

// The search starts at the parent, so a group passed in is never its own answer.
GroupWidget* enclosingGroup(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* group = qobject_cast<GroupWidget*>(up))
            return group;
    }
    return nullptr;
}

// isVisibleTo tells whether a child would show if the level did, so the answer also holds while
// the panel or the group is itself hidden. The search goes through all depths: content in a nested
// group counts.
bool showsSomething(TweaksWidget* level)
{
    const QList<QWidget*> children = level->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->isVisibleTo(level))
            return true;
    }
    return false;
}

// The tweak must be a DataTweakBase; hasTweakArray has checked the array's element type before
// rows are built.
std::string identifierOf(const Object& tweak)
{
    return tweak.as<PaintData::DataTweakBase>()->identifier;
}

} // namespace

// A QObject so that it can receive the group and delegate signals, but without a parent: the
// panel's unique_ptr owns it. Q_OBJECT in a .cpp file needs the include of "TweaksView.moc" at the
// end.
class TweaksView::Impl_ : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        // Turns null by itself when the row's widget is deleted.
        QPointer<TweakView> view;
        // The descriptor the row was created from. place compares only its widget kind, which a
        // kept row shares with its newer descriptor.
        TweakDescPtr desc;
    };

    Impl_(TweaksView* owner, bool collapsed)
        : owner_(owner)
        , collapsedByDefault_(collapsed)
    {
    }

    // Deleting the content deletes every row and group inside it. groups_ and groupOwners_ hold
    // raw pointers to those widgets, so they are emptied in the same step.
    void clearContent()
    {
        delete content_;
        content_ = nullptr;
        groups_.clear();
        groupOwners_.clear();
        entries_.clear();
    }

    void setContent(QWidget* widget)
    {
        content_ = widget;
        owner_->layout()->addWidget(widget);
    }

    void rebuild(const Object& object)
    {
        clearContent();
        try {
            // Without a delegate or a tweak array the panel stays blank; only an array that exists
            // but is empty gets the "No Parameters" label.
            if (!delegate_ || !hasTweakArray(object, path_))
                return;
            const std::string member = path_.toStdString();
            const auto count = int32_t(object.arraySize(member));
            if (count == 0) {
                setContent(new QLabel(QStringLiteral("<i>%1</i>").arg(TweaksView::tr("No Parameters"))));
                return;
            }
            auto* root = new TweaksWidget();
            // The root level is stored under the empty path before any row is placed, because
            // groupFor starts from it.
            groups_.insert(QString(), root);
            setContent(root);
            for (int32_t i = 0; i < count; ++i) {
                const Object tweak = object.getObjectAt(member, i);
                // A tweak for which the delegate has no descriptor gets no row.
                if (TweakDescPtr desc = delegate_->findTweakValue(tweak))
                    place(tweak, desc);
            }
        } catch (const DataException& error) {
            // Rows placed before the error stay in the panel.
            logCaught(kTweaksViewLog, __FILE__, __LINE__, error);
        }
    }

    // Returns the level for a path, creating the missing groups on the way. For "Base/Color" it
    // looks up "Base", then "Base/Color"; if only the first exists, one group titled "Color" is
    // added as the next row of the "Base" level.
    TweaksWidget* groupFor(const QString& path, const Object& tweak)
    {
        if (path.isEmpty())
            return groups_.value(QString());
        const QStringList sections = path.split(QLatin1Char('/'));
        TweaksWidget* parent = groups_.value(QString());
        for (int n = 0; n < sections.size(); ++n) {
            const QString prefix = QStringList(sections.mid(0, n + 1)).join(QLatin1Char('/'));
            TweaksWidget* level = groups_.value(prefix);
            if (!level) {
                level = new TweaksWidget();
                auto* group = new GroupWidget(sections[n]);
                group->contentLayout()->addWidget(level);
                parent->grid->addWidget(group, parent->takeRow(), 0, 1, 2);
                groups_.insert(prefix, level);
                // Recorded before the connection and before setCollapsed, so that a signal sent
                // while the state is restored finds its tweak.
                groupOwners_.insert(group, tweak);
                connect(group, &GroupWidget::collapsed, this, &Impl_::onGroupCollapsed);
                group->setCollapsed(tweak.property(QLatin1String(kCollapsedState), collapsedByDefault_).toBool());
            }
            parent = level;
        }
        return parent;
    }

    void decorate(QWidget* cell, const TweakDescPtr& desc, TweaksWidget* level)
    {
        GroupWidget* group = enclosingGroup(level);
        // The group is shown first because an earlier descriptor may have hidden it; whether it
        // must be hidden again is decided below, after the cell's own visibility is set.
        if (group)
            group->show();
        const QVariantMap& options = desc->options();
        const bool visible = options.value(QStringLiteral("visible"), true).toBool();
        cell->setVisible(visible);
        cell->setToolTip(options.value(QStringLiteral("description")).toString());
        cell->setStatusTip(options.value(QStringLiteral("statustip")).toString());
        // This cell may have been the last visible one in its group.
        if (!visible && group)
            hideGroupIfEmpty(level);
    }

    void hideGroupIfEmpty(TweaksWidget* level)
    {
        GroupWidget* group = enclosingGroup(level);
        if (group && !showsSomething(level))
            group->hide();
    }

    // The label cell of `widget`'s row, null for a full row.
    static QWidget* labelOf(QWidget* widget, TweaksWidget* level)
    {
        // The index is negative when the widget is not in this grid.
        const int index = level->grid->indexOf(widget);
        if (index < 0)
            return nullptr;
        int row, column, rowSpan, columnSpan;
        level->grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Full rows start in column 0, so only a widget in column 1 has a label beside it.
        if (column != 1)
            return nullptr;
        QLayoutItem* label = level->grid->itemAtPosition(row, 0);
        return label ? label->widget() : nullptr;
    }

    // When a labelled row is hidden, the first call still finds the label visible and leaves the
    // group shown; the second call hides the label, and then the group if nothing else shows.
    void decorateRow(QWidget* widget, const TweakDescPtr& desc, TweaksWidget* level)
    {
        decorate(widget, desc, level);
        if (QWidget* label = labelOf(widget, level))
            decorate(label, desc, level);
    }

    // Has three outcomes: the row is kept and updated, its view is replaced in the same cell, or a
    // new row is added at the end of the level, after removing the old one if the tweak changed
    // group.
    void place(const Object& tweak, const TweakDescPtr& desc)
    {
        const QString id = QString::fromStdString(identifierOf(tweak));
        // A copy, because the insert below overwrites the entry; an unknown identifier gives one
        // with a null view.
        const Entry old = entries_.value(id);
        TweaksWidget* level = groupFor(desc->group, tweak);
        // TweaksWidget has no Q_OBJECT, so qobject_cast cannot be used for it.
        auto* oldLevel = old.view ? dynamic_cast<TweaksWidget*>(old.view->parentWidget()) : nullptr;
        // The editor survives only if level, widget kind and tweak class are all unchanged. A view
        // without an editor is always built again.
        if (old.view && old.view->editor() && oldLevel == level && old.desc->widget == desc->widget
            && old.view->data().typeName() == tweak.typeName()) {
            old.view->setData(tweak);
            decorateRow(old.view, desc, level);
            applyTweakOptions(old.view, desc);
            return;
        }
        // A row without editor is kept too, so that a later descriptor replaces it instead of adding a second row.
        const CreatedTweakView made = createTweakView(tweak, desc, owner_);
        entries_.insert(id, Entry { made.view, desc });
        // The new view takes over the old one's cell, so the row number and the label cell stay as
        // they are.
        if (old.view && oldLevel == level && level->grid->replaceWidget(old.view, made.view)) {
            delete old.view;
            decorateRow(made.view, desc, level);
            return;
        }
        if (old.view && oldLevel) {
            // The tweak moved to another group: its old row goes, the new one is placed as a new row.
            delete labelOf(old.view, oldLevel);
            // The label goes first, since labelOf finds it through the old view's place in the
            // grid. The group is checked last, when both cells are gone.
            delete old.view;
            hideGroupIfEmpty(oldLevel);
        }
        if (made.fullRow) {
            level->grid->addWidget(made.view, level->takeRow(), 0, 1, 2);
            decorate(made.view, desc, level);
            return;
        }
        QWidget* label = labelCell(made.label);
        // Taken once for both cells, since each call moves on to a new row.
        const int row = level->takeRow();
        level->grid->addWidget(label, row, 0);
        level->grid->addWidget(made.view, row, 1);
        decorate(label, desc, level);
        decorate(made.view, desc, level);
    }

    // Ends the previous watch in every case, so an invalid object simply leaves nothing watched. A
    // change of the array member reloads the whole panel.
    void watch(const Object& object)
    {
        delete watcher_;
        watcher_ = nullptr;
        if (!object.isValid())
            return;
        watcher_ = createMemberWatcher(object, path_.toStdString());
        connect(watcher_, &ObjectMemberWatcher::dataChanged, owner_, &TweaksView::reloadData);
    }

public slots:
    // sender() identifies the group, so this works only as a slot called by a signal; a group not
    // in the map is ignored.
    void onGroupCollapsed(bool state)
    {
        auto* group = qobject_cast<GroupWidget*>(sender());
        const auto owner = groupOwners_.constFind(group);
        if (owner != groupOwners_.constEnd())
            Object(owner.value()).setProperty(QLatin1String(kCollapsedState), state, false);
    }

    // Updates existing rows only: a tweak without a row, or a descriptor naming a group not built
    // yet, is ignored.
    void onTweakUpdated(const QString& tweakId, TweakDescPtr desc)
    {
        if (!desc || !groups_.contains(desc->group) || !entries_.contains(tweakId))
            return;
        try {
            const Object object = owner_->data();
            const std::string member = path_.toStdString();
            const auto count = int32_t(object.arraySize(member));
            for (int32_t i = 0; i < count; ++i) {
                const Object tweak = object.getObjectAt(member, i);
                // The tweak is fetched from the current data by its identifier, and the search
                // stops at the first match.
                if (QString::fromStdString(identifierOf(tweak)) == tweakId) {
                    place(tweak, desc);
                    return;
                }
            }
        } catch (const DataException& error) {
            logCaught(kTweaksViewLog, __FILE__, __LINE__, error);
        }
    }

public:
    TweaksView* owner_;
    QString path_;
    QPointer<QWidget> content_;
    // Not owned; turns null when the delegate is destroyed.
    QPointer<ITweaksDelegate> delegate_;
    QMetaObject::Connection delegateConnection_;
    QMap<GroupWidget*, Object> groupOwners_;
    // Levels by full group path, with the root under the empty string.
    QMap<QString, TweaksWidget*> groups_;
    QMap<QString, Entry> entries_;
    bool collapsedByDefault_;
    // Owned, and without a parent, hence the delete in the destructor.
    ObjectMemberWatcher* watcher_ = nullptr;

    ~Impl_() override { delete watcher_; }
};

TweaksView::TweaksView(QWidget* parent, bool groupsCollapsedByDefault)
    : ITweaksView(parent)
    , impl_(std::make_unique<Impl_>(this, groupsCollapsedByDefault))
{
    // setContent adds to this layout, so it must exist before the first reload.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
}

TweaksView::~TweaksView()
{
    // Removes the rows while impl_ and the panel are still whole; otherwise the QWidget destructor
    // would delete them after impl_ is gone.
    impl_->clearContent();
}

// Does not rebuild: rows made with the former delegate stay until the next reload.
void TweaksView::setDelegate(ITweaksDelegate* delegate)
{
    if (impl_->delegate_)
        disconnect(impl_->delegateConnection_);
    impl_->delegate_ = delegate;
    if (delegate)
        impl_->delegateConnection_
            = connect(delegate, &ITweaksDelegate::tweakUpdated, impl_.get(), &Impl_::onTweakUpdated);
}

ITweaksDelegate* TweaksView::delegate() const
{
    return impl_->delegate_;
}

void TweaksView::setDataPath(const QString& member)
{
    impl_->path_ = member;
    // The watcher is tied to a member name, so a new path needs a new watcher as well as a reload.
    watchData(data());
    reloadData();
}

// Acts on the editors present now, found by object name; the labels are untouched and nothing is
// remembered for rows built later.
void TweaksView::setTweakEnabled(const QString& tweakId, bool enabled)
{
    if (!impl_->content_)
        return;
    const QList<QWidget*> editors = impl_->content_->findChildren<QWidget*>(tweakId);
    for (QWidget* editor : editors)
        editor->setEnabled(enabled);
}

// Looks at the data, not at the rows: tweaks without a descriptor count too. The array check comes
// first so that arraySize is asked only of a valid array.
bool TweaksView::isEmpty() const
{
    const Object object = data();
    return !hasTweakArray(object, impl_->path_) || object.arraySize(impl_->path_.toStdString()) == 0;
}

bool TweaksView::hasTweakArray(const Object& object, const QString& member)
{
    if (!object.isValid())
        return false;
    const DataMemberType* found = object.findMember(member.toStdString());
    // Compares the declared element type by its exact name, so an array declared with another
    // class is refused.
    return found && found->kind == MemberKind_ObjectArray && found->typeName == "DataTweakBase";
}

void TweaksView::updateFromData(const Object& object)
{
    impl_->rebuild(object);
}

void TweaksView::clearData()
{
    impl_->clearContent();
}

void TweaksView::watchData(const Object& object)
{
    // If creating the watcher fails, the old one is already gone and watcher_ is null, so the
    // panel is left unwatched but consistent.
    try {
        impl_->watch(object);
    } catch (const DataException& error) {
        logCaught(kTweaksViewLog, __FILE__, __LINE__, error);
    }
}

} // namespace Qvx

#include "TweaksView.moc"
