#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// Open descriptors, counted for the buses: each bus's thread holds its event
// loop's wake-up descriptors and its line's device or socket, 3 in all;
// the rest of the bridge (its log, the broker, scrapes being answered,
// name lookups, the file read again at a reload) takes a few dozen.
inline constexpr std::size_t kDescriptorsPerBus = 3;
inline constexpr std::size_t kDescriptorsBesides = 64;

std::size_t descriptorsNeeded(std::size_t buses);

struct DescriptorLimit {
    std::size_t soft = 0;  // what the process may open now
    std::size_t hard = 0;  // how far it may raise that itself
};

DescriptorLimit descriptorLimit();

// Raises the soft limit to the hard one when `needed` is more than the soft
// limit allows; the limit then. Nothing changes when it is enough already.
DescriptorLimit raiseDescriptorLimit(std::size_t needed);

// Before the buses start: the limit raised as far as they need; why they
// cannot start when even the hard limit is too low.
std::optional<QString> descriptorShortage(std::size_t buses);
