#include "ui/traffic_log_window.h"

#include "ui/traffic_log_model.h"
#include "ui/save_as.h"
#include "ui/traffic_record.h"
#include "ui/window_place.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kPlaceKey = QStringLiteral("traffic");

QString csvField(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QStringList rowTexts(const TrafficLogModel& model, int row)
{
    QStringList texts;
    for (int column = 0; column < TrafficLogModel::ColumnCount; ++column)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

}  // namespace

TrafficLogWindow::TrafficLogWindow(TrafficRecord& record, QString placesFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_record(record), m_placesFile(std::move(placesFile))
{
    setObjectName(QStringLiteral("frmTrafficLog"));
    setWindowTitle(tr("通信记录"));
    setAccessibleName(tr("通信记录"));

    m_model = new TrafficLogModel(record, this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("lstTraffic"));
    m_view->setAccessibleName(tr("通信记录列表"));
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(TrafficLogModel::Meaning, QHeaderView::Stretch);
    m_view->setColumnWidth(TrafficLogModel::Time, 190);
    m_view->setColumnWidth(TrafficLogModel::Direction, 50);
    m_view->setColumnWidth(TrafficLogModel::Bytes, 330);
    m_view->setColumnWidth(TrafficLogModel::SinceRequest, 70);

    m_pause = new QPushButton(tr("暂停"), this);
    m_pause->setObjectName(QStringLiteral("cmdPause"));
    m_pause->setCheckable(true);
    auto* clear = new QPushButton(tr("清除"), this);
    clear->setObjectName(QStringLiteral("cmdClear"));
    m_errorsOnly = new QCheckBox(tr("只看错误"), this);
    m_errorsOnly->setObjectName(QStringLiteral("chkErrorsOnly"));
    auto* copy = new QPushButton(tr("复制"), this);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    copy->setShortcut(QKeySequence::Copy);
    auto* exportCsv = new QPushButton(tr("导出 CSV…"), this);
    exportCsv->setObjectName(QStringLiteral("cmdExportCsv"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(m_pause);
    tools->addWidget(clear);
    tools->addWidget(m_errorsOnly);
    tools->addStretch();
    tools->addWidget(copy);
    tools->addWidget(exportCsv);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);

    connect(m_pause, &QPushButton::toggled, this, &TrafficLogWindow::setPaused);
    connect(clear, &QPushButton::clicked, this, &TrafficLogWindow::clearLog);
    connect(m_errorsOnly, &QCheckBox::toggled, this, &TrafficLogWindow::setErrorsOnly);
    connect(copy, &QPushButton::clicked, this, &TrafficLogWindow::copySelection);
    connect(exportCsv, &QPushButton::clicked, this, &TrafficLogWindow::askAndExportCsv);
    connect(&m_refresh, &QTimer::timeout, this, &TrafficLogWindow::refresh);

    if (!restoreWindowPlace(this, m_placesFile, kPlaceKey))
        resize(900, 480);
}

void TrafficLogWindow::refresh()
{
    // A view scrolled to its end follows the new rows; one scrolled back stays.
    QScrollBar* bar = m_view->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    m_model->refresh(m_pause->isChecked());
    if (atEnd && !m_pause->isChecked())
        m_view->scrollToBottom();
}

void TrafficLogWindow::setPaused(bool paused)
{
    if (m_pause->isChecked() != paused)
        m_pause->setChecked(paused);
    m_pause->setText(paused ? tr("继续") : tr("暂停"));
    refresh();
}

void TrafficLogWindow::setErrorsOnly(bool errorsOnly)
{
    if (m_errorsOnly->isChecked() != errorsOnly)
        m_errorsOnly->setChecked(errorsOnly);
    m_model->setErrorsOnly(errorsOnly);
}

void TrafficLogWindow::clearLog()
{
    m_record.clear();
    m_model->refresh(m_pause->isChecked());
}

void TrafficLogWindow::copySelection() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const int row : rows)
        lines << rowTexts(*m_model, row).join(QLatin1Char('\t'));
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TrafficLogWindow::writeCsv(QIODevice& out)
{
    // Rows of entries the ring dropped while the window was hidden go first.
    m_model->refresh(m_pause->isChecked());
    QString text = QStringLiteral("time,direction,bytes,meaning,since_request_ms\n");
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TrafficEntry& entry = m_model->entry(row);
        QStringList fields = rowTexts(*m_model, row);
        fields[TrafficLogModel::SinceRequest] = entry.sinceRequest < 0 ? QString() : QString::number(entry.sinceRequest);
        for (QString& field : fields)
            field = csvField(field);
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    out.write(text.toUtf8());
}

std::optional<QString> TrafficLogWindow::exportCsv(const QString& path)
{
    return saveWhole(path, [this](QIODevice& out) { writeCsv(out); });
}

void TrafficLogWindow::askAndExportCsv()
{
    saveAs(this, m_status, tr("导出 CSV"), tr("通信记录.csv"), tr("CSV 文件 (*.csv)"),
           [this](const QString& path) { return exportCsv(path); });
}

void TrafficLogWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    m_view->scrollToBottom();
    m_refresh.start(kRefreshMs);
}

TrafficLogWindow::~TrafficLogWindow()
{
    // The program may end with the window open (a stop signal quits without
    // closing any window): its place is kept as on closing.
    if (isVisible())
        keepWindowPlace(this, m_placesFile, kPlaceKey);
}

void TrafficLogWindow::hideEvent(QHideEvent* event)
{
    m_refresh.stop();
    keepWindowPlace(this, m_placesFile, kPlaceKey);
    QWidget::hideEvent(event);
}
