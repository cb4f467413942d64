#include "bridge/retained_topics.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

RetainedTopics::RetainedTopics(const QString& folder)
    : m_path(folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("retained-topics")))
{
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            m_problem = file.errorString();
        return;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            m_owned.insert(QString::fromUtf8(line));
    }
}

std::set<QString> RetainedTopics::publishedNow(const std::set<QString>& now)
{
    std::set<QString> stale;
    for (const QString& topic : m_owned) {
        if (!now.contains(topic))
            stale.insert(topic);
    }
    m_current = now;
    const std::size_t before = m_owned.size();
    m_owned.insert(now.begin(), now.end());
    if (m_owned.size() != before)
        save();
    return stale;
}

void RetainedTopics::cleared(const QString& topic)
{
    // Published again meanwhile: ours still.
    if (!m_current.contains(topic) && m_owned.erase(topic))
        save();
}

void RetainedTopics::save()
{
    if (m_path.isEmpty())
        return;
    QByteArray text;
    for (const QString& topic : m_owned)
        text += topic.toUtf8() + '\n';
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        m_problem.clear();
    else
        m_problem = file.errorString();
}
