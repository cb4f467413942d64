// The speed a terminal is set to, through the kernel's termios2, which holds
// it as a number: a rate with no Bnnn constant of its own (14400, set by a
// serial library as a custom rate) reads as itself. Apart from
// pseudo_terminal.cpp because <asm/termbits.h> and <termios.h> define the
// same names.
#include "pseudo_terminal.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

std::optional<int> terminalBaud(int fd)
{
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return std::nullopt;
    return static_cast<int>(settings.c_ospeed);
}

}  // namespace sim
