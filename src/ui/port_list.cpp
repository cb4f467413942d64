/*
 * Sets each combo entry's tooltip to the device of port entry plus one.
 */
#include "ui/port_list.h"

#include <QComboBox>

void setPortListTooltips(QComboBox* list, const std::function<QString(int)>& deviceOfPort)
{
    for (int entry = 0; entry < list->count(); ++entry)
        list->setItemData(entry, deviceOfPort(entry + 1), Qt::ToolTipRole);
}
