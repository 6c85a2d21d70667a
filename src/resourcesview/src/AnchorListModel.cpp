/*
 * Holds an action and a list of the anchors it may reference, and serves that list to Qt views as
 * labels and icons. Setting the action stores it and nothing more; update() asks the ToolPresenter
 * for the anchors and replaces the rows. In between, data() checks each anchor again before
 * reading it, because the document may have changed.
 */
#include "resourcesview/src/AnchorListModel.h"

#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataActions.h"

#include <QIcon>

namespace Qvx {

struct AnchorListModel::Impl
{
    Object action;
    std::vector<Object> anchors;
};

AnchorListModel::AnchorListModel(QObject* parent)
    : QAbstractListModel(parent)
    , impl_(std::make_unique<Impl>())
{
}

AnchorListModel::~AnchorListModel() = default;

void AnchorListModel::setAction(const Object& action)
{
    impl_->action = action;
}

Object AnchorListModel::action() const
{
    return impl_->action;
}

void AnchorListModel::update()
{
    // Clearing and filling happen within one reset, so views drop their old indexes and read the
    // rows afresh. An action without a valid tool leaves the list empty, but the reset still has
    // to be ended.
    beginResetModel();
    impl_->anchors.clear();
    const ToolPresenter tool(impl_->action);
    if (tool.isValid()) {
        for (const Object& anchor : tool.availableAnchors(K7AppState::instance()->instancesInfo()))
            impl_->anchors.push_back(anchor);
    }
    endResetModel();
}

Object AnchorListModel::anchorAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return Object();
    return impl_->anchors[static_cast<std::size_t>(index.row())];
}

int AnchorListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(impl_->anchors.size());
}

QVariant AnchorListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return QVariant();
    const Object anchor = anchorAt(index);
    // The list is only rebuilt when shown: an anchor deleted or cut out of the document since then is
    // painted empty instead of failing its typed access in the middle of a paint.
    if (anchor.isNull() || anchor.parent().isNull() || !dynamic_cast<PaintData::DataActionAnchor*>(anchor.instance()))
        return QVariant();
    if (role == Qt::DisplayRole) {
        const PaintData::ByteArray& label = anchor.as<PaintData::DataActionAnchor>()->label;
        // The label is stored as UTF-8 bytes and passed with its length, so it needs no closing
        // zero.
        return QString::fromUtf8(label.data(), static_cast<int>(label.size()));
    }
    return QIcon(editionLocation(anchor) == 3 ? QStringLiteral("style:views/icons/anchor_mask.svg")
                                              : QStringLiteral("style:views/icons/anchor.svg"));
}

} // namespace Qvx
