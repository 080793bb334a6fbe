#include "shared/report_preview.h"

#include <memory>

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "shared/report_renderer.h"
#include "shared/user_interaction.h"

namespace vv::shared {

namespace {

// Keeps the preview on the top of page 1 while it settles: the window
// manager maximises it after it is shown, and every new size re-centres
// the page, which would hide its heading. Once the user scrolls, clicks or
// types in it, the view is theirs.
class TopOfFirstPage : public QObject {
public:
    explicit TopOfFirstPage(QGraphicsView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }

    void toTop() {
        QScrollBar* bar = view_->verticalScrollBar();
        bar->setValue(bar->minimum());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Resize:
                // After the view has fitted the page to its new size.
                QTimer::singleShot(0, this, [this] { toTop(); });
                break;
            case QEvent::Wheel:
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
                view_->removeEventFilter(this);
                view_->viewport()->removeEventFilter(this);
                break;
            default: break;
        }
        return false;
    }

private:
    QGraphicsView* view_;
};

// The pages as the preview shows them, written to a PDF file the user names.
void saveAsPdf(QPrintPreviewDialog* dialog, QPrinter* shown, const ReportPainter& paint, UserInteraction& ask) {
    const QString suggested =
        (shown->docName().isEmpty() ? QStringLiteral("Report") : shown->docName()) + QStringLiteral(".pdf");
    const QString file =
        ask.pickSaveFile(dialog, QStringLiteral("Save as PDF"), suggested, QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty()) return;
    // The save dialog asked about replacing it: an earlier file left in
    // place must not pass for this report if painting fails.
    QFile::remove(file);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageLayout(shown->pageLayout());
    pdf.setDocName(shown->docName());
    pdf.setOutputFileName(file);
    paint(&pdf);
    const QFileInfo written(file);
    ask.information(dialog, written.exists() && written.size() > 0
                                ? QStringLiteral("Saved the report to %1").arg(QDir::toNativeSeparators(file))
                                : QStringLiteral("The report could not be saved to %1: the folder may be "
                                                 "read-only or the disk full.")
                                      .arg(QDir::toNativeSeparators(file)));
}

// The keyboard reaches everything the toolbar does: its buttons take the
// focus in turn, Ctrl+P prints and Ctrl+S saves as PDF.
void reachableFromTheKeyboard(QPrintPreviewDialog* dialog, QPrinter* printer, const ReportPainter& paint,
                              UserInteraction* ask) {
    QToolBar* bar = dialog->findChild<QToolBar*>();
    if (!bar) return;
    for (QAction* action : bar->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("Print")) {
            action->setShortcut(QKeySequence::Print);
            action->setToolTip(QStringLiteral("Print (Ctrl+P)"));
        }
    }
    if (ask) {
        bar->addSeparator();
        QAction* save = bar->addAction(QStringLiteral("Save as PDF"));
        save->setObjectName(QStringLiteral("SaveAsPdf"));
        save->setShortcut(QKeySequence::Save);
        save->setToolTip(QStringLiteral("Save as PDF (Ctrl+S)"));
        QObject::connect(save, &QAction::triggered, dialog,
                         [dialog, printer, paint, ask] { saveAsPdf(dialog, printer, paint, *ask); });
    }
    // Shortcuts of a toolbar answer only while it is in the dialog's focus chain.
    for (QAction* action : bar->actions()) action->setShortcutContext(Qt::WindowShortcut);
    for (QToolButton* button : bar->findChildren<QToolButton*>()) button->setFocusPolicy(Qt::TabFocus);
}

}  // namespace

QPrintPreviewDialog* makeReportPreview(QPrinter* printer, const ReportPainter& paint, QWidget* parent,
                                       UserInteraction* ask) {
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [paint](QPrinter* p) { paint(p); });
    reachableFromTheKeyboard(dialog, printer, paint, ask);
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
        view->fitToWidth();
        if (auto* pages = view->findChild<QGraphicsView*>()) {
            auto* top = new TopOfFirstPage(pages);
            // The pages are laid out once the dialog is shown: start at the top of page 1.
            QObject::connect(
                view, &QPrintPreviewWidget::previewChanged, top,
                [view, top] {
                    view->setCurrentPage(1);
                    top->toTop();
                },
                Qt::SingleShotConnection);
        }
    }
    return dialog;
}

ReportPainter reportPainter(const Report& report) {
    // Called from inside Qt's signal delivery, where no exception may pass:
    // a failure reading the rows prints its message instead of the report.
    return [report](QPrinter* printer) {
        try {
            paintReportOnPage(report, printer);
        } catch (const std::exception& error) {
            QPainter painter;
            if (!painter.begin(printer)) return;
            painter.setFont(QFont(report.fontFamily, 10));
            painter.drawText(painter.viewport(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             QStringLiteral("The report could not be made:\n") + QString::fromStdString(error.what()));
        }
    };
}

void previewReport(const Report& report, QWidget* parent, UserInteraction* ask) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    // Laid out once before the preview opens, so an error reading the rows
    // reaches the caller rather than the preview.
    reportPageCount(report, &printer);
    std::unique_ptr<QPrintPreviewDialog> dialog(makeReportPreview(&printer, reportPainter(report), parent, ask));
    dialog->exec();
}

}  // namespace vv::shared
