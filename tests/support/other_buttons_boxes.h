#pragma once

#include <QString>
#include <QTest>

// Rows of message boxes that polling does not open: the save confirmation,
// and the input error of "修改" when the new address is not a number.
// Columns: the button pressed, the new address typed before it, the box's text.
inline void addBoxesOfOtherButtons()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("newAddress");
    QTest::addColumn<QString>("message");
    QTest::newRow("save confirmation") << "cmdCom" << "1" << "串口设置保存成功";
    QTest::newRow("address input error") << "cmdChangeID" << "x" << "你输入的目标设备地址格式有误!";
}
