/*
 * Picks the one file that stands for a material at a given project aspect, and finds the way back
 * from such a file to its material folder. The choice relies on ListMaterialFiles() returning
 * names in sorted order, which makes it repeatable.
 */
#include "core/AspectMaterialFile.h"

#include "core/PathNames.h"

#include <QDir>
#include <QFileInfo>

// Hidden files are listed too, subfolders are not entered, and the paths start with the folder as
// it was given.
QStringList ListMaterialFiles(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QString GetAspectMaterialFile(const QString& materialFolder, int aspect) {
    const QString folder = AddTrailingSlash(materialFolder);
    QString sub;
    switch (aspect) {
    case 0:
        sub = QStringLiteral("169/");
        break;
    case 1:
        sub = QStringLiteral("916/");
        break;
    case 2:
        sub = QStringLiteral("43/");
        break;
    case 3:
        sub = QStringLiteral("11/");
        break;
    case 4:
    case 5:
        sub = QStringLiteral("34/");
        break;
    default:
        break;
    }
    // Filtering happens before the fallbacks below, so a subfolder holding nothing but "thumb.png"
    // counts as empty and the next folder is tried.
    auto counted = [](const QString& dir) {
        QStringList out;
        for (const QString& f : ListMaterialFiles(dir)) {
            const QString ext = QFileInfo(f).suffix().toLower();
            if ((ext == QLatin1String("mp4") || ext == QLatin1String("webm") ||
                 ext == QLatin1String("png")) &&
                GetCleanFileTitle(f).toLower() != QLatin1String("thumb"))
                out << f;
        }
        return out;
    };
    QStringList files = sub.isEmpty() ? QStringList() : counted(folder + sub);
    if (files.isEmpty())
        files = counted(folder + QStringLiteral("169/"));
    if (files.isEmpty())
        files = counted(folder);
    QString pick;
    // The first webm ends the search. A png replaces any earlier pick, while an mp4 never replaces
    // a png: a.mp4, b.png, c.mp4 gives b.png.
    for (const QString& f : files) {
        const QString ext = QFileInfo(f).suffix().toLower();
        if (ext == QLatin1String("webm"))
            return f;
        if (ext == QLatin1String("png"))
            pick = f;
        else if (ext == QLatin1String("mp4") &&
                 (pick.isEmpty() || pick.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive)))
            pick = f;
    }
    return pick;
}

QString MaterialFolderOfFile(const QString& file) {
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    // These names must match the subfolders used in GetAspectMaterialFile(). With them
    // "/m/fire/916/a.webm" and "/m/fire/a.webm" both lead to "/m/fire".
    static const QStringList aspects = {QStringLiteral("169"), QStringLiteral("916"), QStringLiteral("43"),
                                        QStringLiteral("11"), QStringLiteral("34")};
    if (aspects.contains(QFileInfo(folder).fileName()))
        return QFileInfo(folder).absolutePath();
    return folder;
}
