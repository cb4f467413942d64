#include "ui/layout_table.h"

#include "protocol/register_map.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// The five groups of the parameter column, in `Frame3`.
struct ParameterGroup {
    const char* name;
    const char* caption;
    QRect twips;
    ControlLook look;
};

const ParameterGroup kGroups[] = {
    {"Frame4", QT_TRANSLATE_NOOP("CalibrationParameters", "风速"),
     {240, 240, 4095, 2895}, ControlLook::Plain},
    {"Frame8", QT_TRANSLATE_NOOP("CalibrationParameters", "温湿度参数"),
     {240, 3120, 4095, 1695}, ControlLook::Plain},
    {"Frame14", QT_TRANSLATE_NOOP("CalibrationParameters", "光照度参数"),
     {240, 4920, 4095, 1695}, ControlLook::Plain},
    {"Frame2", QT_TRANSLATE_NOOP("CalibrationParameters", "大气气压参数"),
     {240, 6720, 4095, 975}, ControlLook::ButtonFace},
    {"Frame7", QT_TRANSLATE_NOOP("CalibrationParameters", "风向"),
     {240, 7680, 4095, 2535}, ControlLook::ButtonFace},
};

// What of a parameter row the operator sees. A read-only parameter (the
// register map says which) has no write button either way.
enum class RowShows {
    Everything,
    Nothing,  // the whole row is hidden and lies outside its group
};

// One calibration parameter: its row label, value field, read and write
// buttons, and the blue hint under it. Label indexes are the window's own and
// do not follow the parameter index. Positions in twips inside the group.
struct ParameterRow {
    int index;
    const char* group;
    int labelIndex;
    const char* label;
    QPoint labelAt;
    int labelWidth;
    const char* value;
    QPoint valueAt;
    QPoint readAt;
    QPoint writeAt;
    int hintIndex;  // -1: no hint
    QRect hintRect;
    const char* hint;  // the range the operator is told, in blue under the row
    RowShows shows = RowShows::Everything;
};

constexpr int kLabelHeight = 255;
constexpr QSize kValueSize{975, 270};
constexpr QSize kButtonSize{600, 300};

const ParameterRow kRows[] = {
    {0, "Frame4", 3, QT_TRANSLATE_NOOP("CalibrationParameters", "电压值"),
     {120, 240}, 1335, "1.0000", {1440, 240}, {2520, 240}, {3240, 240},
     -1, {}, nullptr},
    {3, "Frame4", 2, QT_TRANSLATE_NOOP("CalibrationParameters", "电压低值"),
     {120, 600}, 1335, "0", {1440, 600}, {2520, 600}, {3240, 600},
     0, {120, 885, 1935, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值0-10000，默认为4000")},
    {4, "Frame4", 4, QT_TRANSLATE_NOOP("CalibrationParameters", "电压高值"),
     {120, 1155}, 1335, "1", {1440, 1155}, {2520, 1155}, {3240, 1155},
     2, {120, 1440, 3135, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值1000-65535，默认为20000")},
    {5, "Frame4", 5, QT_TRANSLATE_NOOP("CalibrationParameters", "量程下限"),
     {120, 1725}, 1335, "1", {1440, 1725}, {2520, 1725}, {3240, 1725},
     4, {120, 2025, 3135, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值0-1000，默认为0")},
    {6, "Frame4", 6, QT_TRANSLATE_NOOP("CalibrationParameters", "量程上限"),
     {120, 2280}, 1335, "1", {1440, 2280}, {2520, 2280}, {3240, 2280},
     5, {120, 2565, 3135, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值1000-65000，默认为3000")},
    // The sensor keeps these two, but the operator is not meant to touch them.
    {1, "Frame4", 0, QT_TRANSLATE_NOOP("CalibrationParameters", "缩放系数"),
     {3720, 4035}, 1335, "0.00", {5040, 4035}, {6120, 4035}, {6840, 4035},
     1, {3720, 4320, 2175, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值范围为：0.5000-2.0000"),
     RowShows::Nothing},
    {2, "Frame4", 1, QT_TRANSLATE_NOOP("CalibrationParameters", "偏移量"),
     {3720, 4605}, 1335, "0", {5040, 4605}, {6120, 4605}, {6840, 4605},
     3, {3000, 3960, 1935, 195}, QT_TRANSLATE_NOOP("CalibrationParameters", "值-2000-2000，默认为0"),
     RowShows::Nothing},

    {7, "Frame8", 7, QT_TRANSLATE_NOOP("CalibrationParameters", "温度偏移"),
     {240, 360}, 855, "0", {1440, 360}, {2520, 360}, {3240, 360},
     8, {240, 720, 1935, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值-2000-2000，默认为0")},
    {8, "Frame8", 8, QT_TRANSLATE_NOOP("CalibrationParameters", "湿度偏移"),
     {240, 960}, 855, "0", {1440, 960}, {2520, 960}, {3240, 960},
     6, {240, 1320, 1935, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值-2000-2000，默认为0")},

    {9, "Frame14", 9, QT_TRANSLATE_NOOP("CalibrationParameters", "光照量程缩放"),
     {120, 360}, 1215, "1", {1440, 360}, {2520, 240}, {3240, 240},
     10, {120, 600, 3735, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值范围为：0.2000-6.0000，默认为1")},
    {10, "Frame14", 10, QT_TRANSLATE_NOOP("CalibrationParameters", "光照偏移"),
     {120, 960}, 1095, "0", {1440, 960}, {2520, 960}, {3240, 960},
     9, {120, 1320, 3255, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值-2000-2000，默认为0,倍率为10")},

    {11, "Frame2", 23, QT_TRANSLATE_NOOP("CalibrationParameters", "气压偏移"),
     {240, 240}, 855, "0", {1440, 240}, {2520, 240}, {3240, 240},
     11, {240, 600, 1935, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值-2000-2000，默认为0")},

    {12, "Frame7", 11, QT_TRANSLATE_NOOP("CalibrationParameters", "电压低值"),
     {240, 240}, 1335, "1", {1560, 240}, {2640, 240}, {3360, 240},
     12, {240, 525, 1935, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值0-10000，默认为400")},
    {13, "Frame7", 12, QT_TRANSLATE_NOOP("CalibrationParameters", "电压高值"),
     {240, 795}, 1335, "1", {1560, 795}, {2640, 795}, {3360, 795},
     13, {240, 1080, 3135, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值1000-65534，默认为2000")},
    {14, "Frame7", 13, QT_TRANSLATE_NOOP("CalibrationParameters", "量程下限"),
     {240, 1365}, 1335, "1", {1560, 1365}, {2640, 1365}, {3360, 1365},
     14, {240, 1680, 3135, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值0-1000，默认为0")},
    {15, "Frame7", 14, QT_TRANSLATE_NOOP("CalibrationParameters", "量程上限"),
     {240, 1920}, 1335, "1", {1560, 1920}, {2640, 1920}, {3360, 1920},
     15, {240, 2205, 3135, 255}, QT_TRANSLATE_NOOP("CalibrationParameters", "值1000-65000，默认为3600")},
};

Visibility shownUnless(bool hidden)
{
    return hidden ? Visibility::Hidden : Visibility::Shown;
}

QString translated(const char* text)
{
    return QCoreApplication::translate("CalibrationParameters", text);
}

QString captionOf(const char* group)
{
    const auto found = std::find_if(std::begin(kGroups), std::end(kGroups),
                                    [&](const ParameterGroup& g) { return std::strcmp(g.name, group) == 0; });
    return translated(found->caption);
}

// What a row is called when read aloud: its label, and the group's caption
// before it where another group has a row of the same label ("风速 电压低值").
QString spokenRowName(const ParameterRow& row)
{
    const auto sameLabel = std::count_if(std::begin(kRows), std::end(kRows), [&](const ParameterRow& other) {
        return std::strcmp(other.label, row.label) == 0;
    });
    const QString label = translated(row.label);
    if (sameLabel == 1)
        return label;
    return QCoreApplication::translate("CalibrationParameters", "%1 %2", "a row's name: its group's caption, its label")
        .arg(captionOf(row.group), label);
}

LayoutRow button(const ParameterRow& row, const char* kind, const char* caption, QPoint at,
                 Visibility visibility)
{
    const QString shown = translated(caption);
    return readAs({arrayMemberName(kind, row.index), ControlKind::Button, QString::fromLatin1(row.group),
                   {at, kButtonSize}, shown, ControlLook::Plain, Align::Left, visibility},
                  QCoreApplication::translate("CalibrationParameters", "%1 %2",
                                              "a button's name: its row's name, its caption")
                      .arg(spokenRowName(row), shown));
}

} // namespace

// The groups, then each row: labels and hints come first so that a hint
// reaching under a button stays behind it. The value field is read by its
// row's name, with the hint as its description; the buttons by the row's
// name and their caption. The read-all button comes last, under the groups.
std::vector<LayoutRow> parameterRows()
{
    std::vector<LayoutRow> controls;
    for (const ParameterGroup& group : kGroups)
        controls.push_back(
            {group.name, ControlKind::Group, "Frame3", group.twips, translated(group.caption), group.look});

    for (const ParameterRow& row : kRows) {
        const QString group = QString::fromLatin1(row.group);
        const Visibility rowVisibility = shownUnless(row.shows == RowShows::Nothing);
        const Visibility writeVisibility =
            shownUnless(row.shows == RowShows::Nothing || parameterEntry(row.index)->readOnly());
        const QString label = arrayMemberName("lblsetValue", row.labelIndex);
        const QString hint = row.hintIndex >= 0 ? translated(row.hint) : QString();

        controls.push_back({label, ControlKind::Label, group, {row.labelAt, QSize(row.labelWidth, kLabelHeight)},
                            translated(row.label), ControlLook::Plain, Align::Left, rowVisibility});
        if (row.hintIndex >= 0)
            controls.push_back({arrayMemberName("Label2", row.hintIndex), ControlKind::Label, group,
                                row.hintRect, hint, ControlLook::Hint, Align::Left, rowVisibility});
        LayoutRow value{arrayMemberName("txtsetValue", row.index), ControlKind::TextBox, group,
                        {row.valueAt, kValueSize}, row.value, ControlLook::Plain, Align::Centre, rowVisibility};
        controls.push_back(labelledBy(readAs(std::move(value), spokenRowName(row)), label, hint));
        controls.push_back(button(row, "cmdREADS", QT_TRANSLATE_NOOP("CalibrationParameters", "读出"), row.readAt,
                                  rowVisibility));
        controls.push_back(button(row, "cmdSet", QT_TRANSLATE_NOOP("CalibrationParameters", "设置"), row.writeAt,
                                  writeVisibility));
    }

    controls.push_back({"cmdReadRef", ControlKind::Button, "Frame3", {2880, 10320, 1215, 495},
                        translated(QT_TRANSLATE_NOOP("CalibrationParameters", "批量读参数"))});
    return controls;
}
