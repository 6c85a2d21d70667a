#pragma once

#include <QStandardItemModel>
#include <QString>
#include <QVariant>
#include <functional>

namespace Qvx {

// The rows of the texture-set stack selector: a texture set with several stacks (or one labelled stack) as a
// row holding one checkable row per stack, any other as a single checkable stack row. A stack row holds the
// stack's uid (quint64) under Qt::UserRole + 1 and, when the stack lacks channels of the source, a warning icon
// in its second column. GUI thread only.
class StacksSelectorModel : public QStandardItemModel
{
public:
    struct StackEntry
    {
        QString text;
        QVariant id;
        bool checked = false;
        bool mismatch = false;
    };

    StacksSelectorModel();

    QStandardItem* addTextureSet(const QString& text);
    // Appended under `parent`, or at the top level when it is null.
    void addStack(const StackEntry& entry, QStandardItem* parent);
};

// Depth first over column 0 below `start` (parents before their children): each checkable item goes to
// `visit`, and a false answer ends the walk; true when the walk ran to its end.
bool forEachCheckableItem(
    QStandardItemModel* model, const std::function<bool(QStandardItem*)>& visit, const QModelIndex& start = {});

} // namespace Qvx
