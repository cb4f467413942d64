#include "link/descriptor_wait.h"

#include <algorithm>
#include <cerrno>

int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

DescriptorWait waitForDescriptors(std::vector<pollfd>& watched, int wakeDescriptor,
                                  std::chrono::steady_clock::time_point deadline)
{
    // The wake-up goes last; a negative descriptor is skipped by poll.
    watched.push_back({wakeDescriptor, POLLIN, 0});
    const auto result = [&watched](DescriptorWait wait) {
        watched.pop_back();
        return wait;
    };
    while (true) {
        const int left = millisecondsLeft(deadline);
        for (pollfd& entry : watched)
            entry.revents = 0;
        const int ready = ::poll(watched.data(), watched.size(), left);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return result(DescriptorWait::Failed);
        }
        if (watched.back().revents != 0)
            return result(DescriptorWait::Woken);
        if (ready > 0)
            return result(DescriptorWait::Ready);
        if (left == 0)
            return result(DescriptorWait::DeadlinePassed);
    }
}

DescriptorWait waitForDescriptor(int descriptor, short events, int wakeDescriptor,
                                 std::chrono::steady_clock::time_point deadline)
{
    std::vector<pollfd> watched{{descriptor, events, 0}};
    return waitForDescriptors(watched, wakeDescriptor, deadline);
}
