#pragma once

#include "system/TlsModule.h"

// For tests only: the TLS module looked for in one file of the test's choice.
namespace TlsModule {

// An empty text restores the default places. The next session loads anew from there (a module
// loaded before stays loaded). Returns the file it replaces, so that a guard can put that one back.
QString setFileOverride(const QString &file);

} // namespace TlsModule
