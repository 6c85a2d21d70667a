#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Qvx {

class AbstractResource;

// The properties pane at the top of a shelf resource's context menu: name, usages, shelf path, category and
// tags, and for a procedural graph its author, author URL, physical size and description; rows without a
// value are hidden. The name of a preset on a writable shelf is edited in place, which renames the preset.
// Filled once; the resource is not owned and may go while the pane lives. GUI thread only.
class ResourceView : public QWidget
{
    Q_OBJECT

public:
    ResourceView(AbstractResource* resource, QWidget* parent = nullptr);
    ~ResourceView() override;

private slots:
    void on_editableName_editingFinished();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
