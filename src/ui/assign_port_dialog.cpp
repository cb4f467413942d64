/*
 * A dialog that lists the serial devices from the enumerator, each with the COM numbers that
 * PortAssignments points at it, and lets the operator assign or remove the link behind a number. A
 * timer calls refresh. Refresh rebuilds the list only when the rows changed, then always updates
 * the chosen number's target text. chosenRow maps a selected item back to its entry in m_rows by
 * position, so the tree's items and m_rows are kept in the same order. Each assign or remove
 * reports into the status label and says when the change takes effect.
 */
#include "ui/assign_port_dialog.h"

#include "ui/link_reason_text.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString numbersText(const QList<int>& numbers)
{
    QStringList names;
    for (const int number : numbers)
        names.append(QStringLiteral("COM%1").arg(number));
    // Joins the names with the translatable separator; an empty list gives an empty string.
    return names.join(AssignPortDialog::tr("、", "between port names"));
}

}  // namespace

AssignPortDialog::AssignPortDialog(const SerialDeviceEnumerator& enumerator, PortAssignments assignments,
                                   int openPortNumber, QWidget* parent)
    : QDialog(parent), m_enumerator(enumerator), m_assignments(std::move(assignments)),
      m_openPortNumber(openPortNumber)
{
    setObjectName(QStringLiteral("dlgAssignPort"));
    setWindowTitle(tr("分配串口设备"));

    auto* intro = new QLabel(this);
    intro->setText(tr("选择设备和串口号，点“分配”后，串口号列表中的该项即打开此设备（链接放在 %1）。")
                       .arg(QDir::toNativeSeparators(m_assignments.folder())));
    intro->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstDevices"));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({tr("设备"), tr("串口号"), tr("说明"),
                             tr("制造商"), tr("序列号"), QStringLiteral("USB ID"),
                             tr("固定名称")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setMinimumSize(640, 140);

    auto* numberLabel = new QLabel(tr("串口号"), this);
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("cboComNumber"));
    // Combo index i holds number kFirstNumber + i. The constructor and deviceChosen rely on this
    // to turn a number into an index.
    for (int number = PortAssignments::kFirstNumber; number <= PortAssignments::kLastNumber; ++number)
        m_number->addItem(QStringLiteral("COM%1").arg(number), number);
    numberLabel->setBuddy(m_number);
    m_numberTarget = new QLabel(this);
    m_numberTarget->setObjectName(QStringLiteral("lblComTarget"));
    m_numberTarget->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_assign = new QPushButton(tr("分配"), this);
    m_assign->setObjectName(QStringLiteral("cmdAssign"));
    m_remove = new QPushButton(tr("取消分配"), this);
    m_remove->setObjectName(QStringLiteral("cmdRemove"));
    auto* close = new QPushButton(tr("关闭"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Enter in the list must not close the dialog.
    m_assign->setAutoDefault(false);
    m_remove->setAutoDefault(false);
    close->setAutoDefault(false);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(m_number);
    numberRow->addWidget(m_numberTarget, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_assign);
    buttonRow->addWidget(m_remove);
    buttonRow->addStretch(1);
    buttonRow->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_list, 1);
    layout->addLayout(numberRow);
    layout->addWidget(m_status);
    layout->addLayout(buttonRow);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &AssignPortDialog::deviceChosen);
    connect(m_number, &QComboBox::currentIndexChanged, this, &AssignPortDialog::numberChosen);
    connect(m_assign, &QPushButton::clicked, this, &AssignPortDialog::assignChosen);
    connect(m_remove, &QPushButton::clicked, this, &AssignPortDialog::removeChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // When the open port lies outside the listed range, the first number is chosen.
    const bool openListed = openPortNumber >= PortAssignments::kFirstNumber
                            && openPortNumber <= PortAssignments::kLastNumber;
    m_number->setCurrentIndex(openListed ? openPortNumber - PortAssignments::kFirstNumber : 0);
    // Fills the list at once rather than waiting for the first timer tick.
    refresh();

    resize(980, sizeHint().height());

    m_refresh.setObjectName(QStringLiteral("tmrRefresh"));
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &AssignPortDialog::refresh);
    m_refresh.start();
}

void AssignPortDialog::refresh()
{
    QList<Row> rows;
    // Rows are compared whole, device and numbers together, so a changed assignment also rebuilds
    // the list.
    const QList<SerialDevice> devices = m_enumerator.devices();
    for (const SerialDevice& device : devices)
        rows.append({device, m_assignments.numbersOf(device)});
    // Rebuilding an unchanged list would only flicker and lose the scroll position.
    if (rows != m_rows) {
        m_rows = rows;
        fillList();
    }
    // Runs even when the rows are equal, so the target text and the remove button follow a link's
    // device coming or going.
    numberChosen();
}

void AssignPortDialog::fillList()
{
    // The path is taken from the row at the selected item's index before the tree is cleared. The
    // item with that path is selected again after the rebuild.
    const Row* before = chosenRow();
    const QString chosenPath = before ? before->device.path : QString();

    // Blocks the tree's signals so that clearing and reselecting do not run deviceChosen, which
    // would move the number combo.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (const Row& row : std::as_const(m_rows)) {
        const SerialDevice& device = row.device;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(Path, device.path);
        item->setText(Description, device.description);
        item->setText(Manufacturer, device.manufacturer);
        item->setText(SerialNumber, device.serialNumber);
        item->setText(UsbId, device.usbId);
        item->setText(StableName, device.stableName);
        item->setToolTip(StableName, device.stableName);
        item->setText(Assigned, numbersText(row.numbers));
        if (device.path == chosenPath)
            chosen = item;
    }
    if (chosen)
        chosen->setSelected(true);
    else
        m_list->clearSelection();
    // Assign stays enabled only when a selection survived the rebuild.
    m_assign->setEnabled(chosen != nullptr);
}

const AssignPortDialog::Row* AssignPortDialog::chosenRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int index = m_list->indexOfTopLevelItem(selected.first());
    // Gives null when the selected item has no row at its index.
    return index >= 0 && index < m_rows.size() ? &m_rows[index] : nullptr;
}

int AssignPortDialog::chosenNumber() const
{
    // Reads the number stored with each item; gives 0 when no item is current.
    return m_number->currentData().toInt();
}

void AssignPortDialog::deviceChosen()
{
    const Row* row = chosenRow();
    m_assign->setEnabled(row != nullptr);
    // A device that has a number offers it, ready to be moved or removed.
    if (row && !row->numbers.isEmpty())
        m_number->setCurrentIndex(row->numbers.first() - PortAssignments::kFirstNumber);
}

void AssignPortDialog::numberChosen()
{
    const int number = chosenNumber();
    const QString target = m_assignments.target(number);
    m_remove->setEnabled(!target.isEmpty());
    if (target.isEmpty()) {
        // An unassigned COMn opens the built-in /dev/ttyS(n-1): COM3 opens /dev/ttyS2.
        m_numberTarget->setText(tr("COM%1 未分配（打开内置串口 /dev/ttyS%2）").arg(number).arg(number - 1));
        return;
    }
    // The link file is checked apart from the target, so a link whose device is gone shows the
    // absent note.
    const bool present = QFileInfo::exists(m_assignments.linkPath(number));
    m_numberTarget->setText(tr("COM%1 现在指向 %2%3")
                                .arg(number)
                                .arg(target, present ? QString() : tr("（设备不在）")));
}

void AssignPortDialog::assignChosen()
{
    const Row* row = chosenRow();
    if (!row)
        return;
    // A copy, because the refresh below replaces m_rows, which the row pointer points into.
    const SerialDevice device = row->device;
    const int number = chosenNumber();
    // On failure, the text is shown in red and the list is left untouched.
    if (const std::optional<PortLinkFailure> failure = m_assignments.assign(number, device)) {
        showResult(portLinkFailureText(*failure), true);
        return;
    }
    // Refreshes so the assigned column shows the change at once rather than on the next tick.
    refresh();
    showResult(tr("已将 COM%1 分配给 %2。").arg(number).arg(device.path) + takesEffectNote(number), false);
}

void AssignPortDialog::removeChosen()
{
    const int number = chosenNumber();
    if (const std::optional<PortLinkFailure> failure = m_assignments.remove(number)) {
        showResult(portLinkFailureText(*failure), true);
        return;
    }
    refresh();
    showResult(tr("已取消 COM%1 的分配。").arg(number) + takesEffectNote(number), false);
}

QString AssignPortDialog::takesEffectNote(int number) const
{
    // The port already open takes the change only once it is chosen again in the port list.
    if (number == m_openPortNumber)
        return tr("COM%1 正在使用，在串口号列表中重新选择它后生效。").arg(number);
    return tr("在串口号列表中选择 COM%1 或保存设置后生效。").arg(number);
}

void AssignPortDialog::showResult(const QString& text, bool failed)
{
    m_status->setText(text);
    // An empty style sheet restores the label's default color.
    m_status->setStyleSheet(failed ? QStringLiteral("color: red;") : QString());
}
