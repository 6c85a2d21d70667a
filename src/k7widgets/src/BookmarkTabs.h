#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

namespace Qvx {

class BookmarkBar;

// A long parameter panel as one scrollable column of titled pages under a row of bookmarks: a press on a
// bookmark scrolls the column in 300 ms until its page's title is at the top, and while the user scrolls,
// the bookmark of the page in view is selected. Pages are only added; each operation ignores a widget that
// is not a page. GUI thread only.
class BookmarkTabs : public QWidget
{
    Q_OBJECT

public:
    explicit BookmarkTabs(QWidget* parent = nullptr);
    ~BookmarkTabs() override;

    // Appends `page` once; its signals reach this widget's methods of the same signature.
    void addPage(QWidget* page, const QString& name, const QString& title, const QIcon& icon);
    void setPageTitle(QWidget* page, const QString& title);
    void setPageIcon(QWidget* page, const QIcon& icon);
    void setPagePreview(QWidget* page, const QIcon& preview);
    void setPagePreviewable(QWidget* page, bool previewable);
    // Shows or hides a page and its bookmark; no line stands above the topmost visible page.
    void setPageVisible(QWidget* page, bool visible);
    void clearPagePreviews();

    BookmarkBar* bookmarkBar() const;

private slots:
    void onClicked(int index);

private:
    class Impl_;
    Impl_* impl_;
};

} // namespace Qvx
