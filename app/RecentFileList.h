// SPDX-License-Identifier: MIT
// The list of recently used files kept in the settings: most recent first,
// no duplicates, at most a fixed number of entries.
#pragma once

#include <QString>
#include <QStringList>

class QSettings;

class RecentFileList {
  public:
    explicit RecentFileList(int capacity) : m_capacity(capacity) {}

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

    // Puts the path first, dropping an earlier entry for the same file and
    // the oldest entry when full.
    void Add(const QString& path);

    const QStringList& Entries() const { return m_entries; }
    int Capacity() const { return m_capacity; }

  private:
    int m_capacity;
    QStringList m_entries;
};
