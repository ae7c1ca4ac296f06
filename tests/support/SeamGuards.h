#pragma once

#include "fetch/FetcherTesting.h"
#include "history/HistoryChartModuleTesting.h"
#include "model/TimeLimitTesting.h"
#include "run/ResultLinksTesting.h"
#include "run/RunDriverTesting.h"
#include "shell/ListRunnerTesting.h"
#include "system/ByteSearchTesting.h"
#include "system/FileServiceTesting.h"
#include "system/MemoryTesting.h"
#include "system/ProgramFolderTesting.h"
#include "system/RegistryTesting.h"
#include "system/SocketsTesting.h"
#include "system/TlsModuleTesting.h"
#include "widgets/DesktopTesting.h"
#include "widgets/FileDialogTesting.h"
#include "widgets/MsgBoxTesting.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace SeamGuardDetail {
template <typename R, typename A>
R valueOf(R (*)(A));
} // namespace SeamGuardDetail

// Sets one switch of a seam for the guard's life and puts back what it replaced when it goes,
// whichever way the test ends; guards nest, so no test replaces another's handler for good.
template <auto Set>
class SeamGuard
{
public:
    using Value = decltype(SeamGuardDetail::valueOf(Set));

    explicit SeamGuard(Value value)
        : previous(Set(std::move(value)))
    {
    }
    ~SeamGuard() { Set(std::move(previous)); }
    SeamGuard(const SeamGuard &) = delete;
    SeamGuard &operator=(const SeamGuard &) = delete;

private:
    Value previous;
};

// Message boxes answered by a function instead of the user.
using MsgBoxAnswerer = SeamGuard<&MsgBox::setHandler>;
// Addresses and programs handed to functions instead of the desktop.
using DesktopOpener = SeamGuard<&Desktop::setOpenHandler>;
using ProgramStarter = SeamGuard<&Desktop::setStartHandler>;
// File dialogs answered by a function instead of the user.
using FileDialogAnswerer = SeamGuard<&FileDialog::setHandler>;
// The chart module looked for in one file of the test's choice.
using ChartModuleFile = SeamGuard<&HistoryChartModule::setFileOverride>;
// The TLS module looked for in one file of the test's choice.
using TlsModuleFile = SeamGuard<&TlsModule::setFileOverride>;
// A folder of the test's own as the program folder.
using ProgramFolderOverride = SeamGuard<&ProgramFolder::setOverride>;
// A folder of the test's own as the executable's folder holding a preset, while the above is set.
using PresetFolderOverride = SeamGuard<&ProgramFolder::setPresetOverride>;
// The sockets layer's switches.
using StrictHostTable = SeamGuard<&Sockets::setStrictHostTable>;
using DirectPort = SeamGuard<&Sockets::setDirectPort>;
using StartupFailure = SeamGuard<&Sockets::setStartupFailure>;
using SendFailure = SeamGuard<&Sockets::setSendFailure>;
using AttachFailure = SeamGuard<&Sockets::setAttachFailure>;
using SendBufferSize = SeamGuard<&Sockets::setSendBufferSize>;
// Watching the run: each job handed out, each slot freed.
using DispatchWatch = SeamGuard<&RunDriverTesting::setDispatchObserver>;
// The pause between two terms of a list told to a function, which lets the list go on.
using ListPauseHold = SeamGuard<&ListRunnerTesting::setPauseHold>;
using SlotFreedWatch = SeamGuard<&FetcherTesting::setSlotFreedObserver>;
using LinksWatch = SeamGuard<&RunDriverTesting::setLinksObserver>;
// Told each result link before it is kept, on the thread that reads the page.
using LinkKeepWatch = SeamGuard<&ResultLinksTesting::setLinkObserver>;
// The links of a large answer read only once the hold lets them (it runs on the links' thread).
using LinksReadingHold = SeamGuard<&RunDriverTesting::setLinksReadingHold>;
// Something done to a name between a caller's look at it and createNew's create.
using BeforeCreate = SeamGuard<&FileService::setBeforeCreateHook>;
// Told where and when each large block of releaseLater goes back to the system.
using ReleaseWatch = SeamGuard<&Memory::setReleaseObserver>;
// The byte search held to 16 places at once or to one, whatever the processor could do.
using SearchWidth = SeamGuard<&ByteSearchTesting::setWidth>;
// Passes of the test's own length, counted by the run exactly like real ones.
using PassLength = SeamGuard<&setPassMilliseconds>;

// An empty registry for the guard's life, filled by the test; what it held before after.
class EmptyRegistry : public SeamGuard<&Registry::setContents>
{
public:
    EmptyRegistry()
        : SeamGuard(Registry::Contents{{}, true})
    {
    }
};

// The host table holds only what the test puts in, and nothing of it outlives the guard.
class HostTable : public SeamGuard<&Sockets::setHostTable>
{
public:
    HostTable()
        : SeamGuard(Sockets::HostMap{})
    {
    }

    void map(const QByteArray &name, std::optional<std::uint32_t> address, int delayMs = 0)
    {
        Sockets::setHostAddress(name, address, delayMs);
    }
    // Every address, IPv6 ones too, in the order the lookup gives them.
    void map(const QByteArray &name, std::vector<Sockets::Address> addresses, int delayMs = 0)
    {
        Sockets::setHostAddresses(name, std::move(addresses), delayMs);
    }
};
