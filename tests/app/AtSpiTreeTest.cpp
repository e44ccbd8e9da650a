// SPDX-License-Identifier: MIT
// The window as a screen reader sees it: the AT-SPI tree that quorv
// publishes on the accessibility bus, read from another process. Every
// toolbar button is a push button with its own name and a description; the
// canvas and the log pane have their names. atspi.sh starts the buses and
// the window.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QThread>

#include "app/CommandKeys.h"

namespace {

// Polls the accessibility bus until enough described push buttons have turned up, then looks for
// each toolbar command and both panes among what was read. Tree wraps the bus connection, and its
// Walk uses Describe and Children to flatten an application's tree into a list of Seen. Node and
// Nodes must be registered as D-Bus types before the first child list is read. A failed call gives
// empty values instead of ending the walk, so the polling loop can try again.
struct Node {
    QString service;
    QDBusObjectPath path;
};
using Nodes = QList<Node>;

// The fields have to be read in the order in which they are sent: bus name first, then object
// path.
const QDBusArgument& operator>>(const QDBusArgument& arg, Node& node) {
    arg.beginStructure();
    arg >> node.service >> node.path;
    arg.endStructure();
    return arg;
}
// Nothing here sends a Node, but registering the type needs both directions, and Qt derives the
// D-Bus signature by marshalling through this operator.
QDBusArgument& operator<<(QDBusArgument& arg, const Node& node) {
    arg.beginStructure();
    arg << node.service << node.path;
    arg.endStructure();
    return arg;
}

} // namespace

// These have to stand at global scope, which is why the unnamed namespace is closed above and
// opened again below.
Q_DECLARE_METATYPE(Node)
Q_DECLARE_METATYPE(Nodes)

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

struct Seen {
    QString role;
    QString name;
    QString description;
};

class Tree {
  public:
    explicit Tree(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // A failed call looks like an object without children, so Walk goes on with the rest of its
    // stack.
    Nodes Children(const Node& node) {
        QDBusInterface iface(node.service, node.path.path(), QString::fromLatin1(kAccessible),
                             m_bus);
        QDBusReply<Nodes> reply = iface.call(QStringLiteral("GetChildren"));
        return reply.isValid() ? reply.value() : Nodes{};
    }

    Seen Describe(const Node& node) {
        Seen s;
        QDBusInterface iface(node.service, node.path.path(), QString::fromLatin1(kAccessible),
                             m_bus);
        QDBusReply<QString> role = iface.call(QStringLiteral("GetRoleName"));
        s.role = role.isValid() ? role.value() : QString();
        QDBusInterface props(node.service, node.path.path(),
                             QStringLiteral("org.freedesktop.DBus.Properties"), m_bus);
        // Name and Description are properties, not methods, so they go through the standard
        // Properties interface. Each pair holds the field to fill and the property to read.
        for (auto [field, name] : {std::pair{&s.name, "Name"}, {&s.description, "Description"}}) {
            QDBusReply<QVariant> value = props.call(
                QStringLiteral("Get"), QString::fromLatin1(kAccessible), QString::fromLatin1(name));
            *field = value.isValid() ? value.value().toString() : QString();
        }
        return s;
    }

    // Every node below `root`, depth first, up to a bound that the window's
    // tree stays well inside.
    QList<Seen> Walk(const Node& root) {
        QList<Seen> all;
        QList<Node> stack{root};
        // Visited nodes are not remembered, so the bound is also what would end a walk through a
        // tree with a cycle.
        while (!stack.isEmpty() && all.size() < 5000) {
            const Node node = stack.takeLast();
            all << Describe(node);
            stack << Children(node);
        }
        return all;
    }

  private:
    QDBusConnection m_bus;
};

} // namespace

class AtSpiTreeTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qDBusRegisterMetaType<Node>();
        // After Node, since the list's signature is built from its element's.
        qDBusRegisterMetaType<Nodes>();
    }

    void buttonsAndPanesHaveTheirNames() {
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
        QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        QVERIFY2(address.isValid(), qPrintable(address.error().message()));
        QDBusConnection bus =
            QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
        QVERIFY(bus.isConnected());
        Tree tree(bus);

        // The window registers once it is up; on a loaded machine that and a
        // walk of the whole tree can take a while.
        QList<Seen> all;
        QElapsedTimer waited;
        waited.start();
        // Push buttons without a description neither count towards the end of the wait nor supply
        // a name to the checks below.
        const auto buttons = [](const QList<Seen>& seen) {
            QList<Seen> b;
            for (const Seen& s : seen)
                if (s.role == QLatin1String("push button") && !s.description.isEmpty())
                    b << s;
            return b;
        };
        // Running out of time is no failure by itself: the loop ends and the checks below say what
        // is missing. The time is looked at between rounds, so a slow walk can overrun it.
        while (waited.elapsed() < 90000) {
            all.clear();
            const Node registry{QStringLiteral("org.a11y.atspi.Registry"),
                                QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
            for (const Node& app : tree.Children(registry))
                all << tree.Walk(app);
            if (buttons(all).size() >= static_cast<qsizetype>(ToolbarCommandKeys().size()))
                break;
            QThread::msleep(200);
        }

        qInfo("%d accessible objects, %d described push buttons", int(all.size()),
              int(buttons(all).size()));
        QSet<QString> names;
        for (const Seen& s : buttons(all))
            names.insert(s.name);
        for (const CommandKeys& entry : ToolbarCommandKeys()) {
            const QString name = QString::fromLatin1(entry.name);
            QVERIFY2(names.contains(name), qPrintable(QStringLiteral("no button named ") + name));
            bool described = false;
            // Name and description must match on one and the same object.
            for (const Seen& s : buttons(all))
                described |=
                    s.name == name && s.description == QString::fromLatin1(entry.description);
            QVERIFY2(described, qPrintable(name));
        }
        for (const char* pane : {"Canvas", "Log"}) {
            bool found = false;
            for (const Seen& s : all)
                found |= s.name == QLatin1String(pane);
            QVERIFY2(found, pane);
        }
    }
};

// D-Bus needs an application object, but this process shows no window.
QTEST_GUILESS_MAIN(AtSpiTreeTest)
#include "AtSpiTreeTest.moc"
