#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariant>

namespace Qvx {

class AbstractResource;

// QML type `QvxResourcePicker` of "QvxWidgets" 1.0 and 2.0: a resource of the allowed usages that the user
// picks in the resource picker, or that a script names by URL. Each choice gives the resource's label and its
// absolute URL, which the "resources" image provider previews.
//
// Main thread only.
class ResourcePickerPlugin : public QObject
{
    Q_OBJECT
    // Usage bits; 1 is the material usage.
    Q_PROPERTY(int filters READ filters WRITE setFilters NOTIFY filtersChanged)
    Q_PROPERTY(QString refineQuery READ refineQuery WRITE setRefineQuery NOTIFY refineQueryChanged)

public:
    explicit ResourcePickerPlugin(QObject* parent = nullptr);
    ~ResourcePickerPlugin() override;

    int filters() const;
    void setFilters(int filters);
    QString refineQuery() const;
    void setRefineQuery(const QString& query);

    Q_INVOKABLE bool requestResourceFromUrl(const QVariant& url);

signals:
    void resourceSelected(QString name, QString previewID);
    void filtersChanged();
    void refineQueryChanged();

public slots:
    void show(QPoint position);

private:
    void announce(AbstractResource* resource);

    int filters_ = 1;
    QString refineQuery_;
};

} // namespace Qvx
