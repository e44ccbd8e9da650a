// Every box the system shows goes through here, so caption, modality and
// buttons are the same everywhere.
#include "platform/MessageBoxes.h"

void ShowAppMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QString::fromLatin1(kAppName), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
