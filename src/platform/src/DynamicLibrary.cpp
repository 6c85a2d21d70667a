/*
 * Wraps dlopen, dlsym and dlclose so that a failure leaves an errno-style code together with a
 * text. load, symbol and unload report failures through fail, which fills a record of the calling
 * thread; lastError and errorText read it back. A success leaves that record alone, so it is
 * meaningful only right after a call that failed.
 */
#include "platform/src/DynamicLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>

namespace Qvx {

namespace {

QMutex searchMutex;
QString searchDirectoryValue;

struct Failure
{
    int code = 0;
    QString text;
};

thread_local Failure lastFailure;

void fail(int code, const char* loaderText)
{
    lastFailure.code = code;
    lastFailure.text = QString::fromLocal8Bit(loaderText != nullptr ? loaderText : std::strerror(code)) + "\n";
}

DynamicLibrary::Module open(const QString& path)
{
    // Drops any pending loader message, so that the dlerror() after a failure speaks of this
    // dlopen.
    dlerror();
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

DynamicLibrary::Module DynamicLibrary::load(const QString& file)
{
    errno = 0;
    if (!file.contains('/')) {
        const QString directory = searchDirectory();
        if (!directory.isEmpty()) {
            const QString candidate = QDir(directory).absoluteFilePath(file);
            if (QFileInfo::exists(candidate)) {
                // A file found in the search directory decides the result: if it does not load,
                // the system loader's places are not tried.
                if (Module module = open(candidate))
                    return module;
                // Read before dlerror() runs, which might change errno.
                const int code = errno != 0 ? errno : ENOEXEC;
                fail(code, dlerror());
                return nullptr;
            }
        }
    }
    if (Module module = open(file))
        return module;
    const int code = errno != 0 ? errno : ENOEXEC;
    fail(code, dlerror());
    return nullptr;
}

void* DynamicLibrary::symbol(Module module, const char* name)
{
    if (module == nullptr) {
        fail(EINVAL, "no library");
        return nullptr;
    }
    dlerror();
    void* address = dlsym(module, name);
    if (address == nullptr) {
        const char* text = dlerror();
        fail(ENOENT, text != nullptr ? text : "symbol not found");
    }
    return address;
}

bool DynamicLibrary::unload(Module module)
{
    if (module == nullptr) {
        fail(EINVAL, "no library");
        return false;
    }
    dlerror();
    if (dlclose(module) == 0)
        return true;
    fail(errno != 0 ? errno : EINVAL, dlerror());
    return false;
}

QString DynamicLibrary::searchDirectory()
{
    QMutexLocker lock(&searchMutex);
    return searchDirectoryValue;
}

void DynamicLibrary::setSearchDirectory(const QString& directory)
{
    QMutexLocker lock(&searchMutex);
    searchDirectoryValue = directory;
}

int DynamicLibrary::lastError()
{
    return lastFailure.code;
}

QString DynamicLibrary::errorText(int code)
{
    if (code == 0)
        return QString();
    // The record is per thread, so a code handed to another thread may give only the system's text
    // there.
    if (code == lastFailure.code)
        return lastFailure.text;
    return QString::fromLocal8Bit(std::strerror(code)) + "\n";
}

} // namespace Qvx
