#include "ui/trend_chart.h"

#include "protocol/register_map.h"
#include "protocol/register_numbers.h"
#include "ui/field_captions.h"
#include "ui/trend_history.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kLeftMargin = 104;  // caption and the value scale
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 6;
constexpr int kTimeScaleHeight = 22;
constexpr int kStripSpacing = 6;
constexpr int kTimeTicks = 6;

const QColor kLineColour(0, 0, 192);
const QColor kGridColour(220, 220, 220);

QString seriesTitle(int series)
{
    const QString unit = fieldUnit(RegisterKind::Measurement, series);
    const QString name = fieldCaption(RegisterKind::Measurement, series);
    if (unit.isEmpty())
        return name;
    return TrendChart::tr("%1（%2）", "a measurement and its unit").arg(name, unit);
}

// The lowest and highest value of one series over the columns, widened a
// little so that a flat line does not lie on the strip's edge.
std::optional<std::pair<double, double>> valueRange(const std::vector<TrendColumn>& columns, int series)
{
    std::optional<std::pair<double, double>> range;
    for (const TrendColumn& column : columns) {
        const SeriesExtent& e = column.series[std::size_t(series)];
        if (!e.hasValue)
            continue;
        range = range ? std::pair(std::min(range->first, double(e.min)), std::max(range->second, double(e.max)))
                      : std::pair(double(e.min), double(e.max));
    }
    if (!range)
        return range;
    const double pad = range->second > range->first ? (range->second - range->first) * 0.05 : 1.0;
    return std::pair(range->first - pad, range->second + pad);
}

}  // namespace

QString measurementValueText(int series, double value, const QLocale& locale)
{
    return locale.toString(value, 'f', measurementEntry(series)->decimals());
}

TrendChart::TrendChart(const TrendHistory& history, QWidget* parent) : QWidget(parent), m_history(history)
{
    setObjectName(QStringLiteral("chtTrend"));
    setAccessibleName(tr("趋势曲线"));
    setAccessibleDescription(tr("左右方向键移动读数光标"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(360, 360);
}

QSize TrendChart::sizeHint() const
{
    return {860, 620};
}

void TrendChart::setRange(qint64 from, qint64 to)
{
    m_from = from;
    m_to = std::max(to, from + 1);
    update();
}

void TrendChart::setCursorSample(std::optional<qint64> sample)
{
    if (sample == m_cursor)
        return;
    m_cursor = sample;
    update();
    emit cursorMoved(m_cursor);
}

QRect TrendChart::plotArea() const
{
    return rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kTimeScaleHeight);
}

QRect TrendChart::stripRect(int series) const
{
    const QRect area = plotArea();
    const int height = (area.height() - (kMeasurementCount - 1) * kStripSpacing) / kMeasurementCount;
    return {area.left(), area.top() + series * (height + kStripSpacing), area.width(), height};
}

int TrendChart::xOfTime(qint64 time) const
{
    const QRect area = plotArea();
    return area.left() + int((time - m_from) * area.width() / (m_to - m_from));
}

qint64 TrendChart::timeOfX(int x) const
{
    const QRect area = plotArea();
    return m_from + qint64(x - area.left()) * (m_to - m_from) / std::max(area.width(), 1);
}

void TrendChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QRect area = plotArea();
    const std::vector<TrendColumn> columns = m_history.columns(m_from, m_to, area.width());
    const int textHeight = fontMetrics().height();

    for (int s = 0; s < kMeasurementCount; ++s) {
        const QRect strip = stripRect(s);
        painter.fillRect(strip, Qt::white);
        painter.setPen(kGridColour);
        for (int t = 0; t <= kTimeTicks; ++t) {
            const int x = strip.left() + t * (strip.width() - 1) / kTimeTicks;
            painter.drawLine(x, strip.top(), x, strip.bottom());
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(strip.adjusted(0, 0, -1, -1));
        painter.drawText(QRect(0, strip.top(), kLeftMargin - 6, textHeight), Qt::AlignRight, seriesTitle(s));

        const auto range = valueRange(columns, s);
        if (!range) {
            painter.drawText(strip, Qt::AlignCenter, tr("无数据"));
            continue;
        }
        painter.drawText(QRect(0, strip.top() + textHeight, kLeftMargin - 6, textHeight), Qt::AlignRight,
                         measurementValueText(s, range->second, locale()));
        painter.drawText(QRect(0, strip.bottom() - textHeight, kLeftMargin - 6, textHeight), Qt::AlignRight,
                         measurementValueText(s, range->first, locale()));
        const double scale = (strip.height() - 1) / (range->second - range->first);
        const auto y = [&](float value) { return strip.bottom() - (double(value) - range->first) * scale; };

        std::vector<QLineF> lines;
        lines.reserve(columns.size() * 2);
        std::optional<QPointF> previous;  // the last value drawn, none after a gap
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].count == 0)
                continue;
            const SeriesExtent& e = columns[c].series[std::size_t(s)];
            const double x = area.left() + double(c) + 0.5;
            if (previous && !std::isnan(e.first))
                lines.emplace_back(*previous, QPointF(x, y(e.first)));
            if (e.hasValue)
                lines.emplace_back(QPointF(x, y(e.min)), QPointF(x, y(e.max)));
            previous = std::isnan(e.last) ? std::nullopt : std::optional(QPointF(x, y(e.last)));
        }
        painter.setClipRect(strip);
        painter.setPen(QPen(kLineColour, 1));
        painter.drawLines(lines.data(), int(lines.size()));
        painter.setClipping(false);
    }

    painter.setPen(palette().color(QPalette::WindowText));
    const bool withDate = m_to - m_from > 24 * 3600 * 1000LL;
    for (int t = 0; t <= kTimeTicks; ++t) {
        const int x = area.left() + t * (area.width() - 1) / kTimeTicks;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(timeOfX(x));
        const QString text = at.toString(withDate ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("HH:mm:ss"));
        const int width = fontMetrics().horizontalAdvance(text);
        const int left = std::clamp(x - width / 2, 0, this->width() - width);
        painter.drawText(QPoint(left, area.bottom() + textHeight), text);
    }

    if (m_cursor && *m_cursor < m_history.size()) {
        const int x = xOfTime(m_history.timeAt(*m_cursor));
        if (x >= area.left() && x <= area.right()) {
            painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
            painter.drawLine(x, area.top(), x, area.bottom());
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TrendChart::mouseMoveEvent(QMouseEvent* event)
{
    const QRect area = plotArea();
    const int x = event->position().toPoint().x();
    if (x < area.left() || x > area.right())
        return;
    const std::optional<qint64> sample = m_history.nearest(timeOfX(x));
    // A sample far outside the range shown is not what the pointer is over.
    if (sample && (m_history.timeAt(*sample) < m_from || m_history.timeAt(*sample) >= m_to))
        return;
    setCursorSample(sample);
}

void TrendChart::leaveEvent(QEvent*)
{
    setCursorSample(std::nullopt);
}

void TrendChart::keyPressEvent(QKeyEvent* event)
{
    if (m_history.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qint64 last = m_history.size() - 1;
    const qint64 current = m_cursor.value_or(last);
    // One step is one pixel column's worth of time, at least one sample.
    const qint64 stepTime = std::max<qint64>((m_to - m_from) / std::max(plotArea().width(), 1), 1);
    switch (event->key()) {
    case Qt::Key_Left:
        setCursorSample(std::max<qint64>(
            0, std::min(current - 1, m_history.nearest(m_history.timeAt(current) - stepTime).value_or(0))));
        break;
    case Qt::Key_Right:
        setCursorSample(std::max(std::min(current + 1, last),
                                 m_history.nearest(m_history.timeAt(current) + stepTime).value_or(last)));
        break;
    case Qt::Key_Home: setCursorSample(m_history.nearest(m_from)); break;
    case Qt::Key_End: setCursorSample(last); break;
    case Qt::Key_Escape: setCursorSample(std::nullopt); break;
    default: QWidget::keyPressEvent(event); return;
    }
}
