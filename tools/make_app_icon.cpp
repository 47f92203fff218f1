// Writes the application icon into an icon theme folder: the SVG and a PNG
// of every size, for the program and for its tileset files.
//   make_app_icon OUTDIR    (OUTDIR/hicolor/... is made)
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

#include "resources/uAppIcon.h"

namespace {

// Each entry is "folder/base": the part before the slash names the theme folder and the rest the
// file name, written once as SVG and once per PNG size.
const char* const Names[] = {"apps/tessarel", "mimetypes/application-x-tessarel-tileset"};

// True only when the file opens for writing and every byte goes out, so a short write counts as
// failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_app_icon OUTDIR\n");
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor"));
    for (const char* name : Names) {
        const QString file = QString::fromLatin1(name);
        const QString folder = file.section(QLatin1Char('/'), 0, 0);
        const QString base = file.section(QLatin1Char('/'), 1);
        const QString svg = QStringLiteral("scalable/%1/%2.svg").arg(folder, base);
        if (!theme.mkpath(QStringLiteral("scalable/") + folder) || !WriteFile(theme.filePath(svg), AppIconSvg())) {
            std::fprintf(stderr, "make_app_icon: cannot write %s\n", qPrintable(theme.filePath(svg)));
            return 1;
        }
        for (const int size : AppIconSizes()) {
            // Both %1 take the size, so a size of 48 gives "48x48/apps" and the file
            // "48x48/apps/tessarel.png".
            const QString sub = QStringLiteral("%1x%1/%2").arg(size).arg(folder);
            const QString png = QStringLiteral("%1/%2.png").arg(sub, base);
            // The first failure ends the tool with exit code 1; files written before it stay in
            // place.
            if (!theme.mkpath(sub) || !AppIconImage(size).save(theme.filePath(png), "PNG")) {
                std::fprintf(stderr, "make_app_icon: cannot write %s\n", qPrintable(theme.filePath(png)));
                return 1;
            }
        }
    }
    return 0;
}
