#include "ui/layout_table.h"

#include "ui/lamps.h"

namespace {

using enum ControlKind;
using enum ControlLook;

const QString kLampTip = QStringLiteral("数据采集通讯状态指示");

QStringList portEntries()
{
    QStringList entries;
    for (int port = 1; port <= 16; ++port)
        entries << QStringLiteral("COM%1").arg(port);
    return entries;
}

// Positions and sizes in twips, inside the parent's client area.
std::vector<LayoutRow> windowControls()
{
    return {
        // The left column, top to bottom, and the parameter column on the right.
        {"Frame10", Group, kWindowName, {0, 0, 5055, 855}, "MODBUS设置"},
        {"Frame5", Group, kWindowName, {0, 920, 5115, 900}, "串口设置"},
        {"Frame6", Group, kWindowName, {5160, 0, 1215, 1815}, "运行状态"},
        {"PictureShow", Panel, kWindowName, {120, 1920, 6255, 4575}, "", Bordered},
        {"Frame12", Group, kWindowName, {120, 6840, 6255, 735}, "设备地址修改操作"},
        {"Frame11", Group, kWindowName, {120, 8160, 6255, 1215}, "数据查询操作"},
        {"Frame1", Group, kWindowName, {120, 9720, 6255, 1335}, "二次开发命令观察窗口"},
        {"Frame3", Group, kWindowName, {6480, 0, 4455, 11055}, "传感器校正参数", ButtonFace},

        // Request fields; each label's right end hides under the next box.
        {"Label8(0)", Label, "Frame10", {120, 360, 855, 255}, "设备地址"},
        {"Label8(3)", Label, "Frame10", {1320, 360, 615, 255}, "功能码"},
        {"Label8(1)", Label, "Frame10", {2400, 360, 855, 255}, "超始地址"},
        {"Label8(2)", Label, "Frame10", {3720, 360, 735, 255}, "数据长度"},
        {"txtStationID", TextBox, "Frame10", {840, 360, 495, 270}, "2", Plain, Align::Centre},
        {"txtFunID", TextBox, "Frame10", {1920, 360, 495, 270}, "3", Plain, Align::Centre},
        {"txtStartID", TextBox, "Frame10", {3120, 360, 495, 270}, "0", Plain, Align::Centre},
        {"txtDataLength", TextBox, "Frame10", {4440, 360, 495, 270}, "6", Plain, Align::Centre},

        {"Label3", Label, "Frame5", {120, 240, 615, 255}, "串口号"},
        {"Combo1", DropDown, "Frame5", {720, 240, 1095, 300}, "COM4", Plain, Align::Left,
         Visibility::Shown, {}, portEntries()},
        {"Label5(2)", Label, "Frame5", {2040, 240, 615, 255}, "波特率"},
        {"Combo2", DropDown, "Frame5", {2640, 240, 1095, 300}, "19200", Plain, Align::Left,
         Visibility::Shown, {}, {"4800", "9600", "14400", "19200"}},
        {"cmdCom", Button, "Frame5", {3960, 240, 975, 495}, "保存设置"},

        // The lamps share one place; the last built is in front, so the red
        // one shows until a request goes out.
        {"Picture2", Panel, "Frame6", {120, 240, 900, 255}, ""},
        {"imgConnected", Image, "Picture2", {360, 0, 240, 240}, "", Plain, Align::Left,
         Visibility::Shown, kLampTip, {}, greenLamp},
        {"ImgYellow", Image, "Picture2", {360, 0, 240, 240}, "", Plain, Align::Left,
         Visibility::Shown, kLampTip, {}, yellowLamp},
        {"imgNotConnected", Image, "Picture2", {360, 0, 225, 240}, "", Plain, Align::Left,
         Visibility::Shown, kLampTip, {}, redLamp},
        {"lblErrCounter", Label, "Frame6", {120, 720, 855, 255}, "0", Plain, Align::Centre,
         Visibility::Shown, "误码率"},
        {"Line1", Line, "Frame6", {240, 960, 615, 15}, ""},
        {"lblCounter", Label, "Frame6", {120, 1080, 855, 255}, "0", Plain, Align::Centre,
         Visibility::Shown, "测试统计"},

        // The old-address box covers the blanks between the label's words.
        {"Label2(7)", Label, "Frame12", {120, 360, 1695, 255}, "将地址       改为"},
        {"txtSetID(0)", TextBox, "Frame12", {720, 360, 435, 270}, "1"},
        {"txtSetID(1)", TextBox, "Frame12", {1680, 360, 555, 270}, "1"},
        {"cmdReadAdd", Button, "Frame12", {2280, 240, 855, 375}, "读地址"},
        {"cmdChangeID", Button, "Frame12", {3120, 240, 855, 375}, "修改"},

        {"Label8(4)", Label, "Frame11", {240, 240, 1215, 255}, "定时时长(ms)"},
        {"txtTimerSet", TextBox, "Frame11", {360, 600, 615, 270}, "1000"},
        {"comDoOnce", Button, "Frame11", {1680, 360, 1080, 600}, "单次", QueryButton},
        {"cmdOneM", Button, "Frame11", {2880, 360, 1080, 600}, "循环", QueryButton},
        {"cmdStopOnce", Button, "Frame11", {4080, 360, 960, 600}, "停止", QueryButton},

        {"Label1", Label, "Frame1", {120, 240, 855, 255}, "发送命令:"},
        {"txtCommand", TextBox, "Frame1", {960, 240, 4455, 315}, ""},
        {"Label7", Label, "Frame1", {120, 600, 855, 255}, "接收命令:"},
        {"txtState", MultiLineBox, "Frame1", {960, 600, 4695, 495}, ""},

        {"Frame4", Group, "Frame3", {240, 240, 4095, 2895}, "风速"},
        {"Frame8", Group, "Frame3", {240, 3120, 4095, 1695}, "温湿度参数"},
        {"Frame14", Group, "Frame3", {240, 4920, 4095, 1695}, "光照度参数"},
        {"Frame2", Group, "Frame3", {240, 6720, 4095, 975}, "大气气压参数", ButtonFace},
        {"Frame7", Group, "Frame3", {240, 7680, 4095, 2535}, "风向", ButtonFace},
        {"cmdReadRef", Button, "Frame3", {2880, 10320, 1215, 495}, "批量读参数"},
    };
}

} // namespace

QString arrayMemberName(const char* arrayName, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1StringView(arrayName)).arg(index);
}

const std::vector<LayoutRow>& mainWindowLayout()
{
    static const std::vector<LayoutRow> layout = [] {
        std::vector<LayoutRow> all = windowControls();
        for (auto part : {measurementRows(), parameterRows()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return layout;
}
