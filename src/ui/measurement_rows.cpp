#include "ui/layout_table.h"

#include "protocol/register_numbers.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// One row of the measurement panel: the quantity's name on the left, its
// value in large figures, its unit on the right. Label indexes are the
// window's own and do not follow the row order.
struct MeasurementRow {
    int top;
    int nameIndex;
    const char* name;
    int nameWidth;
    int unitIndex;  // -1: the row has no unit
    const char* unit;
    int unitWidth;
    ControlLook unitLook;
};

constexpr int kNameLeft = 480;
constexpr int kValueLeft = 2160;
constexpr int kUnitLeft = 4800;
constexpr int kLabelHeight = 495;
constexpr int kValueWidth = 2535;
constexpr int kValueHeight = 555;

constexpr MeasurementRow kRows[] = {
    {120, 1, QT_TRANSLATE_NOOP("MeasurementPanel", "温     度"), 1575, 3, "℃", 495, ControlLook::QuantityUnit},
    {840, 5, QT_TRANSLATE_NOOP("MeasurementPanel", "湿     度"), 1575, 10, "%Rh", 855, ControlLook::QuantityUnit},
    {1560, 7, QT_TRANSLATE_NOOP("MeasurementPanel", "光 照 度"), 1575, 6, "Lux", 855, ControlLook::QuantityUnit},
    {2280, 2, QT_TRANSLATE_NOOP("MeasurementPanel", "大气压力"), 1695, 8, "Kpa", 855, ControlLook::QuantityUnit},
    {3000, 9, QT_TRANSLATE_NOOP("MeasurementPanel", "风速"), 1575, 0, "m/s", 735, ControlLook::QuantityUnitArial},
    {3720, 12, QT_TRANSLATE_NOOP("MeasurementPanel", "风向"), 1575, -1, "", 0, ControlLook::QuantityUnit},
};
// One row a measurement, in register order: txtValue(k) shows register k.
static_assert(std::size(kRows) == kMeasurementCount);

} // namespace

// Each value box is read by its row's name, with the unit as its description.
std::vector<LayoutRow> measurementRows()
{
    const QString panel = QStringLiteral("PictureShow");
    std::vector<LayoutRow> controls;
    int valueIndex = 0;
    for (const MeasurementRow& row : kRows) {
        const QString name = arrayMemberName("lblDanWei", row.nameIndex);
        const QString caption = QCoreApplication::translate("MeasurementPanel", row.name);
        controls.push_back(readAs({name, ControlKind::Label, panel,
                                   {kNameLeft, row.top, row.nameWidth, kLabelHeight}, caption,
                                   ControlLook::QuantityName},
                                  spokenCaption(caption)));
        controls.push_back(labelledBy({arrayMemberName("txtValue", valueIndex++), ControlKind::TextBox,
                                       panel, {kValueLeft, row.top, kValueWidth, kValueHeight}, "0",
                                       ControlLook::ValueBox, Align::Centre},
                                      name, QString::fromUtf8(row.unit)));
        if (row.unitIndex >= 0)
            controls.push_back({arrayMemberName("lblDanWei", row.unitIndex), ControlKind::Label,
                             panel, {kUnitLeft, row.top, row.unitWidth, kLabelHeight}, row.unit,
                             row.unitLook});
    }
    return controls;
}
