#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <QColor>
#include <memory>

class QTextEdit;
class QTreeView;

namespace Qvx {

// The property panel of every layer: the tree of the layer's instance family (its ultimate source and every
// instance descending from it, paths as texts, instances in error drawn in errorColor) with the shown layer
// current, and below it why the shown instance is in error (a cycle, or a source that no longer exists).
// Clicking a row makes its stack the edited one and its layer the edition target. It only reads the document:
// no edit requests.
//
// It watches the layer's data context itself and reloads after the outermost change batch; the tree is rebuilt
// only when the instance analysis' signature or the root changes, other changes refresh the texts. GUI thread
// only.
class LayerInstanceView : public AbstractDataView
{
    Q_OBJECT
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor)

public:
    explicit LayerInstanceView(QWidget* parent = nullptr);
    ~LayerInstanceView() override;

    QColor errorColor() const;
    void setErrorColor(const QColor& color);

    QTreeView* instancesView() const;
    QTextEdit* errorMessage() const;
    // Full rebuilds of the tree so far.
    int rebuildCount() const;

    // The item roles of the tree.
    static constexpr int UidRole = Qt::UserRole + 1;
    static constexpr int ErrorRole = Qt::UserRole + 2;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void watchData(const Object& object) override;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
