/*
 * Holds the migration steps in one process-wide serializer and tests them for gaps and double
 * claims. Steps register with the instance before main, and the version is simply how many there
 * are. Once the application object exists, the start-up hook calls checkChain, which gets the
 * faults from chainFaultsOf and logs a broken chain; the hook ignores the answer, so the program
 * goes on.
 */
#include "paintdata/src/PaintDataSerializer.h"

#include "log/src/LogManager.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace Qvx {

namespace {

const LogChannel& paintDataChannel()
{
    static const LogChannel channel = QStringLiteral("Paint data");
    return channel;
}

QString versionList(const std::vector<uint32_t>& versions)
{
    QStringList texts;
    for (uint32_t v : versions)
        texts << QString::number(v);
    return texts.join(QStringLiteral(", "));
}

// Runs once the application object exists, which is after every registration made before main.
void checkPaintDataChainAtStartUp()
{
    PaintDataSerializer::instance().checkChain();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(checkPaintDataChainAtStartUp)

PaintDataSerializer::PaintDataSerializer()
{
    // The read makes the linker keep step 0's unit, and through its integer every other step unit.
    volatile int link = PaintData::stepUnitLink0;
    (void)link;
}

PaintDataSerializer& PaintDataSerializer::instance()
{
    // Being local, it is built at the first call, so a registration in another unit finds it ready
    // whatever the order of static initialisation.
    static PaintDataSerializer serializer;
    return serializer;
}

uint32_t PaintDataSerializer::version() const
{
    return static_cast<uint32_t>(updaters().size());
}

PaintDataSerializer::ChainFaults PaintDataSerializer::chainFaultsOf(const IDataSerializer& serializer)
{
    const uint32_t count = serializer.version();
    // One counter per version below count. Three steps from versions 0, 1 and 1 give counters 1,
    // 2, 0: version 1 is duplicated and version 2 is missing.
    std::vector<uint32_t> claims(count, 0);
    ChainFaults faults;
    for (const auto& step : serializer.updaters()) {
        const uint32_t v = step->sourceVersion();
        if (v < count)
            ++claims[v];
    }
    for (uint32_t v = 0; v < count; ++v) {
        if (claims[v] == 0)
            faults.missing.push_back(v);
        else if (claims[v] > 1)
            faults.duplicated.push_back(v);
    }
    return faults;
}

bool PaintDataSerializer::checkChain() const
{
    const ChainFaults faults = chainFaults();
    if (faults.empty())
        return true;
    QString text = QStringLiteral("Paint data migration chain of %1 steps is broken").arg(version());
    if (!faults.missing.empty())
        text += QStringLiteral("; no step from version %1").arg(versionList(faults.missing));
    if (!faults.duplicated.empty())
        text += QStringLiteral("; several steps from version %1").arg(versionList(faults.duplicated));
    logError(paintDataChannel(), text);
    return false;
}

} // namespace Qvx
