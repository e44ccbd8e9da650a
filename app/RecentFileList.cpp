// SPDX-License-Identifier: MIT
// Recent files under "Recent File List", as File1 .. FileN.
#include "app/RecentFileList.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Recent File List");
// The index counts from 0 but the stored names count from 1: Key(0) is "Recent File List/File1".
QString Key(int i) {
    return kSection + QStringLiteral("/File%1").arg(i + 1);
}
} // namespace

void RecentFileList::ReadList(QSettings& settings) {
    // Empty and repeated values are skipped, so the entries close up: with File1 missing, File2
    // becomes entry 0.
    m_entries.clear();
    for (int i = 0; i < m_capacity; ++i) {
        const QString path = settings.value(Key(i)).toString();
        if (!path.isEmpty() && !m_entries.contains(path))
            m_entries.append(path);
    }
}

void RecentFileList::WriteList(QSettings& settings) const {
    // Runs to the capacity, not the list's size, so that keys left from a longer list are removed.
    for (int i = 0; i < m_capacity; ++i) {
        if (i < m_entries.size())
            settings.setValue(Key(i), m_entries[i]);
        else
            settings.remove(Key(i));
    }
}

void RecentFileList::Add(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    m_entries.removeAll(full);
    m_entries.prepend(full);
    while (m_entries.size() > m_capacity)
        m_entries.removeLast();
}
