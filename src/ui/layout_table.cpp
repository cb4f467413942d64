#include "ui/layout_table.h"

#include "ui/lamps.h"

#include <algorithm>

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

const QString kStatusCaption = QStringLiteral("运行状态");
const QString kAddressRow = QStringLiteral("将地址       改为");

// The lamps' names tell the state by colour; only the lamp in front is read.
QString lampState(const char* colour)
{
    return kStatusCaption + QStringLiteral("：") + QString::fromUtf8(colour);
}

// The two address boxes sit between and after the address label's words.
QString addressWord(int word)
{
    return spokenCaption(kAddressRow).split(QLatin1Char(' ')).value(word);
}

// Positions and sizes in twips, inside the parent's client area. The
// measurement panel's rows and the parameter groups are kept beside their
// own tables.
std::vector<LayoutRow> windowFrames()
{
    return {
        // The left column, top to bottom, and the parameter column on the right.
        {"Frame10", Group, kWindowName, {0, 0, 5055, 855}, "MODBUS设置"},
        {"Frame5", Group, kWindowName, {0, 920, 5115, 900}, "串口设置"},
        {"Frame6", Group, kWindowName, {5160, 0, 1215, 1815}, kStatusCaption},
        {"PictureShow", Panel, kWindowName, {120, 1920, 6255, 4575}, "", Bordered},
        {"Frame12", Group, kWindowName, {120, 6840, 6255, 735}, "设备地址修改操作"},
        {"Frame11", Group, kWindowName, {120, 8160, 6255, 1215}, "数据查询操作"},
        {"Frame1", Group, kWindowName, {120, 9720, 6255, 1335}, "二次开发命令观察窗口"},
        {"Frame3", Group, kWindowName, {6480, 0, 4455, 11055}, "传感器校正参数", ButtonFace},
    };
}

// The settings and the status box, above the measurement panel.
std::vector<LayoutRow> topOfLeftColumn()
{
    return {
        // Request fields; each label's right end hides under the next box.
        {"Label8(0)", Label, "Frame10", {120, 360, 855, 255}, "设备地址"},
        {"Label8(3)", Label, "Frame10", {1320, 360, 615, 255}, "功能码"},
        {"Label8(1)", Label, "Frame10", {2400, 360, 855, 255}, "超始地址"},
        {"Label8(2)", Label, "Frame10", {3720, 360, 735, 255}, "数据长度"},
        labelledBy({"txtStationID", TextBox, "Frame10", {840, 360, 495, 270}, "2", Plain, Align::Centre},
                   "Label8(0)"),
        labelledBy({"txtFunID", TextBox, "Frame10", {1920, 360, 495, 270}, "3", Plain, Align::Centre},
                   "Label8(3)"),
        labelledBy({"txtStartID", TextBox, "Frame10", {3120, 360, 495, 270}, "0", Plain, Align::Centre},
                   "Label8(1)"),
        labelledBy({"txtDataLength", TextBox, "Frame10", {4440, 360, 495, 270}, "6", Plain,
                    Align::Centre},
                   "Label8(2)"),

        {"Label3", Label, "Frame5", {120, 240, 615, 255}, "串口号"},
        labelledBy({"Combo1", DropDown, "Frame5", {720, 240, 1095, 300}, "COM4", Plain, Align::Left,
                    Visibility::Shown, {}, portEntries()},
                   "Label3"),
        {"Label5(2)", Label, "Frame5", {2040, 240, 615, 255}, "波特率"},
        labelledBy({"Combo2", DropDown, "Frame5", {2640, 240, 1095, 300}, "19200", Plain, Align::Left,
                    Visibility::Shown, {}, {"4800", "9600", "14400", "19200"}},
                   "Label5(2)"),
        {"cmdCom", Button, "Frame5", {3960, 240, 975, 495}, "保存设置"},

        // The lamps share one place; the last built is in front, so the red
        // one shows until a request goes out.
        {"Picture2", Panel, "Frame6", {120, 240, 900, 255}, ""},
        readAs({"imgConnected", Lamp, "Picture2", {360, 0, 240, 240}, "", Plain, Align::Left,
                Visibility::Shown, kLampTip, {}, greenLamp},
               lampState("绿")),
        readAs({"ImgYellow", Lamp, "Picture2", {360, 0, 240, 240}, "", Plain, Align::Left,
                Visibility::Shown, kLampTip, {}, yellowLamp},
               lampState("黄")),
        readAs({"imgNotConnected", Lamp, "Picture2", {360, 0, 225, 240}, "", Plain, Align::Left,
                Visibility::Shown, kLampTip, {}, redLamp},
               lampState("红")),
        // The counters are read by their values; the tooltips say what they count.
        {"lblErrCounter", Label, "Frame6", {120, 720, 855, 255}, "0", Plain, Align::Centre,
         Visibility::Shown, "误码率"},
        {"Line1", Line, "Frame6", {240, 960, 615, 15}, ""},
        {"lblCounter", Label, "Frame6", {120, 1080, 855, 255}, "0", Plain, Align::Centre,
         Visibility::Shown, "测试统计"},
    };
}

// The address, query and monitor groups, below the measurement panel.
std::vector<LayoutRow> bottomOfLeftColumn()
{
    return {
        // The old-address box covers the blanks between the label's words.
        {"Label2(7)", Label, "Frame12", {120, 360, 1695, 255}, kAddressRow},
        readAs({"txtSetID(0)", TextBox, "Frame12", {720, 360, 435, 270}, "1"}, addressWord(0)),
        readAs({"txtSetID(1)", TextBox, "Frame12", {1680, 360, 555, 270}, "1"}, addressWord(1)),
        {"cmdReadAdd", Button, "Frame12", {2280, 240, 855, 375}, "读地址"},
        {"cmdChangeID", Button, "Frame12", {3120, 240, 855, 375}, "修改"},

        {"Label8(4)", Label, "Frame11", {240, 240, 1215, 255}, "定时时长(ms)"},
        labelledBy({"txtTimerSet", TextBox, "Frame11", {360, 600, 615, 270}, "1000"}, "Label8(4)"),
        {"comDoOnce", Button, "Frame11", {1680, 360, 1080, 600}, "单次", QueryButton},
        {"cmdOneM", Button, "Frame11", {2880, 360, 1080, 600}, "循环", QueryButton},
        {"cmdStopOnce", Button, "Frame11", {4080, 360, 960, 600}, "停止", QueryButton},

        {"Label1", Label, "Frame1", {120, 240, 855, 255}, "发送命令:"},
        labelledBy({"txtCommand", TextBox, "Frame1", {960, 240, 4455, 315}, ""}, "Label1"),
        {"Label7", Label, "Frame1", {120, 600, 855, 255}, "接收命令:"},
        labelledBy({"txtState", MultiLineBox, "Frame1", {960, 600, 4695, 495}, ""}, "Label7"),
    };
}

// Boxes named by a label take the label's words.
void nameBoxesByTheirLabels(std::vector<LayoutRow>& rows)
{
    for (LayoutRow& row : rows) {
        if (row.labelledBy.isEmpty() || !row.accessibleName.isEmpty())
            continue;
        const auto label = std::find_if(rows.cbegin(), rows.cend(), [&](const LayoutRow& other) {
            return other.name == row.labelledBy;
        });
        Q_ASSERT_X(label != rows.cend(), "mainWindowLayout", qPrintable(row.name));
        row.accessibleName = spokenCaption(label->text);
    }
}

} // namespace

QString arrayMemberName(const char* arrayName, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1StringView(arrayName)).arg(index);
}

LayoutRow readAs(LayoutRow row, QString name, QString description)
{
    row.accessibleName = std::move(name);
    row.accessibleDescription = std::move(description);
    return row;
}

LayoutRow labelledBy(LayoutRow row, QString label, QString description)
{
    row.labelledBy = std::move(label);
    row.accessibleDescription = std::move(description);
    return row;
}

QString spokenCaption(const QString& caption)
{
    QString spoken = caption.simplified();
    if (spoken.endsWith(QLatin1Char(':')) || spoken.endsWith(QChar(0xFF1A)))
        spoken.chop(1);
    const QStringList words = spoken.split(QLatin1Char(' '));
    const bool letterSpaced = words.size() > 1
        && std::all_of(words.cbegin(), words.cend(), [](const QString& word) { return word.size() == 1; });
    return letterSpaced ? words.join(QString()) : spoken;
}

const std::vector<LayoutRow>& mainWindowLayout()
{
    static const std::vector<LayoutRow> layout = [] {
        std::vector<LayoutRow> all;
        for (auto part : {windowFrames(), topOfLeftColumn(), measurementRows(), bottomOfLeftColumn(),
                          parameterRows()})
            all.insert(all.end(), part.begin(), part.end());
        nameBoxesByTheirLabels(all);
        return all;
    }();
    return layout;
}
