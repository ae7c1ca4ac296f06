#include "support/ServerThreads.h"

#include <fcntl.h>
#include <unistd.h>

bool ServerThreads::start(std::function<void()> accept)
{
    if (::pipe2(wakePipe, O_CLOEXEC) != 0)
        return false;
    acceptor = std::thread(std::move(accept));
    return true;
}

void ServerThreads::stop()
{
    stopFlag = true;
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
    }
    if (acceptor.joinable())
        acceptor.join();
    for (std::thread &worker : workers) {
        if (worker.joinable())
            worker.join();
    }
    workers.clear();
    for (int &fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
