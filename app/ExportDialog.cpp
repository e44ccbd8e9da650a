// SPDX-License-Identifier: MIT
// The export dialog: Qt's own file dialog (not the desktop's, which takes no
// widgets of ours) with a row for the PNG scale and the CSV's preview.
#include "app/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

#include "platform/OwnedDialog.h"

namespace {

struct Filter {
    const char* text;
    const char* suffix;
};
constexpr Filter kFilters[] = {
    {"PDF drawing (*.pdf)", "pdf"},
    {"SVG drawing (*.svg)", "svg"},
    {"PNG picture (*.png)", "png"},
    {"CSV data (*.csv)", "csv"},
};

// The choices of the last export of this run.
ExportOptions& LastOptions() {
    static ExportOptions options;
    return options;
}

} // namespace

std::optional<ExportChoice> AskExportChoice(QWidget& owner) {
    QFileDialog dialog(&owner, QStringLiteral("Export"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    MakeOwnedDialog(dialog, owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const Filter& f : kFilters)
        filters << QString::fromLatin1(f.text);
    dialog.setNameFilters(filters);
    // A name typed without an extension takes the chosen filter's; a name
    // with one of its own keeps it, and that extension decides the format.
    dialog.setDefaultSuffix(QString::fromLatin1(kFilters[0].suffix));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        for (const Filter& known : kFilters)
            if (f == QLatin1String(known.text))
                dialog.setDefaultSuffix(QString::fromLatin1(known.suffix));
    });

    const ExportOptions& last = LastOptions();
    auto* scale = new QComboBox(&dialog);
    scale->setObjectName(QStringLiteral("exportPngScale"));
    for (int s : kPngScales) {
        scale->addItem(QString::number(s), s);
        if (s == last.pngScale)
            scale->setCurrentIndex(scale->count() - 1);
    }
    auto* scaleLabel = new QLabel(QStringLiteral("PNG &pixels per unit:"), &dialog);
    scaleLabel->setBuddy(scale);
    auto* preview =
        new QCheckBox(QStringLiteral("CSV: also write the preview (NAME.preview.csv)"), &dialog);
    preview->setObjectName(QStringLiteral("exportPreviewCsv"));
    preview->setChecked(last.previewCsv);

    auto* row = new QHBoxLayout;
    row->addWidget(scaleLabel);
    row->addWidget(scale);
    row->addSpacing(16);
    row->addWidget(preview);
    row->addStretch(1);
    // Qt's dialog lays itself out in a grid; the row goes under it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
    else
        dialog.layout()->addItem(row);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    ExportChoice choice;
    choice.path = QFile::encodeName(chosen).toStdString();
    choice.options.pngScale = scale->currentData().toInt();
    choice.options.previewCsv = preview->isChecked();
    LastOptions() = choice.options;
    return choice;
}
