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
// window has decoded since the program started (the feed keeps them). A read
// of the measurements that got no reply before the next one went out leaves
// a gap.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    TrendWindow(WatchFeed& feed, QString placesFile, QWidget* parent = nullptr);
    ~TrendWindow() override;

    const TrendHistory& history() const;
    TrendChart* chart() const { return m_chart; }
    TimeRange shownRange() const;
    void setSpan(TrendSpan span);
    void setPaused(bool paused);

    // The samples of the range shown: a header "time" and the six
    // measurements' machine names, then one line a sample, time in UTC;
    // values a reply did not carry, and the gaps, are empty.
    void writeCsv(QIODevice& out) const;
    // Each gives the system's reason when the file could not be written.
    std::optional<QString> exportCsv(const QString& path) const;
    std::optional<QString> savePng(const QString& path) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshView();
    void restartRepaintTimer();
    void showReadout(std::optional<qint64> sample);
    void askAndExportCsv();
    void askAndSavePng();

    WatchFeed& m_feed;
    const QString m_placesFile;
    std::optional<qint64> m_pausedAt;

    QComboBox* m_span = nullptr;
    QPushButton* m_pause = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_status = nullptr;
    TrendChart* m_chart = nullptr;
    QTimer m_repaint;
};
