#pragma once

#include <QWidget>

#include <optional>

class QLocale;
class TrendHistory;

// A value of measurement `series` as the window shows it: as many decimals as
// its field has ("25.34", "359.9", "1013").
QString measurementValueText(int series, double value, const QLocale& locale);

// Six strip charts stacked over one wall-clock axis, one a measurement, each
// scaled to its own values in view. Each pixel column draws the lowest to
// the highest value of the samples in it, joined to the next column unless a
// gap lies between, so drawing costs the same however long the history is.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(const TrendHistory& history, QWidget* parent = nullptr);

    // The time range shown, ms since the epoch.
    void setRange(qint64 from, qint64 to);
    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }

    // The sample under the cursor, set by the pointer or the arrow keys.
    std::optional<qint64> cursorSample() const { return m_cursor; }
    void setCursorSample(std::optional<qint64> sample);

    // Where a time lies across the plotting area, and back.
    int xOfTime(qint64 time) const;
    qint64 timeOfX(int x) const;

    QSize sizeHint() const override;

signals:
    void cursorMoved(std::optional<qint64> sample);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect plotArea() const;
    QRect stripRect(int series) const;

    const TrendHistory& m_history;
    qint64 m_from = 0;
    qint64 m_to = 1;
    std::optional<qint64> m_cursor;
};
