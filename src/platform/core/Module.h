#pragma once

// The program's modules: libraries built and installed beside the platform library, each
// loaded when it is first needed rather than with every start (the PDF reader, the stores'
// database), and kept to the end of the process.

#include <QtGlobal>

class QString;

namespace platform {

// The function `symbol` of the module file `fileName` beside this library, the module loaded
// at the first call; null, with the reason in *error when asked, when either is missing.
// Modules are looked for nowhere else.
QFunctionPointer moduleFunction(const QString& fileName, const char* symbol,
                                QString* error = nullptr);

} // namespace platform
