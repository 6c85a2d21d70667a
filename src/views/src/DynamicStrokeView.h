#pragma once

#include "views/src/IDynamicStrokeView.h"

#include <memory>

class QComboBox;
class QLabel;

namespace Qvx {

class Slider;

// The "Dynamic Controls" block of a procedural brush source (a DataSourceProcedural): which of the inputs the
// paint engine feeds per stroke its graph has ("$randomseed", "$time", "stampIndex"), how the seed and the
// first stamp index are wired to the stroke ("strokeWires" bits 0x4, 0x8 and 0x20) and how many stamps a cycle
// has ("stampCycleCount"). Its edits apply at once, outside the undo history; the graph is scanned again only
// when the source names another graph. GUI thread only.
class DynamicStrokeView : public IDynamicStrokeView
{
    Q_OBJECT

public:
    explicit DynamicStrokeView(QWidget* parent = nullptr);
    ~DynamicStrokeView() override;

    bool hasDynamicInputs() const override;
    bool isRandomSeedWired() const override;

    QLabel* activeWires() const;
    QComboBox* randomSeedWire() const;
    QComboBox* stampStart() const;
    Slider* stampCycleWire() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
