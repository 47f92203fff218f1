// Makes the user guide the program opens from its HTML source: the keyboard
// short-cuts are written in from the command table, so the list never goes
// stale, and every picture is put inside the page, so the guide is one file
// that can lie anywhere.
//   make_guide SOURCE.html OUTPUT.html
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <cstdio>

#include "app/uShortcutList.h"

namespace {

// The short-cut table goes between these two lines of the source.
const QString TableStart = QStringLiteral("<!-- shortcut table -->");
const QString TableEnd = QStringLiteral("<!-- end of shortcut table -->");

bool Fail(const QString& message)
{
    std::fprintf(stderr, "make_guide: %s\n", qPrintable(message));
    return false;
}

bool ReadFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(path));
    bytes = file.readAll();
    return true;
}

bool PutShortcuts(QString& page)
{
    const qsizetype start = page.indexOf(TableStart);
    const qsizetype end = page.indexOf(TableEnd);
    if (start < 0 || end < start)
        return Fail(QStringLiteral("the source has no \"%1\" ... \"%2\"").arg(TableStart, TableEnd));
    const qsizetype from = start + TableStart.size();
    page.replace(from, end - from, QLatin1Char('\n') + ShortcutTableHtml());
    return true;
}

// src="pictures/x.png" (relative to the source) becomes a data address.
bool PutPictures(QString& page, const QString& folder)
{
    static const QRegularExpression picture(QStringLiteral("src=\"([^\":]+\\.png)\""));
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : picture.globalMatch(page)) {
        QByteArray bytes;
        if (!ReadFile(folder + QLatin1Char('/') + m.captured(1), bytes))
            return false;
        out += page.mid(done, m.capturedStart() - done);
        out += QStringLiteral("src=\"data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()) +
               QLatin1Char('"');
        done = m.capturedEnd();
    }
    page = out + page.mid(done);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_guide SOURCE.html OUTPUT.html\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QByteArray bytes;
    if (!ReadFile(source, bytes))
        return 1;
    QString page = QString::fromUtf8(bytes);
    if (!PutShortcuts(page) || !PutPictures(page, QFileInfo(source).absolutePath()))
        return 1;
    QFile out(output);
    const QByteArray written = page.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(written) != written.size()) {
        Fail(QStringLiteral("cannot write %1").arg(output));
        return 1;
    }
    return 0;
}
