// The conflicting-software checks over an injected process list and box, as one table.
#include "k7paint/src/OsSpecificCheck.h"

#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using Answer = Platform::NativeMessageBox::Answer;
using Platform::NativeMessageBox::Abort;
using Platform::NativeMessageBox::Ignore;
using Platform::NativeMessageBox::Retry;

// Compared whole with what the check appends to its messages, so a change of wording there has to
// be made here too.
const QByteArray kShell = "DBROverlayIconBackuped.dll detected (Alienware/Dell Backup service)";
const QByteArray kOverlay = "Raptr and/or Plays.tv detected";

TEST(OsSpecificCheck, EachConflictAsksUntilIgnoredOrGoneAndAbortOpensItsPage)
{
    const QUrl shellPage(QStringLiteral("https://support.example/shell"));
    const QUrl overlayPage(QStringLiteral("https://support.example/overlay"));
    const Platform::ProcessEntry explorerWithExtension { "10", "explorer.exe" };
    // Each row is one run of the check. In the row closed after Retry, the shell extension's look
    // finds no explorer.exe, the overlay look finds raptr_im.exe and asks, and the look after
    // Retry finds an empty list, so the run goes on with one message.
    const struct
    {
        const char* what;
        // The process list of each successive look, the shell extension's first (the last one stays).
        QList<QList<Platform::ProcessEntry>> looks;
        QList<Answer> answers;
        bool goesOn;
        QList<QByteArray> messages;
        QList<QUrl> opened;
    } cases[] = {
        { "nothing", { { { "1", "bash" }, { "2", "TavrelLimnex" } } }, {}, true, {}, {} },
        { "the extension, ignored: no overlay check", { { explorerWithExtension, { "3", "raptr_im.exe" } } },
            { Ignore }, true, { kShell }, {} },
        { "the extension, aborted", { { explorerWithExtension } }, { Abort }, false, { kShell }, { shellPage } },
        { "the extension in another case", { { { "10", "EXPLORER.EXE" } } }, { Retry, Ignore }, true,
            { kShell, kShell }, {} },
        { "only the first explorer counts", { { { "9", "explorer.exe" }, explorerWithExtension } }, {}, true, {}, {} },
        { "Raptr.exe is none", { { { "4", "Raptr.exe" } } }, {}, true, {}, {} },
        { "an overlay tool closed after Retry", { { { "4", "raptr_im.exe" } }, { { "4", "raptr_im.exe" } }, {} },
            { Retry }, true, { kOverlay }, {} },
        { "each Retry adds a message", { { { "4", "raptr_im.exe" } } }, { Retry, Retry, Ignore }, true,
            { kOverlay, kOverlay, kOverlay }, {} },
        { "plays_service.exe aborted", { { { "5", "plays_service.exe" } } }, { Abort }, false, { kOverlay },
            { overlayPage } },
        { "playstv.exe", { { { "6", "playstv.exe" } } }, { Ignore }, true, { kOverlay }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts the looks across both checks of one run, since they share the process callback
        // below.
        int look = 0;
        QList<Answer> answers = c.answers;
        QStringList captions;
        QList<QUrl> opened;
        osspecificcheck::Environment environment;
        // The index stops at the last list, so a row names only the looks that differ: with three
        // lists, four calls read 0, 1, 2 and 2.
        environment.processes = [&] { return c.looks.value(std::min(look++, int(c.looks.size()) - 1)); };
        // Only process 10 has the extension loaded, and its spelling differs in case from the
        // message text, so the match has to ignore case. Process 9, also an explorer.exe, gets a
        // plain list; that is how the table shows that the second explorer is not looked at.
        environment.moduleNames = [](const QString& pid) {
            return pid == "10" ? QStringList({ "explorer.exe", "dbroverlayiconbackuped.DLL" })
                               : QStringList({ "libc.so.6" });
        };
        environment.box = [&](const QString& caption, const QString&) {
            captions << caption;
            // A box nobody expected is ignored, and fails the case below.
            return answers.isEmpty() ? Ignore : answers.takeFirst();
        };
        environment.openUrl = [&opened](const QUrl& url) { opened << url; };
        environment.shellExtensionSupportPage = shellPage;
        environment.overlayToolsSupportPage = overlayPage;
        QList<QByteArray> messages;
        EXPECT_EQ(osspecificcheck::checkConflictingSoftware(messages, environment), c.goesOn);
        EXPECT_EQ(messages, c.messages);
        // Counted apart from the messages, so a message added without a box, or a box without its
        // message, fails here.
        EXPECT_EQ(captions.size(), c.messages.size()) << "one message per box";
        // An answer left over means the check asked fewer times than the row expects, for instance
        // by stopping after the first Retry.
        EXPECT_TRUE(answers.isEmpty()) << "every answer was asked for";
        EXPECT_EQ(opened, c.opened);
    }
}

} // namespace
} // namespace Qvx::test
