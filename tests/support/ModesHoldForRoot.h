#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root passes every permission check, so a chmod alone would not stop it (and the suites run as
// root). For the guard's life the calling thread lacks CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
// in its effective set, and so does every thread it starts meanwhile (the history writer's):
// the modes of files and folders then hold for root as for anyone. The permitted set keeps
// both, so the guard can put them back. For any other user it changes nothing.
class ModesHoldForRoot
{
public:
    ModesHoldForRoot()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~ModesHoldForRoot()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }
    ModesHoldForRoot(const ModesHoldForRoot &) = delete;
    ModesHoldForRoot &operator=(const ModesHoldForRoot &) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
};
