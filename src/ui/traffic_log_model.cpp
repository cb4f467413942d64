/*
 * Presents a TrafficRecord as a five-column table whose rows hold sequence numbers into the
 * record, not copies of entries. refresh must follow changes to the record. It first drops rows
 * whose entries the record no longer holds, then appends the entries added since m_nextToTake that
 * pass the errors-only filter. setErrorsOnly rebuilds the rows from the entries already taken. The
 * free text functions word each column, and data() picks one by column.
 */
#include "ui/traffic_log_model.h"

#include "protocol/hex_text.h"
#include "protocol/register_map.h"
#include "protocol/request_description.h"
#include "ui/field_captions.h"
#include "ui/traffic_record.h"
#include "ui/verdict_text.h"

#include <QColor>
#include <QDateTime>

namespace {

// describeRequest decodes the frame. RegisterWrite and Malformed get the generic word after the
// switch.
QString requestText(const RequestFrame& frame)
{
    const RequestDescription request = describeRequest(frame);
    switch (request.operation) {
    case RequestOperation::MeasurementRead:
    case RequestOperation::RegisterRead:
        // The request group's read, wherever it starts: its reply fills the measurement fields.
        return TrafficLogModel::tr("读测量值");
    case RequestOperation::ParameterBlockRead:
        return TrafficLogModel::tr("批量读参数");
    case RequestOperation::ParameterRead:
        // The parameter read's index chooses the caption of the parameter row.
        return TrafficLogModel::tr("读参数：%1").arg(fieldCaption(RegisterKind::Parameter, request.parameterIndex));
    case RequestOperation::ParameterWrite:
        return TrafficLogModel::tr("写参数：%1 = %2")
            .arg(fieldCaption(RegisterKind::Parameter, request.parameterIndex),
                 displayText(parameterEntry(request.parameterIndex)->display, request.value));
    case RequestOperation::AddressQuery:
        return TrafficLogModel::tr("读地址");
    case RequestOperation::AddressChange:
        return TrafficLogModel::tr("修改地址为 %1").arg(request.value);
    case RequestOperation::RegisterWrite:
    case RequestOperation::Malformed:
        break;
    }
    return TrafficLogModel::tr("请求");
}

// What a reply put into the window's fields, e.g. "温度 25.34 ℃，湿度 …".
QString valuesText(const ReplyMeaning& meaning)
{
    QStringList parts;
    for (const FieldText& field : meaning.fields) {
        // trimmed drops the trailing space a unitless field leaves: caption X, text 5 and no unit
        // give "X 5".
        parts << QStringLiteral("%1 %2 %3")
                     .arg(fieldCaption(field.field, field.index), field.text, fieldUnit(field.field, field.index))
                     .trimmed();
    }
    // A reply that carries an address adds it last.
    if (meaning.address)
        parts << TrafficLogModel::tr("地址 %1").arg(*meaning.address);
    // The disambiguation lets translators tell this separator from other commas.
    return parts.join(TrafficLogModel::tr("，", "between the values of a reply"));
}

}  // namespace

QString trafficTimeText(const TrafficEntry& entry)
{
    // The time is milliseconds since the epoch, shown in local time down to milliseconds.
    return QDateTime::fromMSecsSinceEpoch(entry.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString trafficDirectionText(const TrafficEntry& entry)
{
    return entry.direction == TrafficEntry::Direction::Sent ? TrafficLogModel::tr("发送")
                                                            : TrafficLogModel::tr("接收");
}

QString trafficMeaningText(const TrafficEntry& entry)
{
    if (entry.direction == TrafficEntry::Direction::Sent)
        return requestText(entry.request.frame);
    const ReplyMeaning meaning = replyMeaning(entry.received, entry.request);
    const QString verdict = verdictText(meaning.verdict);
    // Values are added only to an Answer. Other verdicts stand alone.
    const QString values = meaning.verdict.verdict == ReplyVerdict::Answer ? valuesText(meaning) : QString();
    // With no values, the colon is left out too.
    return values.isEmpty() ? verdict : verdict + TrafficLogModel::tr("：", "between a verdict and the values") + values;
}

QString trafficSinceRequestText(const TrafficEntry& entry)
{
    // A negative time means there is no request to measure from, so the cell stays empty.
    return entry.sinceRequest < 0 ? QString() : QStringLiteral("%1 ms").arg(entry.sinceRequest);
}

// Taking starts at the record's first sequence, so the first refresh shows everything the record
// already holds.
TrafficLogModel::TrafficLogModel(const TrafficRecord& record, QObject* parent)
    : QAbstractTableModel(parent), m_record(record), m_nextToTake(record.firstSequence())
{
    refresh();
}

bool TrafficLogModel::shows(const TrafficEntry& entry) const
{
    // With the filter off every entry shows, and with it on only entries that are errors.
    return !m_errorsOnly || entry.isError();
}

void TrafficLogModel::refresh(bool holdNew)
{
    // Rows whose entries the ring has dropped (or the record's clearing) go first.
    qsizetype gone = 0;
    // Rows are in ascending sequence order, so the dropped ones form a prefix. Rows 3, 5, 8 with a
    // first sequence of 6 give gone = 2.
    while (gone < qsizetype(m_rows.size()) && m_rows[std::size_t(gone)] < m_record.firstSequence())
        ++gone;
    if (gone > 0) {
        // Announcing the removal lets views keep their selection and scroll position in step.
        beginRemoveRows({}, 0, int(gone - 1));
        m_rows.erase(m_rows.begin(), m_rows.begin() + gone);
        endRemoveRows();
    }
    // When the record has dropped entries that were never taken, taking skips past them so at() is
    // never asked for a gone sequence.
    m_nextToTake = std::max(m_nextToTake, m_record.firstSequence());
    // Rows are still removed while held, so they never point at dropped entries. m_nextToTake
    // stays put, so a later refresh takes what was held.
    if (holdNew)
        return;

    std::vector<qint64> fresh;
    // Every sequence is consumed whether shown or not, so hidden entries are not checked again.
    for (; m_nextToTake < m_record.nextSequence(); ++m_nextToTake) {
        if (shows(m_record.at(m_nextToTake)))
            fresh.push_back(m_nextToTake);
    }
    if (fresh.empty())
        return;
    const int first = int(m_rows.size());
    // With 4 rows and 3 fresh entries the new rows are 4 to 6.
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_rows.insert(m_rows.end(), fresh.begin(), fresh.end());
    endInsertRows();
}

void TrafficLogModel::setErrorsOnly(bool errorsOnly)
{
    // The filter changes rows anywhere in the table, so the whole model is reset.
    beginResetModel();
    m_errorsOnly = errorsOnly;
    m_rows.clear();
    // Only entries already taken are rebuilt, so entries held back by refresh still arrive later
    // as inserts.
    const qint64 upTo = m_nextToTake;
    // The rebuild starts from the record's first sequence, so rows the old filter hid come back.
    for (qint64 sequence = m_record.firstSequence(); sequence < upTo; ++sequence) {
        if (shows(m_record.at(sequence)))
            m_rows.push_back(sequence);
    }
    endResetModel();
}

const TrafficEntry& TrafficLogModel::entry(int row) const
{
    // The row must be within rowCount.
    return m_record.at(m_rows[std::size_t(row)]);
}

int TrafficLogModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: children of any valid index have no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TrafficLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficLogModel::data(const QModelIndex& index, int role) const
{
    // The row check keeps entry() from reading past m_rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TrafficEntry& e = entry(index.row());
    // Error rows are red in every column.
    if (role == Qt::ForegroundRole && e.isError())
        return QColor(Qt::red);
    // The meaning is often wider than its column: its tooltip shows it whole.
    const bool wholeMeaning = role == Qt::ToolTipRole && index.column() == Meaning;
    // Other roles, and tooltips of other columns, stay empty.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && !wholeMeaning)
        return {};
    switch (index.column()) {
    case Time: return trafficTimeText(e);
    case Direction: return trafficDirectionText(e);
    case Bytes: return requestHexText(e.bytes()).trimmed();
    case Meaning: return trafficMeaningText(e);
    case SinceRequest: return trafficSinceRequestText(e);
    default: break;
    }
    return {};
}

QVariant TrafficLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column titles are given, with no row numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time: return tr("时间");
    case Direction: return tr("方向");
    case Bytes: return tr("数据（十六进制）");
    case Meaning: return tr("内容");
    case SinceRequest: return tr("距请求");
    default: break;
    }
    return {};
}
