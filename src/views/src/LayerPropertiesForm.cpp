/*
 * Builds the widget skeleton of a layer properties panel: one function installs a scroll area with
 * a column layout in a view, the other fills that column and returns the empty widget meant for
 * the controls. Parent ownership in Qt frees everything along with the view.
 */
#include "views/src/LayerPropertiesForm.h"

#include "k7widgets/src/GroupWidget.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Qvx {

QVBoxLayout* buildScrolledColumn(QWidget* view)
{
    // Passing the view to the constructor installs the layout on it, so the view must not have a
    // layout already.
    auto* widgetLayout = new QVBoxLayout(view);
    widgetLayout->setObjectName(QStringLiteral("widget_layout"));
    widgetLayout->setSpacing(0);
    widgetLayout->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(view);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    widgetLayout->addWidget(scrollArea);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    auto* content = new QFrame();
    content->setObjectName(QStringLiteral("scrollAreaContent"));
    scrollArea->setWidget(content);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    contentLayout->setSpacing(4);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    return contentLayout;
}

QWidget* buildLayerPropertiesForm(QWidget* view, const QString& rootName, const QSize& size, const QString& windowTitle,
    const char* titleName, const QString& title)
{
    view->setObjectName(rootName);
    view->resize(size);
    view->setWindowTitle(windowTitle);
    QVBoxLayout* contentLayout = buildScrolledColumn(view);
    // This is the scrolled frame, not the view, so the widgets below scroll together.
    QWidget* content = contentLayout->parentWidget();
    auto* group = new GroupTitle(content);
    group->setObjectName(QLatin1String(titleName));
    group->setTitle(title);
    contentLayout->addWidget(group, 0, Qt::AlignTop);
    auto* properties = new QWidget(content);
    properties->setObjectName(QStringLiteral("properties"));
    contentLayout->addWidget(properties);
    auto* stretch = new QWidget(content);
    stretch->setObjectName(QStringLiteral("widget"));
    contentLayout->addWidget(stretch, 1);
    return properties;
}

} // namespace Qvx
