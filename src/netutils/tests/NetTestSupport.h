#pragma once

#include "netutils/src/NetworkManager_.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {

// Each case has the process's network set-up of its own.
class NetworkTest : public ::testing::Test
{
protected:
    void SetUp() override { manager = std::make_unique<NetUtils::NetworkManager_>(); }
    void TearDown() override { manager.reset(); }

    std::unique_ptr<NetUtils::NetworkManager_> manager;
};

// Waits until `spy` has at least `count` signals.
inline bool waitForSignals(QSignalSpy& spy, int count, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return spy.count() >= count; }, timeoutMs);
}

} // namespace Qvx::test
