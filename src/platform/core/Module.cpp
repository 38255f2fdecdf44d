#include "platform/core/Module.h"

#include "platform/core/FileNames.h"

#include <QString>

#include <dlfcn.h>

namespace platform {

QFunctionPointer moduleFunction(const QString& fileName, const char* symbol, QString* error)
{
    // The modules are built and installed into this library's own folder, reached by the
    // bytes the system names it with.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&moduleFunction), &info) || !info.dli_fname) {
        if (error)
            *error = QStringLiteral("the program's folder is unknown");
        return nullptr;
    }
    const QByteArray library(info.dli_fname);
    const qsizetype slash = library.lastIndexOf('/');
    const QByteArray path =
        (slash < 0 ? QByteArray(".") : library.left(slash)) + '/' + nativeFromPath(fileName);
    // (Never closed: the module stays loaded for the process.)
    void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto function =
        module ? reinterpret_cast<QFunctionPointer>(::dlsym(module, symbol)) : nullptr;
    if (!function && error) {
        const char* reason = ::dlerror();
        *error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("no such symbol");
    }
    return function;
}

} // namespace platform
