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

const LayoutRow* fieldRow(FieldKind field, int index)
{
    switch (field) {
    case FieldKind::Measurement: return rowNamed(arrayMemberName("txtValue", index));
    case FieldKind::Parameter: return rowNamed(arrayMemberName("txtsetValue", index));
    case FieldKind::None: break;
    }
    return nullptr;
}

}  // namespace

QString fieldCaption(FieldKind field, int index)
{
    const LayoutRow* row = fieldRow(field, index);
    if (!row)
        return {};
    if (!row->accessibleName.isEmpty())
        return row->accessibleName;
    const LayoutRow* label = rowNamed(row->labelledBy);
    return label ? spokenCaption(label->text) : QString();
}

QString fieldUnit(FieldKind field, int index)
{
    // A parameter's description is its range hint, not a unit.
    const LayoutRow* row = field == FieldKind::Measurement ? fieldRow(field, index) : nullptr;
    return row ? row->accessibleDescription : QString();
}
