#include "link/descriptor_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

DescriptorWait waitForDescriptor(int descriptor, short events, int wakeDescriptor,
                                 std::chrono::steady_clock::time_point deadline)
{
    while (true) {
        const int left = millisecondsLeft(deadline);
        // A negative descriptor is skipped by poll.
        pollfd watched[2]{{descriptor, events, 0}, {wakeDescriptor, POLLIN, 0}};
        const int ready = ::poll(watched, 2, left);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return DescriptorWait::Failed;
        }
        if (watched[1].revents != 0)
            return DescriptorWait::Woken;
        if (watched[0].revents != 0)
            return DescriptorWait::Ready;
        if (left == 0)
            return DescriptorWait::DeadlinePassed;
    }
}
