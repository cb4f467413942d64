#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QIODevice;
class QLabel;
class QPushButton;
class QTreeView;
class TrafficLogModel;
class TrafficRecord;

// "通信记录": every frame sent and every set of bytes received since the
// program started (the latest 100,000), with time, direction, hex bytes, what
// it was and the time since its request.
class TrafficLogWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;

    TrafficLogWindow(TrafficRecord& record, QString placesFile, QWidget* parent = nullptr);
    ~TrafficLogWindow() override;

    TrafficLogModel* model() const { return m_model; }
    QTreeView* view() const { return m_view; }

    void setPaused(bool paused);
    void setErrorsOnly(bool errorsOnly);
    void clearLog();
    void copySelection() const;
    // The rows shown, as a CSV with a header line.
    void writeCsv(QIODevice& out);
    // The system's reason when the file could not be written.
    std::optional<QString> exportCsv(const QString& path);

    // Takes what was recorded since the last refresh (the timer does this
    // while the window is shown).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void askAndExportCsv();

    TrafficRecord& m_record;
    const QString m_placesFile;
    TrafficLogModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    QPushButton* m_pause = nullptr;
    QCheckBox* m_errorsOnly = nullptr;
    QLabel* m_status = nullptr;
    QTimer m_refresh;
};
