#include "resources/src/importer/QvxAssimpLogStream.h"

#include "log/src/LogManager.h"

#include <QRegularExpression>
#include <assimp/DefaultLogger.hpp>
#include <cstdlib>
#include <mutex>

namespace Qvx {

QvxAssimpLogStream_::QvxAssimpLogStream_(int severity)
    : channel_(QStringLiteral("Assimp"))
    , severity_(severity)
{
}

void QvxAssimpLogStream_::write(const char* message)
{
    const QString text = QString::fromUtf8(message).trimmed();
    switch (severity_) {
    case Assimp::Logger::Debugging:
    case Assimp::Logger::Info:
        logDebugInfo(channel_).noquote() << text;
        break;
    case Assimp::Logger::Warn:
        logDebugWarning(channel_).noquote() << text;
        break;
    case Assimp::Logger::Err: {
        logDebugError(channel_).noquote() << text;
        static const QRegularExpression prefix(QStringLiteral("[a-zA-Z]+, T\\d+:"));
        QString plain = text;
        plain.remove(prefix);
        logError(QStringLiteral("Scene 3D"), plain.trimmed());
        break;
    }
    default:
        break;
    }
}

void ensureImporterLogger()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Assimp::Logger* logger = Assimp::DefaultLogger::create("", Assimp::Logger::VERBOSE, 9);
        for (int severity :
            { Assimp::Logger::Debugging, Assimp::Logger::Info, Assimp::Logger::Err, Assimp::Logger::Warn })
            logger->attachStream(new QvxAssimpLogStream_(severity), unsigned(severity));
        std::atexit([] { Assimp::DefaultLogger::kill(); });
    });
}

} // namespace Qvx
