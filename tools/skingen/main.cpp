// Renders the skin pictures from the vector sources under data/skin.
//
// skin.list holds one picture (or one picture set) per line:
//   <name> <width>x<height> <template> [glyph] [key=value ...]
// A name containing {S} is a set: it is expanded once per entry of the
// "states" option (default Normal,On,Down,Disable), and each state's name
// chooses the look (normal, hot, down, disabled) whose colours come from the
// "palette" lines. Every picture is written at its design size and at twice
// that size with "@2x" before the extension. Templates and glyphs are SVG
// files with {KEY} placeholders filled from the look, the size and the options.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>
#include <cmath>
#include <cstdio>

namespace {
using Vars = QHash<QString, QString>;

// State of one run, handed to every step: the inputs read so far, the names written and the error
// count that decides the exit status.
struct Context {
    QString sourceDir;
    QString outputDir;
    QHash<QString, Vars> palettes; // "scheme/look" -> colours
    // SVG text by file name without the .svg ending.
    QHash<QString, QString> templates;
    // Names relative to the output folder, the @2x twins included; they become skin-index.txt.
    QStringList written;
    int errors = 0;
};

// Reports and counts but does not stop, so one run shows the problems of the whole list.
void fail(Context& ctx, const QString& message) {
    std::fprintf(stderr, "skingen: %s\n", qPrintable(message));
    ++ctx.errors;
}

// A missing file and an empty one both give an empty string, which the callers treat as not found.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Placeholders without a value stay in the text. The hash has no fixed order, so a value should
// not itself contain a placeholder.
QString fill(QString text, const Vars& vars) {
    for (auto it = vars.constBegin(); it != vars.constEnd(); ++it)
        text.replace('{' + it.key() + '}', it.value());
    return text;
}

// Ignores case: "Disable" gives disabled, "Pressed" gives down, and a name it does not know gives
// normal.
QString lookOfState(const QString& state) {
    const QString s = state.toLower();
    if (s.startsWith("dis"))
        return "disabled";
    if (s == "on" || s == "hover" || s == "h" || s == "o" || s == "hot")
        return "hot";
    if (s == "down" || s.startsWith("press") || s == "p" || s == "selected" || s == "checked")
        return "down";
    return "normal";
}

bool render(Context& ctx, const QString& svg, QPainter& painter, const QRectF& target, const QString& what) {
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid()) {
        fail(ctx, "invalid SVG for " + what);
        return false;
    }
    renderer.render(&painter, target);
    return true;
}

// Draws the template and then the glyph on top; returns a null image after reporting an error.
// Placeholders keep the design size at either scale, and only the target rectangle grows, so the
// @2x picture is drawn from the vectors and not enlarged from pixels.
QImage draw(Context& ctx, const QString& name, int w, int h, int scale, const Vars& vars) {
    QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString tmpl = vars.value("template");
    if (tmpl != "none") {
        const QString text = ctx.templates.value(tmpl);
        if (text.isEmpty()) {
            fail(ctx, "unknown template " + tmpl + " for " + name);
            return {};
        }
        if (!render(ctx, fill(text, vars), painter, QRectF(0, 0, w * scale, h * scale), name))
            return {};
    }
    const QString glyph = vars.value("glyph");
    if (!glyph.isEmpty()) {
        const QString text = readText(ctx.sourceDir + "/icons/" + glyph + ".svg");
        if (text.isEmpty()) {
            fail(ctx, "unknown glyph " + glyph + " for " + name);
            return {};
        }
        // Without a "g" option the glyph takes 70% of the shorter side. For 24x32 that is 16.8,
        // rounded to 17, placed at 3.5, 7.5; at scale 2 it is 34 wide at 7, 15.
        const double size =
            vars.contains("g") ? vars.value("g").toDouble() : std::round(std::min(w, h) * 0.7);
        const double gx = (w - size) / 2 + vars.value("gx", "0").toDouble();
        const double gy = (h - size) / 2 + vars.value("gy", "0").toDouble();
        // A copy, so that GFG can recolour the glyph without changing the caller's FG.
        Vars glyphVars = vars;
        if (vars.contains("GFG"))
            glyphVars["FG"] = vars.value("GFG");
        if (!render(ctx, fill(text, glyphVars), painter,
                    QRectF(gx * scale, gy * scale, size * scale, size * scale), name))
            return {};
    }
    painter.end();
    return image;
}

bool save(Context& ctx, const QImage& image, const QString& name) {
    const QString path = ctx.outputDir + '/' + name;
    QDir().mkpath(QFileInfo(path).path());
    const QString suffix = QFileInfo(name).suffix().toLower();
    bool ok;
    // These two are written without transparency, so the picture is first laid on black. Every
    // other ending gets PNG data.
    if (suffix == "jpg" || suffix == "bmp") {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::black);
        QPainter p(&opaque);
        p.drawImage(0, 0, image);
        p.end();
        ok = opaque.save(path, suffix == "jpg" ? "JPG" : "BMP", 90);
    } else {
        ok = image.save(path, "PNG");
    }
    if (!ok)
        fail(ctx, "cannot write " + path);
    else
        ctx.written << name;
    return ok;
}

QString twinName(const QString& name, const QString& marker) {
    const int dot = name.lastIndexOf('.');
    return name.left(dot) + marker + name.mid(dot);
}

void emitPicture(Context& ctx, const QString& name, int w, int h, const Vars& vars) {
    const QImage one = draw(ctx, name, w, h, 1, vars);
    const QImage two = draw(ctx, name, w, h, 2, vars);
    // Both sizes are drawn before either is saved, so a drawing error never leaves one without its
    // twin.
    if (one.isNull() || two.isNull())
        return;
    save(ctx, one, name);
    save(ctx, two, twinName(name, "@2x"));
    // A few callers spell the high-density marker in capitals.
    if (vars.value("upper2x") == "1")
        save(ctx, two, twinName(name, "@2X"));
}

// Animation frames ({N} = two-digit frame number). For the countdown, three seconds with a
// ring running down around the digit; for spinners, {ANGLE} turns once over the frames.
void emitSequence(Context& ctx, const QString& pattern, int w, int h, Vars vars, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Stops one step short of the full turn: 12 frames run from 0 to 330 degrees, so the loop
        // does not show the same position twice.
        vars["ANGLE"] = QString::number(360.0 * i / frames, 'f', 2);
        // At least 1, because fewer than three frames would otherwise lead to a division by zero.
        const int perDigit = std::max(1, frames / 3);
        // With 30 frames, 0 to 9 show 3, 10 to 19 show 2 and 20 to 29 show 1. A frame count
        // divisible by three keeps the digit in that range.
        vars["DIGIT"] = QString::number(3 - i / perDigit);
        const double remaining = 1.0 - double(i % perDigit) / perDigit;
        // Length of a ring with radius 80, about 502.65. In frame 15 of 30 half of it remains, so
        // DASH is 251.33; a template ring of another radius would not match.
        const double circumference = 2 * M_PI * 80;
        vars["DASH"] = QString::number(circumference * remaining, 'f', 2);
        vars["GAP"] = QString::number(circumference, 'f', 2);
        QString name = pattern;
        name.replace("{N}", QString("%1").arg(i, 2, 10, QChar('0')));
        emitPicture(ctx, name, w, h, vars);
    }
}

// Handles one line without its comment. Lines take effect in order, so a palette must stand above
// the pictures that use it.
void processLine(Context& ctx, const QString& line, int lineNo) {
    QStringList parts = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    if (parts[0] == "palette") { // palette <scheme> <look> KEY=#colour ...
        if (parts.size() < 3)
            return fail(ctx, QString("line %1: short palette").arg(lineNo));
        // A second line for the same scheme and look adds to the first and replaces the colours it
        // repeats.
        Vars& colours = ctx.palettes[parts[1] + '/' + parts[2]];
        for (int i = 3; i < parts.size(); ++i) {
            const int eq = parts[i].indexOf('=');
            colours[parts[i].left(eq)] = parts[i].mid(eq + 1);
        }
        return;
    }
    if (parts.size() < 3)
        return fail(ctx, QString("line %1: expected name, size and template").arg(lineNo));
    const QString pattern = QString(parts[0]).replace('\\', '/');
    const QStringList size = parts[1].split('x');
    // A missing or unreadable part becomes 0 and is refused as a bad size.
    const int w = size.value(0).toInt();
    const int h = size.value(1).toInt();
    if (w <= 0 || h <= 0)
        return fail(ctx, QString("line %1: bad size").arg(lineNo));
    Vars options;
    options["template"] = parts[2];
    for (int i = 3; i < parts.size(); ++i) {
        const int eq = parts[i].indexOf('=');
        // A word without "=" names the glyph; if there are several, the last one counts.
        if (eq < 0)
            options["glyph"] = parts[i];
        else
            options[parts[i].left(eq)] = parts[i].mid(eq + 1);
    }
    // Set after the options are read, so a line cannot override the sizes derived from its own
    // width and height.
    options["W"] = QString::number(w);
    options["H"] = QString::number(h);
    options["W2"] = QString::number(w / 2.0);
    options["H2"] = QString::number(h / 2.0);
    // Derived sizes the templates use: inner box for a 1-pixel stroke, circle radius, logo mark.
    auto num = [](double v) { return QString::number(v, 'f', 2); };
    options["W1"] = num(w - 1);
    options["H1"] = num(h - 1);
    options["W2X"] = num(w - 2);
    options["H2X"] = num(h - 2);
    // The shorter side decides, so the circle fits: 24x32 gives 11.
    options["RC"] = num(std::min(w, h) / 2.0 - 1);
    options["LR"] = num(w * 0.22);
    options["LX1"] = num(w * 0.28);
    options["LX2"] = num(w * 0.72);
    options["LY1"] = num(h * 0.30);
    options["LY2"] = num(h * 0.72);
    // A tenth of the width but at least 1.5, so the stroke stays visible in small pictures: 24
    // gives 2.4, 10 gives 1.5.
    options["LSW"] = num(std::max(1.5, w * 0.1));
    const QString scheme = options.value("scheme", "icon");

    // Builds the values in three layers, base/all, then the scheme's look, then the line's
    // options, where a later layer replaces an earlier one. A missing palette is counted as an
    // error, but drawing goes on with the rest.
    auto varsFor = [&](const QString& look) {
        Vars vars = ctx.palettes.value("base/all");
        const Vars colours = ctx.palettes.value(scheme + '/' + look);
        if (colours.isEmpty())
            fail(ctx, QString("line %1: no palette %2/%3").arg(lineNo).arg(scheme, look));
        vars.insert(colours);
        vars.insert(options); // options override the palette
        return vars;
    };

    // Checked first, so a sequence uses the normal look and does not expand {S}. A count of 0 or
    // one that is no number writes nothing.
    if (options.contains("frames"))
        return emitSequence(ctx, pattern, w, h, varsFor("normal"), options.value("frames").toInt());
    if (!pattern.contains("{S}"))
        return emitPicture(ctx, pattern, w, h, varsFor(options.value("look", "normal")));
    const QStringList states = options.value("states", "Normal,On,Down,Disable").split(',');
    for (const QString& state : states)
        emitPicture(ctx, QString(pattern).replace("{S}", state), w, h, varsFor(lookOfState(state)));
}
} // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is made, which picks the platform then; this way
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: skingen <skin source folder> <Images output folder>\n");
        return 2;
    }
    Context ctx;
    ctx.sourceDir = QString::fromLocal8Bit(argv[1]);
    ctx.outputDir = QString::fromLocal8Bit(argv[2]);
    const QDir templates(ctx.sourceDir + "/templates");
    // Only the last ending is removed, so "a.b.svg" is known as "a.b".
    for (const QString& file : templates.entryList({"*.svg"}, QDir::Files))
        ctx.templates[QFileInfo(file).completeBaseName()] = readText(templates.filePath(file));

    const QString list = readText(ctx.sourceDir + "/skin.list");
    if (list.isEmpty()) {
        std::fprintf(stderr, "skingen: no skin.list in %s\n", argv[1]);
        return 1;
    }
    int lineNo = 0;
    for (QString line : list.split('\n')) {
        ++lineNo;
        const int hash = line.indexOf('#');
        // '#' starts a comment unless it begins a colour value.
        if (hash >= 0 && (hash == 0 || line.at(hash - 1).isSpace()))
            line.truncate(hash);
        // Trimming also removes the carriage return of files with Windows line ends.
        processLine(ctx, line.trimmed(), lineNo);
    }
    QDir().mkpath(ctx.outputDir);
    QFile index(ctx.outputDir + "/skin-index.txt");
    if (index.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&index);
        // Sorted, so the index does not depend on the order of lines in skin.list.
        ctx.written.sort();
        for (const QString& name : ctx.written)
            out << name << '\n';
    }
    std::printf("skingen: %lld pictures\n", static_cast<long long>(ctx.written.size()));
    // One reported error is enough for status 1, even though the other pictures have been written.
    return ctx.errors == 0 ? 0 : 1;
}
