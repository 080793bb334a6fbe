/*
 * Prints address labels for the list a record window shows. A separate copy of the table gathers
 * the labels, and the paper comes from the stored setting. A question box then picks preview,
 * printer or PDF before the matching painter runs. Nothing is shown when the list yields no label,
 * and each target can be abandoned through Cancel or an empty choice.
 */
#include "shared/label_printing.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "shared/address_labels.h"
#include "shared/address_labels_preview.h"
#include "shared/list_copy.h"
#include "shared/program_preferences.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"

namespace vv::shared {
namespace {

enum class LabelTarget { Cancel, Preview, Printer, Pdf };

// "1 address label", "2 labels".
QString labelsCounted(std::size_t count, const QString& kind = {}) {
    // kind goes straight before the noun and carries its own trailing space: count 1 with "address
    // " gives "1 address label", and count 2 with no kind gives "2 labels".
    return QStringLiteral("%1 %2%3").arg(count).arg(kind,
                                                    count == 1 ? QStringLiteral("label") : QStringLiteral("labels"));
}

LabelTarget askTarget(QWidget* parent, std::size_t count) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Print Labels"),
                    QStringLiteral("Print %1 to:").arg(labelsCounted(count, QStringLiteral("address "))),
                    QMessageBox::NoButton, parent);
    QPushButton* preview = box.addButton(QStringLiteral("Pre&view"), QMessageBox::AcceptRole);
    QPushButton* printer = box.addButton(QStringLiteral("P&rinter..."), QMessageBox::AcceptRole);
    QPushButton* pdf = box.addButton(QStringLiteral("P&DF File..."), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(preview);
    keepTitleWhole(box);
    // Every added button has AcceptRole, so the result of exec tells nothing and the clicked
    // button is compared instead; Cancel, Escape or the close box match none of the three and read
    // as Cancel.
    box.exec();
    if (box.clickedButton() == preview) return LabelTarget::Preview;
    if (box.clickedButton() == printer) return LabelTarget::Printer;
    if (box.clickedButton() == pdf) return LabelTarget::Pdf;
    return LabelTarget::Cancel;
}

}  // namespace

void printListLabels(UserInteraction& ask, QWidget* parent, const db::Table& shown, const QString& suggestedPdf) {
    // A table object of its own walks the list; the window's stays on its record.
    auto list = openListCopy(shown);
    const std::vector<AddressLabel> labels = collectLabels(*list);
    if (labels.empty()) {
        ask.information(parent, QStringLiteral("The list holds no address to print a label for."));
        return;
    }
    LabelSheet sheet;
    // Any stored paper other than A4 prints on Letter.
    sheet.paper = storedLabelPaper(settings().ProgramFolder) == LabelPaper::A4 ? QPageSize::A4 : QPageSize::Letter;

    switch (askTarget(parent, labels.size())) {
        case LabelTarget::Cancel: return;
        case LabelTarget::Preview: previewLabels(labels, sheet, parent); return;
        case LabelTarget::Printer: {
            QPrinter printer(QPrinter::HighResolution);
            printer.setDocName(QStringLiteral("Labels"));
            QPrintDialog dialog(&printer, parent);
            // Leaving the print dialog without OK prints nothing.
            if (dialog.exec() != QDialog::Accepted) return;
            paintLabels(labels, sheet, &printer);
            return;
        }
        case LabelTarget::Pdf: {
            const QString file = ask.pickSaveFile(parent, QStringLiteral("Print Labels"), suggestedPdf,
                                                  QStringLiteral("PDF files (*.pdf)"));
            // An empty name means the save dialog was cancelled, and nothing is written.
            if (file.isEmpty()) return;
            renderLabelsToPdf(labels, sheet, file);
            ask.information(parent, QStringLiteral("Saved %1 to %2").arg(labelsCounted(labels.size()), file));
            return;
        }
    }
}

}  // namespace vv::shared
