#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TlsEngine;

// The TLS module (TlsEngine.h), loaded with the first https:// job. It is looked for only beside
// the executable (the build folder) and in the program's private library folder
// "../lib/zelvano-tavolin" from there (the package), never in the working folder nor through a
// variable of the environment. Once loaded it stays loaded; a failed load stands until the next
// loadAhead.
namespace TlsModule {

struct Loaded {
    TlsEngine *engine = nullptr;
    // Why there is no engine, in the cell's words: "zelvano-tls.so wurde nicht gefunden (...)".
    QString failure;
};

// The files tried in turn, or the one a test has set (TlsModuleTesting.h).
QStringList candidates();

// Starts loading the module on a thread of its own, unless it is loaded or loading; a load that
// failed is tried again. A run with an https:// job calls it before its first job goes out, so
// that the load goes on beside the lookups and connects. On the GUI thread.
void loadAhead();

// Runs done once the module is loaded or could not be, on the GUI thread from its event loop,
// never inside this call; loads it as loadAhead does, but takes a failed load as it stands.
// A context that is gone by then hears nothing. On the GUI thread.
void whenLoaded(QObject *context, std::function<void(const Loaded &)> done);

// The answer, after loading the module here and now if no one has yet: this waits for the disk,
// and for a load under way, so the GUI thread calls it only once whenLoaded has answered.
Loaded load();

// The engine if the module is loaded; never loads it.
TlsEngine *loadedEngine();

} // namespace TlsModule
