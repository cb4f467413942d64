/*
 * Finds a value field's row in the main window's layout table by its array member name, then reads
 * what the window says for it. The caption is the row's own accessible name when it has one, and
 * otherwise the spoken form of the text of the label row it names. The unit comes from measurement
 * rows only; an unknown name or a Spare field gives an empty string.
 */
#include "ui/field_captions.h"

#include "ui/layout_table.h"

namespace {

const LayoutRow* rowNamed(const QString& name)
{
    for (const LayoutRow& row : mainWindowLayout()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

const LayoutRow* fieldRow(RegisterKind field, int index)
{
    switch (field) {
    case RegisterKind::Measurement: return rowNamed(arrayMemberName("txtValue", index));
    case RegisterKind::Parameter: return rowNamed(arrayMemberName("txtsetValue", index));
    case RegisterKind::Spare: break;
    }
    return nullptr;
}

}  // namespace

QString fieldCaption(RegisterKind field, int index)
{
    const LayoutRow* row = fieldRow(field, index);
    if (!row)
        return {};
    if (!row->accessibleName.isEmpty())
        return row->accessibleName;
    // An empty or unknown labelledBy finds no row, which gives an empty caption.
    const LayoutRow* label = rowNamed(row->labelledBy);
    return label ? spokenCaption(label->text) : QString();
}

QString fieldUnit(RegisterKind field, int index)
{
    // A parameter's description is its range hint, not a unit.
    const LayoutRow* row = field == RegisterKind::Measurement ? fieldRow(field, index) : nullptr;
    return row ? row->accessibleDescription : QString();
}
