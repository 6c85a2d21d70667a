#pragma once

#include "data/src/Object.h"
#include "resourcesview/src/ResourcePicker.h"

#include <QFrame>
#include <QIcon>
#include <QPoint>
#include <memory>

namespace Qvx {

class AbstractResource;
class AnchorListModel;
class DropZonePlugin;
class ResourcesFilter;

// The slot through which a panel shows and changes one resource-valued (or anchor-valued) parameter: an icon,
// a bold title, a text elided in the middle, an optional clear button and an optional advanced-options button.
// Resources dropped on it or picked after a click come out of resourceSelected; the zone stores no value, the
// panel writes the document and sets the icon, title and text again. The style sheet keys on the object names
// "dropzone", "icon", "title", "text", "clear" and "advanced". GUI thread only.
class DropZoneWidget : public QFrame
{
    Q_OBJECT
    // For owners in modules below this one, which set the zone by property.
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool clearButtonVisible READ isClearable WRITE setClearable)

public:
    explicit DropZoneWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DropZoneWidget() override;

    void setTitle(const QString& title);
    QString title() const;
    void setIcon(const QIcon& icon);
    QIcon icon() const;
    // 24 x 24 until set.
    void setIconSize(const QSize& size);
    QSize iconSize() const;
    // The second line; the tool tip follows it while the caller has set no tool tip of its own.
    void setText(const QString& text);
    QString text() const;
    void setClearable(bool clearable);
    bool isClearable() const;
    void setAdvancedOptionsVisible(bool visible);

    // The filter of drops and of the picker; not owned. Null accepts nothing and opens no picker.
    void setResourcesFilterName(ResourcesFilter* filter);
    // The standard working filter of that name ("Textures picker"); any other name sets none.
    void setResourcesFilterName(const QString& name);
    QString resourcesFilterName() const;
    ResourcesFilter* resourcesFilter() const;
    // The anchor points the picker offers beside the resources; not owned, null removes them.
    void setAnchors(ResourcePicker::Anchors* anchors);
    void setAnchorModel(ResourcePicker::Anchors* anchors) { setAnchors(anchors); }

    DropZonePlugin* plugin() const;

signals:
    void resourceSelected(Qvx::AbstractResource* resource);
    void anchorSelected(Qvx::Object anchor);
    void clearRequested();
    // `pos`: the bottom-left corner of the advanced button, in screen coordinates.
    void advancedOptionsRequested(QPoint pos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_advanced_clicked();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Sets the zone's text line, and its tool tip to the same text while the tool tip is empty or still the text
// set before.
void setToolTipIfChanged(DropZoneWidget* zone, const QString& text);

} // namespace Qvx
