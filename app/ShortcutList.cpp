// SPDX-License-Identifier: MIT
// The window's shortcuts, read from its actions.
#include "app/ShortcutList.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

namespace {

// A menu's actions as it shows them, its submenus' in their place.
void CollectMenu(const QWidget& menu, QList<const QAction*>& out) {
    // Depth first: a submenu's own action comes just before its entries. Actions without keys are
    // collected too; WindowShortcuts drops them.
    for (const QAction* action : menu.actions()) {
        out << action;
        if (const QMenu* sub = action->menu())
            CollectMenu(*sub, out);
    }
}

} // namespace

QString ShortcutCommandText(const QAction& action) {
    // The test is for a set property, not a non-empty one, so a property holding an empty string
    // still overrides the menu text.
    const QVariant own = action.property(kShortcutTextProperty);
    if (own.isValid())
        return own.toString();
    QString text = action.text();
    // "&&" is a literal ampersand; a single one marks the mnemonic.
    text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    // Only three separate dots are cut, so "&Save Points..." ends as "Save Points"; a single
    // ellipsis character would stay.
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

// The patterns match a whole key name at the end of the text: "Ctrl+Del" becomes "Ctrl+Delete". In
// a sequence of several chords only the last key is respelled.
QString ShortcutKeyText(const QKeySequence& keys) {
    QString text = keys.toString(QKeySequence::PortableText);
    text.replace(QRegularExpression(QStringLiteral("\\bIns$")), QStringLiteral("Insert"));
    text.replace(QRegularExpression(QStringLiteral("\\bDel$")), QStringLiteral("Delete"));
    return text;
}

std::vector<ShortcutRow> WindowShortcuts(const QWidget& window) {
    // The menus' entries in the order they are shown, then the keys bound
    // outside them.
    QList<const QAction*> actions;
    if (const auto* main = qobject_cast<const QMainWindow*>(&window))
        if (const QMenuBar* bar = main->menuBar())
            CollectMenu(*bar, actions);
    // This search is recursive and finds menu actions again if they belong to the window's object
    // tree. The repeats are harmless, as `listed` below lets each action through once, and having
    // the menus first in the list is what gives their entries the menu order.
    for (const QAction* action : window.findChildren<QAction*>())
        actions << action;
    std::vector<ShortcutRow> rows;
    QSet<const QAction*> listed;
    for (const QAction* action : actions) {
        const QList<QKeySequence> shortcuts = action->shortcuts();
        // Duplicates are told by the action's address, so two different actions with the same text
        // or keys each get a row.
        if (shortcuts.isEmpty() || listed.contains(action))
            continue;
        listed.insert(action);
        ShortcutRow row;
        for (const QKeySequence& keys : shortcuts)
            row.keys << ShortcutKeyText(keys);
        row.command = ShortcutCommandText(*action);
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList MouseRules() {
    return {
        QStringLiteral("Right click: adds a point at the end or into the segment clicked on "
                       "(a click on the first point closes the polygon); in delete mode, "
                       "deletes the point clicked on"),
        QStringLiteral("Left drag: moves a point; in static mode, a left click marks a point "
                       "static or frees it"),
    };
}
