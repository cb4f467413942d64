// The sixteen calibration parameters: read one, write one, read them all.
#include "app/frm_main.h"

#include "protocol/number_text.h"
#include "protocol/register_map.h"
#include "protocol/request_frame.h"

#include <QFrame>
#include <QLineEdit>

void frmMain::cmdREADS_Click(int index)
{
    SendText.clear();
    // Address and function code are taken untested; one that does not
    // convert goes out as 0.
    const RequestFrame frame = parameterReadFrame(byteFromWholePart(m_controls.txtStationID->text()).value_or(0),
                                                  byteFromNearest(m_controls.txtFunID->text()).value_or(0), index);
    if (!sendSequenceA(frame, 2, kSingleReadReplyLength, std::nullopt))
        return;
    // Set only once the request is out, so the reply lands in this field.
    ParamIndex = qint16(index);
}

void frmMain::cmdSet_Click(int index)
{
    const std::optional<std::uint16_t> value = parameterWriteValue(m_controls.txtsetValue[index]->text(), index);
    if (!value) {
        showMessage(kRefusedValueText);
        return;
    }
    // An address that is not a byte would put the write on another device.
    const std::optional<std::uint8_t> address = byteFromWholePart(m_controls.txtStationID->text());
    if (!address) {
        showMessage(QStringLiteral("你输入的设备地址格式有误!"));
        return;
    }
    sendSequenceB(parameterWriteFrame(*address, index, *value), 3, kWriteReplyLength);
}

void frmMain::cmdReadRef_Click()
{
    m_controls.PictureShow->setVisible(true);
    SendText.clear();
    // The same four tests as the measurement query, although this request
    // uses neither the start register nor the count.
    if (!requestFieldsValid())
        return;
    const RequestFrame frame = parameterBlockReadFrame(byteFromWholePart(m_controls.txtStationID->text()).value_or(0),
                                                       byteFromNearest(m_controls.txtFunID->text()).value_or(0));
    sendSequenceA(frame, 1, kParameterBlockReplyLength, kFirstParameterRegister);
}
