#include "system/Registry.h"

#include "system/CodePage.h"
#include "system/RegistryTesting.h"

#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

using Value = Registry::Contents::Value;
using Key = Registry::Contents::Key;

struct Store : Registry::Contents {
    std::map<Registry::Handle, const Key *> open;
    Registry::Handle nextHandle = 1;
};

Store &store()
{
    static Store instance;
    return instance;
}

QString keyPath(const QString &keyName)
{
    QString path = keyName.toLower();
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

Key &keyFor(Registry::Root root, const QString &keyName)
{
    return store().keys[{root, keyPath(keyName)}];
}

void fillDefaults()
{
    Store &s = store();
    s.keys.clear();
    s.filled = true;
    // Common system-information programs of the Linux desktops, in order of preference.
    for (const char *name : {"hardinfo", "hardinfo2", "kinfocenter", "gnome-system-monitor"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) {
            Registry::setText(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                              QStringLiteral("PATH"), program);
            break;
        }
    }
}

Store &filledStore()
{
    if (!store().filled)
        fillDefaults();
    return store();
}

} // namespace

namespace Registry {

long openKey(Root root, const QString &keyName, std::uint32_t options, std::uint32_t accessMask, Handle &handle)
{
    Q_UNUSED(options);
    handle = 0;
    Store &s = filledStore();
    const auto found = s.keys.find({root, keyPath(keyName)});
    if (found == s.keys.end())
        return FileNotFound;
    if ((accessMask & ~found->second.allowed) != 0)
        return AccessDenied;
    handle = s.nextHandle++;
    s.open[handle] = &found->second;
    return Success;
}

long queryValue(Handle handle, const QString &valueName, std::uint32_t &type, QByteArray &buffer, std::uint32_t &size)
{
    Store &s = filledStore();
    const auto key = s.open.find(handle);
    if (key == s.open.end())
        return InvalidHandle;
    const auto value = key->second->values.find(valueName.toLower());
    if (value == key->second->values.end())
        return FileNotFound;
    const QByteArray &data = value->second.data;
    type = value->second.type;
    const std::uint32_t room = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(buffer.size()));
    size = static_cast<std::uint32_t>(data.size());
    if (size > room)
        return MoreData;
    if (!data.isEmpty())
        std::memcpy(buffer.data(), data.constData(), static_cast<std::size_t>(data.size()));
    return Success;
}

long closeKey(Handle handle)
{
    return store().open.erase(handle) == 1 ? Success : InvalidHandle;
}

void restoreDefaults()
{
    store().open.clear();
    fillDefaults();
}

Contents setContents(Contents contents)
{
    Store &s = store();
    s.open.clear();
    return std::exchange(static_cast<Contents &>(s), std::move(contents));
}

void setValue(Root root, const QString &keyName, const QString &valueName, std::uint32_t type, const QByteArray &data)
{
    filledStore();
    keyFor(root, keyName).values[valueName.toLower()] = Value{type, data};
}

void setText(Root root, const QString &keyName, const QString &valueName, const QString &text)
{
    QByteArray data = CodePage::fromUnicode(text);
    data.append('\0');
    setValue(root, keyName, valueName, TypeText, data);
}

void setAllowedAccess(Root root, const QString &keyName, std::uint32_t allowed)
{
    filledStore();
    keyFor(root, keyName).allowed = allowed;
}

int openHandleCount()
{
    return static_cast<int>(store().open.size());
}

} // namespace Registry
