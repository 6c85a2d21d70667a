#pragma once

#include "data/src/Object.h"

#include <QAbstractListModel>
#include <memory>
#include <vector>

namespace Qvx {

// The anchor points an action may take as the source of its content, for the pickers of the panel that edits
// the action: labels and anchor icons ("anchor_mask.svg" for an anchor in a layer's mask stack). The list is
// computed only by update(), over the open document's reference bookkeeping, so that setting the action
// alone costs nothing; an entry whose anchor left the document since shows nothing. GUI thread only.
class AnchorListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit AnchorListModel(QObject* parent = nullptr);
    ~AnchorListModel() override;

    // Keeps the list of the previous action until the next update().
    void setAction(const Object& action);
    void setTool(const Object& tool) { setAction(tool); }
    Object action() const;

    // A copy of the anchor of the index's row; null for an index outside the list.
    Object anchorAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

public slots:
    // The anchors the action may reference, ordered by label; none for an action of no known tool type.
    void update();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
