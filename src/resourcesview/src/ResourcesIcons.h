#pragma once

#include "previews/src/PreviewsKey.h"

#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>

namespace Qvx {

class AbstractResource;

// The thumbnails of the resource lists: each resource's preview composed for a grid's icon size, with a
// transparent margin (a twentieth of the width on each side) and, for resources whose keywords say they
// work with dynamic strokes ("dynamicstroke") or include randomness ("randomseed"), a badge cut into the
// bottom-right corner. Compositions are kept in a cache bounded by cost (50 MiB at 8 bytes per logical
// pixel) and made again only when the previews manager announces a preview whose icon really changed;
// cachedPreviewUpdated then goes out once per cached size, for the list models to repaint the row.
//
// One object for the process, made on first use; GUI thread only (it paints pixmaps). The cache is emptied
// when the application object goes away, so no pixmap outlives it.
class ResourcesIcons : public QObject
{
    Q_OBJECT

public:
    static ResourcesIcons& instance();
    ~ResourcesIcons() override;

    QIcon icon(const AbstractResource* resource, const QSize& size);
    // The preview at 256 × 256 above the label, then the badge and its text when there is one.
    QString toolTip(const AbstractResource* resource);

    // 2 for "dynamicstroke" (which wins), 1 for "randomseed", else 0.
    static int badgeKind(const AbstractResource* resource);
    // A null icon and an empty text for kind 0.
    const QIcon& badgeIcon(const AbstractResource* resource);
    const QString& badgeText(const AbstractResource* resource);
    static QIcon composeIcon(const QIcon& preview, const QSize& size, const QIcon& badge);

    // Connects the previews manager's announcements, once per manager.
    void followPreviewsManager();
    // Drops every composition and the badge images.
    void clear();

    static constexpr int kMaximumCost = 52428800;

signals:
    void cachedPreviewUpdated(const Qvx::PreviewsKey& key);

public slots:
    void onPreviewGenerated(const Qvx::PreviewsKey& key, const Qvx::Previews& previews);

private:
    ResourcesIcons();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
