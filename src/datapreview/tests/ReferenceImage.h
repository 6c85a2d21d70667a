#pragma once

// A rendered preview against a reviewed reference picture kept beside the tests, by ImageMagick's
// `compare -metric RMSE` (its normalised figure: 0 is identical, 1 is as far apart as can be).
//
// The references are made once by our own renderer on llvmpipe, as nothing else draws these previews:
//   LIMNEX_WRITE_REFERENCES=$PWD/src/<module>/tests/references xvfb-run -a build/src/<module>/<module>_tests
// writes every picture a test compares as <name>.png into that folder (the comparison is then skipped for
// that run); look at each one before committing it. The folder's pictures are compiled into the test program
// through the tests' .qrc under ":/references/".
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace Qvx::test {

// Expects `picture` within `tolerance` (normalised RMSE) of the reference ":/references/<name>.png".
inline void expectNearReference(const QImage& picture, const QString& name, double tolerance)
{
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    const QString fileName = name + QStringLiteral(".png");
    const QString writeTo = qEnvironmentVariable("LIMNEX_WRITE_REFERENCES");
    if (!writeTo.isEmpty()) {
        EXPECT_TRUE(picture.save(writeTo + QLatin1Char('/') + fileName)) << writeTo.toStdString();
        return;
    }
    const QImage reference(QStringLiteral(":/references/") + fileName);
    ASSERT_FALSE(reference.isNull()) << "no reference " << fileName.toStdString();
    ASSERT_EQ(reference.size(), picture.size()) << fileName.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString expected = dir.filePath(QStringLiteral("reference.png"));
    const QString actual = dir.filePath(QStringLiteral("actual.png"));
    ASSERT_TRUE(reference.convertToFormat(QImage::Format_ARGB32).save(expected));
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_ARGB32).save(actual));
    QProcess compare;
    compare.start(QStringLiteral("compare"),
        { QStringLiteral("-metric"), QStringLiteral("RMSE"), expected, actual, QStringLiteral("null:") });
    ASSERT_TRUE(compare.waitForFinished(30000)) << "ImageMagick's compare did not run";
    // "<absolute> (<normalised>)" on the error stream; exit code 1 only says the pictures differ.
    const QString metric = QString::fromUtf8(compare.readAllStandardError());
    const int open = metric.indexOf(QLatin1Char('('));
    const int close = metric.indexOf(QLatin1Char(')'), open);
    ASSERT_TRUE(open >= 0 && close > open) << metric.toStdString();
    bool ok = false;
    const double normalised = metric.mid(open + 1, close - open - 1).toDouble(&ok);
    ASSERT_TRUE(ok) << metric.toStdString();
    EXPECT_LE(normalised, tolerance) << fileName.toStdString() << ": " << metric.toStdString();
}

} // namespace Qvx::test
