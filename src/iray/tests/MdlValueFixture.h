#pragma once

#include "RecordingDelegate.h"
#include "iray/src/Context.h"
#include "iray/src/Data.h"
#include "iray/src/DataFactory.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <gtest/gtest.h>

namespace Qvx::IRay::testing {

// A context without the library: its log bridge and data factory are all that values and types use.
class BareContext : public Context
{
public:
    bool version(std::string&, std::string&, std::string&, std::string&) override { return false; }
};

template <class Kind> std::shared_ptr<Kind> as(const std::shared_ptr<Data>& data)
{
    return std::dynamic_pointer_cast<Kind>(data);
}

// The answers of an independent reference (tests/data/number_oracle.py, numpy), one for each request line.
inline void askNumberOracle(const QByteArray& requests, QList<QByteArray>& answers)
{
    QProcess oracle;
    oracle.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/number_oracle.py") });
    ASSERT_TRUE(oracle.waitForStarted());
    oracle.write(requests);
    oracle.closeWriteChannel();
    ASSERT_TRUE(oracle.waitForFinished(60000));
    ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
    answers = oracle.readAllStandardOutput().split('\n');
    ASSERT_GE(answers.size(), requests.count('\n'));
}

class MdlValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto logMgr = std::make_shared<LogMgr>();
        logMgr->addDelegate(log_);
        ASSERT_TRUE(context_.init(logMgr));
    }

    void TearDown() override { context_.deinit(); }

    DataFactory factory() { return DataFactory(&context_); }

    std::shared_ptr<RecordingDelegate> log_ = std::make_shared<RecordingDelegate>();
    BareContext context_;
};

} // namespace Qvx::IRay::testing
