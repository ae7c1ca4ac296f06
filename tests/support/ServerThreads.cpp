/*
 * Runs one accepting thread and one worker for each admitted connection, and ends them through a
 * shared flag and a pipe. The pipe is opened before the acceptor starts, because the accept loop
 * polls its read end.
 */
#include "support/ServerThreads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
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
    // The acceptor goes first: it alone adds workers, and could otherwise grow the vector while
    // the loop below walks it.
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

void ServerThreads::acceptUntilStopped(int listenFd, int flags, std::chrono::milliseconds lifetime, const Admit &admit)
{
    const auto end = std::chrono::steady_clock::now() + lifetime;
    while (!stopping() && std::chrono::steady_clock::now() < end) {
        pollfd p[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        // The 100 ms limit brings the loop back to its lifetime check when no client comes; a wake
        // byte alone leads back to the stop check.
        if (::poll(p, 2, 100) <= 0 || !(p[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, flags);
        if (fd < 0)
            continue;
        std::function<void()> work = admit(fd);
        if (work)
            workers.emplace_back(std::move(work));
        else
            ::close(fd);
    }
}
