#include "ui/layout_table.h"

#include "ui/lamps.h"
#include "ui/window_language.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace {

using enum ControlKind;
using enum ControlLook;

// The window's words, as translators find them.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

QStringList portEntries()
{
    QStringList entries;
    for (int port = 1; port <= 16; ++port)
        entries << QStringLiteral("COM%1").arg(port);
    return entries;
}

// Positions and sizes in twips, inside the parent's client area. The
// measurement panel's rows and the parameter groups are kept beside their
// own tables.
std::vector<LayoutRow> windowFrames()
{
    return {
        // The left column, top to bottom, and the parameter column on the right.
        {"Frame10", Group, kWindowName, {0, 0, 5055, 855}, Words::tr("MODBUS设置")},
        {"Frame5", Group, kWindowName, {0, 920, 5115, 900}, Words::tr("串口设置")},
        {"Frame6", Group, kWindowName, {5160, 0, 1215, 1815}, Words::tr("运行状态")},
        {"PictureShow", Panel, kWindowName, {120, 1920, 6255, 4575}, "", Bordered},
        {"Frame12", Group, kWindowName, {120, 6840, 6255, 735}, Words::tr("设备地址修改操作")},
        {"Frame11", Group, kWindowName, {120, 8160, 6255, 1215}, Words::tr("数据查询操作")},
        {"Frame1", Group, kWindowName, {120, 9720, 6255, 1335}, Words::tr("二次开发命令观察窗口")},
        {"Frame3", Group, kWindowName, {6480, 0, 4455, 11055}, Words::tr("传感器校正参数"), ButtonFace},
    };
}

// The settings and the status box, above the measurement panel.
std::vector<LayoutRow> topOfLeftColumn()
{
    const QString lampTip = Words::tr("数据采集通讯状态指示");
    return {
        // Request fields; each label's right end hides under the next box.
        {"Label8(0)", Label, "Frame10", {120, 360, 855, 255}, Words::tr("设备地址")},
        {"Label8(3)", Label, "Frame10", {1320, 360, 615, 255}, Words::tr("功能码")},
        {"Label8(1)", Label, "Frame10", {2400, 360, 855, 255}, Words::tr("超始地址")},
        {"Label8(2)", Label, "Frame10", {3720, 360, 735, 255}, Words::tr("数据长度")},
        labelledBy({"txtStationID", TextBox, "Frame10", {840, 360, 495, 270}, "2", Plain, Align::Centre},
                   "Label8(0)"),
        labelledBy({"txtFunID", TextBox, "Frame10", {1920, 360, 495, 270}, "3", Plain, Align::Centre},
                   "Label8(3)"),
        labelledBy({"txtStartID", TextBox, "Frame10", {3120, 360, 495, 270}, "0", Plain, Align::Centre},
                   "Label8(1)"),
        labelledBy({"txtDataLength", TextBox, "Frame10", {4440, 360, 495, 270}, "6", Plain,
                    Align::Centre},
                   "Label8(2)"),

        {"Label3", Label, "Frame5", {120, 240, 615, 255}, Words::tr("串口号")},
        labelledBy({"Combo1", DropDown, "Frame5", {720, 240, 1095, 300}, "COM4", Plain, Align::Left,
                    Visibility::Shown, {}, portEntries()},
                   "Label3"),
        {"Label5(2)", Label, "Frame5", {2040, 240, 615, 255}, Words::tr("波特率")},
        labelledBy({"Combo2", DropDown, "Frame5", {2640, 240, 1095, 300}, "19200", Plain, Align::Left,
                    Visibility::Shown, {}, {"4800", "9600", "14400", "19200"}},
                   "Label5(2)"),
        {"cmdCom", Button, "Frame5", {3960, 240, 975, 495}, Words::tr("保存设置")},

        // The lamps share one place; the last built is in front, so the red
        // one shows until a request goes out. Their names tell the state by
        // colour; only the lamp in front is read.
        {"Picture2", Panel, "Frame6", {120, 240, 900, 255}, ""},
        readAs({"imgConnected", Lamp, "Picture2", {360, 0, 240, 240}, "", Plain, Align::Left,
                Visibility::Shown, lampTip, {}, greenLamp},
               Words::tr("运行状态：绿")),
        readAs({"ImgYellow", Lamp, "Picture2", {360, 0, 240, 240}, "", Plain, Align::Left,
                Visibility::Shown, lampTip, {}, yellowLamp},
               Words::tr("运行状态：黄")),
        readAs({"imgNotConnected", Lamp, "Picture2", {360, 0, 225, 240}, "", Plain, Align::Left,
                Visibility::Shown, lampTip, {}, redLamp},
               Words::tr("运行状态：红")),
        // The counters are read by their values; the tooltips say what they count.
        {"lblErrCounter", Label, "Frame6", {120, 720, 855, 255}, "0", Plain, Align::Centre,
         Visibility::Shown, Words::tr("误码率")},
        {"Line1", Line, "Frame6", {240, 960, 615, 15}, ""},
        {"lblCounter", Label, "Frame6", {120, 1080, 855, 255}, "0", Plain, Align::Centre,
         Visibility::Shown, Words::tr("测试统计")},
    };
}

// The address, query and monitor groups, below the measurement panel.
std::vector<LayoutRow> bottomOfLeftColumn()
{
    return {
        // The old-address box covers the blanks between the label's words;
        // each box is read by the word in front of it.
        {"Label2(7)", Label, "Frame12", {120, 360, 1695, 255}, Words::tr("将地址       改为")},
        readAs({"txtSetID(0)", TextBox, "Frame12", {720, 360, 435, 270}, "1"}, Words::tr("将地址")),
        readAs({"txtSetID(1)", TextBox, "Frame12", {1680, 360, 555, 270}, "1"}, Words::tr("改为")),
        {"cmdReadAdd", Button, "Frame12", {2280, 240, 855, 375}, Words::tr("读地址")},
        {"cmdChangeID", Button, "Frame12", {3120, 240, 855, 375}, Words::tr("修改")},

        {"Label8(4)", Label, "Frame11", {240, 240, 1215, 255}, Words::tr("定时时长(ms)")},
        labelledBy({"txtTimerSet", TextBox, "Frame11", {360, 600, 615, 270}, "1000"}, "Label8(4)"),
        {"comDoOnce", Button, "Frame11", {1680, 360, 1080, 600}, Words::tr("单次"), QueryButton},
        {"cmdOneM", Button, "Frame11", {2880, 360, 1080, 600}, Words::tr("循环"), QueryButton},
        {"cmdStopOnce", Button, "Frame11", {4080, 360, 960, 600}, Words::tr("停止"), QueryButton},

        {"Label1", Label, "Frame1", {120, 240, 855, 255}, Words::tr("发送命令:")},
        labelledBy({"txtCommand", TextBox, "Frame1", {960, 240, 4455, 315}, ""}, "Label1"),
        {"Label7", Label, "Frame1", {120, 600, 855, 255}, Words::tr("接收命令:")},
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
    // The rows carry the words of the language in use: one table a language,
    // built when first asked for.
    static std::map<WindowLanguage, std::vector<LayoutRow>> layouts;
    std::vector<LayoutRow>& layout = layouts[windowLanguage()];
    if (layout.empty()) {
        for (auto part : {windowFrames(), topOfLeftColumn(), measurementRows(), bottomOfLeftColumn(),
                          parameterRows()})
            layout.insert(layout.end(), part.begin(), part.end());
        nameBoxesByTheirLabels(layout);
    }
    return layout;
}
