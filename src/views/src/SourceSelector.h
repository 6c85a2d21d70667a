#pragma once

#include "data/src/Object.h"
#include "dataviews/src/AbstractDataView.h"

#include <QList>
#include <memory>

namespace Qvx {

class AbstractResource;
class DataContext;
class ResourceDropZone;

// The drop zone a source panel shows in place of one source (bitmap, procedural, uniform, reference or none):
// what feeds the channel or material, and where the user picks another resource or an anchor point. A choice
// becomes new source objects of the open document, not yet inserted anywhere, handed to the owner through
// sourcesSelected; the owner inserts them and sets the selector's data again. The only edits the selector asks
// for itself are the colour-space choices of its advanced menu, sent as its own edit requests. It watches its
// source itself, ignoring the channel mapping of a reference ("bindings"). GUI thread only.
class SourceSelector : public AbstractDataView
{
    Q_OBJECT
    Q_PROPERTY(SelectorMode mode READ mode WRITE setMode)

public:
    enum SelectorMode
    {
        UNKNOWN_MODE = 0,
        SINGLE_CHANNEL = 1,
        MATERIAL = 2,
    };
    Q_ENUM(SelectorMode)

    explicit SourceSelector(QWidget* parent = nullptr);
    ~SourceSelector() override;

    SelectorMode mode() const;
    void setMode(SelectorMode mode);
    void setTitle(const QString& title);
    // A standard working filter by name ("Materials picker"); an empty name offers none.
    void setResourcesFilter(const QString& filterName);
    // The tool whose available anchor points the picker offers; an invalid one offers none.
    void setAnchorsTool(const Object& tool);
    ResourceDropZone* dropZone() const;

    // The sources a resource gives in `context` for a selector in `mode`; empty, with a warning on "Source
    // Selector", when it gives none.
    static QList<Object> createSourcesFromResource(AbstractResource* resource, DataContext* context, SelectorMode mode);
    // One reference source to the anchor; empty on a data error.
    static QList<Object> createReferenceSources(const Object& anchor, DataContext* context, SelectorMode mode);

public slots:
    void setToolTip(const QString& toolTip);

signals:
    void clearRequested();
    // Never empty.
    void sourcesSelected(QList<Qvx::Object> sources);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void watchData(const Object& object) override;

public:
    class Impl_;

private:
    // A QObject of its own, the drop zone's event filter; deleted with the view.
    Impl_* impl_;
};

} // namespace Qvx
