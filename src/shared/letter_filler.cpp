/*
 * Fills a letter template by replacing markers with values in a fresh copy kept in a work folder,
 * never in the template itself. fillLetter chooses the path by suffix: .txt and .rtf are read
 * whole, rewritten and written out, while .docx and .odt are copied and their text XML parts
 * rewritten inside the zip. A .doc first passes through a headless LibreOffice conversion to
 * .docx. Every failure throws LetterError through fail with a message for the user, and a package
 * copy that fails partway is deleted.
 */
#include "shared/letter_filler.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <zip.h>

#include "shared/letter_rtf.h"
#include "shared/letter_xml.h"

namespace vv::shared {

namespace {

// Every error path ends here, so callers get one exception type carrying a message ready to show.
[[noreturn]] void fail(const QString& message) { throw LetterError(message.toStdString()); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The letter document %1 cannot be read: %2").arg(shown(path), file.errorString()));
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write or a failed flush counts as failure just as a failed open does, so a
    // half-written letter is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("The filled letter %1 cannot be written: %2").arg(shown(path), file.errorString()));
}

// A name in `folder` that no earlier letter has taken: "Welcome.docx",
// then "Welcome-2.docx" and so on, so a copy still open is never touched.
QString freshCopyPath(const QString& folder, const QString& baseName, const QString& suffix) {
    const QDir dir(folder);
    QString path = dir.filePath(baseName + u'.' + suffix);
    // Numbering starts at 2 and rises until a name is free, e.g. with Welcome.docx and
    // Welcome-2.docx present, the result is Welcome-3.docx.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.%3").arg(baseName).arg(n).arg(suffix));
    return path;
}

QString replacedText(QString text, const LetterMarkers& markers) {
    // Markers are applied one after another in their order, so a value containing a later marker
    // is replaced again; empty markers are skipped.
    for (const auto& [marker, value] : markers)
        if (!marker.isEmpty()) text.replace(marker, value);
    return text;
}

// Plain text keeps its encoding: UTF-8 (with its byte order mark, if it had
// one) or, when the bytes are not UTF-8, Latin-1 as old Windows files are.
QByteArray filledPlainText(const QByteArray& bytes, const LetterMarkers& markers) {
    static const QByteArray kBom("\xEF\xBB\xBF");
    const bool bom = bytes.startsWith(kBom);
    const QByteArray body = bom ? bytes.mid(kBom.size()) : bytes;
    // Stateless decoding of the whole body lets hasError tell whether every byte formed valid
    // UTF-8; one bad sequence sends the text down the Latin-1 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(body);
    // The byte order mark is put back only when the input had one.
    if (!utf8.hasError()) return (bom ? kBom : QByteArray()) + replacedText(asUtf8, markers).toUtf8();
    // Latin-1 maps each byte to one character and back, so the bytes outside the markers come out
    // as they went in.
    return replacedText(QString::fromLatin1(body), markers).toLatin1();
}

QByteArray filledRtf(const QByteArray& bytes, const LetterMarkers& markers) {
    // Read as Latin-1, one character per byte, so the bytes of the RTF survive the round trip.
    return replaceMarkersInRtf(QString::fromLatin1(bytes), markers).toLatin1();
}

// The XML parts of a package that hold the letter's text.
bool isTextPart(const QString& name, LetterXmlDialect dialect) {
    // OpenDocument keeps its text in two fixed parts; Word packages are matched by a pattern that
    // takes the body, numbered headers and footers, footnotes and endnotes.
    if (dialect == LetterXmlDialect::OpenDocument) return name == u"content.xml" || name == u"styles.xml";
    static const QRegularExpression kWordParts(
        QStringLiteral("^word/(document|header\\d*|footer\\d*|footnotes|endnotes)\\.xml$"));
    return kWordParts.match(name).hasMatch();
}

struct ZipCloser {
    // zip_discard closes without writing, so an archive abandoned by a throw leaves the copy as it
    // was on disk.
    void operator()(zip_t* z) const { zip_discard(z); }
};

QString zipMessage(zip_t* z) { return QString::fromUtf8(zip_strerror(z)); }

// Rewrites the text parts of the package at `path` (a fresh copy) in place.
void fillPackage(const QString& path, const QString& templatePath, LetterXmlDialect dialect,
                 const LetterMarkers& markers) {
    int code = 0;
    const QByteArray nativePath = QFile::encodeName(path);
    // Opened with no flags, so the file must already exist; fillLetter has just made the copy.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(nativePath.constData(), 0, &code));
    if (!archive) {
        zip_error_t error;
        // zip_open reports only an error code, which is turned into text through a temporary
        // zip_error_t.
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        // Messages name the template rather than the copy, since that is the file the user chose.
        fail(QStringLiteral("The letter document %1 is damaged: %2").arg(shown(templatePath), why));
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    bool foundText = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        // ZIP_FL_ENC_GUESS lets libzip decode names in whichever encoding they were stored;
        // entries without a name are skipped.
        const char* rawName = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName) continue;
        const QString name = QString::fromUtf8(rawName);
        if (!isTextPart(name, dialect)) continue;
        foundText = true;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The stored size is needed to size the buffer; without it the part cannot be read.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            fail(QStringLiteral("The letter document %1 is damaged: %2")
                     .arg(shown(templatePath), zipMessage(archive.get())));
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* part = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        const zip_int64_t got = part ? zip_fread(part, bytes.data(), stat.size) : -1;
        if (part) zip_fclose(part);
        // A short read and a failed open both count as damage, e.g. got is -1 when zip_fopen_index
        // returned null.
        if (got != zip_int64_t(stat.size))
            fail(QStringLiteral("The letter document %1 is damaged: %2 cannot be read").arg(shown(templatePath), name));

        bool changed = false;
        const QByteArray filled = replaceMarkersInXml(QString::fromUtf8(bytes), dialect, markers, &changed).toUtf8();
        // Parts without any marker are left in the package untouched.
        if (!changed) continue;
        // libzip frees the buffer with free() once the archive is written.
        void* buffer = std::malloc(std::size_t(filled.size()));
        if (!buffer) fail(QStringLiteral("Out of memory while filling %1").arg(shown(templatePath)));
        std::memcpy(buffer, filled.constData(), std::size_t(filled.size()));
        // The final 1 hands the buffer to the source to free; if no source is made, the buffer is
        // freed here.
        zip_source_t* source = zip_source_buffer(archive.get(), buffer, zip_uint64_t(filled.size()), 1);
        if (!source) {
            std::free(buffer);
            fail(QStringLiteral("The filled letter %1 cannot be written: %2")
                     .arg(shown(path), zipMessage(archive.get())));
        }
        // A source the archive did not take is still the caller's, so it is freed here.
        if (zip_file_replace(archive.get(), zip_uint64_t(i), source, ZIP_FL_ENC_UTF_8) != 0) {
            zip_source_free(source);
            fail(QStringLiteral("The filled letter %1 cannot be written: %2")
                     .arg(shown(path), zipMessage(archive.get())));
        }
    }
    // A package with no text part of the chosen dialect holds no letter to fill.
    if (!foundText)
        fail(QStringLiteral("The letter document %1 is damaged: it holds no document text").arg(shown(templatePath)));
    // zip_close writes every replaced part; when it fails, the archive stays open and ZipCloser
    // discards it.
    if (zip_close(archive.get()) != 0)
        fail(QStringLiteral("The filled letter %1 cannot be written: %2").arg(shown(path), zipMessage(archive.get())));
    archive.release();  // closed and freed by zip_close
}

QString libreOffice() {
    // The first name found on PATH wins; an empty string means neither is installed.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

// Converts an old Word .doc into .docx in `folder`; returns the new file.
// A profile of its own keeps the conversion apart from a LibreOffice the
// user has open.
QString convertDocToDocx(const QString& templatePath, const QString& folder) {
    const QString program = libreOffice();
    if (program.isEmpty())
        fail(QStringLiteral("The letter %1 is an old Word document (.doc). Install LibreOffice to fill it, "
                            "or save it as .docx.")
                 .arg(shown(templatePath)));
    QTemporaryDir profile;
    QProcess process;
    // A temporary profile passed as a file URL, headless mode and --outdir make LibreOffice write
    // the .docx into folder under the template's base name.
    process.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                            QStringLiteral("--outdir"), folder, templatePath});
    // Waits up to 120000 ms (two minutes); a conversion still running then is killed and reported
    // as failed.
    const bool finished = process.waitForFinished(120000);
    const QString converted =
        QDir(folder).filePath(QFileInfo(templatePath).completeBaseName() + QStringLiteral(".docx"));
    // Success needs all three: the process finished, exited with 0 and left the expected file,
    // e.g. Welcome.doc giving Welcome.docx in folder.
    if (!finished || process.exitCode() != 0 || !QFileInfo::exists(converted)) {
        if (!finished) process.kill();
        fail(QStringLiteral("LibreOffice could not convert the letter %1 to .docx.").arg(shown(templatePath)));
    }
    return converted;
}

}  // namespace

QString letterWorkFolder() {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vek Voro/Letters");
    QDir().mkpath(folder);
    // Copies last modified more than kKeptLetterDays ago are removed each time the folder is asked
    // for.
    removeOldLetterCopies(folder, QDateTime::currentDateTime().addDays(-kKeptLetterDays));
    return folder;
}

void removeOldLetterCopies(const QString& folder, const QDateTime& before) {
    const QDir dir(folder);
    // Only files are considered, by their modification time; subfolders are left in place.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (file.lastModified() < before) QFile::remove(file.absoluteFilePath());
}

QString fillLetter(const QString& templatePath, const LetterMarkers& markers, const QString& workFolder) {
    const QFileInfo info(templatePath);
    // The template is checked before anything is created.
    if (!info.exists()) fail(QStringLiteral("The letter document %1 does not exist.").arg(shown(templatePath)));
    if (!info.isFile()) fail(QStringLiteral("The letter document %1 is not a file.").arg(shown(templatePath)));
    if (!QDir().mkpath(workFolder))
        fail(QStringLiteral("The folder for filled letters %1 cannot be made.").arg(shown(workFolder)));

    // Case is ignored, so Letter.DOCX takes the package path.
    const QString suffix = info.suffix().toLower();
    const QString baseName = info.completeBaseName();
    if (suffix == u"txt" || suffix == u"rtf") {
        const QByteArray bytes = readAll(templatePath);
        const QString copy = freshCopyPath(workFolder, baseName, suffix);
        writeAll(copy, suffix == u"txt" ? filledPlainText(bytes, markers) : filledRtf(bytes, markers));
        return copy;
    }
    if (suffix == u"docx" || suffix == u"odt" || suffix == u"doc") {
        // conversion holds the temporary directory the .doc is converted into; it is removed when
        // fillLetter leaves, after the converted file has been copied.
        std::optional<QTemporaryDir> conversion;
        QString source = templatePath;
        QString copySuffix = suffix;
        if (suffix == u"doc") {
            // Made inside workFolder, with XXXXXX replaced by QTemporaryDir to keep the name
            // unique.
            conversion.emplace(QDir(workFolder).filePath(QStringLiteral("convert-XXXXXX")));
            source = convertDocToDocx(templatePath, conversion->path());
            copySuffix = QStringLiteral("docx");
        } else {
            readAll(templatePath);  // an unreadable template is reported as such, not as damaged
        }
        // The copy keeps the template's base name but takes .docx when converted, e.g. Welcome.doc
        // fills Welcome.docx.
        const QString copy = freshCopyPath(workFolder, baseName, copySuffix);
        if (!QFile::copy(source, copy))
            fail(QStringLiteral("The filled letter %1 cannot be written.").arg(shown(copy)));
        // A read-only template gives a read-only copy; the copy is ours to change.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner | QFile::ReadOwner);
        // fillPackage changes the copy in place, so on failure the copy is deleted rather than
        // left half filled, and the error is rethrown unchanged.
        try {
            fillPackage(copy, templatePath,
                        copySuffix == u"odt" ? LetterXmlDialect::OpenDocument : LetterXmlDialect::WordProcessingMl,
                        markers);
        } catch (...) {
            QFile::remove(copy);
            throw;
        }
        return copy;
    }
    // Any other suffix, or none, ends here; fail never returns, so no return is needed after it.
    fail(QStringLiteral("The letter document %1 cannot be filled: only .docx, .odt, .doc, .rtf and .txt letters "
                        "are supported.")
             .arg(shown(templatePath)));
}

}  // namespace vv::shared
