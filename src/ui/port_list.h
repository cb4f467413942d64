#pragma once

#include <QString>

#include <functional>

class QComboBox;

// Shows, as each port entry's tooltip, the device that entry opens. Entry i
// is port number i + 1.
void setPortListTooltips(QComboBox* list, const std::function<QString(int)>& deviceOfPort);
