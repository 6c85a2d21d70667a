#pragma once

#include "views/src/AnchorReferences.h"
#include "views/src/SelectionItem.h"

#include <QMimeData>
#include <QVector>

namespace Qvx {

// The layer stack panel's clipboard and drag content: detached copies of layers (or, for a part copy, of one
// layer) with the part each row had selected. It declares no MIME format, so only this running application,
// recognising it by its class, can paste it. GUI thread only.
class ObjectMimeData : public QMimeData
{
    Q_OBJECT

public:
    enum Flag
    {
        Copied = 0,
        Cut = 1, // the copied layers were removed from the document
        LayerPart = 2, // one whole layer, kept for the part its item names
    };

    // `followers`: for a cut, the references that followed the cut layers' anchors, by the copies' anchor uids.
    ObjectMimeData(const QVector<SelectionItem>& items, int flags, std::vector<ReferenceLink> followers = {});

    const QVector<SelectionItem>& items() const { return items_; }
    int flags() const { return flags_; }
    const std::vector<ReferenceLink>& followers() const { return followers_; }
    // Every item's object still valid.
    bool isUsable() const;

    QStringList formats() const override { return {}; }
    bool hasFormat(const QString&) const override { return false; }

private:
    QVector<SelectionItem> items_;
    int flags_ = Copied;
    std::vector<ReferenceLink> followers_;
};

} // namespace Qvx
