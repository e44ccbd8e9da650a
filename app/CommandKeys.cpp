// SPDX-License-Identifier: MIT
// A row's keys as key sequences.
#include "app/CommandKeys.h"

QList<QKeySequence> KeySequences(const CommandRow& row) {
    QList<QKeySequence> list;
    for (const char* keys : row.keys)
        if (keys)
            list << QKeySequence::fromString(QString::fromLatin1(keys), QKeySequence::PortableText);
    return list;
}
