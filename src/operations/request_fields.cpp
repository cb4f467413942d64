// The four request fields of the measurement query and the read of all
// parameters, tested in the order the operator reads them.
#include "app/frm_main.h"

#include "protocol/number_text.h"

#include <QLineEdit>

#include <array>

bool frmMain::requestFieldsValid()
{
    const MainWindowControls& c = m_controls;
    const std::array<std::pair<const QLineEdit*, QString>, 4> fields{{
        {c.txtStationID, QStringLiteral("你输入的设备地址格式有误!")},
        {c.txtFunID, QStringLiteral("你输入的功能码格式有误!")},
        {c.txtDataLength, QStringLiteral("你输入的数据长度格式有误!")},
        {c.txtStartID, QStringLiteral("你输入的起始地址格式有误!")},
    }};
    for (const auto& [field, message] : fields) {
        if (!readsAsNumber(field->text())) {
            showMessage(message);
            return false;
        }
    }
    const double count = wholePart(*readNumber(c.txtDataLength->text()));
    if (count < 1 || count > 7) {
        showMessage(QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!"));
        return false;
    }
    return true;
}
