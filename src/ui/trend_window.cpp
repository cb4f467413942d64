/*
 * Builds the trend window around a chart of the feed's trend history, with a span box, a pause
 * button, CSV and PNG buttons, a readout line and a status line. The time range shown is always
 * worked out afresh by shownRange from the span chosen and from either the feed's clock or the
 * moment of pausing, and refreshView hands it to the chart. While the window is shown, a repeating
 * timer calls refreshView at a period set by the span and the chart's width. Hiding stops the
 * timer and stores the window's geometry. The CSV export walks the history inside the same range,
 * and the PNG is a grab of the chart as it is drawn.
 */
#include "ui/trend_window.h"

#include "protocol/register_map.h"
#include "protocol/register_numbers.h"
#include "ui/field_captions.h"
#include "ui/save_as.h"
#include "ui/trend_chart.h"
#include "ui/watch_feed.h"
#include "ui/window_place.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Times are milliseconds since the epoch, as the feed's clock gives them, so a minute is 60 000.
constexpr qint64 kMinute = 60 * 1000;
// These are the bounds of the repaint timer's period in ms, so the timer fires at most five times
// a second and at least once every five seconds.
constexpr int kFastestRepaintMs = 200;
constexpr int kSlowestRepaintMs = 5000;
const QString kPlaceKey = QStringLiteral("trend");

// The readout shows local time with milliseconds, while the CSV writes UTC.
QString timeOfDay(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("HH:mm:ss.zzz"));
}

}  // namespace

// The fixed spans reach back from `end`; for example, TenMinutes with end 1 000 000 gives from 400
// 000 and to 1 000 000.
TimeRange spanRange(TrendSpan span, qint64 end, qint64 startedAt)
{
    switch (span) {
    case TrendSpan::OneMinute: return {end - kMinute, end};
    case TrendSpan::TenMinutes: return {end - 10 * kMinute, end};
    case TrendSpan::OneHour: return {end - 60 * kMinute, end};
    case TrendSpan::Everything: break;
    }
    // Everything starts at the feed's start but never later than end - 1, so the range still
    // covers at least one millisecond when the clock reads the start time or earlier.
    return {std::min(startedAt, end - 1), end};
}

TrendWindow::TrendWindow(WatchFeed& feed, QString placesFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_feed(feed), m_placesFile(std::move(placesFile))
{
    setObjectName(QStringLiteral("frmTrend"));
    setWindowTitle(tr("趋势图"));
    setAccessibleName(tr("趋势图"));

    auto* spanLabel = new QLabel(tr("时间范围"), this);
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("cboSpan"));
    m_span->addItems({tr("最近 1 分钟"), tr("最近 10 分钟"), tr("最近 1 小时"),
                      tr("全部（自程序启动起）")});
    // The box's indexes follow TrendSpan's order, which the casts in the index handler and in
    // shownRange rely on.
    m_span->setCurrentIndex(int(TrendSpan::TenMinutes));
    spanLabel->setBuddy(m_span);

    m_pause = new QPushButton(tr("暂停"), this);
    m_pause->setObjectName(QStringLiteral("cmdPause"));
    // Because the button is checkable, toggled carries the paused state straight to setPaused.
    m_pause->setCheckable(true);
    auto* exportCsv = new QPushButton(tr("导出 CSV…"), this);
    exportCsv->setObjectName(QStringLiteral("cmdExportCsv"));
    auto* savePng = new QPushButton(tr("保存图片…"), this);
    savePng->setObjectName(QStringLiteral("cmdSavePng"));

    m_chart = new TrendChart(feed.trend(), this);
    m_readout = new QLabel(tr("将指针移到曲线上（或用左右方向键）查看时间和数值"), this);
    m_readout->setObjectName(QStringLiteral("lblReadout"));
    // The readout is selectable so that a time and its values can be copied.
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(spanLabel);
    tools->addWidget(m_span);
    tools->addWidget(m_pause);
    tools->addStretch();
    tools->addWidget(exportCsv);
    tools->addWidget(savePng);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_readout);
    layout->addWidget(m_status);
    setTabOrder(m_span, m_pause);
    setTabOrder(m_pause, exportCsv);
    setTabOrder(exportCsv, savePng);
    setTabOrder(savePng, m_chart);

    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int index) { setSpan(TrendSpan(index)); });
    connect(m_pause, &QPushButton::toggled, this, &TrendWindow::setPaused);
    connect(exportCsv, &QPushButton::clicked, this, &TrendWindow::askAndExportCsv);
    connect(savePng, &QPushButton::clicked, this, &TrendWindow::askAndSavePng);
    connect(m_chart, &TrendChart::cursorMoved, this, &TrendWindow::showReadout);
    // The timer is started only by setSpan and showEvent.
    connect(&m_repaint, &QTimer::timeout, this, &TrendWindow::refreshView);

    // The size hint is used when no geometry was kept or when restoring it fails.
    if (!restoreWindowPlace(this, m_placesFile, kPlaceKey))
        resize(sizeHint());
    // The chart gets its first range before the window is ever shown.
    refreshView();
}

TrendWindow::~TrendWindow()
{
    // The program may end with the window open (a stop signal quits without
    // closing any window): its place is kept as on closing.
    if (isVisible())
        keepWindowPlace(this, m_placesFile, kPlaceKey);
}

const TrendHistory& TrendWindow::history() const
{
    return m_feed.trend();
}

TimeRange TrendWindow::shownRange() const
{
    // While paused, the range ends at the moment of pausing and stays put; otherwise it ends at
    // the feed's current time, so each refresh slides it forward.
    return spanRange(TrendSpan(m_span->currentIndex()), m_pausedAt.value_or(m_feed.now()), m_feed.startedAt());
}

void TrendWindow::setSpan(TrendSpan span)
{
    // Setting the box emits currentIndexChanged, which calls back into this method with the same
    // span; this check keeps that inner call from setting the box again.
    if (m_span->currentIndex() != int(span))
        m_span->setCurrentIndex(int(span));
    refreshView();
    // The timer's period depends on the span, so it is worked out again here.
    restartRepaintTimer();
}

void TrendWindow::setPaused(bool paused)
{
    // This guard stops the toggled signal from looping back when the call comes from outside the
    // button.
    if (m_pause->isChecked() != paused)
        m_pause->setChecked(paused);
    // Clearing the moment lets shownRange follow the clock again.
    m_pausedAt = paused ? std::optional(m_feed.now()) : std::nullopt;
    m_pause->setText(paused ? tr("继续") : tr("暂停"));
    refreshView();
}

void TrendWindow::refreshView()
{
    const TimeRange range = shownRange();
    m_chart->setRange(range.from, range.to);
}

void TrendWindow::restartRepaintTimer()
{
    // The picture moves by one pixel column every span / width; repainting
    // more often than that, or than five times a second, shows nothing new.
    const TimeRange range = shownRange();
    // For example, ten minutes (600 000 ms) over an 800-pixel chart gives 750 ms. One minute over
    // the same width gives 75 ms, which is raised to 200. Using std::max avoids dividing by zero
    // while the chart has no width.
    const qint64 perColumn = (range.to - range.from) / std::max(m_chart->width(), 1);
    m_repaint.start(int(std::clamp<qint64>(perColumn, kFastestRepaintMs, kSlowestRepaintMs)));
}

void TrendWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshing at once means a reopened window does not show an old range until the first tick.
    refreshView();
    restartRepaintTimer();
}

void TrendWindow::hideEvent(QHideEvent* event)
{
    m_repaint.stop();
    // The place is kept on every hide, not only when the program ends.
    keepWindowPlace(this, m_placesFile, kPlaceKey);
    QWidget::hideEvent(event);
}

void TrendWindow::showReadout(std::optional<qint64> sample)
{
    // With no sample, the readout is cleared.
    if (!sample) {
        m_readout->clear();
        return;
    }
    const TrendValues& values = history().valuesAt(*sample);
    QStringList parts{timeOfDay(history().timeAt(*sample))};
    for (int s = 0; s < kMeasurementCount; ++s) {
        const float value = values[std::size_t(s)];
        // NaN marks a value the reply did not carry, or a gap, and is shown as a dash.
        const QString text = std::isnan(value) ? QStringLiteral("—") : measurementValueText(s, value, locale());
        // trimmed removes the space left at the end when a measurement has no unit.
        parts << QStringLiteral("%1 %2 %3")
                     .arg(fieldCaption(RegisterKind::Measurement, s), text, fieldUnit(RegisterKind::Measurement, s))
                     .trimmed();
    }
    m_readout->setText(parts.join(tr("　", "between the values of the readout")));
}

void TrendWindow::writeCsv(QIODevice& out) const
{
    // Values are written in the C locale rather than the window's, so the file's number format
    // does not depend on the user's settings.
    const QLocale c = QLocale::c();
    QByteArray text = "time";
    for (int measurement = 0; measurement < kMeasurementCount; ++measurement)
        text += QByteArray(",") + measurementEntry(measurement)->name;
    text += '\n';
    const TimeRange range = shownRange();
    // The loop starts at the sample nearest range.from, which is either the last one before it
    // (skipped by the continue) or the first inside it. An empty history gives no nearest sample,
    // so value_or(size()) skips the loop.
    for (qint64 i = history().nearest(range.from).value_or(history().size()); i < history().size(); ++i) {
        const qint64 time = history().timeAt(i);
        if (time < range.from)
            continue;
        if (time >= range.to)
            break;
        text += QDateTime::fromMSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1();
        for (int s = 0; s < kMeasurementCount; ++s) {
            const float value = history().valuesAt(i)[std::size_t(s)];
            text += ',';
            // A NaN leaves the field empty, so a gap becomes a time followed by empty fields.
            if (!std::isnan(value))
                text += measurementValueText(s, value, c).toLatin1();
        }
        text += '\n';
    }
    // The whole text is built in memory and written in one call.
    out.write(text);
}

std::optional<QString> TrendWindow::exportCsv(const QString& path) const
{
    return saveWhole(path, [this](QIODevice& out) { writeCsv(out); });
}

std::optional<QString> TrendWindow::savePng(const QString& path) const
{
    QImageWriter writer(path, "png");
    // grab renders the chart as it stands; when the write fails, the writer's error string is the
    // result.
    if (!writer.write(m_chart->grab().toImage()))
        return writer.errorString();
    return std::nullopt;
}

void TrendWindow::askAndExportCsv()
{
    // The lambda hands exportCsv's optional error back to saveAs together with the path chosen.
    saveAs(this, m_status, tr("导出 CSV"), tr("趋势.csv"), tr("CSV 文件 (*.csv)"),
           [this](const QString& path) { return exportCsv(path); });
}

void TrendWindow::askAndSavePng()
{
    saveAs(this, m_status, tr("保存图片"), tr("趋势.png"), tr("PNG 图片 (*.png)"),
           [this](const QString& path) { return savePng(path); });
}
