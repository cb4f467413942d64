#pragma once

#include <QAbstractTableModel>

#include <deque>

class TrafficRecord;
struct TrafficEntry;

// The traffic record as rows: all entries or only the errors, from the
// oldest the record still holds. It takes what was recorded since when told
// to (the log's refresh), in one batch, so that a view is laid out a few
// times a second rather than once a frame.
class TrafficLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Direction, Bytes, Meaning, SinceRequest, ColumnCount };

    explicit TrafficLogModel(const TrafficRecord& record, QObject* parent = nullptr);

    // Drops rows the record no longer holds; unless `holdNew`, adds the new ones.
    void refresh(bool holdNew = false);
    void setErrorsOnly(bool errorsOnly);

    const TrafficEntry& entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool shows(const TrafficEntry& entry) const;

    const TrafficRecord& m_record;
    std::deque<qint64> m_rows;  // sequence numbers in the record
    qint64 m_nextToTake = 0;
    bool m_errorsOnly = false;
};

// The texts of one entry, as the log shows them and exports them.
QString trafficTimeText(const TrafficEntry& entry);
QString trafficDirectionText(const TrafficEntry& entry);
QString trafficMeaningText(const TrafficEntry& entry);
QString trafficSinceRequestText(const TrafficEntry& entry);
