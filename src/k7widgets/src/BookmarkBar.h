#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <memory>

namespace Qvx {

// A row of bookmark buttons, one per page of a long panel, each showing the page's icon; its tool tip shows
// the page's title, the preview of the resource chosen on the page (or that none is) and a hint to click. A
// left press selects the bookmark and emits clicked with its current position in the row. GUI thread only.
class BookmarkBar : public QWidget
{
    Q_OBJECT

public:
    explicit BookmarkBar(QWidget* parent = nullptr);
    ~BookmarkBar() override;

    int addBookmark(const QString& name, const QString& title, const QIcon& icon);
    void insertBookmark(int index, const QString& name, const QString& title, const QIcon& icon);
    int count() const;
    // Marks one bookmark selected and the others not, without emitting.
    void setCurrentBookmark(int index);
    void setBookmarkTitle(int index, const QString& title);
    void setBookmarkIcon(int index, const QIcon& icon);
    // The image of the bookmark's tool tip, taken at 256 x 256; the same image again keeps the built HTML.
    void setBookmarkPreview(int index, const QIcon& preview);
    void setBookmarkPreviewable(int index, bool previewable);
    void setBookmarkVisible(int index, bool visible);
    void setBookmarkEnabled(int index, bool enabled);

signals:
    void clicked(int index);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
