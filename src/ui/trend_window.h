#pragma once

#include "ui/trend_history.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QComboBox;
class QIODevice;
class QLabel;
class QPushButton;
class TrendChart;
class WatchFeed;

enum class TrendSpan { OneMinute, TenMinutes, OneHour, Everything };

struct TimeRange {
    qint64 from = 0;
    qint64 to = 0;
    bool operator==(const TimeRange&) const = default;
};

// The range a span shows when it ends at `end`; "everything" starts where
// the trend started.
TimeRange spanRange(TrendSpan span, qint64 end, qint64 startedAt);

// "趋势图": the six measurements over time, from every measurement reply the
// window decodes while it exists. A read of the measurements that got no
// reply before the next one went out leaves a gap.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    TrendWindow(WatchFeed& feed, QString placesFile, QWidget* parent = nullptr);
    ~TrendWindow() override;

    const TrendHistory& history() const { return m_history; }
    TrendChart* chart() const { return m_chart; }
    TimeRange shownRange() const;
    void setSpan(TrendSpan span);
    void setPaused(bool paused);

    // The samples of the range shown: a header "time" and the six
    // measurements' machine names, then one line a sample, time in UTC;
    // values a reply did not carry, and the gaps, are empty.
    void writeCsv(QIODevice& out) const;
    bool exportCsv(const QString& path) const;
    bool savePng(const QString& path) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void measurementRequested(qint64 time);
    void measurementsDecoded(qint64 time, const MeasurementValues& values);
    void refreshView();
    void restartRepaintTimer();
    void showReadout(std::optional<qint64> sample);
    void askAndExportCsv();
    void askAndSavePng();

    WatchFeed& m_feed;
    const QString m_placesFile;
    TrendHistory m_history;
    const qint64 m_startedAt;
    std::optional<qint64> m_unansweredSince;  // a measurement read waiting for its reply
    std::optional<qint64> m_pausedAt;

    QComboBox* m_span = nullptr;
    QPushButton* m_pause = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_status = nullptr;
    TrendChart* m_chart = nullptr;
    QTimer m_repaint;
};
