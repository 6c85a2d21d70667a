/*
 * Covers helpers around Qt signals: connecting objects by matching method names, blocking signals
 * for a scope, and calling waiters when a service starts. The QObject classes below supply the
 * signals and slots to match, and the receiving ones note their calls in a list. Being declared in
 * a source file, they need the moc include at the end.
 */
#include "log/tests/RecordingDelegate.h"
#include "utils/src/QtServiceStatusNotifier.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace Qvx;

class Sender : public QWidget
{
    Q_OBJECT
signals:
    void valueChanged(int value);
    void nameChanged(const QString& name);
    void clicked();
};

class SlotReceiver : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void on_valueChanged(int value) { calls << QString("value %1").arg(value); }
    void on_clicked() { calls << "clicked"; }
    // Sender has no signal called missing, so this slot provokes the warning the first test
    // expects.
    void on_missing() { calls << "missing"; }
};

class ForwardingView : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;
signals:
    // A signal can be the receiving end too: the sender's nameChanged is passed on through this
    // one. Names match directly here, without the on_ prefix.
    void nameChanged(const QString& name);
public slots:
    void clicked() { calls << "clicked"; }
    void unrelated() { calls << "unrelated"; }
};

TEST(SignalConnections, SlotsByNameConnectAndReportMissingSignals)
{
    // Has to be in place before the connecting call, which is when the warning is issued.
    GlobalRecorder global;
    ScopedMessageHandler handler;
    Sender sender;
    SlotReceiver receiver;
    connectSlotsByName(&sender, &receiver);
    emit sender.valueChanged(3);
    emit sender.clicked();
    EXPECT_EQ(receiver.calls, (QStringList { "value 3", "clicked" }));
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::DebugWarning, "Qt",
            "\"[DBG WARNING][Signal Slot]\" \"Qvx::connectSlotsByName: No matching "
            "signal for missing()\"" } }));
    connectSlotsByName(&sender, nullptr); // nothing to do
}

TEST(SignalConnections, SignalsByNameConnectOnlyTheReceiversOwnMethods)
{
    Sender sender;
    ForwardingView view;
    QStringList forwarded;
    QObject::connect(&view, &ForwardingView::nameChanged, [&](const QString& name) { forwarded << name; });
    int destroyedForwarded = 0;
    QObject::connect(&view, &QObject::destroyed, [&] { ++destroyedForwarded; });
    connectSignalsByName(&sender, &view);

    emit sender.nameChanged("n");
    emit sender.clicked();
    emit sender.windowTitleChanged("t"); // a QWidget signal: below the receiver's own methods
    EXPECT_EQ(forwarded, QStringList { "n" });
    EXPECT_EQ(view.calls, QStringList { "clicked" });
    {
        // A dying sender emits destroyed. If inherited signals were matched as well, the view
        // would pass it on and the counter would reach 1.
        auto temporary = std::make_unique<Sender>();
        connectSignalsByName(temporary.get(), &view);
    }
    EXPECT_EQ(destroyedForwarded, 0);
}

TEST(SignalsBlocker, RestoresPreviousStatesInReverseOrder)
{
    QObject object;
    {
        SignalsBlocker outer(&object);
        EXPECT_TRUE(object.signalsBlocked());
        {
            // The inner blocker finds the signals blocked already and puts that state back, so the
            // outer one stays in effect.
            SignalsBlocker inner(&object);
            EXPECT_TRUE(object.signalsBlocked());
        }
        EXPECT_TRUE(object.signalsBlocked());
    }
    EXPECT_FALSE(object.signalsBlocked());
    // Blocked by hand beforehand, so the blocker must not unblock on its way out.
    object.blockSignals(true);
    {
        SignalsBlocker again(&object);
    }
    EXPECT_TRUE(object.signalsBlocked());
    {
        SignalsBlocker none(nullptr);
    }
}

namespace {
struct Service
{
};
// Waiters are plain functions with an untyped pointer, so each counter is passed by address and
// has to outlive the wait.
void countCall(void* counter)
{
    ++*static_cast<int*>(counter);
}
} // namespace

TEST(ServiceStatus, WaitersAreCalledOnceWhenTheServiceStarts)
{
    ServiceStatus<Service> status;
    int early = 0, late = 0, withContext = 0, immediate = 0;
    // False means the waiter was queued, true that the service was running and the call has been
    // made already.
    EXPECT_FALSE(status.whenStarted(&countCall, &early));
    auto context = std::make_unique<QObject>();
    EXPECT_FALSE(status.whenStarted(&countCall, &withContext, context.get()));
    context.reset(); // the wait ends with its context

    int stopped = 0;
    // Connected before stop(), as the notifier is null after it.
    QObject::connect(
        status.notifier(), &QtServiceStatusNotifier_details::QtServiceStatusNotifier_Impl::stopped, [&] { ++stopped; });
    status.start(std::make_unique<Service>());
    EXPECT_TRUE(status.isRunning());
    EXPECT_EQ(early, 1);
    EXPECT_EQ(withContext, 0);
    EXPECT_TRUE(status.whenStarted(&countCall, &immediate));
    EXPECT_EQ(immediate, 1);

    status.stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(status.instance(), nullptr);
    EXPECT_EQ(status.notifier(), nullptr);
    EXPECT_FALSE(status.whenStarted(&countCall, &late));
    status.start(std::make_unique<Service>());
    // The first start used up the early waiter, so a restart calls just the one registered while
    // the service was stopped.
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

#include "SignalHelpersTest.moc"
