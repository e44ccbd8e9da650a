// SPDX-License-Identifier: MIT
// The about box, laid out like its dialog template: icon at the left, two
// texts beside it, OK at the top right.
#include "app/CAboutDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/AppIds.h"
#include "platform/OwnedDialog.h"

CAboutDialog::CAboutDialog(QWidget& owner) : QDialog(&owner) {
    MakeOwnedDialog(*this, owner);
    setWindowTitle(QStringLiteral("About quorv"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* version = new QLabel(QString::fromLatin1(kVersionText), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setTextFormat(Qt::PlainText);

    auto* text = new QLabel(QStringLiteral("An editor for refinement curves in the plane: place\n"
                                           "control points, refine with sp3, sp4 or Butterfly\n"
                                           "and step back with the reverse schemes."),
                            this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setTextFormat(Qt::PlainText);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(version, 0, 1);
    layout->addWidget(text, 1, 1);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    setFixedSize(sizeHint());
}
