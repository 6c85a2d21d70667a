// The middleware's about dialog: its fixed size, its text with the links on the credited words, the logos at
// their sizes, and Ok closing it.

#include "posteffects/src/YebisAboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(YebisAboutDialogTest, ShowsTheCreditAndClosesOnOk)
{
    YebisAboutDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Yebis"));
    EXPECT_EQ(dialog.minimumSize(), QSize(630, 400));
    EXPECT_EQ(dialog.maximumSize(), QSize(630, 400));
    const auto* text = dialog.findChild<QLabel*>(QStringLiteral("yebisAboutText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(),
        QStringLiteral("<p style=\"font-size:12px\"><a href=\"\">YEBIS 2</a> is the advanced optical simulation "
                       "middleware developed by <a href=\"\">Silicon Studio Corporation</a>.<br>YEBIS 2 is used for "
                       "the post processing in Tavrel Limnex.<br>YEBIS 2 is a trademark of Silicon Studio "
                       "Corporation."));
    EXPECT_TRUE(text->openExternalLinks());
    QList<QSize> logos;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (const QPixmap pixmap = label->pixmap(Qt::ReturnByValue); !pixmap.isNull())
            logos << pixmap.size();
    // The vendor logo at 190 pixels wide, its height as Qt scales it.
    EXPECT_EQ(logos, (QList<QSize> { QSize(461, 85), QSize(190, 71) }));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("yebisAboutOk"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace Qvx
