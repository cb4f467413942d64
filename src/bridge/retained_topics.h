#pragma once

#include <QString>

#include <set>

// The topics on which this bridge left retained messages (discovery
// configs, availabilities), kept in a file of the service's state folder
// so that it outlives the process. What the bridge publishes no longer (a
// sensor taken out of the file while the broker was away, everything under
// a bridge_id since changed, a discovery layout since replaced) is cleared
// with an empty retained message at the next connection, and only then
// forgotten here, once the broker has taken the empty message.
//
// A list of our own, rather than a look at the broker's retained messages
// on connecting: another bridge on the same broker publishes the same kind
// of configs, and one stopped for a while must not lose its sensors to
// ours. The list names only topics this bridge published itself.
class RetainedTopics {
public:
    // `folder` empty: kept in memory only, for this run.
    explicit RetainedTopics(const QString& folder);

    // Those of `now` published; those owned before and not in `now` are
    // returned, to be cleared, and kept until cleared().
    std::set<QString> publishedNow(const std::set<QString>& now);
    void cleared(const QString& topic);

    // Empty, or why the file could not be read or written.
    QString problem() const { return m_problem; }
    QString path() const { return m_path; }

private:
    void save();

    QString m_path;
    std::set<QString> m_owned;
    std::set<QString> m_current;  // as last published
    QString m_problem;
};
