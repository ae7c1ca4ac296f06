#include "system/TlsModule.h"

#include "system/ProgramModule.h"
#include "system/TlsEngine.h"
#include "system/TlsModuleTesting.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace TlsModule {

namespace {

struct Waiter {
    QPointer<QObject> context;
    std::function<void(const Loaded &)> done;
};

struct Module {
    std::mutex mutex;
    std::condition_variable settled;
    bool loading = false;
    std::optional<Loaded> answer; // once a load has ended
    QString fileOverride;
    // Where the answer is told, on the GUI thread, and (the GUI thread's alone) who waits for it.
    QObject *relay = nullptr;
    std::vector<Waiter> waiting;
};

Module &module()
{
    // Never destroyed: a load that ends while the program ends still has somewhere to write.
    static Module *instance = new Module;
    return *instance;
}

Loaded loadFrom(const QStringList &files)
{
    const ProgramModule::Found found = ProgramModule::load(files, QStringLiteral(ZLV_TLS_ENGINE_IID));
    QObject *root = found.root;
    auto *engine = qobject_cast<TlsEngine *>(root);
    if (!engine)
        return {nullptr, ProgramModule::whyNotLoaded(found)};
    // Made on the loading thread, which ends; the engine is used on the GUI thread.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && root->thread() == QThread::currentThread())
        root->moveToThread(application->thread());
    return {engine, QString()};
}

// Tells everyone waiting, once the answer is there; a load started meanwhile tells them later.
void tellWaiting()
{
    Module &m = module();
    std::optional<Loaded> answer;
    {
        const std::lock_guard<std::mutex> lock(m.mutex);
        answer = m.answer;
    }
    if (!answer)
        return;
    // A copy: done may ask again.
    const std::vector<Waiter> due = std::exchange(m.waiting, {});
    for (const Waiter &waiter : due) {
        if (waiter.context)
            waiter.done(*answer);
    }
}

// Tells whoever waits, from the GUI thread's event loop.
void settle(const Loaded &loaded)
{
    Module &m = module();
    QObject *relay = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m.mutex);
        m.answer = loaded;
        m.loading = false;
        relay = m.relay;
    }
    m.settled.notify_all();
    if (relay)
        QMetaObject::invokeMethod(
            relay, [] { tellWaiting(); }, Qt::QueuedConnection);
}

// Starts a load on a thread of its own unless one runs or the answer stands; retry takes a
// failed answer back first. False when no load was started and the answer stands.
bool start(bool retry)
{
    Module &m = module();
    {
        const std::lock_guard<std::mutex> lock(m.mutex);
        if (!m.relay)
            m.relay = new QObject;
        if (m.loading)
            return true;
        if (m.answer && (m.answer->engine || !retry))
            return false;
        m.answer.reset();
        m.loading = true;
    }
    // The places are read here: the executable's folder is the GUI thread's to ask.
    QThread *loader = QThread::create([files = candidates()] { settle(loadFrom(files)); });
    loader->setObjectName(QStringLiteral("TlsModuleLoader"));
    QObject::connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    loader->start();
    return true;
}

} // namespace

QString setFileOverride(const QString &file)
{
    Module &m = module();
    std::unique_lock<std::mutex> lock(m.mutex);
    m.settled.wait(lock, [&m] { return !m.loading; });
    m.answer.reset();
    return std::exchange(m.fileOverride, file);
}

QStringList candidates()
{
    QString file;
    {
        Module &m = module();
        const std::lock_guard<std::mutex> lock(m.mutex);
        file = m.fileOverride;
    }
    return ProgramModule::candidates(QStringLiteral(ZLV_TLS_MODULE_FILE), QStringLiteral(ZLV_TLS_MODULE_FOLDER), file);
}

void loadAhead()
{
    start(true);
}

void whenLoaded(QObject *context, std::function<void(const Loaded &)> done)
{
    Module &m = module();
    const bool loading = start(false);
    m.waiting.push_back({context, std::move(done)});
    if (!loading)
        QMetaObject::invokeMethod(
            m.relay, [] { tellWaiting(); }, Qt::QueuedConnection);
}

Loaded load()
{
    Module &m = module();
    std::unique_lock<std::mutex> lock(m.mutex);
    m.settled.wait(lock, [&m] { return !m.loading; });
    if (m.answer)
        return *m.answer;
    m.loading = true;
    lock.unlock();
    const Loaded loaded = loadFrom(candidates());
    settle(loaded);
    return loaded;
}

TlsEngine *loadedEngine()
{
    Module &m = module();
    const std::lock_guard<std::mutex> lock(m.mutex);
    return m.answer ? m.answer->engine : nullptr;
}

} // namespace TlsModule
