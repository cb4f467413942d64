// Reading the bus address of the device on the line, and moving a device to
// another address.
#include "app/frm_main.h"

#include "protocol/number_text.h"
#include "protocol/request_frame.h"

#include <QLineEdit>

namespace {
constexpr double kLowestAddress = 1;
constexpr double kHighestNewAddress = 35;
constexpr double kHighestCurrentAddress = 255;
}  // namespace

void frmMain::cmdReadAdd_Click()
{
    sendSequenceB(addressReadFrame(), 5, std::nullopt);
}

void frmMain::cmdChangeID_Click()
{
    const std::optional<double> current = readNumber(m_controls.txtSetID[0]->text());
    if (!current) {
        showMessage(QStringLiteral("你输入的原设备地址格式有误!"));
        return;
    }
    const std::optional<double> target = readNumber(m_controls.txtSetID[1]->text());
    if (!target) {
        showMessage(QStringLiteral("你输入的目标设备地址格式有误!"));
        return;
    }
    SendText.clear();
    const double currentAddress = wholePart(*current);
    const double newAddress = wholePart(*target);
    // The two range messages differ only in the closing "!"; operators know both.
    if (currentAddress < kLowestAddress || newAddress < kLowestAddress) {
        showMessage(QStringLiteral("请指定正确的设备地址，正确值范围为1-35"));
        return;
    }
    if (newAddress > kHighestNewAddress) {
        showMessage(QStringLiteral("请指定正确的设备地址，正确值范围为1-35!"));
        return;
    }
    // A device above 35 can still be moved down, but the address must fit a byte.
    if (currentAddress > kHighestCurrentAddress) {
        showMessage(QStringLiteral("你输入的原设备地址格式有误!"));
        return;
    }
    sendSequenceB(addressChangeFrame(std::uint8_t(currentAddress), std::uint8_t(newAddress)), 5,
                  kWriteReplyLength);
}
