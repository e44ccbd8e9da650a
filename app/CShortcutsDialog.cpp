// SPDX-License-Identifier: MIT
// The keyboard-shortcut list: a two-column table of keys and commands, the
// mouse rules, and OK.
#include "app/CShortcutsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ShortcutList.h"
#include "platform/OwnedDialog.h"

// Builds the whole dialog once: the key rows are read from the window, copied into a read-only
// table, and laid out above the mouse rules and the OK button. Nothing refreshes the rows
// afterwards, so a binding changed while the dialog is open does not show. The child widgets
// belong to the dialog and are deleted with it.
CShortcutsDialog::CShortcutsDialog(QWidget& window) : QDialog(&window) {
    // CustomizeWindowHint drops the default hints, so only those named here apply.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    MakeOwnedDialog(*this, window);
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));

    const std::vector<ShortcutRow> rows = WindowShortcuts(window);
    m_table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    m_table->setObjectName(QStringLiteral("shortcutsTable"));
    m_table->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Command")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const ShortcutRow& row = rows[static_cast<std::size_t>(i)];
        // The table owns its items; two keys for one command share a cell, as "F1, Ctrl+H".
        m_table->setItem(i, 0, new QTableWidgetItem(row.keys.join(QStringLiteral(", "))));
        m_table->setItem(i, 1, new QTableWidgetItem(row.command));
    }
    // Must follow the loop, since the width is measured from the cells present.
    m_table->resizeColumnToContents(0);
    // One line a row, all rows alike.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A font 16 pixels high gives rows of 22.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);

    auto* mouse = new QLabel(MouseRules().join(QLatin1Char('\n')), this);
    mouse->setObjectName(QStringLiteral("shortcutsMouse"));
    mouse->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("shortcutsOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // Only the table stretches, so it takes the extra height.
    layout->addWidget(m_table, 1);
    layout->addWidget(mouse);
    layout->addWidget(buttons);
    resize(440, 480);
}
