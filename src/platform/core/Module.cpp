#include "platform/core/Module.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

#include <dlfcn.h>

namespace platform {

QFunctionPointer moduleFunction(const QString& fileName, const char* symbol, QString* error)
{
    // The modules are built and installed into this library's own folder.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&moduleFunction), &info) || !info.dli_fname) {
        if (error)
            *error = QStringLiteral("the program's folder is unknown");
        return nullptr;
    }
    QLibrary module(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + u'/' + fileName);
    // (The library stays loaded when the object goes: nothing here unloads it.)
    const QFunctionPointer function = module.resolve(symbol);
    if (!function && error)
        *error = module.errorString();
    return function;
}

} // namespace platform
