#include "system/TlsModule.h"

#include "system/TlsEngine.h"
#include "system/TlsModuleTesting.h"
#include "system/TlsModuleText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPluginLoader>
#include <QPointer>
#include <QThread>

#include <algorithm>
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
    const auto found = std::find_if(files.begin(), files.end(),
                                    [](const QString &file) { return QFileInfo(file).isFile(); });
    if (found == files.end()) {
        QStringList folders;
        for (const QString &file : files)
            folders << QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        return {nullptr, TlsModuleText::missing(QFileInfo(files.value(0)).fileName(), folders)};
    }
    const QString shown = QDir::toNativeSeparators(*found);
    // Always a whole path: a bare name would send Qt through its plugin folders.
    QPluginLoader loader(*found);
    // The interface's name stands in the file's data: a module of another build is refused
    // before any of its code runs.
    const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
    if (!iid.isEmpty() && iid != QLatin1String(ZLV_TLS_ENGINE_IID))
        return {nullptr, TlsModuleText::otherVersion(shown)};
    QObject *root = loader.instance();
    if (!root)
        return {nullptr, TlsModuleText::broken(shown, loader.errorString())};
    auto *engine = qobject_cast<TlsEngine *>(root);
    if (!engine)
        return {nullptr, TlsModuleText::otherVersion(shown)};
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
    if (!file.isEmpty())
        return {QFileInfo(file).absoluteFilePath()};
    const QString beside = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral(ZLV_TLS_MODULE_FILE);
    return {beside + QLatin1Char('/') + name,
            QDir::cleanPath(beside + QStringLiteral("/" ZLV_TLS_MODULE_FOLDER "/") + name)};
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
