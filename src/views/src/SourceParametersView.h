#pragma once

#include "data/src/Object.h"
#include "datautils/src/UniformValue.h"
#include "dataviews/src/AbstractDataView.h"

#include <QList>
#include <memory>

namespace Qvx {

class SourceSelector;

// The panel of one source slot of a tool: the transparency source, the stencil source, the source of one
// channel, or (for a grey-level tool) its single source. A selector on top puts a picked resource or anchor
// into the slot or clears it; below it, the parameters of the source found in the slot: a value editor for a
// uniform source, the procedural's panel (with its dynamic-stroke block and, for several outputs, the output
// feeding the slot) for a procedural one, the reference panel for a reference. Its data is the tool: the source
// is looked up through the slot at each refresh, so an edit that replaces it shows the new one. Every change
// leaves as edit requests forming one step. GUI thread only.
class SourceParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit SourceParametersView(QWidget* parent = nullptr);
    ~SourceParametersView() override;

    // Once, before the panel gets data. `monoChannel`: the panel of a grey-level tool (channel slot 0).
    void setSourceSlot(const UniformValue& slot, const QString& title, bool monoChannel);
    // Reloads.
    void setTitle(const QString& title);

    SourceSelector* selector() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private slots:
    void onOutputChanged(int index);
    void onSourcesSelected(QList<Qvx::Object> sources);
    void clear();

public:
    struct Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
