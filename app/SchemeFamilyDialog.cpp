// SPDX-License-Identifier: MIT
// The scheme family dialog: the family, its parameter, and what the
// member's mask shows of its limit curves, worked out as the parameter
// changes.
#include "app/SchemeFamilyDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

#include "refine/SchemeAnalysis.h"

namespace {

// Builds a modal dialog with a page of controls for each scheme family and returns the accepted
// family and parameters. Each change of a control runs one lambda, update, which reads the
// controls into choice, asks ParameterProblem for a reason to refuse them, shows either that
// reason or the member's analysis, and sets the OK button to match. Accepting returns choice as
// the last update left it. MaskText and ParseMask convert the mask between numbers and
// comma-separated text.
QString MaskText(const std::vector<double>& mask) {
    QStringList parts;
    // Seventeen significant digits bring a finite double back unchanged through ParseMask, at the
    // price of texts such as 0.10000000000000001 for 0.1.
    for (double c : mask)
        parts << QString::number(c, 'g', 17);
    return parts.join(QStringLiteral(", "));
}

// Empty parts are skipped, so "0.5,,0.5," gives two coefficients, and an empty text gives an empty
// mask with ok still true. A part of spaces alone is not empty: it fails to convert, adds a 0 and
// clears ok.
std::vector<double> ParseMask(const QString& text, bool& ok) {
    std::vector<double> mask;
    ok = true;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool one = false;
        const double c = part.trimmed().toDouble(&one);
        ok = ok && one;
        mask.push_back(c);
    }
    return mask;
}

} // namespace

std::optional<FamilyChoice> AskSchemeFamily(QWidget& owner, const FamilyChoice& current) {
    QDialog dialog(&owner);
    dialog.setObjectName(QStringLiteral("schemeFamilyDialog"));
    dialog.setWindowTitle(QStringLiteral("Scheme Family"));

    auto* family = new QComboBox(&dialog);
    family->setObjectName(QStringLiteral("schemeFamily"));
    // The entries must stand in the order of Family's values, because the index is cast to Family
    // and back.
    family->addItem(QStringLiteral("Four-point, tension w"));
    family->addItem(QStringLiteral("Lane-Riesenfeld, degree d"));
    family->addItem(QStringLiteral("Binary mask"));

    auto* pages = new QStackedWidget(&dialog);
    auto* w = new QDoubleSpinBox;
    w->setObjectName(QStringLiteral("schemeFamilyW"));
    // Decimals and range are set before the value: at the spin box's default two decimals 0.0625
    // would be rounded to 0.06, and its default minimum of 0 would raise a negative w.
    w->setDecimals(6);
    w->setRange(-1.0, 1.0);
    w->setSingleStep(0.005);
    w->setValue(current.parameters.w);
    auto* wPage = new QWidget;
    auto* wForm = new QFormLayout(wPage);
    wForm->addRow(QStringLiteral("&w:"), w);
    wForm->addRow(new QLabel(QStringLiteral(
        "Usual range 0 < w < 1/8 for a C1 limit; w = 1/16 is Butterfly. Closed polygons only.")));
    pages->addWidget(wPage);

    auto* degree = new QSpinBox;
    degree->setObjectName(QStringLiteral("schemeFamilyDegree"));
    degree->setRange(kMinDegree, kMaxDegree);
    degree->setValue(current.parameters.degree);
    auto* dPage = new QWidget;
    auto* dForm = new QFormLayout(dPage);
    dForm->addRow(QStringLiteral("&Degree:"), degree);
    dForm->addRow(new QLabel(QStringLiteral("Degree 2 is sp3, degree 3 is sp4.")));
    pages->addWidget(dPage);

    auto* mask = new QLineEdit;
    mask->setObjectName(QStringLiteral("schemeFamilyMask"));
    mask->setText(current.parameters.mask.empty() ? QStringLiteral("0.25, 0.75, 0.75, 0.25")
                                                  : MaskText(current.parameters.mask));
    auto* mPage = new QWidget;
    auto* mForm = new QFormLayout(mPage);
    mForm->addRow(QStringLiteral("&Mask:"), mask);
    mForm->addRow(new QLabel(QStringLiteral(
        "q[i] = sum of a[i - 2j] p[j]; the even and the odd coefficients each sum to 1.")));
    pages->addWidget(mPage);

    auto* analysis = new QLabel(&dialog);
    analysis->setObjectName(QStringLiteral("schemeFamilyAnalysis"));
    analysis->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("&Family:"), family);
    layout->addLayout(top);
    layout->addWidget(pages);
    layout->addWidget(analysis);
    layout->addWidget(buttons);

    FamilyChoice choice = current;
    // The locals are captured by reference, which holds because exec() below runs the dialog
    // before this function returns.
    const auto update = [&] {
        choice.family = static_cast<Family>(family->currentIndex());
        pages->setCurrentIndex(family->currentIndex());
        choice.parameters.w = w->value();
        choice.parameters.degree = degree->value();
        bool numbers = true;
        choice.parameters.mask = ParseMask(mask->text(), numbers);
        std::string problem = numbers ? ParameterProblem(choice.family, choice.parameters)
                                      : std::string("the mask must be numbers between commas");
        // An empty problem means the parameters make a member, and only then are they analysed.
        if (problem.empty()) {
            const SchemeAnalysis a = AnalyzeFamily(choice.family, choice.parameters);
            analysis->setText(
                QStringLiteral("%1: limit shown C%2, support %3, reproduces degree %4")
                    .arg(QString::fromStdString(MemberName(choice.family, choice.parameters)))
                    .arg(a.continuity < 0 ? QStringLiteral(" (not shown to converge)")
                                          : QString::number(a.continuity))
                    .arg(a.support)
                    .arg(a.reproduction));
        } else {
            analysis->setText(QString::fromStdString(problem));
        }
        buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.empty());
    };
    QObject::connect(family, &QComboBox::currentIndexChanged, &dialog, update);
    QObject::connect(w, &QDoubleSpinBox::valueChanged, &dialog, update);
    QObject::connect(degree, &QSpinBox::valueChanged, &dialog, update);
    QObject::connect(mask, &QLineEdit::textChanged, &dialog, update);
    family->setCurrentIndex(static_cast<int>(current.family));
    // For the first family the index is already 0, so setCurrentIndex emits no signal; without
    // this call the analysis would stay blank and OK unchecked against the parameters.
    update();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // update fills the mask from its edit field for every family, so the other families would
    // otherwise carry a mask they were not chosen with.
    if (choice.family != Family::Mask)
        choice.parameters.mask.clear();
    return choice;
}
